// Two instances of the loaded module with their windows open at once, on an X display (CTest runs this
// under Xvfb). The host hands every plug-in window the same run loop, as DAWs do; when one window's
// view goes, or its whole instance, the window left open must keep following the audio and the host.

#include "HostedAudioFixture.h"
#include "AudioFeeder.h"
#include "HostWindow.h"
#include "PluginLoader.h"
#include "X11Session.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour windowBackground{ 0xff0d1117 };

// In screen pixels of the first window, which the host puts at the screen's top left.
const juce::Rectangle<int> analyserAndMeter{ 20, 50, 960, 350 };
const juce::Rectangle<int> oversamplingChooser{ 680, 12, 100, 24 };
const juce::Rectangle<int> bypassButton{ 810, 12, 80, 24 };
// Beside the first window, so that neither hides the other from the screen grabs.
constexpr juce::Point<int> secondWindowAt{ 1100, 0 };

/** Changed pixels that only a moving analyser and meter give, never a stray repaint of a control. */
constexpr int movingPixels = 500;
/** Between synthesised events: the host's message loop must run for the plug-in to see them. */
constexpr int eventGapMs = 40;

using PluginLoader::pumpMessagesUntil;

enum class Closing
{
    view,
    instance
};

class TwoWindowsTest : public HostedAudioFixture, public ::testing::WithParamInterface<Closing>
{
protected:
    static bool showsTheEditor (HostWindow& window)
    {
        const auto picture = X11Session::capture (window);
        return picture.isValid() && picture.getPixelAt (5, 300) == windowBackground;
    }

    /** True once the screen in that area shows enough other pixels than it does now. */
    static bool areaChanges (juce::Rectangle<int> area, int pixels)
    {
        const auto before = X11Session::captureScreen (area);
        return pumpMessagesUntil (
            [&] { return X11Session::differingPixels (X11Session::captureScreen (area), before) >= pixels; });
    }

    static void click (juce::Point<int> at)
    {
        X11Session::movePointer (at);
        PluginLoader::pumpMessages (eventGapMs);
        X11Session::pressButton (1);
        PluginLoader::pumpMessages (eventGapMs);
        X11Session::releaseButton (1);
        PluginLoader::pumpMessages (eventGapMs);
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = PluginLoader::findParameter (*instance, id);
        if (found == nullptr)
            throw std::runtime_error (("no hosted parameter " + id).toStdString());
        return *found;
    }
};
} // namespace

TEST_P (TwoWindowsTest, TheWindowLeftOpenFollowsTheAudioTheHostAndTheMouse)
{
    auto other = loadPrepared();
    ASSERT_NE (other, nullptr);
    auto otherFeeder = std::make_unique<AudioFeeder> (*other, sampleRate, blockSize);
    otherFeeder->start();

    HostWindow window (*instance);
    auto otherWindow = std::make_unique<HostWindow> (*other);
    otherWindow->setTopLeftPosition (secondWindowAt);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window) && showsTheEditor (*otherWindow); }));
    ASSERT_TRUE (areaChanges (analyserAndMeter, movingPixels)) << "the analyser and meter do not move";

    // As a host closing one plug-in's window, or removing that plug-in altogether, does.
    otherWindow.reset();
    if (GetParam() == Closing::instance)
    {
        otherFeeder->stop();
        other->releaseResources();
        otherFeeder.reset();
        other.reset();
    }

    ASSERT_TRUE (areaChanges (analyserAndMeter, movingPixels)) << "the analyser and meter stopped";

    // The host sets a parameter: the window shows it.
    const auto chooserBefore = X11Session::captureScreen (oversamplingChooser);
    auto& oversampling = parameter ("oversampling");
    oversampling.setValueNotifyingHost (oversampling.getValueForText ("4x"));
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        { return X11Session::differingPixels (X11Session::captureScreen (oversamplingChooser), chooserBefore) > 0; }))
        << "the oversampling chooser does not show the host's choice";

    // The window still takes clicks.
    click (bypassButton.getCentre());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return parameter ("bypass").getValue() == 1.0f; }))
        << parameter ("bypass").getValue();

    if (otherFeeder != nullptr)
        otherFeeder->stop();
    if (other != nullptr)
        other->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Closing, TwoWindowsTest, ::testing::Values (Closing::view, Closing::instance),
                          [] (const ::testing::TestParamInfo<Closing>& info)
                          { return info.param == Closing::view ? "OneView" : "OneInstance"; });
