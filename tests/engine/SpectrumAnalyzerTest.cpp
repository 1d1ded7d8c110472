#include "engine/SpectrumAnalyzer.h"

#include "PaintTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int fftSize = SpectrumAnalyzer::fftSize;
constexpr int hopSize = SpectrumAnalyzer::hopSize;
constexpr int numPoints = SpectrumAnalyzer::numDisplayPoints;
const double fullScaleBinDb = 20.0 * std::log10 (fftSize / 2.0);
const double floorDb = -100.0 - fullScaleBinDb;

/** Analyser whose ticks and clock the test drives. */
class SteppedAnalyzer : public SpectrumAnalyzer
{
public:
    SteppedAnalyzer() { stopTimer(); }

    double getMillisecondsNow() const override { return clockMs; }

    void tickAfter (double milliseconds)
    {
        clockMs += milliseconds;
        timerCallback();
    }

    /** Throws the untaken block away without showing it. */
    void discardBlock() { blockReady = false; }

    bool hasBlock() const { return blockReady.load(); }
    float level (int point) const { return displayLevels[(size_t) point]; }
    std::vector<float> levels() const { return { displayLevels.begin(), displayLevels.end() }; }
    float handedOver (int index) const { return fftBuffer[(size_t) index]; }
    double lastTick() const { return lastTickMs; }
    int hopCount() const { return hopCounter; }

    double clockMs = 0.0;
};

/** Counts the repaint requests of the component it is installed on. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& counter) : count (counter) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}

private:
    int& count;
};

double axisFrequency (double proportion)
{
    const auto low = std::log10 (20.0);
    const auto high = std::log10 (22000.0);
    return std::pow (10.0, low + (high - low) * proportion);
}

double pointFrequency (int point) { return axisFrequency (point / (numPoints - 1.0)); }

int nearestPoint (double hz)
{
    return (int) std::lround ((numPoints - 1.0) * std::log10 (hz / 20.0) / std::log10 (22000.0 / 20.0));
}

auto sine (double hz, double rate = sampleRate)
{
    return [hz, rate] (int n) { return (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / rate); };
}

float silence (int) { return 0.0f; }

/** Fills the ring with the signal, hands over exactly its newest 4096 samples and shows them. */
template <typename Signal>
void showSteady (SteppedAnalyzer& analyser, Signal signal, double elapsedMs = 16.0)
{
    for (int n = 0; n < fftSize; ++n)
        analyser.pushSample (signal (n));

    analyser.discardBlock(); // the first handover still held the samples from before
    analyser.pushSample (signal (fftSize));
    ASSERT_TRUE (analyser.hasBlock());
    analyser.tickAfter (elapsedMs);
}

/** Lets every level fall to the floor of silence, so that later readings are not hidden by old ones. */
void settleToFloor (SteppedAnalyzer& analyser)
{
    for (int tick = 0; tick < 13; ++tick)
        showSteady (analyser, silence, 250.0);
}
} // namespace

class FullScaleSineOnBin : public ::testing::TestWithParam<int>
{
};

TEST_P (FullScaleSineOnBin, ReadsZeroDbAtEveryPointWhoseBandHoldsTheBin)
{
    const auto bin = GetParam();
    const auto binWidth = sampleRate / fftSize;
    const auto hz = bin * binWidth;

    SteppedAnalyzer analyser;
    settleToFloor (analyser);
    showSteady (analyser, sine (hz));

    auto pointsHoldingBin = 0;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto bandLow = axisFrequency (std::max ((i - 0.5) / (numPoints - 1), 0.0));
        const auto bandHigh = axisFrequency (std::min ((i + 0.5) / (numPoints - 1), 1.0));

        // Bins within rounding of a band edge could fall either side in single precision.
        if (bandLow * (1.0 + 1e-5) <= hz && hz <= bandHigh * (1.0 - 1e-5))
        {
            ++pointsHoldingBin;
            EXPECT_NEAR (analyser.level (i), 0.0, 0.01) << "point " << i;
        }

        EXPECT_LE (analyser.level (i), 0.01) << "point " << i;
    }
    EXPECT_GE (pointsHoldingBin, 1);

    const auto farPoint = nearestPoint (hz < 2000.0 ? hz * 8.0 : hz / 8.0);
    EXPECT_LT (analyser.level (farPoint), -80.0f);
}

INSTANTIATE_TEST_SUITE_P (SpectrumAnalyzer, FullScaleSineOnBin, ::testing::Values (20, 93, 372, 1500));

struct TiltCase
{
    double hz;
    float slopeDbPerOctave;
    double expectedLiftDb;
};

class SlopeTilt : public ::testing::TestWithParam<TiltCase>
{
};

TEST_P (SlopeTilt, LiftsTheReadingBySlopeTimesOctavesFromOneKilohertz)
{
    const auto testCase = GetParam();

    SteppedAnalyzer flat;
    SteppedAnalyzer tilted;
    tilted.slopeDbPerOctave = testCase.slopeDbPerOctave;

    for (auto* analyser : { &flat, &tilted })
    {
        settleToFloor (*analyser);
        showSteady (*analyser, sine (testCase.hz));
    }

    // The point nearest the sine stands half a point spacing off at most: about 0.01 octave.
    const auto point = nearestPoint (testCase.hz);
    EXPECT_NEAR (tilted.level (point) - flat.level (point), testCase.expectedLiftDb,
                 0.015 * testCase.slopeDbPerOctave);
    EXPECT_GT (flat.level (point), -3.0f); // the sine itself is what is read, not the floor
}

INSTANTIATE_TEST_SUITE_P (SpectrumAnalyzer, SlopeTilt,
                          ::testing::Values (TiltCase { 2000.0, 3.0f, 3.0 }, TiltCase { 500.0, 3.0f, -3.0 },
                                             TiltCase { 1000.0, 6.0f, 0.0 }, TiltCase { 8000.0, 1.5f, 4.5 }));

TEST (SpectrumAnalyzer, SilenceFallsSixtyDbPerSecondAndAtMostFifteenPerUpdate)
{
    SteppedAnalyzer analyser;
    for (int i = 0; i < numPoints; ++i)
        ASSERT_EQ (analyser.level (i), 0.0f);

    struct Step
    {
        double elapsedMs;
        float expectedDb;
    };
    // The first update comes a whole second after the clock's zero: it is capped like any long pause.
    const Step steps[] = { { 1000.0, -15.0f }, { 100.0, -21.0f }, { 16.0, -21.96f }, { 250.0, -36.96f },
                           { 5000.0, -51.96f } };

    for (const auto& step : steps)
    {
        showSteady (analyser, silence, step.elapsedMs);
        for (int i = 0; i < numPoints; ++i)
            ASSERT_NEAR (analyser.level (i), step.expectedDb, 1e-3) << "point " << i << " after " << step.elapsedMs;
    }

    // The fall ends at the level of silence, tilted like any other reading.
    constexpr float slope = 4.5f;
    analyser.slopeDbPerOctave = slope;
    settleToFloor (analyser);
    for (int i = 0; i < numPoints; ++i)
        EXPECT_NEAR (analyser.level (i), floorDb + slope * std::log2 (pointFrequency (i) / 1000.0), 0.01)
            << "point " << i;
}

TEST (SpectrumAnalyzer, TicksWithoutAHandoverChangeNothingAndDoNotRepaint)
{
    SteppedAnalyzer analyser;
    analyser.setSize (200, 100);
    analyser.setVisible (true);
    auto repaints = 0;
    analyser.setCachedComponentImage (new RepaintCounter (repaints)); // the component owns it
    repaints = 0;                                                      // installing it repaints once

    // A shown block repaints the strips its curve moved in: one request or several.
    showSteady (analyser, sine (1000.0), 16.0);
    const auto afterBlock = repaints;
    EXPECT_GT (afterBlock, 0);

    const auto shown = analyser.levels();
    const auto lastTick = analyser.lastTick();
    for (int tick = 0; tick < 5; ++tick)
        analyser.tickAfter (100.0);

    EXPECT_EQ (analyser.levels(), shown);
    EXPECT_EQ (analyser.lastTick(), lastTick);
    EXPECT_EQ (repaints, afterBlock);

    // The pause does not count for more than one capped fall once blocks come again.
    showSteady (analyser, silence, 16.0);
    EXPECT_GT (repaints, afterBlock);
    EXPECT_NEAR (analyser.level (0), shown[0] - 15.0f, 1e-3);
}

TEST (SpectrumAnalyzer, UntakenBlockIsKeptAndTheNextCopyHoldsTheNewestSamplesOldestFirst)
{
    SteppedAnalyzer analyser;
    auto pushed = 0;
    const auto pushUpTo = [&] (int last)
    {
        while (pushed < last)
            analyser.pushSample ((float) ++pushed);
    };

    pushUpTo (hopSize - 1);
    EXPECT_FALSE (analyser.hasBlock());
    pushUpTo (hopSize);
    ASSERT_TRUE (analyser.hasBlock());

    const auto expectFirstBlock = [&]
    {
        for (int j = 0; j < fftSize - hopSize; ++j)
            ASSERT_EQ (analyser.handedOver (j), 0.0f) << j;
        for (int j = 0; j < hopSize; ++j)
            ASSERT_EQ (analyser.handedOver (fftSize - hopSize + j), (float) (j + 1)) << j;
        for (int j = fftSize; j < 2 * fftSize; ++j)
            ASSERT_EQ (analyser.handedOver (j), 0.0f) << j;
    };
    expectFirstBlock();

    // Nearly four more hops while the timer sleeps: the ring wraps, the offered block stays as it was.
    pushUpTo (5000);
    expectFirstBlock();

    analyser.tickAfter (16.0);
    EXPECT_FALSE (analyser.hasBlock());

    // The very next sample after the timer took the block hands over the latest 4096, oldest first.
    pushUpTo (5001);
    ASSERT_TRUE (analyser.hasBlock());
    for (int j = 0; j < fftSize; ++j)
        ASSERT_EQ (analyser.handedOver (j), (float) (5001 - (fftSize - 1) + j)) << j;
    for (int j = fftSize; j < 2 * fftSize; ++j)
        ASSERT_EQ (analyser.handedOver (j), 0.0f) << j;

    // From there the hop counts afresh.
    analyser.tickAfter (16.0);
    pushUpTo (5001 + hopSize - 1);
    EXPECT_FALSE (analyser.hasBlock());
    pushUpTo (5001 + hopSize);
    ASSERT_TRUE (analyser.hasBlock());
    EXPECT_EQ (analyser.handedOver (fftSize - 1), (float) (5001 + hopSize));
}

class PushBufferChannels : public ::testing::TestWithParam<int>
{
};

TEST_P (PushBufferChannels, PushesTheMeanOfTheChannelsPerSample)
{
    const auto numChannels = GetParam();
    juce::AudioBuffer<float> buffer (numChannels, hopSize);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < hopSize; ++i)
            buffer.setSample (channel, i, (float) (i + 1) * (channel == 1 ? -0.5f : 1.0f + (float) channel));

    SteppedAnalyzer analyser;
    analyser.pushBuffer (buffer);
    ASSERT_TRUE (analyser.hasBlock());

    for (int i = 0; i < hopSize; ++i)
    {
        auto sum = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            sum += buffer.getSample (channel, i);
        ASSERT_EQ (analyser.handedOver (fftSize - hopSize + i), sum * (1.0f / (float) numChannels)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (SpectrumAnalyzer, PushBufferChannels, ::testing::Values (1, 2, 3));

TEST (SpectrumAnalyzer, BufferWithoutChannelsPushesNothing)
{
    SteppedAnalyzer analyser;
    for (int i = 0; i < hopSize - 1; ++i)
        analyser.pushSample (1.0f);

    analyser.pushBuffer (juce::AudioBuffer<float> (0, 512));
    EXPECT_FALSE (analyser.hasBlock());

    analyser.pushSample (1.0f);
    EXPECT_TRUE (analyser.hasBlock());
}

class NonFiniteSample : public ::testing::TestWithParam<float>
{
};

TEST_P (NonFiniteSample, ReadsAsSilenceAndLeavesTheDisplayFreeToMove)
{
    const auto bad = GetParam();
    SteppedAnalyzer analyser;
    showSteady (analyser, [bad] (int n) { return n == 2000 ? bad : 0.5f; }, 1000.0);

    for (int i = 0; i < numPoints; ++i)
        ASSERT_NEAR (analyser.level (i), -15.0f, 1e-3) << "point " << i;

    // Once the sample has left the ring the display reads the signal again.
    settleToFloor (analyser);
    const auto hz = 93 * sampleRate / fftSize;
    showSteady (analyser, sine (hz));
    EXPECT_NEAR (analyser.level (nearestPoint (hz)), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (SpectrumAnalyzer, NonFiniteSample,
                          ::testing::Values (std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN()));

TEST (SpectrumAnalyzer, BlockWhoseTransformOverflowsDoesNotJamTheDisplay)
{
    // Finite samples, but the magnitude of their bin no longer fits a float.
    const auto hz = 93 * sampleRate / fftSize;
    const auto amplitude = 1.72e35f;

    SteppedAnalyzer analyser;
    settleToFloor (analyser);
    showSteady (analyser, [&] (int n) { return amplitude * sine (hz) (n); });

    for (int i = 0; i < numPoints; ++i)
        ASSERT_TRUE (std::isfinite (analyser.level (i))) << "point " << i;
}

TEST (SpectrumAnalyzer, HopCountStopsAtTheHopWhileABlockWaits)
{
    SteppedAnalyzer analyser;
    for (int i = 0; i < 20 * fftSize; ++i)
        analyser.pushSample (0.0f);

    // Counting on would overflow within hours if the timer never ran.
    EXPECT_EQ (analyser.hopCount(), hopSize);
}

TEST (SpectrumAnalyzer, AtHalfTheRatePointsAboveTheHighestBinReadThatBin)
{
    constexpr double lowRate = 22050.0;
    const auto binWidth = lowRate / fftSize;

    SteppedAnalyzer analyser;
    analyser.analyserSampleRate = lowRate;
    settleToFloor (analyser);
    showSteady (analyser, sine (2046.0 * binWidth, lowRate));

    const auto highestBinHz = SpectrumAnalyzer::highestBin * binWidth;
    const auto top = analyser.level (numPoints - 1);
    EXPECT_GT (top, -10.0f);

    auto pointsAbove = 0;
    for (int i = 0; i < numPoints; ++i)
    {
        if (axisFrequency (std::max ((i - 0.5) / (numPoints - 1), 0.0)) > highestBinHz + binWidth)
        {
            ++pointsAbove;
            EXPECT_EQ (analyser.level (i), top) << "point " << i;
        }
    }
    EXPECT_GT (pointsAbove, 40);
}

TEST (SpectrumAnalyzer, AToneStaysAtItsFrequencyWhenTheRateChangesBetweenSpectra)
{
    // A host may prepare the plug-in again at another rate while the window stays open.
    SteppedAnalyzer analyser;
    const auto strongestPointAt = [&analyser] (double rate)
    {
        analyser.analyserSampleRate = rate;
        settleToFloor (analyser);
        showSteady (analyser, sine (1000.0, rate));
        auto strongest = 0;
        for (int i = 1; i < numPoints; ++i)
            if (analyser.level (i) > analyser.level (strongest))
                strongest = i;
        return strongest;
    };

    const auto at44k = strongestPointAt (44100.0);
    EXPECT_NEAR (at44k, nearestPoint (1000.0), 1);
    EXPECT_EQ (strongestPointAt (96000.0), at44k);
    EXPECT_EQ (strongestPointAt (44100.0), at44k);
}

//==============================================================================
namespace
{
constexpr int paintWidth = 1024;
constexpr int paintHeight = 510; // 5 pixels per dB: the 0 dB line lies at y = 30

const juce::Colour black { 0xff000000 };
const juce::Colour gridOverBlack = black.overlaidWith (juce::Colour (0x4c808080));
const juce::Colour areaOverBlack = black.overlaidWith (juce::Colour (0x33ffff00));
const juce::Colour areaOverGrid = gridOverBlack.overlaidWith (juce::Colour (0x33ffff00));

int frequencyLineX (double hz)
{
    return (int) (paintWidth * std::log10 (hz / 20.0) / std::log10 (22000.0 / 20.0));
}

std::set<int> expectedFrequencyLineColumns()
{
    std::set<int> columns;
    for (auto hz : { 30.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 100.0, 200.0, 300.0, 400.0, 500.0, 1000.0, 2000.0,
                     3000.0, 4000.0, 5000.0, 10000.0, 20000.0 })
        columns.insert (frequencyLineX (hz));
    return columns;
}
} // namespace

TEST (SpectrumAnalyzerPaint, DrawsTheGridAtItsLevelsAndFrequenciesOnBlack)
{
    SteppedAnalyzer analyser;
    analyser.setSize (paintWidth, paintHeight);
    const auto image = paintToImage (analyser);

    // Above the flat curve only the background and the frequency lines show; the 20 Hz line is not drawn.
    std::set<int> greyColumns;
    for (int x = 0; x < paintWidth; ++x)
    {
        const auto pixel = image.getPixelAt (x, 10);
        if (colourDistance (pixel, gridOverBlack) <= 2)
            greyColumns.insert (x);
        else
            EXPECT_LE (colourDistance (pixel, black), 0) << "x " << x;
    }
    EXPECT_EQ (greyColumns, expectedFrequencyLineColumns());

    // Below the curve, in a column free of frequency lines: the level lines from -90 to -6 dB every 30 px
    // (the -96 dB line falls on the bottom edge, outside the image).
    constexpr int column = 5;
    for (int y = 33; y < paintHeight; ++y)
    {
        const auto onLevelLine = (y - 30) % 30 == 0;
        EXPECT_LE (colourDistance (image.getPixelAt (column, y), onLevelLine ? areaOverGrid : areaOverBlack), 2)
            << "y " << y;
    }

    // The +6 dB line would sit on the top edge: it is not drawn.
    EXPECT_EQ (colourDistance (image.getPixelAt (column, 0), black), 0);
}

TEST (SpectrumAnalyzerPaint, BeforeAnyAudioTheCurveIsTheFlatZeroDbLineOverTheFilledArea)
{
    SteppedAnalyzer analyser;
    analyser.setSize (paintWidth, paintHeight);
    const auto image = paintToImage (analyser);
    const auto gridColumns = expectedFrequencyLineColumns();

    for (int x = 2; x < paintWidth - 2; x += 7)
    {
        if (gridColumns.count (x) > 0)
            continue;

        // The stroke of width 1 is centred on y = 30 and so covers half of rows 29 and 30; the 0 dB level
        // line lies under it in row 30.
        EXPECT_EQ (colourDistance (image.getPixelAt (x, 27), black), 0) << "x " << x;
        for (auto y : { 29, 30 })
        {
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_GT (pixel.getRed(), 110) << "x " << x << " y " << y;
            EXPECT_GT (pixel.getGreen(), 110) << "x " << x << " y " << y;
            EXPECT_LT (pixel.getBlue(), 25) << "x " << x << " y " << y;
        }
        EXPECT_LE (colourDistance (image.getPixelAt (x, 40), areaOverBlack), 2) << "x " << x;
    }
}
