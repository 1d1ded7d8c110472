// The plug-in's real window, through the loaded module, on an X display (CTest runs this under Xvfb).

#include "HostedAudioFixture.h"
#include "AudioFeeder.h"
#include "HostWindow.h"
#include "HostedState.h"
#include "PluginLoader.h"
#include "X11Session.h"

#include <gtest/gtest.h>

namespace
{
// The plug-in's backdrop colour; seeing it at a probed pixel means the editor has painted there.
const juce::Colour windowBackground{ 0xff0d1117 };

using PluginLoader::pumpMessagesUntil;

// The fixture supplies instance and feeder; the feeder's processed-block count shows whether audio
// still flows while windows open, close and resize.
class WindowTest : public HostedAudioFixture
{
protected:
    /** The editor size in the state the host would save now. */
    std::pair<int, int> savedSize()
    {
        const auto xml = HostedState::pluginStateXml (*instance);
        // -1 stands for no state or a missing attribute, so it can never match a size a case
        // expects.
        if (xml == nullptr)
            return { -1, -1 };
        return { xml->getIntAttribute ("editorWidth", -1), xml->getIntAttribute ("editorHeight", -1) };
    }

    /** True once the screen shows the plug-in's own backdrop inside the window. */
    static bool showsTheEditor (HostWindow& window)
    {
        const auto picture = X11Session::capture (window);
        // The second probe sits 200 px in from the bottom-right corner, so after a resize the
        // enlarged area must be painted too, not only the region the old size covered.
        return picture.isValid() && picture.getPixelAt (5, 300) == windowBackground &&
               picture.getPixelAt (window.getWidth() - 200, window.getHeight() - 200) == windowBackground;
    }

    static bool sizeIs (HostWindow& window, int width, int height)
    {
        // The host window and the editor must both have the size; a window resized around an
        // editor that kept its old size fails.
        return window.getWidth() == width && window.getHeight() == height && window.getEditor() != nullptr &&
               window.getEditor()->getWidth() == width && window.getEditor()->getHeight() == height;
    }

    /** Drags with the first mouse button from one screen point to another, in small moves. */
    static void drag (juce::Point<int> from, juce::Point<int> to)
    {
        X11Session::movePointer (from);
        // Each pump lets the message loop deliver that event before the next one goes out.
        PluginLoader::pumpMessages (50);
        X11Session::pressButton (1);
        PluginLoader::pumpMessages (50);
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i)
        {
            // Ten equal steps by integer division: from (996, 596) by (300, 200) each step adds
            // (30, 20).
            X11Session::movePointer (from + (to - from) * i / steps);
            PluginLoader::pumpMessages (30);
        }
        X11Session::releaseButton (1);
        PluginLoader::pumpMessages (100);
    }

};
} // namespace

TEST_F (WindowTest, OpensAndClosesTwentyTimesWhileAudioFlows)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        // Taken before opening, so the check below proves blocks were still processed after the
        // window closed.
        const auto blocksBefore = feeder->blocksProcessed();
        {
            HostWindow window (*instance);
            ASSERT_NE (window.getEditor(), nullptr);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));
            // Every opening starts at the default size, whatever earlier rounds did.
            EXPECT_TRUE (sizeIs (window, 1000, 600));
        }
        // Lets the closed window's remaining messages run before the audio check.
        PluginLoader::pumpMessages (20);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return feeder->blocksProcessed() > blocksBefore; }));
    }
    EXPECT_TRUE (feeder->outputWasAlwaysFinite());
}

TEST_F (WindowTest, HostResizesStayWithinTheLimitsAndTheStateFollows)
{
    HostWindow window (*instance);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));

    struct Case
    {
        int askedWidth, askedHeight, width, height;
    };
    // The limits are 1000 x 600 to 1920 x 1200, clamped per axis: 1000 x 1300 keeps its width and
    // gets 1200 high, and 1919 x 601 lies just inside both minimums and maximums.
    const std::vector<Case> cases{ { 1920, 1200, 1920, 1200 }, { 2500, 1500, 1920, 1200 },
                                   { 800, 500, 1000, 600 },    { 1300, 700, 1300, 700 },
                                   { 1000, 1300, 1000, 1200 }, { 1919, 601, 1919, 601 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.askedWidth) + " x " + juce::String (c.askedHeight));
        window.resizeFromHost (c.askedWidth, c.askedHeight);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return sizeIs (window, c.width, c.height); }))
            << window.getWidth() << " x " << window.getHeight();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));
        EXPECT_EQ (savedSize(), std::make_pair (c.width, c.height));
    }
}

TEST_F (WindowTest, CornerDragResizesWithinTheLimitsAndTheStateCarriesTheSize)
{
    HostWindow window (*instance);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));

    struct Case
    {
        juce::Point<int> by;
        int width, height;
    };
    // The moves add up: 1000 x 600 plus (300, 200) is 1300 x 800, then plus 1000 clamps to the
    // maximum, then minus 2000 clamps to the minimum.
    const std::vector<Case> cases{ { { 300, 200 }, 1300, 800 },
                                   { { 1000, 1000 }, 1920, 1200 },
                                   { { -2000, -2000 }, 1000, 600 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.by.toString());
        // Recomputed for each case, since the previous drag moved the corner; 4 px inside it is
        // where the resizer is grabbed.
        const juce::Point<int> corner{ window.getWidth() - 4, window.getHeight() - 4 };
        drag (corner, corner + c.by);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return sizeIs (window, c.width, c.height); }))
            << window.getWidth() << " x " << window.getHeight();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));
        EXPECT_EQ (savedSize(), std::make_pair (c.width, c.height));
    }
}

TEST_F (WindowTest, ReopensAtTheSizeItWasLeftAt)
{
    {
        HostWindow window (*instance);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return showsTheEditor (window); }));
        window.resizeFromHost (1400, 900);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return sizeIs (window, 1400, 900); }));
    }

    // Restored into a fresh instance, as a host reopening a project does.
    juce::MemoryBlock blob;
    // Taken after the window has closed, so the size must come back from the state alone.
    instance->getStateInformation (blob);
    // The feeder drives the old instance, so it stops before that instance is replaced.
    feeder->stop();
    instance->releaseResources();

    juce::String error;
    instance = PluginLoader::load (PluginLoader::defaultBundle(), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (PluginLoader::setChannelCount (*instance, 2));
    // State goes in before prepareToPlay and before any window opens, as a host restoring a
    // project does.
    instance->setStateInformation (blob.getData(), (int) blob.getSize());
    instance->prepareToPlay (sampleRate, blockSize);
    feeder = std::make_unique<AudioFeeder> (*instance, sampleRate, blockSize);
    feeder->start();

    HostWindow window (*instance);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return sizeIs (window, 1400, 900) && showsTheEditor (window); }));
}
