/*
 * Tests the preset manager owned by PluginProcessor: scanning the root into presetFiles, building
 * the popup menu, loading by index, stepping, saving, and the asynchronous update that matches the
 * current name against the list. The fixture clears the tree and builds a fresh processor, which
 * installs, seeds and scans, so each test starts with Default loaded at index 24. Tests that
 * rebuild the tree afterwards call rescan, or use createPresetMenu or savePreset, whose results
 * show the new contents. dispatchPendingMessages runs the queued update, and currentIndex is
 * checked before and after it.
 */
#include "MessagePump.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace PresetTestSupport;

namespace
{
juce::File userFolder()
{
    return root().getChildFile ("User");
}

/** Menu contents as text lines: "Folder/" for a sub-menu, "Folder/Name #id" for an item, with
    " *" when ticked and " (off)" when disabled. */
void describe (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& lines)
{
    // Passes the growing prefix into each recursive call, so nested items read like relative
    // paths, for example "Factory/Bass/808 Sustain #1".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            lines.add (prefix + item.text + "/");
            describe (*item.subMenu, prefix + item.text + "/", lines);
        }
        else
        {
            // The id is printed as it is, so the expected lists check directly that ids are the
            // position plus one.
            lines.add (prefix + item.text + " #" + juce::String (item.itemID) + (item.isTicked ? " *" : "") +
                       (item.isEnabled ? "" : " (off)"));
        }
    }
}

juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, {}, lines);
    return lines;
}

// Paths relative to the root, in presetFiles order, which the tests compare with menu order.
juce::StringArray listed (const Preset& presets)
{
    juce::StringArray paths;
    for (const auto& file : presets.presetFiles)
        paths.add (file.getRelativePathFrom (root()));
    return paths;
}

// Copies the exact default bytes, so the target loads as a valid preset.
void copyDefaultTo (const juce::File& target)
{
    const auto blob = archiveEntry ("Factory/Default.preset");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithData (blob.getData(), blob.getSize()));
}

// Root can read any file, so an unreadable file is made from a proc file: it reports size 0 but
// delivers bytes, which the framework's whole-file read rejects.
void makeUnreadable (const juce::File& file)
{
    // The existing file is removed first, because the link is created with its overwrite flag set.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (juce::File::createSymbolicLink (file, "/proc/self/status", true));
    juce::MemoryBlock data;
    // Confirms that the whole-file read really fails, so the tests below cover an unreadable file
    // and not a readable one.
    ASSERT_FALSE (file.loadFileAsData (data));
}

class PresetManagerTest : public ::testing::Test
{
protected:
    // Constructing the processor after clearing installs, seeds and scans the tree, so each test
    // sees the same 28 entries with Default current.
    void SetUp() override
    {
        clearPresetTree();
        processor = std::make_unique<PluginProcessor>();
    }

    Preset& presets() { return processor->presetManager; }

    // Returns -1 when the path is not in the last scan.
    int indexOf (const juce::String& path)
    {
        return presets().presetFiles.indexOf (root().getChildFile (path));
    }

    /** Everything a skipped load must leave alone. */
    struct Snapshot
    {
        juce::MemoryBlock state;
        juce::String name;
        int index;
        bool operator== (const Snapshot& other) const
        {
            return state == other.state && name == other.name && index == other.index;
        }
    };

    // Captures the full processor state blob together with the name and the index, so a skipped
    // load that changed any of them would show.
    Snapshot snapshot() { return {stateOf (*processor), presets().getPresetName(), presets().currentIndex}; }

    std::unique_ptr<PluginProcessor> processor;
};
} // namespace

// Holds 24 factory presets in six categories, then Default, then three user copies. Sub-folders
// come before files at each level, so Default has index 24 and id 25, and User1 to User3 have ids
// 26 to 28.
TEST_F (PresetManagerTest, InstalledTreeIsListedInMenuOrderWithIdsOnePastThePosition)
{
    const juce::StringArray expectedMenu{"Factory/",
                                         "Factory/Bass/",
                                         "Factory/Bass/808 Sustain #1",
                                         "Factory/Bass/Bass Growl #2",
                                         "Factory/Bass/Bass Warmth #3",
                                         "Factory/Creative/",
                                         "Factory/Creative/Four-Band Exciter #4",
                                         "Factory/Creative/Fuzz Wall #5",
                                         "Factory/Creative/Lo-Fi Crunch #6",
                                         "Factory/Creative/Six-Band Sculptor #7",
                                         "Factory/Creative/Total Inflation #8",
                                         "Factory/Drums/",
                                         "Factory/Drums/Kick Weight #9",
                                         "Factory/Drums/Overhead Glue #10",
                                         "Factory/Drums/Parallel Smash #11",
                                         "Factory/Drums/Punchy Drum Bus #12",
                                         "Factory/Drums/Snare Crack #13",
                                         "Factory/Instruments/",
                                         "Factory/Instruments/Guitar Crunch #14",
                                         "Factory/Instruments/Synth Fire #15",
                                         "Factory/Instruments/Tape Keys #16",
                                         "Factory/Master/",
                                         "Factory/Master/Air Lift #17",
                                         "Factory/Master/Gentle Glue #18",
                                         "Factory/Master/Loud & Dense #19",
                                         "Factory/Master/Vintage Console #20",
                                         "Factory/Master/Warm Master #21",
                                         "Factory/Vocals/",
                                         "Factory/Vocals/Radio Voice #22",
                                         "Factory/Vocals/Vocal Grit #23",
                                         "Factory/Vocals/Vocal Presence #24",
                                         "Factory/Default #25 *",
                                         "User/",
                                         "User/User1 #26",
                                         "User/User2 #27",
                                         "User/User3 #28"};

    EXPECT_EQ (presets().getPresetName(), "Default");
    EXPECT_EQ (presets().currentIndex, 24);
    EXPECT_EQ (describe (presets().createPresetMenu()), expectedMenu);

    juce::StringArray expectedFiles;
    // The flat list follows menu order: category contents first, then Default, then the User
    // folder.
    for (const auto& path : factoryFiles())
        if (path != "Factory/Default.preset")
            expectedFiles.add (path);
    expectedFiles.addArray (
        {"Factory/Default.preset", "User/User1.preset", "User/User2.preset", "User/User3.preset"});
    EXPECT_EQ (listed (presets()), expectedFiles);
}

// Sorting uses upper-cased full file names. "A B.PRESET" comes before "A.PRESET" because a space
// sorts before a dot. "AZ" comes before "A_" because Z sorts before the underscore. "b" comes
// before "Caps" only because it is upper-cased to "B". Names without the extension would put "A"
// first.
TEST_F (PresetManagerTest, ScanListsHiddenAndAnyCaseExtensionsSortsUpperCasedAndDropsFoldersWithoutPresets)
{
    clearPresetTree();
    for (const auto* path :
         {"A.preset", "A b.preset", "AZ.preset", "A_.preset", "b.preset", "Caps.PRESET", ".hidden.preset",
          ".preset", "Folder.preset/Inside.preset", ".HiddenFolder/H.preset", "Nest/Deeper/Deep.preset"})
        ASSERT_TRUE (writeFile (root().getChildFile (path), "x"));
    for (const auto* path : {"notes.txt", "preset", "Other/readme.txt"})
        ASSERT_TRUE (writeFile (root().getChildFile (path), "x"));
    ASSERT_TRUE (root().getChildFile ("Empty").createDirectory());
    ASSERT_TRUE (root().getChildFile ("EmptyDeep/Inner").createDirectory());

    // The files without the extension and the empty folders are missing, and the folder named
    // Folder.preset is treated as a folder.
    const juce::StringArray expectedMenu{".HiddenFolder/",
                                         ".HiddenFolder/H #1",
                                         "Folder.preset/",
                                         "Folder.preset/Inside #2",
                                         "Nest/",
                                         "Nest/Deeper/",
                                         "Nest/Deeper/Deep #3",
                                         ".hidden #4",
                                         ".preset #5",
                                         "A b #6",
                                         "A #7",
                                         "AZ #8",
                                         "A_ #9",
                                         "b #10",
                                         "Caps #11"};

    EXPECT_EQ (describe (presets().createPresetMenu()), expectedMenu);
    EXPECT_EQ (listed (presets()),
               (juce::StringArray{".HiddenFolder/H.preset", "Folder.preset/Inside.preset",
                                  "Nest/Deeper/Deep.preset", ".hidden.preset", ".preset", "A b.preset",
                                  "A.preset", "AZ.preset", "A_.preset", "b.preset", "Caps.PRESET"}));
    // No scanned file is named Default, which is the name loaded at construction, so there is no
    // current index.
    EXPECT_EQ (presets().currentIndex, -1);
}

TEST_F (PresetManagerTest, WithoutPresetsTheMenuSaysSoAndSteppingDoesNothing)
{
    clearPresetTree();
    const auto before = snapshot();

    // An empty scan gives a single disabled placeholder item with id -1.
    EXPECT_EQ (describe (presets().createPresetMenu()), (juce::StringArray{"(keine Presets) #-1 (off)"}));
    EXPECT_EQ (presets().currentIndex, -1);

    // Stepping through an empty list must neither load anything nor move the index.
    presets().nextPreset();
    presets().previousPreset();

    EXPECT_TRUE (presets().presetFiles.isEmpty());
    EXPECT_EQ (presets().currentIndex, -1);
    EXPECT_EQ (stateOf (*processor), before.state);
    EXPECT_EQ (presets().getPresetName(), before.name);
}

TEST_F (PresetManagerTest, LoadingTakesTheFileNameAndItsPosition)
{
    const auto fuzzWall = indexOf ("Factory/Creative/Fuzz Wall.preset");
    presets().loadPreset (fuzzWall);

    EXPECT_EQ (presets().getPresetName(), "Fuzz Wall");
    EXPECT_EQ (presets().currentIndex, fuzzWall);
    // -5.0 comes from the Fuzz Wall file, showing its state was applied and not only its name.
    EXPECT_FLOAT_EQ (plainValue (*processor, "master_volume"), -5.0f);

    // The seeded copies store "Default" inside, yet are named after their file.
    const auto user2 = indexOf ("User/User2.preset");
    presets().loadPreset (user2);

    EXPECT_EQ (presets().getPresetName(), "User2");
    EXPECT_EQ (presets().currentIndex, user2);
    // The seed's blob holds the default volume, 0.0, while the name still comes from the file
    // name.
    EXPECT_FLOAT_EQ (plainValue (*processor, "master_volume"), 0.0f);
    EXPECT_TRUE (describe (presets().createPresetMenu()).contains ("User/User2 #27 *"));
}

TEST_F (PresetManagerTest, MenuResultLoadsTheItemAndIgnoresDismissal)
{
    const auto before = snapshot();
    // Neither a dismissed menu (0) nor a negative result may load or change anything.
    presets().presetMenuResult (0);
    presets().presetMenuResult (-1);
    EXPECT_TRUE (snapshot() == before);

    // Id 5 maps to index 4 because ids are the position plus one.
    presets().presetMenuResult (5);
    EXPECT_EQ (presets().getPresetName(), "Fuzz Wall");
    EXPECT_EQ (presets().currentIndex, 4);
}

// For each case a fresh Victim copy is made and Fuzz Wall is loaded first, so a wrongly applied
// victim state would change the snapshot. The victim is then rescanned so it gets an index,
// spoiled, and loaded.
TEST_F (PresetManagerTest, LoadSkipsOutOfRangeVanishedUnreadableAndFolderEntries)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
    };

    const Case cases[] = {
        {"vanished", [] (const juce::File& file) { ASSERT_TRUE (file.deleteFile()); }},
        {"folder in its place",
         [] (const juce::File& file)
         {
             ASSERT_TRUE (file.deleteFile());
             ASSERT_TRUE (file.createDirectory().wasOk());
         }},
        {"unreadable", [] (const juce::File& file) { makeUnreadable (file); }},
        {"no permission",
         [] (const juce::File& file)
         {
             if (geteuid() != 0) // root reads it anyway
                 ASSERT_TRUE (file.setReadOnly (true) && chmod (file.getFullPathName().toRawUTF8(), 0) == 0);
             else
                 makeUnreadable (file);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto victim = userFolder().getChildFile ("Victim.preset");
        victim.deleteRecursively();
        copyDefaultTo (victim);
        presets().loadPreset (indexOf ("Factory/Creative/Fuzz Wall.preset"));
        const auto victimIndex = indexOf ("User/Victim.preset");
        ASSERT_EQ (victimIndex, -1); // not scanned yet
        presets().rescan();
        const auto index = indexOf ("User/Victim.preset");
        ASSERT_GE (index, 0);

        c.spoil (victim);
        const auto before = snapshot();
        presets().loadPreset (index);
        EXPECT_TRUE (snapshot() == before);
        // Removes the victim and rescans, so the next case again starts with no Victim entry.
        victim.deleteRecursively();
        presets().rescan();
    }

    const auto before = snapshot();
    // 28 is one past the last index, since the 28 entries run from 0 to 27.
    for (const auto index : {-1, 28, 1000})
        presets().loadPreset (index);
    EXPECT_TRUE (snapshot() == before);
}

TEST_F (PresetManagerTest, FileWithoutAStateBlobStillNamesThePreset)
{
    // The content is not a state blob, yet the load must still take the file name and position.
    ASSERT_TRUE (writeFile (userFolder().getChildFile ("Junk.preset"), "not a state"));
    presets().loadPreset (indexOf ("Factory/Creative/Fuzz Wall.preset"));
    presets().rescan();
    const auto stateBefore = stateOf (*processor);

    const auto junk = indexOf ("User/Junk.preset");
    presets().loadPreset (junk);

    EXPECT_EQ (presets().getPresetName(), "Junk");
    EXPECT_EQ (presets().currentIndex, junk);
    // The name is part of the state blob, so setting it back makes the comparison cover only the
    // parameters.
    presets().setPresetName ("Fuzz Wall");
    EXPECT_EQ (stateOf (*processor), stateBefore); // parameters untouched
}

TEST_F (PresetManagerTest, FileFarLargerThanAnyStateIsDamagedAndNotReadWhole)
{
    // A valid state at the start of a file with a hole of 64 GB after it: read whole, it would take
    // that much memory.
    const auto huge = userFolder().getChildFile ("Huge.preset");
    copyDefaultTo (huge);
    {
        juce::FileOutputStream out (huge);
        // 64 << 30 is 68,719,476,736 bytes. Writing one byte at that position leaves a file of
        // that size with almost all of it a hole.
        ASSERT_TRUE (out.openedOk() && out.setPosition ((juce::int64)64 << 30));
        ASSERT_TRUE (out.writeByte (0));
    }
    presets().loadPreset (indexOf ("Factory/Creative/Fuzz Wall.preset"));
    presets().rescan();
    const auto stateBefore = stateOf (*processor);

    const auto index = indexOf ("User/Huge.preset");
    presets().loadPreset (index);

    EXPECT_EQ (presets().getPresetName(), "Huge");
    EXPECT_EQ (presets().currentIndex, index);
    presets().setPresetName ("Fuzz Wall");
    EXPECT_EQ (stateOf (*processor), stateBefore); // parameters untouched
}

TEST_F (PresetManagerTest, NextAndPreviousWrapAround)
{
    const int last = presets().presetFiles.size() - 1;
    // 24 factory presets, Default and three user copies give 28 entries, so the last index is 27.
    ASSERT_EQ (last, 27);

    struct Step
    {
        int from;
        bool next;
        int to;
    };
    // Stepping from -1 goes to the first entry or the last. From either end it wraps around, and
    // from the middle it moves by one.
    const Step steps[] = {{-1, true, 0},   {-1, false, last}, {0, false, last},
                          {last, true, 0}, {5, true, 6},      {5, false, 4}};

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.from) + (step.next ? " next" : " previous"));
        // A name that matches no file is the only way to get -1 after a rescan. Otherwise the
        // start entry is loaded.
        if (step.from < 0)
            presets().setPresetName ("Nowhere");
        else
            presets().loadPreset (step.from);
        // The rescan must keep each start index, so stepping begins from a known position.
        presets().rescan();
        ASSERT_EQ (presets().currentIndex, step.from);

        step.next ? presets().nextPreset() : presets().previousPreset();

        EXPECT_EQ (presets().currentIndex, step.to);
        EXPECT_EQ (presets().getPresetName(), presets().presetFiles[step.to].getFileNameWithoutExtension());
    }
}

// B cannot be loaded, so next leaves the index at 0 and tries B again on the next call instead of
// skipping on to C.
TEST_F (PresetManagerTest, UnreadableFileStaysTheTargetOfNext)
{
    clearPresetTree();
    copyDefaultTo (root().getChildFile ("A.preset"));
    makeUnreadable (root().getChildFile ("B.preset"));
    copyDefaultTo (root().getChildFile ("C.preset"));
    presets().rescan();
    presets().loadPreset (0);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        presets().nextPreset();
        EXPECT_EQ (presets().currentIndex, 0);
        EXPECT_EQ (presets().getPresetName(), "A");
    }
}

TEST_F (PresetManagerTest, SaveAddsTheExtensionUnlessItIsThereInAnyCase)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* name;
    };
    // The extension is appended unless the name already ends in ".preset" in any case. The
    // displayed name is the file name without its last extension.
    const Case cases[] = {{"Glue", "Glue.preset", "Glue"},
                          {"Glue.txt", "Glue.txt.preset", "Glue.txt"},
                          {"Glue.PRESET", "Glue.PRESET", "Glue"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        clearPresetTree();
        presets().setPresetName ("Before");
        const auto expectedContent = stateOf (*processor);

        ASSERT_TRUE (presets().savePreset (userFolder().getChildFile (c.chosen)));

        const auto written = userFolder().getChildFile (c.written);
        EXPECT_EQ (contentOf (written), expectedContent);
        // The User folder holds only the written file: no temporary file and no unextended copy.
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false),
                   juce::Array<juce::File>{written});
        EXPECT_EQ (presets().getPresetName(), c.name);
        ASSERT_TRUE (juce::isPositiveAndBelow (presets().currentIndex, presets().presetFiles.size()));
        EXPECT_EQ (presets().presetFiles[presets().currentIndex], written);
        // With a cleared tree the saved file is the only entry, so it gets id 1 and is ticked.
        EXPECT_EQ (describe (presets().createPresetMenu()),
                   (juce::StringArray{"User/", "User/" + juce::String (c.name) + " #1 *"}));
    }
}

TEST_F (PresetManagerTest, SaveReplacesAnExistingFileAndCreatesMissingFolders)
{
    const auto existing = userFolder().getChildFile ("User1.preset");
    // Changes the volume away from the seed's value, so the saved blob must differ from the old
    // file.
    processor->parameters.getParameter ("master_volume")->setValueNotifyingHost (0.25f);
    const auto expectedContent = stateOf (*processor);
    ASSERT_NE (contentOf (existing), expectedContent);

    ASSERT_TRUE (presets().savePreset (existing));
    EXPECT_EQ (contentOf (existing), expectedContent);

    // New and Deeper do not exist yet. savePreset creates them and appends the extension.
    const auto nested = userFolder().getChildFile ("New/Deeper/Glue");
    ASSERT_TRUE (presets().savePreset (nested));
    EXPECT_TRUE (nested.withFileExtension ("preset").existsAsFile());
    EXPECT_EQ (presets().presetFiles[presets().currentIndex], nested.withFileExtension ("preset"));
}

TEST_F (PresetManagerTest, FailedSaveChangesNeitherNameNorList)
{
    // A plain file where a folder is needed makes both saves fail: the one directly inside it and
    // the one a level deeper.
    const auto blocker = userFolder().getChildFile ("Blocker");
    ASSERT_TRUE (writeFile (blocker, "a file, not a folder"));
    presets().loadPreset (indexOf ("Factory/Creative/Fuzz Wall.preset"));
    const auto filesBefore = presets().presetFiles;
    const auto before = snapshot();

    EXPECT_FALSE (presets().savePreset (blocker.getChildFile ("Glue")));
    EXPECT_FALSE (presets().savePreset (blocker.getChildFile ("Sub/Glue")));

    EXPECT_TRUE (snapshot() == before);
    EXPECT_EQ (presets().presetFiles, filesBefore);
    EXPECT_EQ (blocker.loadFileAsString(), "a file, not a folder");
}

TEST_F (PresetManagerTest, SaveThatCannotWriteEverythingKeepsTheOldFile)
{
    const auto target = userFolder().getChildFile ("User1.preset");
    const auto oldContent = contentOf (target);
    presets().setPresetName ("A much longer name that makes the new blob differ from the old one");

    // Files may grow to only 100 bytes: the write of the new blob fails part-way.
    bool saved = true;
    {
        // With files limited to 100 bytes, the longer blob cannot be written in full.
        const ScopedFileSizeLimit limit (100);
        ASSERT_TRUE (limit.isActive());
        saved = presets().savePreset (target);
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (contentOf (target), oldContent);
    // No temporary file is left behind.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

TEST_F (PresetManagerTest, SaveOutsideTheRootNamesThePresetButIsNotListed)
{
    const auto outside = documents().getChildFile ("Elsewhere/Out");
    ASSERT_TRUE (presets().savePreset (outside));

    EXPECT_TRUE (outside.withFileExtension ("preset").existsAsFile());
    EXPECT_EQ (presets().getPresetName(), "Out");
    EXPECT_EQ (presets().currentIndex, -1);
    documents().getChildFile ("Elsewhere").deleteRecursively();
}

TEST_F (PresetManagerTest, SameNameInTwoFoldersTicksBothAndKeepsOrFindsTheFirst)
{
    // Adds a user file with the same name as a factory preset. The tests that follow show which of
    // the two becomes current.
    copyDefaultTo (userFolder().getChildFile ("Fuzz Wall.preset"));
    presets().rescan();
    const auto factoryCopy = indexOf ("Factory/Creative/Fuzz Wall.preset");
    const auto userCopy = indexOf ("User/Fuzz Wall.preset");

    presets().loadPreset (userCopy);
    presets().rescan();
    // After a load, a rescan keeps the loaded position even though an earlier entry has the same
    // name.
    EXPECT_EQ (presets().currentIndex, userCopy);

    const auto menu = describe (presets().createPresetMenu());
    EXPECT_TRUE (menu.contains ("Factory/Creative/Fuzz Wall #5 *"));
    // "Fuzz Wall" sorts before "User1", so the user copy has index 25 and id 26. Both entries are
    // ticked because ticking compares names.
    EXPECT_TRUE (menu.contains ("User/Fuzz Wall #26 *"));

    presets().setPresetName ("Nowhere");
    // Runs the queued update, which matches the name against the list.
    dispatchPendingMessages();
    EXPECT_EQ (presets().currentIndex, -1);

    presets().setPresetName ("Fuzz Wall");
    dispatchPendingMessages();
    // Matching by name alone finds the first entry, the factory copy, and not the user copy loaded
    // earlier.
    EXPECT_EQ (presets().currentIndex, factoryCopy);
}

//==============================================================================
TEST_F (PresetManagerTest, SeveralTriggersGiveOneUpdate)
{
    int updates = 0;
    presets().onPresetChanged = [&] { ++updates; };
    const auto blob = stateOf (*processor);

    presets().setPresetName ("X");
    presets().setPresetName ("Y");
    // Restoring the same state blob also counts as a trigger, alongside the two renames.
    processor->setStateInformation (blob.getData(), (int)blob.getSize());
    processor->setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (updates, 0); // asynchronous

    dispatchPendingMessages();
    EXPECT_EQ (updates, 1);
    // The state that was restored still names Default, so the update matches it back to index 24.
    EXPECT_EQ (presets().currentIndex, 24);
}

TEST_F (PresetManagerTest, EachKindOfTriggerGivesAnUpdate)
{
    int updates = 0;
    presets().onPresetChanged = [&] { ++updates; };
    const auto blob = stateOf (*processor);

    presets().setPresetName ("Renamed");
    dispatchPendingMessages();
    EXPECT_EQ (updates, 1);

    processor->setStateInformation (blob.getData(), (int)blob.getSize());
    dispatchPendingMessages();
    EXPECT_EQ (updates, 2);

    // Loading the current preset again: no name change, still one update.
    presets().loadPreset (presets().currentIndex);
    dispatchPendingMessages();
    EXPECT_EQ (updates, 3);
}

TEST_F (PresetManagerTest, OtherChangesGiveNoUpdate)
{
    int updates = 0;
    presets().onPresetChanged = [&] { ++updates; };

    presets().setPresetName ("Default"); // unchanged value: no notification
    // A state property other than the name, and a parameter change: neither one may start an
    // update.
    processor->parameters.state.setProperty ("selectedBand", 2, nullptr);
    processor->parameters.getParameter ("master_volume")->setValueNotifyingHost (0.1f);

    // Wait until the parameter state's timer has written the new value into its tree.
    const auto param = processor->parameters.state.getChildWithProperty ("id", "master_volume");
    // Waits until the tree holds the plain value expected for the normalised 0.1, so a late
    // notification from that write would happen before the count is checked.
    EXPECT_TRUE (pumpMessagesUntil (
        [&] { return std::abs ((double) param.getProperty ("value") - -42.0) <= 1.0e-3; }));
    dispatchPendingMessages();

    EXPECT_EQ (updates, 0);
}

TEST_F (PresetManagerTest, HostRestoreIsMatchedAgainstTheLastScanWhenTheUpdateRuns)
{
    const auto fuzzWall = contentOf (root().getChildFile ("Factory/Creative/Fuzz Wall.preset"));
    // A host restore sets the name right away, but the index is matched only when the queued
    // update runs.
    processor->setStateInformation (fuzzWall.getData(), (int)fuzzWall.getSize());

    EXPECT_EQ (presets().getPresetName(), "Fuzz Wall");
    EXPECT_EQ (presets().currentIndex, 24); // not yet
    dispatchPendingMessages();
    EXPECT_EQ (presets().currentIndex, indexOf ("Factory/Creative/Fuzz Wall.preset"));

    presets().setPresetName ("Not a file");
    dispatchPendingMessages();
    // A name that matches no file clears the index but keeps the name.
    EXPECT_EQ (presets().currentIndex, -1);
    EXPECT_EQ (presets().getPresetName(), "Not a file");
}

TEST_F (PresetManagerTest, DestructionDropsAPendingUpdate)
{
    // The counter is shared so it outlives the manager and its callback, and can still be read
    // after the processor is gone.
    auto updates = std::make_shared<int> (0);
    presets().onPresetChanged = [updates] { ++*updates; };
    presets().setPresetName ("Pending");

    // Destroys the manager while an update is queued, so the later dispatch must not call the
    // callback.
    processor.reset();
    dispatchPendingMessages();

    EXPECT_EQ (*updates, 0);
}

TEST_F (PresetManagerTest, EnsurePresetNameOnlyFillsAMissingName)
{
    presets().setPresetName ("Kept");
    presets().ensurePresetName();
    EXPECT_EQ (presets().getPresetName(), "Kept");

    // Removing the property stored under "preset_id" gives the case where ensurePresetName has to
    // fill in "Default".
    processor->parameters.state.removeProperty ("preset_id", nullptr);
    presets().ensurePresetName();
    EXPECT_TRUE (processor->parameters.state.hasProperty ("preset_id"));
    EXPECT_EQ (presets().getPresetName(), "Default");
}

TEST_F (PresetManagerTest, FolderLinkedBackToAnAncestorIsNotFollowed)
{
    clearPresetTree();
    ASSERT_TRUE (writeFile (root().getChildFile ("Mine/A.preset"), "x"));
    // Two links back up: followed blindly, every level would hold two copies of the whole tree.
    ASSERT_TRUE (
        juce::File::createSymbolicLink (root().getChildFile ("Mine/Up"), root().getFullPathName(), false));
    ASSERT_TRUE (
        juce::File::createSymbolicLink (root().getChildFile ("Loop"), root().getFullPathName(), false));
    ASSERT_TRUE (writeFile (root().getChildFile ("Other/B.preset"), "x"));
    // Shared points at Other, which is not an ancestor of the link, so its contents are listed a
    // second time.
    ASSERT_TRUE (juce::File::createSymbolicLink (root().getChildFile ("Shared"),
                                                 root().getChildFile ("Other").getFullPathName(), false));

    presets().rescan();

    // A link to a folder elsewhere in the tree is still listed.
    EXPECT_EQ (listed (presets()), (juce::StringArray{"Mine/A.preset", "Other/B.preset", "Shared/B.preset"}));
}
