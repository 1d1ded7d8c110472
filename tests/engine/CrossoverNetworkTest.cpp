/*
 * Tests the processor's crossover network from parameters to split and sum. A crossover counts as
 * active only when its frequency is strictly below 19900 Hz, and updateCrossovers returns how many
 * are active and gives them to the filters in ascending order. Bands follow that frequency order,
 * not the parameter index. splitBands is checked sample for sample against a cascade of JUCE
 * Linkwitz-Riley filters, and sumBands against plain addition. Most tests set parameters with
 * setPlain, then call prepareToPlay, then updateCrossovers or a render helper, in that order.
 */
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ProcessorHelpers;

namespace
{
// Rate and block size shared by the tests that do not need their own; the Nyquist limit here is 24
// kHz.
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

// The index is zero based, so index 2 is the third crossover parameter, and hz is the plain value
// in Hz.
void setCrossover (PluginProcessor& processor, juce::uint64 index, float hz)
{
    setPlain (processor, ParameterIds::crossoverFreqID (index), hz);
}

// Seeded so each call with the same seed gives the same signal; nextFloat in [0, 1) maps to
// [-amplitude, amplitude), e.g. 0.75 gives 0.5 * amplitude.
std::vector<float> noise (int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) numSamples);
    for (auto& sample : signal)
        sample = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return signal;
}
} // namespace

// Only one crossover is moved per case, so the expected count of 0 or 1 shows whether that
// frequency counts as active.
TEST (CrossoverNetworkTest, ActiveBelow19900HzOnly)
{
    struct Case
    {
        float hz;
        int expectedActive;
    };
    // 19900 itself is inactive and 19899 is active, so the threshold is a strict less-than.
    const Case cases[] = { { 22000.0f, 0 }, { 19900.0f, 0 }, { 19901.0f, 0 }, { 19899.0f, 1 }, { 20.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        PluginProcessor processor;
        setCrossover (processor, 0, c.hz);
        // Confirms the parameter holds the exact value, so a miss below cannot come from range
        // snapping.
        ASSERT_EQ (processor.crossoverFreqValues[0]->load(), c.hz);
        processor.prepareToPlay (hostRate, blockSize);
        EXPECT_EQ (processor.updateCrossovers(), c.expectedActive);
    }
}

// With the defaults no crossover is active, and rendering must then leave every band buffer as it
// was.
TEST (CrossoverNetworkTest, DefaultsPassOneBandWithoutTouchingTheBandBuffers)
{
    PluginProcessor processor;
    processor.prepareToPlay (hostRate, blockSize);
    EXPECT_EQ (processor.updateCrossovers(), 0);

    // A sentinel in every band buffer, so any write during rendering shows up as a changed value.
    constexpr float untouched = 7.0f;
    for (auto& bandFrames : processor.chunkScratch.bands)
        bandFrames.fill (untouched);

    render (processor, noise (4 * blockSize, 0.5f, 1), blockSize);

    for (const auto& bandFrames : processor.chunkScratch.bands)
        EXPECT_TRUE (std::all_of (bandFrames.begin(), bandFrames.end(), [] (float s) { return s == untouched; }));
}

// Crossover 2 gets the lower frequency and crossover 0 the higher one, so a sort by index alone
// would swap the filters.
TEST (CrossoverNetworkTest, FiltersTakeTheActiveFrequenciesInAscendingOrder)
{
    PluginProcessor processor;
    setCrossover (processor, 2, 200.0f);
    setCrossover (processor, 0, 5000.0f);
    processor.prepareToPlay (hostRate, blockSize);

    ASSERT_EQ (processor.updateCrossovers(), 2);
    EXPECT_EQ (processor.crossoverFilters[0].getCutoffFrequency(), 200.0f);
    EXPECT_EQ (processor.crossoverFilters[1].getCutoffFrequency(), 5000.0f);

    // Deactivating the lower one moves 5000 Hz onto filter 0.
    setCrossover (processor, 2, 22000.0f);
    // With one crossover left, the remaining frequency must move down onto filter 0, not stay on
    // filter 1.
    ASSERT_EQ (processor.updateCrossovers(), 1);
    EXPECT_EQ (processor.crossoverFilters[0].getCutoffFrequency(), 5000.0f);
}

TEST (CrossoverNetworkTest, BandsUseParametersInFrequencyOrder)
{
    // Crossover 3 at 200 Hz and crossover 1 at 5 kHz: band 1 below 200, band 2 between, band 3 above.
    const std::vector<int> tones { 50, 1000, 20000 };
    // A different output level per band, so each tone's measured gain shows which band carried it.
    const float bandOutputsDb[] = { 0.0f, -12.0f, -24.0f };

    PluginProcessor processor;
    makeAllBandsLinear (processor);
    setCrossover (processor, 2, 200.0f);
    setCrossover (processor, 0, 5000.0f);
    for (juce::uint64 band = 0; band < 3; ++band)
        setPlain (processor, ParameterIds::bandOutputID (band), bandOutputsDb[band]);
    processor.prepareToPlay (hostRate, blockSize);

    // Per-tone gain in dB at amplitude 0.1, compared with the band output levels to within 0.5 dB.
    const auto gains = toneGainsDb (processor, tones, 0.1f, hostRate, blockSize);
    for (size_t i = 0; i < tones.size(); ++i)
    {
        SCOPED_TRACE (tones[i]);
        EXPECT_NEAR (gains[i], bandOutputsDb[i], 0.5);
    }
}

TEST (CrossoverNetworkTest, FiveCrossoversGiveSixBandsEachWithItsOwnParameters)
{
    // Two octaves between crossovers, each tone an octave from the nearest one.
    constexpr double rate = 96000.0;
    // Each crossover is four times the one before. Each tone sits an octave from its nearest
    // crossover, e.g. 100 Hz between 50 and 200, 25 Hz below 50 and 25600 Hz above 12800. The 96
    // kHz rate keeps 25600 Hz under Nyquist.
    const float crossovers[] = { 50.0f, 200.0f, 800.0f, 3200.0f, 12800.0f };
    const std::vector<int> tones { 25, 100, 400, 1600, 6400, 25600 };

    // One band at 0 dB and every other band at -48 dB, so each run shows which tone that band
    // passes.
    for (juce::uint64 soloBand = 0; soloBand < (juce::uint64) ParameterIds::numBands; ++soloBand)
    {
        SCOPED_TRACE ("band " + std::to_string (soloBand + 1));
        PluginProcessor processor;
        makeAllBandsLinear (processor);
        // Shuffled parameter order: the bands follow frequency, not crossover number.
        const juce::uint64 order[] = { 3, 0, 4, 1, 2 };
        // crossovers[k] goes to parameter order[k], e.g. 50 Hz onto crossover 3 and 200 Hz onto
        // crossover 0.
        for (juce::uint64 k = 0; k < 5; ++k)
            setCrossover (processor, order[k], crossovers[k]);
        setForAllBands (processor, ParameterIds::bandOutputID, -48.0f);
        setPlain (processor, ParameterIds::bandOutputID (soloBand), 0.0f);
        processor.prepareToPlay (rate, blockSize);
        ASSERT_EQ (processor.updateCrossovers(), 5);

        const auto gains = toneGainsDb (processor, tones, 0.05f, rate, blockSize);
        for (size_t tone = 0; tone < tones.size(); ++tone)
        {
            SCOPED_TRACE (tones[tone]);
            // Tones and bands both ascend, so tone index i belongs to band i: the solo tone stays
            // within 1.5 dB and every other tone falls below -20 dB.
            if (tone == soloBand)
                EXPECT_GT (gains[tone], -1.5);
            else
                EXPECT_LT (gains[tone], -20.0);
        }
    }
}

// Retuning happens between blocks, so the filters must carry their state across a frequency change
// exactly as the reference filters do.
TEST (CrossoverNetworkTest, SplitMatchesAReferenceCascadeAcrossRetunedBlocks)
{
    // Two equal crossovers keep the band between them: the second split's low output of the first's high.
    const float firstBlockHz[] = { 300.0f, 1000.0f, 1000.0f };
    const float laterBlocksHz[] = { 450.0f, 1000.0f, 1000.0f };
    // Three active splits give four bands, indices 0 to 3.
    constexpr int numActive = 3;
    constexpr int numBlocks = 6;
    // Whole chunks, then one that stops short, as the last chunk of an odd block does.
    const int chunkLengths[] = { StereoFrames::framesPerChunk, StereoFrames::framesPerChunk, 77,
                                 StereoFrames::framesPerChunk, 1, StereoFrames::framesPerChunk - 1 };

    PluginProcessor processor;
    for (juce::uint64 k = 0; k < numActive; ++k)
        setCrossover (processor, k, firstBlockHz[k]);
    processor.prepareToPlay (hostRate, blockSize);

    // A stereo reference cascade, one filter per split, retuned in step with the processor before
    // each block.
    std::array<juce::dsp::LinkwitzRileyFilter<float>, numActive> reference;
    for (auto& filter : reference)
        filter.prepare ({ hostRate, (juce::uint32) blockSize, 2 });

    auto& scratch = processor.chunkScratch;
    double middleBandEnergy = 0.0;
    int numFramesSplit = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Blocks 0 and 1 use the first frequencies; from block 2 on, the first crossover moves
        // from 300 to 450 Hz.
        const auto* hz = block < 2 ? firstBlockHz : laterBlocksHz;
        for (juce::uint64 k = 0; k < numActive; ++k)
            setCrossover (processor, k, hz[k]);
        for (int k = 0; k < numActive; ++k)
            reference[(size_t) k].setCutoffFrequency (hz[k]);
        // The processor must see all three crossovers as active after each retune, or the
        // comparison would use the wrong cascade.
        ASSERT_EQ (processor.updateCrossovers(), numActive);

        for (const auto numFrames : chunkLengths)
        {
            // Seeds 10n and 10n + 1, where n is the frame count so far, give each chunk and
            // channel its own noise.
            const auto left = noise (numFrames, 0.5f, 10 * numFramesSplit);
            const auto right = noise (numFrames, 0.5f, 10 * numFramesSplit + 1);
            for (int i = 0; i < numFrames; ++i)
            {
                // scratch.input is interleaved stereo: frame i's left sample is at 2i and its
                // right sample at 2i + 1.
                scratch.input[(size_t) (2 * i)] = left[(size_t) i];
                scratch.input[(size_t) (2 * i + 1)] = right[(size_t) i];
            }
            // A copy taken before the split, so the reference is fed the original input even if
            // splitBands writes to scratch.input.
            const auto input = scratch.input;

            // Called with three splits, two channels and this chunk's frame count.
            processor.splitBands (numActive, 2, numFrames);

            for (int i = 0; i < numFrames; ++i)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto at = (size_t) (2 * i + channel);
                    auto x = input[at];
                    // Reference cascade: split k's low output is band k, and its high output feeds
                    // split k + 1.
                    for (int split = 0; split < numActive; ++split)
                    {
                        float low = 0.0f, high = 0.0f;
                        reference[(size_t) split].processSample (channel, x, low, high);
                        // Exact float equality, so the processor must do the same arithmetic in
                        // the same order as the reference filters.
                        ASSERT_EQ (scratch.bands[(size_t) split][at], low)
                            << "block " << block << " frame " << numFramesSplit + i << " channel " << channel
                            << " split " << split;
                        x = high;
                    }
                    // The last band takes what is left after the final split's high output.
                    ASSERT_EQ (scratch.bands[numActive][at], x);
                    middleBandEnergy += std::pow (scratch.bands[2][at], 2.0);
                }
            numFramesSplit += numFrames;
        }
    }

    // Mean square per sample over both channels must exceed 1e-4, so the band between the two 1000
    // Hz crossovers really carries signal.
    EXPECT_GT (middleBandEnergy / (2.0 * numFramesSplit), 1.0e-4);
}

TEST (CrossoverNetworkTest, SumIsThePlainSumOfTheBands)
{
    PluginProcessor processor;
    processor.prepareToPlay (hostRate, blockSize);
    auto& scratch = processor.chunkScratch;

    // A full chunk and a partial one of 77 frames, each with 2, 4 and all bands.
    for (const auto numFrames : { StereoFrames::framesPerChunk, 77 })
        for (const auto numBands : { 2, 4, ParameterIds::numBands })
        {
            SCOPED_TRACE (juce::String (numBands) + " bands over " + juce::String (numFrames) + " frames");
            for (int band = 0; band < ParameterIds::numBands; ++band)
            {
                // Every band buffer is filled over the whole chunk, even past numFrames and
                // numBands, so the test can see that sumBands reads only what it is asked to.
                const auto signal = noise (StereoFrames::floatsPerChunk, 1.0f, 100 * band + numBands);
                std::copy (signal.begin(), signal.end(), scratch.bands[(size_t) band].begin());
            }
            // Zeroed first, so any float past 2 * numFrames that sumBands writes breaks the
            // expected zero.
            scratch.input.fill (0.0f);
            processor.sumBands (numBands, numFrames);

            for (int i = 0; i < StereoFrames::floatsPerChunk; ++i)
            {
                float expected = 0.0f;
                // Expected sum built from band 0 upward. The exact comparison therefore also fixes
                // the order of the additions.
                if (i < 2 * numFrames)
                {
                    expected = scratch.bands[0][(size_t) i];
                    for (int band = 1; band < numBands; ++band)
                        expected += scratch.bands[(size_t) band][(size_t) i];
                }
                ASSERT_EQ (scratch.input[(size_t) i], expected) << "float " << i;
            }
        }
}

// One crossover at 1000 Hz: the two bands must sum back to within 0.01 dB of flat from 20 Hz to 20
// kHz.
TEST (CrossoverNetworkTest, OneCrossoverSumsToAFlatMagnitude)
{
    const std::vector<int> tones { 20, 50, 100, 300, 700, 1000, 1400, 3000, 7000, 12000, 17000, 20000 };

    PluginProcessor processor;
    setCrossover (processor, 0, 1000.0f);
    processor.prepareToPlay (hostRate, blockSize);

    // Defaults shape with Soft Clip, which is linear at low level apart from its makeup gain.
    const auto makeupDb = juce::Decibels::gainToDecibels (PluginProcessor::computeMakeupGain (0.0f, 0.0f));
    const auto gains = toneGainsDb (processor, tones, 0.0005f, hostRate, blockSize);

    for (size_t i = 0; i < tones.size(); ++i)
    {
        SCOPED_TRACE (tones[i]);
        EXPECT_NEAR (gains[i] - makeupDb, 0.0, 0.01);
    }
}

// At 32 kHz, Nyquist is 16 kHz. An active crossover at 19899 Hz and equaliser frequencies at 20
// kHz would then sit above it.
TEST (CrossoverNetworkTest, FiltersStayBelowNyquistAtLowHostRates)
{
    constexpr double lowRate = 32000.0;

    for (const auto withCrossover : { false, true })
    {
        SCOPED_TRACE (withCrossover ? "crossover and equaliser" : "equaliser alone");
        PluginProcessor processor;
        if (withCrossover)
            setCrossover (processor, 0, 19899.0f);
        setForAllBands (processor, ParameterIds::bandEqActiveID, 1.0f);
        setForAllBands (processor, ParameterIds::bandEqFreqID, 20000.0f);
        setForAllBands (processor, ParameterIds::bandEqGainID, 12.0f);
        processor.prepareToPlay (lowRate, blockSize);

        // 19899 Hz is still active at this rate, so the cap must be applied to the filter, not by
        // deactivating the crossover.
        ASSERT_EQ (processor.updateCrossovers(), withCrossover ? 1 : 0);
        if (withCrossover)
        {
            // Cap at 0.49 of the rate, here 15680 Hz.
            EXPECT_LE (processor.crossoverFilters[0].getCutoffFrequency(), 0.49f * (float) lowRate);
        }

        // Two seconds of full-scale noise, so an unstable filter has time to grow.
        const auto output = render (processor, noise ((int) lowRate * 2, 1.0f, 7), blockSize);
        auto peak = 0.0f;
        for (auto sample : output)
        {
            // Every output sample must be finite before the peak is checked.
            ASSERT_TRUE (std::isfinite (sample));
            peak = juce::jmax (peak, std::abs (sample));
        }
        // Soft Clip output is at most 1.31; a 12 dB peak filter and the band split keep it well below 10.
        EXPECT_LT (peak, 10.0f);
    }
}
