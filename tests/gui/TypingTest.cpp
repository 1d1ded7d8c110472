// Typing into the window's text fields as a user on a real desktop does: under a window manager
// (openbox, started here on the test's own Xvfb display), whose focus change on every click in the
// host's window races the plug-in's own, with synthesised pointer and keyboard input through the
// loaded module. Each story checks what the host then sees.

#include "HostedAudioFixture.h"
#include "HostWindow.h"
#include "PluginLoader.h"
#include "WindowUser.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::Colour windowBackground{ 0xff0d1117 };

// Where the window puts things, in editor pixels.
constexpr int laneX = 20, laneY = 50;
constexpr int laneWidthMargin = 130;
constexpr double laneAxisRatio = 1100.0; // 20 Hz ... 22 kHz
constexpr int laneLabelOffsetX = 6, laneLabelTop = 24, laneLabelHeight = 16;
constexpr int laneAddHandleY = 16;
/** Into a label as far as its first digits. */
constexpr int intoLabelText = 12;
const juce::Rectangle<int> oversamplingChooser{ 680, 12, 100, 24 };
const juce::Point<int> windowTitle{ 100, 25 };
/** The MASTER knob's value box, from the window's bottom right corner. */
constexpr int masterBoxFromRight = 40, masterBoxFromBottom = 40;

using PluginLoader::pumpMessagesUntil;

class TypingTest : public HostedAudioFixture
{
protected:
    static void SetUpTestSuite()
    {
        windowManager = std::make_unique<juce::ChildProcess>();
        // Without streams the window manager never blocks on a full pipe.
        ASSERT_TRUE (windowManager->start (juce::StringArray{ "openbox", "--sm-disable" }, 0))
            << "openbox must be installed (scripts/setup.sh)";
        ASSERT_TRUE (pumpMessagesUntil ([] { return X11Session::windowManagerIsRunning(); }))
            << "openbox did not start";
    }

    static void TearDownTestSuite()
    {
        if (windowManager != nullptr)
            windowManager->kill();
        windowManager.reset();
    }

    void SetUp() override
    {
        HostedAudioFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (X11Session::windowManagerIsRunning());
        openWindow();
    }

    void TearDown() override
    {
        window.reset();
        PluginLoader::pumpMessages (20);
        HostedAudioFixture::TearDown();
    }

    void openWindow()
    {
        window.reset();
        PluginLoader::pumpMessages (20);
        window = std::make_unique<HostWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_TRUE (pumpMessagesUntil (
            [this]
            {
                const auto picture = X11Session::capture (*window);
                return picture.isValid() && picture.getPixelAt (5, 300) == windowBackground;
            }));
        // A user's first click in a new window is the one the window manager focuses it with; on the
        // title, which does nothing, so that no story starts with a double click into an unfocused window.
        WindowUser::click (onScreen (windowTitle));
    }

    /** A point of the editor on the screen, wherever the window manager put the window. */
    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return window->getScreenPosition() + inEditor; }

    double shown (const juce::String& id)
    {
        auto* p = PluginLoader::findParameter (*instance, id);
        return p == nullptr ? std::nan ("") : p->getText (p->getValue(), 64).getDoubleValue();
    }

    double firstCrossover() { return shown ("crossover_freq_1"); }

    int laneXFor (double hz) const
    {
        const auto width = window->getWidth() - laneWidthMargin;
        return laneX + (int) std::lround (width * std::log (hz / 20.0) / std::log (laneAxisRatio));
    }

    /** On the crossover's frequency label. */
    juce::Point<int> labelOf (double hz) const
    {
        return onScreen (
            { laneXFor (hz) + laneLabelOffsetX + intoLabelText, laneY + laneLabelTop + laneLabelHeight / 2 });
    }

    juce::Point<int> masterBox() const
    {
        return onScreen ({ window->getWidth() - masterBoxFromRight, window->getHeight() - masterBoxFromBottom });
    }

    void chooseFourTimesOversampling()
    {
        WindowUser::choose (*window, oversamplingChooser + window->getScreenPosition(), 2);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return shown ("oversampling") == 4.0; }))
            << shown ("oversampling");
    }

    /** Halfway down the lane (clear of the labels and the add handle at its top). */
    juce::Point<int> laneAt (double hz) const { return onScreen ({ laneXFor (hz), laneY + 150 }); }

    /** With a click on the lane's add handle, which follows the pointer along the lane's top. */
    void addCrossoverAt (double hz)
    {
        const auto handle = onScreen ({ laneXFor (hz), laneY + laneAddHandleY });
        WindowUser::moveTo (handle + juce::Point<int> (0, laneAddHandleY));
        WindowUser::click (handle);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return firstCrossover() < 19900.0; })) << "no crossover added";
    }

    /** Clicks the field, types the digits and presses Return. */
    static void typeInto (juce::Point<int> field, const juce::StringArray& keys)
    {
        WindowUser::click (field);
        auto withReturn = keys;
        withReturn.add ("Return");
        WindowUser::typeKeys (withReturn);
    }

    static std::unique_ptr<juce::ChildProcess> windowManager;
    std::unique_ptr<HostWindow> window;
};

std::unique_ptr<juce::ChildProcess> TypingTest::windowManager;

bool near (double value, double wanted)
{
    return std::abs (value - wanted) < 0.51;
}
} // namespace

TEST_F (TypingTest, MasterValueBoxTakesTypedValuesAfterAMenuAfterAnEditAndAfterReopening)
{
    ASSERT_NO_FATAL_FAILURE (chooseFourTimesOversampling());

    typeInto (masterBox(), { "minus", "6" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (shown ("master_volume"), -6.0); })) << shown ("master_volume");

    typeInto (masterBox(), { "3" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (shown ("master_volume"), 3.0); })) << shown ("master_volume");

    openWindow();
    typeInto (masterBox(), { "minus", "1", "2" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (shown ("master_volume"), -12.0); }))
        << shown ("master_volume");
}

TEST_F (TypingTest, CrossoverLabelTakesTypedFrequenciesAfterAMenuAfterAnEditAndAfterReopening)
{
    ASSERT_NO_FATAL_FAILURE (addCrossoverAt (500.0));
    ASSERT_NO_FATAL_FAILURE (chooseFourTimesOversampling());

    typeInto (labelOf (firstCrossover()), { "1", "2", "3", "4" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (firstCrossover(), 1234.0); })) << firstCrossover();

    typeInto (labelOf (firstCrossover()), { "2", "5", "0", "0" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (firstCrossover(), 2500.0); })) << firstCrossover();

    openWindow();
    typeInto (labelOf (firstCrossover()), { "8", "0", "0" });
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (firstCrossover(), 800.0); })) << firstCrossover();
}

TEST_F (TypingTest, AFrequencyTypedIntoALabelIsKeptWhenARightClickElsewhereEndsTheEdit)
{
    ASSERT_NO_FATAL_FAILURE (addCrossoverAt (500.0));

    WindowUser::click (labelOf (firstCrossover()));
    WindowUser::typeKeys ({ "1", "2", "3", "4" });
    WindowUser::click (laneAt (8000.0), 3);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (firstCrossover(), 1234.0); })) << firstCrossover();
}
