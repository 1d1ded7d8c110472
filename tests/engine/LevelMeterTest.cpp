/*
 * Tests LevelMeterComponent's ballistics and painting. SteppedMeter stops the timer, so each call
 * to timerCallback is one tick the test controls. pushBuffer merges each channel's largest
 * absolute finite sample into an accumulator; the next tick takes it, resets the accumulator to
 * zero and turns it into a dB target floored at the range bottom. The displayed level rises 90% or
 * falls 12% of the gap to that target per tick. The hold line restarts on a target at least equal
 * to it, counts down holdTicks and then falls 0.6 dB per tick. The paint tests render the meter
 * and compare its pixels with a reference readout and known bar geometry.
 */
#include "engine/LevelMeterComponent.h"

#include "PaintTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Default range bottom: silence and anything quieter floors here.
constexpr float minDb = -96.0f;
constexpr int holdTicks = LevelMeterComponent::holdTicks;

/** Meter whose ticks the test drives. */
class SteppedMeter : public LevelMeterComponent
{
public:
    // With the timer stopped, only explicit timerCallback calls advance the meter, so each tick is
    // deterministic.
    SteppedMeter() { stopTimer(); }

    // Read-only views of the component's state for the assertions below.
    float level (int channel) const { return displayLevel[(size_t) channel]; }
    float hold (int channel) const { return holdLevel[(size_t) channel]; }
    int holdTicksLeft (int channel) const { return holdCounter[(size_t) channel]; }
    float accumulated (int channel) const { return peakAccumulator[(size_t) channel].load(); }
    int fedChannels() const { return meterChannelCount.load(); }
    int shownChannels() const { return displayChannels; }
};

/** A block whose channels peak at the given values, with quieter samples around each peak. */
juce::AudioBuffer<float> blockPeaking (const std::vector<float>& peaks, int numSamples = 64)
{
    juce::AudioBuffer<float> buffer ((int) peaks.size(), numSamples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto peak = peaks[(size_t) channel];
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, peak * 0.5f * (i % 2 == 0 ? 1.0f : -1.0f));
        buffer.setSample (channel, (channel * 7 + 3) % numSamples, peak);
    }
    return buffer;
}

void feedAndTick (SteppedMeter& meter, const std::vector<float>& peaks)
{
    meter.pushBuffer (blockPeaking (peaks));
    meter.timerCallback();
}

// The first tick from the -96 dB floor rises 90% of the gap, e.g. a 0 dB target gives -96 + 96 *
// 0.9 = -9.6.
float risenFromFloor (float targetDb) { return minDb + (targetDb - minDb) * 0.9f; }
} // namespace

struct TargetCase
{
    float peak;
    float expectedDb;
};

class MeterTarget : public ::testing::TestWithParam<TargetCase>
{
};

// After one tick the hold equals the target and the level has risen 90% of the way from the floor.
TEST_P (MeterTarget, IsThePeakInDecibelsFlooredAtTheRangeBottom)
{
    const auto testCase = GetParam();
    SteppedMeter meter;
    feedAndTick (meter, { testCase.peak });

    EXPECT_NEAR (meter.hold (0), testCase.expectedDb, 1e-4);
    EXPECT_NEAR (meter.level (0), risenFromFloor (testCase.expectedDb), 1e-4);
}

// 0.5 and -0.5 both give 20 log10 0.5 = -6.0206 dB. 2.0 stays above 0 dB at +6.0206. 0 and 1e-6
// (-120 dB) floor at -96.
INSTANTIATE_TEST_SUITE_P (LevelMeter, MeterTarget,
                          ::testing::Values (TargetCase { 1.0f, 0.0f }, TargetCase { 0.5f, -6.0206f },
                                             TargetCase { -0.5f, -6.0206f }, TargetCase { 2.0f, 6.0206f },
                                             TargetCase { 0.0f, minDb }, TargetCase { 1.0e-6f, minDb }));

TEST (LevelMeter, RisesNinetyPercentAndFallsTwelvePercentOfTheGapPerTick)
{
    SteppedMeter meter;
    feedAndTick (meter, { 1.0f });
    // Rising from -96 to 0: -9.6.
    EXPECT_NEAR (meter.level (0), -9.6f, 1e-4);

    meter.timerCallback();
    // No new input, so the target is the floor: -9.6 + (-96 + 9.6) * 0.12 = -19.968.
    EXPECT_NEAR (meter.level (0), -9.6f + (minDb + 9.6f) * 0.12f, 1e-4);
    const auto fallen = meter.level (0);
    meter.timerCallback();
    EXPECT_NEAR (meter.level (0), fallen + (minDb - fallen) * 0.12f, 1e-4);

    const auto before = meter.level (0);
    feedAndTick (meter, { 0.5f });
    // A louder target again rises 90% of the gap from wherever the level is.
    EXPECT_NEAR (meter.level (0), before + (-6.0206f - before) * 0.9f, 1e-3);
}

TEST (LevelMeter, HoldRestartsOnAnEqualTargetWaitsNinetyTicksThenFallsPointSixDbPerTick)
{
    SteppedMeter meter;
    feedAndTick (meter, { 0.5f });
    const auto held = meter.hold (0);
    EXPECT_NEAR (held, -6.0206f, 1e-4);
    // A new hold starts the counter at holdTicks.
    EXPECT_EQ (meter.holdTicksLeft (0), holdTicks);

    for (int tick = 0; tick < 50; ++tick)
        meter.timerCallback();
    EXPECT_EQ (meter.hold (0), held);
    EXPECT_EQ (meter.holdTicksLeft (0), holdTicks - 50);

    feedAndTick (meter, { 0.5f });
    // An equal target restarts the full hold.
    EXPECT_EQ (meter.holdTicksLeft (0), holdTicks);

    // A lower target only counts the hold down.
    feedAndTick (meter, { 0.25f });
    EXPECT_EQ (meter.hold (0), held);
    // A lower target leaves the hold and takes one tick off the counter.
    EXPECT_EQ (meter.holdTicksLeft (0), holdTicks - 1);

    // Together with the tick above, this makes holdTicks ticks, so the counter reaches zero with
    // the hold still unchanged.
    for (int tick = 1; tick < holdTicks; ++tick)
        meter.timerCallback();
    EXPECT_EQ (meter.hold (0), held);
    EXPECT_EQ (meter.holdTicksLeft (0), 0);

    for (int tick = 1; tick <= 3; ++tick)
    {
        meter.timerCallback();
        // Once the counter is zero, each tick drops 0.6 dB, e.g. -6.0206 - 0.6 = -6.6206 after the
        // first.
        EXPECT_NEAR (meter.hold (0), held - 0.6f * (float) tick, 1e-4) << "tick " << tick;
    }

    for (int tick = 0; tick < 200; ++tick)
        meter.timerCallback();
    // 200 ticks of 0.6 dB is 120 dB, more than the distance to the floor, and the hold stops
    // exactly at -96.
    EXPECT_EQ (meter.hold (0), minDb);
}

TEST (LevelMeter, MergesTheLargestPeakSinceTheLastTickAndTakesItOnce)
{
    SteppedMeter meter;
    meter.pushBuffer (blockPeaking ({ 0.25f }));
    meter.pushBuffer (blockPeaking ({ 0.5f }));
    meter.pushBuffer (blockPeaking ({ 0.1f }));
    // Three pushes before a tick keep only their largest peak.
    EXPECT_EQ (meter.accumulated (0), 0.5f);

    meter.timerCallback();
    // The tick takes the peak and zeroes the accumulator, so the same peak is not counted twice.
    EXPECT_EQ (meter.accumulated (0), 0.0f);
    EXPECT_NEAR (meter.hold (0), -6.0206f, 1e-4);

    const auto risen = meter.level (0);
    meter.timerCallback();
    // With nothing pushed, the second tick's target is the floor, so the level falls 12% of the
    // gap.
    EXPECT_NEAR (meter.level (0), risen + (minDb - risen) * 0.12f, 1e-4);
}

TEST (LevelMeter, NonFiniteSamplesArePassedOver)
{
    SteppedMeter meter;
    auto buffer = blockPeaking ({ 0.25f });
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 11, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 12, -std::numeric_limits<float>::infinity());
    meter.pushBuffer (buffer);
    // NaN and both infinities are skipped, so the block's peak is its largest finite sample, 0.25.
    EXPECT_EQ (meter.accumulated (0), 0.25f);

    // One bad block must not leave the meter stuck: the next silence lets it fall as usual.
    meter.timerCallback();
    EXPECT_TRUE (std::isfinite (meter.level (0)));
    // The hold is 20 log10 0.25 = -12.0412 dB, computed from the finite peak only.
    EXPECT_NEAR (meter.hold (0), -12.0412f, 1e-4);
}

struct ChannelCase
{
    int channels;
    int expectedCount;
};

class MeterChannels : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P (MeterChannels, FeedStoresTheChannelCountAndMergesOnlyTheFirstTwo)
{
    const auto testCase = GetParam();
    SteppedMeter meter;
    meter.pushBuffer (blockPeaking ({ 1.0f, 1.0f })); // stereo first: every case stores its own count

    std::vector<float> peaks;
    for (int channel = 0; channel < testCase.channels; ++channel)
        peaks.push_back (0.125f * (float) (channel + 1));
    meter.pushBuffer (blockPeaking (peaks));
    meter.timerCallback();

    // The stored count is clamped to 1 or 2 (0 gives 1, 3 gives 2); fedChannels is set by the push
    // and shownChannels by the tick.
    EXPECT_EQ (meter.fedChannels(), testCase.expectedCount);
    EXPECT_EQ (meter.shownChannels(), testCase.expectedCount);
}

INSTANTIATE_TEST_SUITE_P (LevelMeter, MeterChannels,
                          ::testing::Values (ChannelCase { 0, 1 }, ChannelCase { 1, 1 }, ChannelCase { 2, 2 },
                                             ChannelCase { 3, 2 }));

// Blocks with no samples, even with no channels, leave the channel count and the accumulators
// unchanged.
TEST (LevelMeter, BlockWithoutSamplesChangesNothing)
{
    SteppedMeter meter;
    meter.pushBuffer (blockPeaking ({ 0.5f, 0.25f }));
    meter.pushBuffer (juce::AudioBuffer<float> (1, 0));
    meter.pushBuffer (juce::AudioBuffer<float> (0, 0));

    EXPECT_EQ (meter.fedChannels(), 2);
    EXPECT_EQ (meter.accumulated (0), 0.5f);
    EXPECT_EQ (meter.accumulated (1), 0.25f);
}

TEST (LevelMeter, MonoFeedLeavesTheSecondChannelFrozen)
{
    SteppedMeter meter;
    feedAndTick (meter, { 0.5f, 0.25f });
    const auto level = meter.level (1);
    const auto hold = meter.hold (1);

    for (int tick = 0; tick < 5; ++tick)
        feedAndTick (meter, { 1.0f });

    // After a mono feed only one channel is shown, and channel 1 is no longer ticked.
    EXPECT_EQ (meter.shownChannels(), 1);
    EXPECT_EQ (meter.level (1), level);
    EXPECT_EQ (meter.hold (1), hold);
    // Channel 1's counter was set on the stereo tick and has not counted down since.
    EXPECT_EQ (meter.holdTicksLeft (1), holdTicks);
}

TEST (LevelMeter, SetRangeMovesTheMappingButKeepsLevels)
{
    SteppedMeter meter;
    feedAndTick (meter, { 1.0f });
    const auto level = meter.level (0);

    // Changes only the mapping and the floor: the displayed level and the hold stay where they
    // were.
    meter.setRange (-60.0f, 0.0f);
    EXPECT_EQ (meter.level (0), level);
    EXPECT_EQ (meter.hold (0), 0.0f);

    const juce::Rectangle<float> area (0.0f, 10.0f, 5.0f, 100.0f);
    // levelToY maps the range top to the area's top (y 10) and the bottom to y + height (110),
    // linearly and clamped. E.g. -30 dB gives 10 + 100 * 30 / 60 = 60, and values outside the
    // range stick to the edges.
    EXPECT_FLOAT_EQ (meter.levelToY (0.0f, area), 10.0f);
    EXPECT_FLOAT_EQ (meter.levelToY (-30.0f, area), 60.0f);
    EXPECT_FLOAT_EQ (meter.levelToY (-60.0f, area), 110.0f);
    EXPECT_FLOAT_EQ (meter.levelToY (12.0f, area), 10.0f);
    EXPECT_FLOAT_EQ (meter.levelToY (-200.0f, area), 110.0f);

    // The new bottom is also the new floor of the targets.
    meter.timerCallback();
    // The next target floors at the new bottom: -9.6 + (-60 + 9.6) * 0.12.
    EXPECT_NEAR (meter.level (0), level + (-60.0f - level) * 0.12f, 1e-4);
}

//==============================================================================
namespace
{
// Meter background; pixel tests measure against it.
const juce::Colour background { 0xff0a0e14 };
// Height in pixels of the readout strip at the top of the meter.
constexpr int readoutHeight = 18;

// Draws the readout independently with the same font, justification and colour, so a pixel-exact
// match shows the meter draws the text the same way.
juce::Image expectedReadout (int width, const juce::String& text, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, readoutHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (colour);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) readoutHeight),
                juce::Justification::centred, true);
    return image;
}
} // namespace

// A parameter case: a test name, the peaks pushed on each tick, the expected readout text and its
// ARGB colour.
struct ReadoutCase
{
    const char* name;
    std::vector<std::vector<float>> peaksPerTick;
    const char* text;
    juce::uint32 colour;
};

class MeterReadout : public ::testing::TestWithParam<ReadoutCase>
{
};

TEST_P (MeterReadout, ShowsTheHighestShownHoldInItsColour)
{
    const auto& testCase = GetParam();
    SteppedMeter meter;
    meter.setSize (60, 222);
    for (const auto& peaks : testCase.peaksPerTick)
        feedAndTick (meter, peaks);

    const auto image = paintToImage (meter);
    const auto expected = expectedReadout (60, testCase.text, juce::Colour (testCase.colour));

    auto textPixels = 0;
    auto strongest = background;
    for (int y = 0; y < readoutHeight; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Every pixel of the readout strip must match the reference exactly.
            ASSERT_EQ (pixel, expected.getPixelAt (x, y)) << "x " << x << " y " << y;
            // Pixels more than 40 from the background count as text; the one farthest from it must
            // lie within 8 of the expected colour.
            if (colourDistance (pixel, background) > 40)
                ++textPixels;
            if (colourDistance (pixel, background) > colourDistance (strongest, background))
                strongest = pixel;
        }
    }

    EXPECT_GT (textPixels, 10); // the text really was drawn
    EXPECT_LE (colourDistance (strongest, juce::Colour (testCase.colour)), 8);
}

// 1.001 reads 0.0 (+0.0087 dB) but is red because it is above 0 dB. With a mono feed after stereo,
// channel 1's 0 dB hold is no longer shown, so the readout falls to channel 0's -20.0. A 10.0 peak
// (+20 dB) fills the bar without painting over the readout.
INSTANTIATE_TEST_SUITE_P (
    LevelMeter, MeterReadout,
    ::testing::Values (ReadoutCase { "Silence", {}, "-inf", 0xffffffff },
                       ReadoutCase { "FullScale", { { 1.0f } }, "0.0", 0xffffffff },
                       ReadoutCase { "JustOver", { { 1.001f } }, "0.0", 0xffff3b30 },
                       ReadoutCase { "SixOver", { { 2.0f } }, "6.0", 0xffff3b30 },
                       ReadoutCase { "HalfScale", { { 0.5f } }, "-6.0", 0xffffffff },
                       ReadoutCase { "LouderOfTwoChannels", { { 0.1f, 0.5f } }, "-6.0", 0xffffffff },
                       ReadoutCase { "MonoHidesSecondChannel", { { 0.1f, 1.0f }, { 0.1f } }, "-20.0", 0xffffffff },
                       ReadoutCase { "FullBarStaysBelowReadout", { { 10.0f, 10.0f } }, "20.0", 0xffff3b30 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// holdTicks + 200 ticks lets the hold count down and then fall all the way to the floor, which
// reads as -inf in white.
TEST (LevelMeter, ReadoutShowsMinusInfOnceTheHoldHasFallenToTheBottom)
{
    SteppedMeter meter;
    meter.setSize (60, 222);
    feedAndTick (meter, { 0.5f });
    for (int tick = 0; tick < holdTicks + 200; ++tick)
        meter.timerCallback();

    const auto image = paintToImage (meter);
    const auto expected = expectedReadout (60, "-inf", juce::Colours::white);
    for (int y = 0; y < readoutHeight; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << "x " << x << " y " << y;
}

namespace
{
// 40 x 222: the scale area is 36 px wide from x = 2, and rows 209 ... 220 hold no tick.
constexpr int meterWidth = 40;
// Meter height used by every paint test in this group.
constexpr int meterHeight = 222;

// Bar pixels are taken to be those more than 60 from the background.
bool isBar (juce::Colour pixel) { return colourDistance (pixel, background) > 60; }
} // namespace

TEST (LevelMeterPaint, MonoFeedDrawsOneBarOverTheFullWidth)
{
    SteppedMeter meter;
    meter.setSize (meterWidth, meterHeight);
    feedAndTick (meter, { 10.0f });
    const auto image = paintToImage (meter);

    for (int x = 0; x < meterWidth; ++x)
        EXPECT_EQ (isBar (image.getPixelAt (x, 200)), x >= 2 && x < meterWidth - 2) << "x " << x;
}

TEST (LevelMeterPaint, StereoFeedDrawsTwoBarsWithAGap)
{
    SteppedMeter meter;
    meter.setSize (meterWidth, meterHeight);
    feedAndTick (meter, { 10.0f, 10.0f });
    const auto image = paintToImage (meter);

    // Bars 16.5 px wide: x 2 ... 18.5 and 21.5 ... 38.
    for (int x = 0; x < meterWidth; ++x)
    {
        // These columns fall on the bars' fractional edges, so their colour is blended.
        if (x == 18 || x == 21)
            continue; // partly covered
        EXPECT_EQ (isBar (image.getPixelAt (x, 200)), (x >= 2 && x < 18) || (x > 21 && x < 38)) << "x " << x;
    }
    // The gap between the bars stays pure background.
    EXPECT_EQ (image.getPixelAt (20, 200), background);
}

TEST (LevelMeterPaint, FullBarRunsFromGreenAtTheBottomThroughYellowToRedAtTheTop)
{
    SteppedMeter meter;
    meter.setSize (meterWidth, meterHeight);
    feedAndTick (meter, { 10.0f });
    const auto image = paintToImage (meter);

    // The side margins at x 0 and 39 stay background even with the bar full.
    EXPECT_EQ (image.getPixelAt (0, 100), background);
    EXPECT_EQ (image.getPixelAt (meterWidth - 1, 100), background);

    for (int x = 4; x < meterWidth - 4; x += 4)
    {
        EXPECT_LE (colourDistance (image.getPixelAt (x, meterHeight - 2), juce::Colour (0xff35d46a)), 4) << x;
        EXPECT_LE (colourDistance (image.getPixelAt (x, 89), juce::Colour (0xffe8d44d)), 6) << x; // 0.65 up
        EXPECT_LE (colourDistance (image.getPixelAt (x, 20), juce::Colour (0xffff3b30)), 8) << x;
    }
}

TEST (LevelMeterPaint, HoldLineIsTwoWhitePixelsJustAboveTheHeldLevel)
{
    SteppedMeter meter;
    meter.setSize (meterWidth, meterHeight);
    feedAndTick (meter, { 0.1f }); // hold -20 dB at y = 56.6, the bar top lower at -27.6 dB (y = 73.1)
    const auto image = paintToImage (meter);

    for (int x = 4; x < meterWidth - 4; ++x)
    {
        // The hold line at -20 dB is white on row 56, rows 54 and 60 are background, and row 80
        // lies inside the lower bar.
        EXPECT_EQ (image.getPixelAt (x, 56), juce::Colour (0xffffffff)) << x;
        EXPECT_EQ (image.getPixelAt (x, 54), background) << x;
        EXPECT_EQ (image.getPixelAt (x, 60), background) << x;
        EXPECT_TRUE (isBar (image.getPixelAt (x, 80))) << x;
    }
}

TEST (LevelMeterPaint, MeterNarrowerThanItsMarginsDrawsNothingBelowTheReadout)
{
    SteppedMeter meter;
    // Three pixels are narrower than the two 2 px margins together, so no bar has positive width
    // and everything below the readout stays background.
    meter.setSize (3, meterHeight);
    feedAndTick (meter, { 0.1f, 0.1f });
    const auto image = paintToImage (meter);

    for (int y = readoutHeight; y < meterHeight; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), background) << "x " << x << " y " << y;
}
