// The editor in a real window of this process, on an X display (CTest runs this under Xvfb): what
// only shows with a screen, such as the warning box after a failed save and the preset menu.

#include "X11Session.h"
#include "editor/PluginEditor.h"

#include "MessagePump.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
/** The processor's editor on the desktop at the screen's top left, as a host shows it. */
class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (X11Session::hasDisplay()) << "needs an X display (CTest runs this under xvfb-run)";
        editor = std::make_unique<PluginEditor> (processor);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert =
                    dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                alert->exitModalState (0);
        pumpMessages (50);
        editor.reset();
    }

    /** The presets in the root itself, so the menu lists them as its top-level items. */
    void useOnlyPresets (const juce::StringArray& names)
    {
        Preset::getPresetsRoot().deleteRecursively();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        for (const auto& name : names)
        {
            const auto file = Preset::getPresetsRoot().getChildFile (name + ".preset");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        }
        processor.presetManager.rescan();
    }

    template <typename Type>
    static Type* findOnDesktop (std::function<bool (Type&)> matches = {})
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)))
                if (! matches || matches (*found))
                    return found;
        return nullptr;
    }

    /** The first window other than the editor to show up: menus open in windows of their own. */
    juce::Component* waitForMenu()
    {
        juce::Component* menu = nullptr;
        pumpMessagesUntil (
            [&]
            {
                menu = findOnDesktop<juce::Component> ([this] (juce::Component& c)
                                                       { return &c != editor.get() && c.isShowing(); });
                return menu != nullptr;
            });
        return menu;
    }

    static void clickAt (juce::Point<int> screenPosition)
    {
        X11Session::movePointer (screenPosition);
        pumpMessages (60);
        X11Session::pressButton (1);
        pumpMessages (60);
        X11Session::releaseButton (1);
        pumpMessages (60);
    }

    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_F (EditorWindowTest, FailedSaveShowsTheWarningAndChangesNeitherNameNorList)
{
    useOnlyPresets ({ "A", "B" });
    processor.presetManager.setPresetName ("A");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->presetButton.getButtonText() == "A"; }));

    // A file where the folder would have to be: the folder cannot be created.
    const auto blocker = Preset::getPresetsRoot().getChildFile ("Blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    EXPECT_FALSE (editor->savePresetOrWarn (blocker.getChildFile ("Sub").getChildFile ("Mix")));

    juce::AlertWindow* warning = nullptr;
    EXPECT_TRUE (
        pumpMessagesUntil ([&] { return (warning = findOnDesktop<juce::AlertWindow>()) != nullptr; }));
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Fehler");
    EXPECT_EQ (warning->getNumButtons(), 1);
    EXPECT_TRUE (warning->isCurrentlyModal());

    pumpMessages (100);
    EXPECT_EQ (processor.presetManager.getPresetName(), "A");
    EXPECT_EQ (editor->presetButton.getButtonText(), "A");
    processor.presetManager.rescan();
    EXPECT_EQ (processor.presetManager.presetFiles.size(), 2);
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder") << "the file in the way is kept";
}

TEST_F (EditorWindowTest, PresetMenuChoiceLoadsThatPresetAndTheButtonShowsIt)
{
    useOnlyPresets ({ "A", "B", "C" });
    // B alone stores another master level, so what the choice loads shows in the parameters.
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, -7.0f);
    juce::MemoryBlock stateB;
    processor.getStateInformation (stateB);
    ASSERT_EQ (processor.presetManager.presetFiles[1].getFileName(), "B.preset");
    ASSERT_TRUE (processor.presetManager.presetFiles[1].replaceWithData (stateB.getData(), stateB.getSize()));
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, 0.0f);
    processor.presetManager.setPresetName ("A");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editor->presetButton.getButtonText() == "A"; }));

    clickAt (editor->presetButton.getScreenBounds().getCentre());

    // The menu opens in a window of its own; its items are that window's children, top to bottom.
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);

    std::vector<juce::Component*> items;
    for (auto* child : menu->getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            items.push_back (child);
    std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    ASSERT_EQ (items.size(), 3u);

    // A menu ignores clicks in its first moments and highlights the item under the pointer first.
    pumpMessages (400);
    X11Session::movePointer (items[1]->getScreenBounds().getCentre());
    pumpMessages (200);
    clickAt (items[1]->getScreenBounds().getCentre());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor->presetButton.getButtonText() == "B"; }));
    EXPECT_EQ (processor.presetManager.getPresetName(), "B");
    EXPECT_EQ (processor.presetManager.currentIndex, 1);
    EXPECT_FLOAT_EQ (ProcessorHelpers::plain (processor, ParameterIds::masterVolume), -7.0f);
}

TEST_F (EditorWindowTest, AboutMenuOpensAtTheLogoAndClosingTheWindowWithItOpenIsSafe)
{
    clickAt (editor->logoButton.getScreenBounds().getCentre());
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_GE (menu->getY(), editor->logoButton.getScreenBounds().getBottom() - 2)
        << "the menu hangs below the logo";

    // The host closes the window while the menu is open; the menu's answer must not reach it.
    editor.reset();
    pumpMessages (200);
    SUCCEED();
}
