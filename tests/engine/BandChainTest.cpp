/*
 * Checks PluginProcessor's per-band chain against values worked out by hand: the soft clip's tanh
 * curve and makeup, the dry/wet mix ramp and when band 1's dry copy is written, the output gain at
 * zero mix, the DC filter request, fallbacks for missing parameter pointers, equal treatment of
 * both channels, equaliser output against JUCE IIR filters, and allocation-free steady state. Most
 * cases set parameters with setPlain before prepareToPlay, so the chain starts at those values,
 * and then call runCrossoverNetwork directly rather than processBlock. Tests that need ramps
 * change parameters after prepare. Each case builds its own processor, so no filter or smoother
 * state carries between cases.
 */
#include "AllocationCounter.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ProcessorHelpers;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;
constexpr int stereo = 2;

// Fills every channel with uniform noise in [-amplitude, amplitude), since nextFloat is in [0, 1)
// and 2x - 1 maps that to [-1, 1). With sameOnBothChannels, channels after the first copy channel
// 0 sample for sample, so any difference between outputs comes from the processor and not the
// input.
void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, juce::Random& random, bool sameOnBothChannels)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i,
                              sameOnBothChannels && channel > 0 ? buffer.getSample (0, i)
                                                                : amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// Band 1's dry copy: one chunk of interleaved frames.
void fillDryCopy (PluginProcessor& processor, float value)
{
    processor.chunkScratch.dry[0].fill (value);
}

// Pairs with fillDryCopy as a sentinel check: if every value still equals the one written before
// the block, the chain did not write a dry copy during that block.
bool dryCopyHolds (const PluginProcessor& processor, float value)
{
    const auto& dry = processor.chunkScratch.dry[0];
    return std::all_of (dry.begin(), dry.end(), [value] (float sample) { return sample == value; });
}
} // namespace

// Amplitude 3 drives the noise well into tanh saturation. The makeup 1 / tanh(1), about 1.313, is
// the soft clip's makeup at 0 dB input and 0 dB target. Output must equal the clip with no delay,
// so the defaults add no latency and no other gain stage.
TEST (BandChainTest, DefaultsAreAPlainSoftClipAtOneTimes)
{
    PluginProcessor processor;
    processor.prepareToPlay (hostRate, blockSize);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;
    const auto makeup = 1.0f / std::tanh (1.0f);

    // Four blocks show that the default curve holds from the first block on and stays steady.
    for (int block = 0; block < 4; ++block)
    {
        fillNoise (buffer, 3.0f, random, false);
        juce::AudioBuffer<float> input (buffer);
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < stereo; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_FLOAT_EQ (buffer.getSample (channel, i), std::tanh (input.getSample (channel, i)) * makeup)
                    << "block " << block << " channel " << channel << " sample " << i;
    }
}

TEST (BandChainTest, SoftClipTakesTheInputGainAndItsMakeup)
{
    // One row per drive setting: input gain and target level in dB.
    struct Case
    {
        float inputDb, targetDb;
    };
    for (const auto& c : { Case { 12.0f, 0.0f }, Case { 24.0f, -6.0f }, Case { 0.0f, -48.0f } })
    {
        SCOPED_TRACE (juce::String (c.inputDb) + " dB in, " + juce::String (c.targetDb) + " dB target");
        PluginProcessor processor;
        setPlain (processor, ParameterIds::bandInputID (0), c.inputDb);
        setPlain (processor, ParameterIds::bandTargetID (0), c.targetDb);
        processor.prepareToPlay (hostRate, blockSize);

        juce::Random random (5);
        juce::AudioBuffer<float> buffer (stereo, blockSize);
        fillNoise (buffer, 1.0f, random, false);
        juce::AudioBuffer<float> input (buffer);
        processor.runCrossoverNetwork (buffer);

        const auto inputGain = juce::Decibels::decibelsToGain (c.inputDb);
        const auto targetGain = juce::Decibels::decibelsToGain (c.targetDb);
        // The makeup sends an input sample equal to the target level back out at exactly the
        // target level. For 12 dB in and 0 dB target, inputGain is about 3.981, tanh(3.981) is
        // about 0.9993, and makeup is about 1.0007.
        const auto makeup = targetGain / std::tanh (targetGain * inputGain);
        // Only channel 1 is checked; channel 0 goes through the same chain.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (1, i), std::tanh (input.getSample (1, i) * inputGain) * makeup);
    }
}

TEST (BandChainTest, MixRampsLinearlyAcrossBlocksAndStopsCopyingOnceSettled)
{
    constexpr float sentinel = 1234.0f;
    constexpr float dry = 0.25f;
    // 0.02 s at 48 kHz gives 960 samples. That is longer than one 512-sample block, so the ramp
    // ends partway through the second block.
    const auto rampLength = (int) std::floor (0.02 * hostRate);

    PluginProcessor processor;
    // With band 0 linear, the wet path is a pure gain, so each output sample is an exact blend of
    // two constants and its mix weight can be read back.
    makeBandLinear (processor, 0);
    setPlain (processor, ParameterIds::bandInputID (0), 6.0f); // wet = dry times the input gain
    processor.prepareToPlay (hostRate, blockSize);
    const auto wet = dry * juce::Decibels::decibelsToGain (6.0f);

    juce::AudioBuffer<float> buffer (stereo, blockSize);
    std::vector<float> weights;
    std::vector<bool> copied;

    // Runs one block of constant input, records whether the dry copy was overwritten, and turns
    // each output sample into a wet weight: (out - dry) / (wet - dry), 1 for fully wet and 0 for
    // fully dry.
    const auto runBlock = [&]
    {
        for (int channel = 0; channel < stereo; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), dry, blockSize);
        fillDryCopy (processor, sentinel);
        processor.runCrossoverNetwork (buffer);
        copied.push_back (! dryCopyHolds (processor, sentinel));
        for (int i = 0; i < blockSize; ++i)
        {
            // Both channels take the same mix ramp, so their outputs must match exactly.
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            weights.push_back ((buffer.getSample (0, i) - dry) / (wet - dry));
        }
    };

    runBlock();
    // At the default 100 % mix the sentinel survives, so no dry copy is made, and every weight is
    // exactly 1.
    EXPECT_FALSE (copied.back()) << "mix at 100 % needs no dry copy";
    for (auto w : weights)
        ASSERT_EQ (w, 1.0f);

    // 100 -> 50 %: down over rampLength samples, spread over two blocks, then held.
    setPlain (processor, ParameterIds::bandMixID (0), 50.0f);
    weights.clear();
    for (int block = 0; block < 3; ++block)
    {
        runBlock();
        EXPECT_TRUE (copied.back()) << "block " << block;
    }
    // Worked through: sample i of the ramp has weight 1 - 0.5 (i + 1) / 960. Sample 959 reaches
    // 0.5, and samples 960 to 1535 hold 0.5. The copy is made in all three blocks because the mix
    // stays below 100 %.
    for (int i = 0; i < (int) weights.size(); ++i)
    {
        const auto expected = i < rampLength ? 1.0f - 0.5f * (float) (i + 1) / (float) rampLength : 0.5f;
        ASSERT_NEAR (weights[(size_t) i], expected, 1.0e-4f) << "sample " << i;
    }

    // 50 -> 100 %: the copy goes on while ramping and stops in the first block that starts settled.
    setPlain (processor, ParameterIds::bandMixID (0), 100.0f);
    weights.clear();
    copied.clear();
    for (int block = 0; block < 3; ++block)
        runBlock();

    // Block 0 (samples 0 to 511) and block 1 (512 to 1023) both hold part of the 960-sample ramp,
    // so both copy. Block 2 starts after the ramp has finished at 100 %, so it copies nothing.
    EXPECT_EQ (copied, (std::vector<bool> { true, true, false }));
    for (int i = 0; i < (int) weights.size(); ++i)
    {
        const auto expected = i < rampLength ? 0.5f + 0.5f * (float) (i + 1) / (float) rampLength : 1.0f;
        ASSERT_NEAR (weights[(size_t) i], expected, 1.0e-4f) << "sample " << i;
    }
    // Once settled, the third block is exactly fully wet, not just close to it.
    for (int i = 2 * blockSize; i < 3 * blockSize; ++i)
        ASSERT_EQ (weights[(size_t) i], 1.0f);
}

// At 0 % mix the drive, the Tube-style algorithm 3 and the +12 dB equaliser must all leave no
// trace. Only the band output (-6 dB) and the master volume (-3 dB) apply, together -9 dB. The
// equality is exact, so neither gain ramps from an earlier value.
TEST (BandChainTest, MixZeroOutputsTheDrySignalTimesTheOutputGain)
{
    PluginProcessor processor;
    setPlain (processor, ParameterIds::bandMixID (0), 0.0f);
    setPlain (processor, ParameterIds::bandInputID (0), 18.0f);
    setPlain (processor, ParameterIds::bandAlgoID (0), 3.0f);
    setPlain (processor, ParameterIds::bandOutputID (0), -6.0f);
    setPlain (processor, ParameterIds::masterVolume, -3.0f);
    setPlain (processor, ParameterIds::bandEqActiveID (0), 1.0f);
    setPlain (processor, ParameterIds::bandEqGainID (0), 12.0f);
    processor.prepareToPlay (hostRate, blockSize);

    juce::Random random (9);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    const auto outputGain = juce::Decibels::decibelsToGain (-9.0f);

    for (int block = 0; block < 3; ++block)
    {
        fillNoise (buffer, 0.8f, random, false);
        juce::AudioBuffer<float> input (buffer);
        processor.runCrossoverNetwork (buffer);

        for (int channel = 0; channel < stereo; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i) * outputGain);
    }
}

// Algorithms 1 and 2 must leave dcFilterNeeded unset and algorithm 3 must set it. This also holds
// for zero-sample blocks, so the request depends on the setting and not on the audio.
TEST (BandChainTest, OnlyTubeRaisesTheDcFilterRequestEvenForEmptyBlocks)
{
    struct Case
    {
        float algorithmId;
        bool expected;
    };
    const Case cases[] = { { 1.0f, false }, { 2.0f, false }, { 3.0f, true } };

    for (const auto& c : cases)
        for (const auto numSamples : { 0, blockSize })
        {
            SCOPED_TRACE ("algorithm " + juce::String (c.algorithmId) + ", " + juce::String (numSamples) + " samples");
            // One crossover, so that band 2 runs beside band 1, which keeps Soft Clip.
            PluginProcessor processor;
            setPlain (processor, ParameterIds::crossoverFreqID (0), 1000.0f);
            setPlain (processor, ParameterIds::bandAlgoID (1), c.algorithmId);
            processor.prepareToPlay (hostRate, blockSize);

            juce::AudioBuffer<float> buffer (stereo, numSamples);
            buffer.clear();
            // The flag is cleared before each of the two blocks, so each block must raise it again
            // on its own.
            for (int block = 0; block < 2; ++block)
            {
                processor.dcFilterNeeded = false;
                processor.runCrossoverNetwork (buffer);
                EXPECT_EQ (processor.dcFilterNeeded, c.expected);
            }
        }
}

// bandParameterValues is laid out kind by kind: entry kind * numBands + band, so the index below
// is band 0's algorithm pointer.
TEST (BandChainTest, MissingPointersReadAsTheirFallbacks)
{
    PluginProcessor processor;
    setPlain (processor, ParameterIds::bandAlgoID (0), 3.0f);
    processor.prepareToPlay (hostRate, blockSize);

    // A missing algorithm id reads 0, which no row carries: Soft Clip, no DC filter.
    processor.bandParameterValues[(size_t) (PluginProcessor::kindAlgo * ParameterIds::numBands)] = nullptr;
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    processor.dcFilterNeeded = false;
    processor.runCrossoverNetwork (buffer);

    // Even with algorithm 3 chosen, the null pointer wins. The output is the default 0 dB soft
    // clip: tanh(0.5) / tanh(1), about 0.6068.
    EXPECT_FALSE (processor.dcFilterNeeded);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), std::tanh (0.5f) / std::tanh (1.0f));
}

TEST (BandChainTest, BothChannelsGetIdenticalGainCurves)
{
    PluginProcessor processor;
    // Crossover index 1 at 800 Hz, together with 1x oversampling (index 1), runs the crossover and
    // oversampling paths while the channels are compared.
    setPlain (processor, ParameterIds::crossoverFreqID (1), 800.0f);
    setPlain (processor, ParameterIds::oversampling, 1.0f);
    processor.prepareToPlay (hostRate, blockSize);

    // Every smoothed gain ramps at once, in every band.
    setForAllBands (processor, ParameterIds::bandInputID, 18.0f);
    setForAllBands (processor, ParameterIds::bandTargetID, -12.0f);
    setForAllBands (processor, ParameterIds::bandMixID, 40.0f);
    setForAllBands (processor, ParameterIds::bandOutputID, 6.0f);
    setForAllBands (processor, ParameterIds::bandEqActiveID, 1.0f);
    setForAllBands (processor, ParameterIds::bandEqGainID, -6.0f);
    setPlain (processor, ParameterIds::masterVolume, -4.0f);

    juce::Random random (11);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;

    // Identical inputs on both channels must give bit-identical outputs in all eight blocks, both
    // during the ramps and after them.
    for (int block = 0; block < 8; ++block)
    {
        fillNoise (buffer, 0.7f, random, true);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << "block " << block << " sample " << i;
    }
}

TEST (BandChainTest, EqualiserMatchesTheFrameworkCoefficientsBitForBit)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // Each row names a filter type by its index (0 peak, 1 low pass, 2 high pass, 3 low shelf, 4
    // high shelf), the host rate, and the oversampling index.
    struct Case
    {
        const char* description;
        int type;
        double rate;
        int oversamplingIndex;
        float hz, q, gainDb;
    };
    const Case cases[] = {
        { "peak", 0, hostRate, 0, 1000.0f, 2.5f, 9.0f },
        { "low pass", 1, hostRate, 0, 3000.0f, 0.71f, 0.0f },
        { "high pass", 2, hostRate, 0, 200.0f, 4.0f, 0.0f },
        { "low shelf", 3, hostRate, 0, 400.0f, 0.5f, -12.0f },
        { "high shelf", 4, hostRate, 0, 6000.0f, 1.2f, 6.0f },
        { "peak at 4x", 0, hostRate, 2, 15000.0f, 0.71f, -20.0f },
        { "high shelf held below Nyquist", 4, 32000.0, 0, 20000.0f, 0.71f, 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        PluginProcessor processor;
        makeBandLinear (processor, 0);
        setPlain (processor, ParameterIds::oversampling, (float) c.oversamplingIndex);
        setPlain (processor, ParameterIds::bandEqActiveID (0), 1.0f);
        setPlain (processor, ParameterIds::bandEqTypeID (0), (float) c.type);
        setPlain (processor, ParameterIds::bandEqQualityID (0), c.q);
        setPlain (processor, ParameterIds::bandEqGainID (0), c.gainDb);
        processor.prepareToPlay (c.rate, blockSize);

        // Index n runs the chain at rate * 2^n with blocks 2^n times longer. runCrossoverNetwork
        // is fed at that rate directly, so the reference must be designed for the same rate.
        const auto fs = c.rate * (double) (1 << c.oversamplingIndex);
        const auto numSamples = blockSize << c.oversamplingIndex;
        // Each channel has a reference filter whose state carries across blocks, as the
        // processor's equaliser does.
        std::array<juce::dsp::IIR::Filter<float>, stereo> reference;
        juce::AudioBuffer<float> buffer (stereo, numSamples);
        juce::Random random (13);

        for (int block = 0; block < 4; ++block)
        {
            // A new prepare keeps the equaliser state, like retuning halfway does.
            if (block == 2)
                processor.prepareToPlay (c.rate, blockSize);
            // From block 2 the frequency drops to 70 % of its start, so the equaliser is retuned
            // with its history kept.
            setPlain (processor, ParameterIds::bandEqFreqID (0), block < 2 ? c.hz : c.hz * 0.7f);
            // The frequency is read back the way the processor reads it and clamped to 0.49 of the
            // running rate, so both sides design from the same numbers.
            const auto hz = juce::jmin (processor.bandValue (PluginProcessor::kindEqFreq, 0, 0.0f), (float) (0.49 * fs));
            const auto q = processor.bandValue (PluginProcessor::kindEqQuality, 0, 0.0f);
            const auto gain = juce::Decibels::decibelsToGain (processor.bandValue (PluginProcessor::kindEqGain, 0, 0.0f));

            Coefficients::Ptr made;
            switch (c.type)
            {
                case 1: made = Coefficients::makeLowPass (fs, hz, q); break;
                case 2: made = Coefficients::makeHighPass (fs, hz, q); break;
                case 3: made = Coefficients::makeLowShelf (fs, hz, q, gain); break;
                case 4: made = Coefficients::makeHighShelf (fs, hz, q, gain); break;
                default: made = Coefficients::makePeakFilter (fs, hz, q, gain); break;
            }

            fillNoise (buffer, 0.9f, random, false);
            juce::AudioBuffer<float> input (buffer);
            processor.runCrossoverNetwork (buffer);

            for (int channel = 0; channel < stereo; ++channel)
            {
                // Only the coefficients are swapped and the reference's state is kept. The outputs
                // then match only if the processor also keeps its state, including across the
                // second prepareToPlay at block 2.
                reference[(size_t) channel].coefficients = made;
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (buffer.getSample (channel, i),
                               reference[(size_t) channel].processSample (input.getSample (channel, i)))
                        << "block " << block << " channel " << channel << " sample " << i;
            }
        }
    }
}

TEST (BandChainTest, EqualiserQualityHasAFloorAndAFallback)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    struct Case
    {
        const char* description;
        bool pointerMissing;
        float rawQuality;
        float expectedQuality;
    };
    // A raw quality of 0.01 is lifted to the floor of 0.1; a missing pointer reads as 0.71.
    const Case cases[] = { { "below the floor", false, 0.01f, 0.1f }, { "pointer missing", true, 0.0f, 0.71f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        PluginProcessor processor;
        makeBandLinear (processor, 0);
        setPlain (processor, ParameterIds::bandEqActiveID (0), 1.0f);
        setPlain (processor, ParameterIds::bandEqGainID (0), 10.0f);
        processor.prepareToPlay (hostRate, blockSize);

        // The local atomic stands in for the stored parameter, so the processor reads a value that
        // the parameter range itself would not allow.
        std::atomic<float> quality { c.rawQuality };
        processor.bandParameterValues[(size_t) (PluginProcessor::kindEqQuality * ParameterIds::numBands)] =
            c.pointerMissing ? nullptr : &quality;

        // The reference assumes 1000 Hz as the equaliser frequency, since this case leaves it
        // unset.
        juce::dsp::IIR::Filter<float> reference (
            Coefficients::makePeakFilter (hostRate, 1000.0f, c.expectedQuality, juce::Decibels::decibelsToGain (10.0f)));
        juce::AudioBuffer<float> buffer (1, blockSize);
        juce::Random random (17);
        fillNoise (buffer, 0.5f, random, false);
        juce::AudioBuffer<float> input (buffer);
        processor.runCrossoverNetwork (buffer);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (0, i), reference.processSample (input.getSample (0, i))) << "sample " << i;
    }
}

// Allocation counting only works in builds that can hook the allocator, so the test is skipped
// elsewhere.
TEST (BandChainTest, SteadyStateAllocatesNothingWithEveryEqualiserOn)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is unavailable in sanitizer builds";

    PluginProcessor processor;
    // Five crossovers give a chain with every band in use. The algorithm cycles through 1, 2 and
    // 3, the equaliser type through all five, and a mix of 60 % means dry copies are written.
    const float crossovers[] = { 120.0f, 500.0f, 2000.0f, 6000.0f, 12000.0f };
    for (juce::uint64 k = 0; k < 5; ++k)
        setPlain (processor, ParameterIds::crossoverFreqID (k), crossovers[k]);
    for (juce::uint64 band = 0; band < (juce::uint64) ParameterIds::numBands; ++band)
    {
        setPlain (processor, ParameterIds::bandAlgoID (band), (float) (1 + band % 3));
        setPlain (processor, ParameterIds::bandEqTypeID (band), (float) (band % 5));
        setPlain (processor, ParameterIds::bandMixID (band), 60.0f);
    }
    setPlain (processor, ParameterIds::oversampling, 2.0f);
    processor.prepareToPlay (hostRate, blockSize);

    juce::Random random (19);
    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;
    // Counts heap allocations made inside processBlock only. The noise fill and parameter write
    // happen outside the counter's scope. Each block retunes one band's equaliser frequency, so
    // coefficients are rebuilt during measurement.
    const auto countBlocks = [&] (int numBlocks)
    {
        std::size_t allocations = 0;
        for (int block = 0; block < numBlocks; ++block)
        {
            fillNoise (buffer, 0.8f, random, false);
            setPlain (processor, ParameterIds::bandEqFreqID ((juce::uint64) block % 6), 300.0f + 100.0f * (float) block);
            ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.count();
        }
        return allocations;
    };

    // A warm-up run with the equalisers still off; its count is thrown away.
    countBlocks (4);

    // The first blocks with the equalisers switched on, and every block after.
    setForAllBands (processor, ParameterIds::bandEqActiveID, 1.0f);
    // The 20 counted blocks include the first ones after the equalisers are switched on, so
    // switching them on must not allocate either.
    EXPECT_EQ (countBlocks (20), 0u);
}
