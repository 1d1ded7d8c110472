/*
 * Tests the editor's preset bar, its about menu and its band selection against a real processor
 * and editor. The fixture wipes the presets root and writes the processor's current state once per
 * given name into the User folder. It then rescans, so the preset manager lists exactly those
 * files. Clicks go through triggerClick and a message pump, and buttonShows keeps pumping until
 * the preset button's text matches. The band tests attach a ValueTree listener around a selection
 * to count writes to the state: reselecting the stored band must write nothing, and a new band
 * must write exactly once.
 */
#include "EditorStateHelpers.h"
#include "MessagePump.h"
#include "ProcessorHelpers.h"
#include "editor/AboutMenuSettings.h"

#include <gtest/gtest.h>

namespace
{
/** An editor on a processor whose preset folder holds only the given presets, in "User". */
class PresetBarTest : public ::testing::Test
{
protected:
    // Every file gets the same state blob, so the presets differ only by name. Deleting the root
    // first removes files left by earlier tests, and an empty list leaves no preset files at all.
    void useOnlyPresets (const juce::StringArray& names)
    {
        Preset::getPresetsRoot().deleteRecursively();
        juce::MemoryBlock state;
        // The state is captured once before the loop. An ASSERT_TRUE inside this void helper
        // returns only from the helper, so a failed write stops further writes but the test body
        // carries on.
        processor.getStateInformation (state);
        for (const auto& name : names)
        {
            const auto file = Preset::getPresetsRoot().getChildFile ("User").getChildFile (name + ".preset");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        }
        // The rescan makes the manager's list reflect the files just written.
        processor.presetManager.rescan();
    }

    /** Clicks the button as a user does (the framework delivers the click asynchronously). */
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (20);
    }

    bool buttonShows (const juce::String& name)
    {
        // Polls while pumping messages, because the button's text is updated after the preset
        // change rather than within it. The result is whatever pumpMessagesUntil reports.
        return pumpMessagesUntil ([&] { return editor->presetButton.getButtonText() == name; });
    }

    PluginProcessor processor;
    // Declared after processor, since members initialise in declaration order and the editor is
    // built on the processor.
    std::unique_ptr<PluginEditor> editor = std::make_unique<PluginEditor> (processor);
};

/** Counts every change notification of the state tree's own properties. */
struct PropertyChangeCounter : juce::ValueTree::Listener
{
    // Any property write on the tree counts, whichever property it is, so the band tests rely on
    // nothing else changing during a selection.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST_F (PresetBarTest, ArrowsStepThroughThePresetsWithWrapAround)
{
    useOnlyPresets ({ "A", "B", "C" });
    struct Case
    {
        const char* start; // nullptr: no current preset
        bool left;
        const char* loaded;
    };
    // With A, B and C in file order, left from A wraps to C and right from C wraps to A. With no
    // current preset (index -1), left starts from the end and right starts from the beginning.
    const std::vector<Case> cases{ { "A", true, "C" },
                                   { "A", false, "B" },
                                   { "C", false, "A" },
                                   { nullptr, true, "C" },
                                   { nullptr, false, "A" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start == nullptr ? "none" : c.start) + (c.left ? " left" : " right"));
        // The start preset is found by its file's index in presetFiles, so the path built here
        // must match the one useOnlyPresets wrote.
        if (c.start != nullptr)
            processor.presetManager.loadPreset (processor.presetManager.presetFiles.indexOf (
                Preset::getPresetsRoot().getChildFile ("User").getChildFile (juce::String (c.start) +
                                                                             ".preset")));
        else
            processor.presetManager.setPresetName ("Not Listed");
        // currentIndex is re-derived from the name, so an unlisted name gives -1, which is checked
        // before the click.
        processor.presetManager.updateCurrentIndex();
        if (c.start == nullptr)
            ASSERT_EQ (processor.presetManager.currentIndex, -1);
        else
            ASSERT_EQ (processor.presetManager.getPresetName(), c.start);

        // The casts give the conditional operator one common Button type for the two different
        // button members.
        click (c.left ? (juce::Button&) editor->prevPresetButton : (juce::Button&) editor->nextPresetButton);
        EXPECT_EQ (processor.presetManager.getPresetName(), c.loaded);
        // The button's text is checked separately from the manager because it follows
        // asynchronously.
        EXPECT_TRUE (buttonShows (c.loaded));
    }
}

TEST_F (PresetBarTest, ArrowsDoNothingWithAnEmptyFolder)
{
    useOnlyPresets ({});
    processor.presetManager.setPresetName ("Kept");
    ASSERT_TRUE (buttonShows ("Kept"));
    // A changed master volume serves as a marker that neither arrow applied any stored state.
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, -3.0f);

    click (editor->prevPresetButton);
    click (editor->nextPresetButton);
    // Extra pumping lets any late asynchronous work from either click run before the checks.
    pumpMessages (50);
    EXPECT_EQ (processor.presetManager.getPresetName(), "Kept");
    EXPECT_EQ (editor->presetButton.getButtonText(), "Kept");
    EXPECT_FLOAT_EQ (ProcessorHelpers::plain (processor, ParameterIds::masterVolume), -3.0f);
}

TEST_F (PresetBarTest, SavingNamesTheFileAndTheButtonByTheExtensionRule)
{
    const auto folder = Preset::getPresetsRoot().getChildFile ("User");
    struct Case
    {
        const char* typed;
        const char* fileName;
        const char* shown;
    };
    // The .preset extension is added unless the typed name already ends in it, compared without
    // case. So Mix.txt becomes Mix.txt.preset, while Loud.PRESET is kept as it is and shown as
    // Loud.
    for (const auto& c : std::vector<Case>{ { "Mix", "Mix.preset", "Mix" },
                                            { "Mix.txt", "Mix.txt.preset", "Mix.txt" },
                                            { "Loud.PRESET", "Loud.PRESET", "Loud" } })
    {
        SCOPED_TRACE (c.typed);
        // The chosen file is passed straight to savePresetOrWarn, so no chooser dialog is
        // involved.
        EXPECT_TRUE (editor->savePresetOrWarn (folder.getChildFile (c.typed)));
        EXPECT_TRUE (folder.getChildFile (c.fileName).existsAsFile());
        EXPECT_TRUE (buttonShows (c.shown)) << editor->presetButton.getButtonText();
    }
}

TEST_F (PresetBarTest, AboutMenuListsTheProductTheSiteAndThreeFixedLines)
{
    struct Entry
    {
        juce::String text;
        int id;
        bool enabled, separator, header;
    };
    // Expected in order: a section header, a separator, the web item with ID 2, then three
    // disabled lines with IDs 3 to 5.
    const std::vector<Entry> expected{
        { "Zelmortix", 0, true, false, true },
        { {}, 0, true, true, false },
        { AboutMenuSettings::webItemText, 2, true, false, false },
        { "Version 1.0.1", 3, false, false, false },
        { AboutMenuSettings::firstLine, 4, false, false, false },
        { AboutMenuSettings::secondLine, 5, false, false, false },
    };

    // Called through the class, so the menu is built without the fixture's editor.
    const auto menu = PluginEditor::createAboutMenu();
    std::vector<Entry> entries;
    // The iterator walks the top-level items in order, and each item is copied into an Entry so it
    // can be compared by index.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_FALSE (item.isTicked);
        entries.push_back (
            { item.text, item.itemID, item.isEnabled, item.isSeparator, item.isSectionHeader });
    }

    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Text is compared only for items that are not separators.
        if (! expected[i].separator)
        {
            EXPECT_EQ (entries[i].text, expected[i].text);
        }
        EXPECT_EQ (entries[i].id, expected[i].id);
        EXPECT_EQ (entries[i].separator, expected[i].separator);
        EXPECT_EQ (entries[i].header, expected[i].header);
        // The header and the separator have ID 0, so enabled is checked only for items that carry
        // an ID.
        if (expected[i].id != 0)
        {
            EXPECT_EQ (entries[i].enabled, expected[i].enabled);
        }
    }
    EXPECT_TRUE (AboutMenuSettings::webAddress.startsWith ("https://"));
    EXPECT_TRUE (juce::URL (AboutMenuSettings::webAddress).getDomain().endsWith (".example"));
}

TEST_F (PresetBarTest, SelectingTheBandAlreadyShownStillPointsTheStripAtItWithoutNotifying)
{
    // Band index 2 is titled BAND 3 because the strip's title counts from one.
    editor->crossoverView.onBandSelected (2);
    ASSERT_EQ (bandStripTitle (editor->bandControlView), "BAND 3");

    // The listener is attached only around the reselection, so the first selection's write above
    // is not counted.
    PropertyChangeCounter counter;
    processor.parameters.state.addListener (&counter);
    editor->bandControlView.setBand (0); // as if the strip had been pointed elsewhere meanwhile
    editor->crossoverView.onBandSelected (2);
    processor.parameters.state.removeListener (&counter);

    // The stored band is already 2, so reselecting writes nothing, yet the strip is still moved
    // back from band 0 to band 2.
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (bandStripTitle (editor->bandControlView), "BAND 3");
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 2);
}

TEST_F (PresetBarTest, SelectingTheFirstBandStoresItWhenTheStateHoldsNoBand)
{
    ASSERT_TRUE (processor.getStateProperty (ParameterIds::selectedBand).isVoid());
    PropertyChangeCounter counter;
    processor.parameters.state.addListener (&counter);
    editor->crossoverView.onBandSelected (0);
    processor.parameters.state.removeListener (&counter);

    // Exactly one write, because storing 0 creates the property that was absent before.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (processor.getStateProperty (ParameterIds::selectedBand).isVoid());
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 0);
}

TEST_F (PresetBarTest, SelectingTheBandARestoredStateHoldsAsTextNotifiesOnlyForAnotherBand)
{
    // A save and restore round trip through the state blob turns the stored integer into text,
    // which the assertion confirms before the comparisons below rely on it.
    processor.setStateProperty (ParameterIds::selectedBand, 2);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_TRUE (processor.getStateProperty (ParameterIds::selectedBand).isString()) << "restored as text";

    PropertyChangeCounter counter;
    processor.parameters.state.addListener (&counter);
    // A count of 0 shows that the stored text 2 and the integer 2 are treated as the same band.
    editor->crossoverView.onBandSelected (2);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (bandStripTitle (editor->bandControlView), "BAND 3");

    // A different band writes once and replaces the text with 4.
    editor->crossoverView.onBandSelected (4);
    processor.parameters.state.removeListener (&counter);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 4);
}

TEST_F (PresetBarTest, ACancelledSaveDialogWritesNothing)
{
    // A chooser that was never shown returns no file, as a cancelled dialog does.
    const auto before = Preset::getPresetsRoot().findChildFiles (juce::File::findFiles, true, "*").size();
    // Captured so the test can show that a cancelled save leaves the current preset name
    // unchanged.
    const auto name = processor.presetManager.getPresetName();
    // Never launched, so its result is an empty File, just as a dismissed dialog gives.
    juce::FileChooser cancelled ("Save", Preset::getPresetsRoot().getChildFile ("User"),
                                 "*.preset");
    editor->saveChooserResult (cancelled);
    pumpMessages (50);

    EXPECT_EQ (Preset::getPresetsRoot().findChildFiles (juce::File::findFiles, true, "*").size(), before);
    EXPECT_EQ (processor.presetManager.getPresetName(), name);
    // A cancelled save must not open any warning window.
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0) << "nothing is shown";
}
