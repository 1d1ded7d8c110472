// The window used as a user uses it: synthesised pointer input on the plug-in's real window, through
// the loaded module, on an X display (CTest runs this under Xvfb). Every story checks only what the
// host then sees: its parameters, the latency it is told and the state it would save.

#include "HostedAudioFixture.h"
#include "AudioFeeder.h"
#include "HostWindow.h"
#include "HostedState.h"
#include "PluginLoader.h"
#include "WindowUser.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
const juce::Colour windowBackground{ 0xff0d1117 };

// Where the window puts things, in editor pixels (the editor fills the host window at the screen's top
// left, so these are screen pixels too).
constexpr int laneX = 20, laneY = 50;
constexpr int laneWidthMargin = 130, laneHeightMargin = 250;
constexpr double laneAxisRatio = 1100.0; // 20 Hz ... 22 kHz
const juce::Point<int> stripOrigin (int height)
{
    return { 20, height - 160 };
}
const juce::Rectangle<int> inputKnobInStrip{ 20, 60, 70, 70 };
const juce::Rectangle<int> algorithmChooserInStrip{ 150, 10, 120, 24 };
const juce::Rectangle<int> bypassButton{ 810, 12, 80, 24 };
const juce::Rectangle<int> oversamplingChooser{ 680, 12, 100, 24 };
const juce::Rectangle<int> nextPresetArrow{ 490, 18, 16, 16 };
const juce::Rectangle<int> presetButton{ 290, 10, 180, 30 };

using PluginLoader::pumpMessagesUntil;
using WindowUser::click;
using WindowUser::doubleClick;
using WindowUser::drag;

class UserStoriesTest : public HostedAudioFixture
{
protected:
    void SetUp() override
    {
        // A fresh instance per story, so no story sees what another one changed.
        HostedAudioFixture::SetUp();
        if (HasFatalFailure())
            return;

        window = std::make_unique<HostWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return showsTheEditor(); }));
    }

    void TearDown() override
    {
        window.reset();
        PluginLoader::pumpMessages (20);
        HostedAudioFixture::TearDown();
    }

    bool showsTheEditor() const
    {
        const auto picture = X11Session::capture (*window);
        return picture.isValid() && picture.getPixelAt (5, 300) == windowBackground;
    }

    //==============================================================================
    // What the host sees.
    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = PluginLoader::findParameter (*instance, id);
        if (found == nullptr)
            throw std::runtime_error (("no hosted parameter " + id).toStdString());
        return *found;
    }

    /** The value as the host shows it (the plug-in's own text), as a number. */
    double shown (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.getText (p.getValue(), 64).getDoubleValue();
    }

    /** Every parameter's normalised value, by name. */
    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : instance->getParameters())
            values[p->getName (128)] = p->getValue();
        return values;
    }

    /** The names of the parameters whose values differ between two snapshots. */
    static juce::StringArray changedBetween (const std::map<juce::String, float>& before,
                                             const std::map<juce::String, float>& after)
    {
        juce::StringArray changed;
        for (const auto& [name, value] : after)
            if (before.count (name) == 0 || before.at (name) != value)
                changed.add (name);
        return changed;
    }

    /** The active crossovers in Hz, ascending, as the host shows them. */
    std::vector<double> crossovers()
    {
        std::vector<double> found;
        for (int i = 1; i <= 5; ++i)
            if (const auto hz = shown ("crossover_freq_" + juce::String (i)); hz < 19900.0)
                found.push_back (hz);
        std::sort (found.begin(), found.end());
        return found;
    }

    juce::String savedAttribute (const juce::String& name)
    {
        const auto xml = HostedState::pluginStateXml (*instance);
        return xml == nullptr ? juce::String() : xml->getStringAttribute (name);
    }

    //==============================================================================
    // Where things are on screen.
    juce::Rectangle<int> lane() const
    {
        return { laneX, laneY, window->getWidth() - laneWidthMargin, window->getHeight() - laneHeightMargin };
    }

    /** The lane pixel column showing this frequency. */
    int laneXFor (double hz) const
    {
        return lane().getX() +
               (int) std::lround (lane().getWidth() * std::log (hz / 20.0) / std::log (laneAxisRatio));
    }

    /** How far one pixel column of the lane reaches, as a frequency ratio. */
    double onePixelRatio() const { return std::pow (laneAxisRatio, 1.0 / lane().getWidth()); }

    /** A point on that frequency's column, halfway down the lane (clear of the add handle at its top). */
    juce::Point<int> laneAt (double hz) const { return { laneXFor (hz), lane().getCentreY() }; }

    /** Double-clicks the lane at that frequency; true once the host sees one crossover more. */
    bool addCrossoverAt (double hz)
    {
        const auto count = crossovers().size();
        doubleClick (laneAt (hz));
        return pumpMessagesUntil ([this, count] { return crossovers().size() == count + 1; });
    }

    juce::Rectangle<int> inStrip (juce::Rectangle<int> area) const
    {
        return area + stripOrigin (window->getHeight());
    }

    std::unique_ptr<HostWindow> window;
};

/** True when two frequencies lie within the given ratio of each other. */
bool withinRatio (double a, double b, double ratio)
{
    return std::abs (std::log (a / b)) <= std::log (ratio);
}
} // namespace

TEST_F (UserStoriesTest, DoubleClickAddsACrossoverUnderThePointerDraggingMovesItRightClickRemovesIt)
{
    ASSERT_TRUE (crossovers().empty());

    doubleClick (laneAt (500.0));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return crossovers().size() == 1; })) << "no crossover added";
    // The pointer sits somewhere on a pixel column; the crossover lies within that column.
    EXPECT_TRUE (withinRatio (crossovers()[0], 500.0, onePixelRatio())) << crossovers()[0];

    drag (laneAt (500.0), laneAt (3000.0));
    EXPECT_TRUE (pumpMessagesUntil (
        [this]
        { return crossovers().size() == 1 && withinRatio (crossovers()[0], 3000.0, onePixelRatio()); }))
        << crossovers()[0];

    click (laneAt (3000.0), 3);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return crossovers().empty(); })) << "the crossover stays";
}

TEST_F (UserStoriesTest, ClickBetweenTwoCrossoversSelectsThatBandAndTheInputKnobRaisesOnlyItsGain)
{
    ASSERT_TRUE (addCrossoverAt (200.0));
    ASSERT_TRUE (addCrossoverAt (2000.0));

    click (laneAt (630.0));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return savedAttribute ("selectedBand") == "1"; }))
        << savedAttribute ("selectedBand");

    const auto before = allValues();
    const auto knob = inStrip (inputKnobInStrip).getCentre();
    drag (knob, knob - juce::Point<int> (0, 60));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shown ("band_input_2") > 1.0; })) << shown ("band_input_2");

    PluginLoader::pumpMessages (200);
    EXPECT_EQ (changedBetween (before, allValues()), juce::StringArray ("Band 2 Input"));
}

TEST_F (UserStoriesTest, AHeldKnobWhoseBandGoesWithARemovedCrossoverWritesNothingIntoTheBandShownNext)
{
    ASSERT_TRUE (addCrossoverAt (200.0));
    ASSERT_TRUE (addCrossoverAt (2000.0));
    click (laneAt (5000.0));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return savedAttribute ("selectedBand") == "2"; }));

    auto hostSets = [this] (const juce::String& id, const juce::String& text)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.getValueForText (text));
    };
    hostSets ("band_input_2", "2");
    hostSets ("band_input_3", "30");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shown ("band_input_3") == 30.0; }));

    // The user holds the third band's INPUT and moves it...
    const auto knob = inStrip (inputKnobInStrip).getCentre();
    WindowUser::moveTo (knob);
    WindowUser::press (1);
    WindowUser::moveTo (knob - juce::Point<int> (0, 3));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shown ("band_input_3") > 30.0; }));

    // ...while automation takes the upper crossover away, and with it the band: the second is shown.
    for (int i = 1; i <= 5; ++i)
        if (const auto id = "crossover_freq_" + juce::String (i); withinRatio (shown (id), 2000.0, 1.1))
            hostSets (id, "22000");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return savedAttribute ("selectedBand") == "1"; }))
        << savedAttribute ("selectedBand");

    WindowUser::moveTo (knob - juce::Point<int> (0, 5));
    WindowUser::moveTo (knob - juce::Point<int> (0, 8));
    WindowUser::release (1);
    PluginLoader::pumpMessages (200);
    EXPECT_EQ (shown ("band_input_2"), 2.0);
}

TEST_F (UserStoriesTest, ChoosingTubeSetsTheShownBandsAlgorithm)
{
    ASSERT_TRUE (addCrossoverAt (1000.0));
    click (laneAt (5000.0));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return savedAttribute ("selectedBand") == "1"; }));
    const auto before = allValues();

    // The chooser lists Saturation (Soft Clip, Tube), then Loudness (Maximizer).
    WindowUser::choose (*window, inStrip (algorithmChooserInStrip), 1);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return shown ("band_algo_2") == 3.0; })) << shown ("band_algo_2");

    PluginLoader::pumpMessages (200);
    EXPECT_EQ (changedBetween (before, allValues()), juce::StringArray ("Band 2 Algo"));
}

TEST_F (UserStoriesTest, BypassButtonTogglesBypassAndFourTimesOversamplingChangesTheLatency)
{
    for (const auto expected : { 1.0f, 0.0f })
    {
        click (bypassButton.getCentre());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return parameter ("bypass").getValue() == expected; }))
            << parameter ("bypass").getValue();
    }

    const auto latencyBefore = instance->getLatencySamples();
    // None, 2x, 4x, 8x, 16x.
    WindowUser::choose (*window, oversamplingChooser, 2);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return parameter ("oversampling").getCurrentValueAsText() == "4x"; }))
        << parameter ("oversampling").getCurrentValueAsText();
    // The host learns the latency with a block processed after the change; the feeder keeps processing.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return instance->getLatencySamples() != latencyBefore; }))
        << instance->getLatencySamples();
    EXPECT_GT (instance->getLatencySamples(), latencyBefore);
}

TEST_F (UserStoriesTest, RightArrowLoadsTheNextPresetAndTheButtonShowsItsName)
{
    // A fresh instance starts on the factory "Default", the last of the factory folder; after it come
    // the three user presets, then the list wraps round to the first factory preset.
    ASSERT_EQ (savedAttribute ("preset_id"), "Default");
    const auto root = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                          .getChildFile ("Quorvandel/Zelmortix");

    auto buttonBefore = X11Session::captureScreen (presetButton);
    for (const auto* expected : { "User1", "User2", "User3", "808 Sustain" })
    {
        SCOPED_TRACE (expected);
        click (nextPresetArrow.getCentre());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return savedAttribute ("preset_id") == expected; }))
            << savedAttribute ("preset_id");

        // The host now holds the parameters stored in that preset's file.
        const auto files =
            root.findChildFiles (juce::File::findFiles, true, juce::String (expected) + ".preset");
        ASSERT_EQ (files.size(), 1);
        juce::MemoryBlock blob;
        ASSERT_TRUE (files[0].loadFileAsData (blob));
        const auto stored = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        const auto saved = HostedState::pluginStateXml (*instance);
        ASSERT_NE (stored, nullptr);
        ASSERT_NE (saved, nullptr);
        auto compared = 0;
        for (const auto* param : stored->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            const auto* now = saved->getChildByAttribute ("id", id);
            ASSERT_NE (now, nullptr) << id;
            EXPECT_NEAR (now->getDoubleAttribute ("value"), param->getDoubleAttribute ("value"), 1.0e-3)
                << id;
            ++compared;
        }
        EXPECT_GT (compared, 0);

        // The button shows the new name: its pixels change.
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return X11Session::differingPixels (X11Session::captureScreen (presetButton), buttonBefore) > 0; }))
            << "the preset button still shows the previous name";
        PluginLoader::pumpMessages (100);
        buttonBefore = X11Session::captureScreen (presetButton);
    }
    EXPECT_TRUE (root.getChildFile ("Factory/Bass/808 Sustain.preset").existsAsFile());
}

TEST_F (UserStoriesTest, CornerResizerEnlargesTheWindowTheStateCarriesTheSizeAndTheLaneSpansIt)
{
    const juce::Point<int> corner{ window->getWidth() - 4, window->getHeight() - 4 };
    drag (corner, corner + juce::Point<int> (300, 200));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return window->getWidth() == 1300 && window->getHeight() == 800; }))
        << window->getWidth() << " x " << window->getHeight();
    EXPECT_TRUE (pumpMessagesUntil (
        [this]
        { return savedAttribute ("editorWidth") == "1300" && savedAttribute ("editorHeight") == "800"; }))
        << savedAttribute ("editorWidth") << " x " << savedAttribute ("editorHeight");

    // The lane follows the new width: a frequency is still found where the wider axis puts it.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return showsTheEditor(); }));
    ASSERT_TRUE (addCrossoverAt (8000.0));
    EXPECT_TRUE (withinRatio (crossovers()[0], 8000.0, onePixelRatio())) << crossovers()[0];
}
