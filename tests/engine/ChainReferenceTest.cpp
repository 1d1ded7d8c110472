/*
 * Renders noise through PluginProcessor::processBlock and through ReferenceChain, built on the
 * same parameter state, and requires the largest relative difference to stay within 1e-6. Each
 * case is an Automation callback, called once with block -1 before prepare for the starting
 * settings and then before each block, as a host's automation would. The cases cover each
 * distortion algorithm, each equaliser type and a crossover sweep that also changes the band
 * count, at oversampling indices 0, 2 and 4, in mono and stereo, and with irregular block sizes.
 */
#include "ProcessorHelpers.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProcessorHelpers;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int numBlocks = 12;
// Each sample's difference over its own magnitude, floored at this share of the render's peak so that
// samples near a zero crossing do not divide by nothing.
constexpr double relativeFloor = 1.0e-3;
// Example of the measure: with a peak of 1.2 the floor is 0.0012, so an error of 1e-9 on a sample
// of 0.0001 counts as 1e-9 / 0.0012, not 1e-5.
constexpr double tolerance = 1.0e-6;

// Oversampling indices paired with their names: index n runs at 2^n times the host rate.
const int factors[] = { 0, 2, 4 };
const char* factorNames[] = { "1x", "4x", "16x" };

/** Changes the parameters before a block, as automation would. */
using Automation = std::function<void (PluginProcessor&, int block)>;

// Five distinct crossovers in rising order give the processor its full set of bands.
void setSixBands (PluginProcessor& processor)
{
    const float crossoversHz[] = { 100.0f, 300.0f, 1000.0f, 3000.0f, 8000.0f };
    for (juce::uint64 k = 0; k < (juce::uint64) ParameterIds::numCrossovers; ++k)
        setPlain (processor, ParameterIds::crossoverFreqID (k), crossoversHz[k]);
}

/** Renders noise through processBlock and through the reference side by side, block by block; returns the
    largest relative difference. */
double compareRenders (int oversamplingIndex, int numChannels, const Automation& automate,
                       const std::vector<int>& blockSizes = std::vector<int> (numBlocks, preparedBlock))
{
    PluginProcessor processor;
    setPlain (processor, ParameterIds::oversampling, (float) oversamplingIndex);
    // Block -1 applies the starting settings before prepare, so both chains start from them.
    automate (processor, -1);
    prepare (processor, hostRate, preparedBlock, numChannels);

    ReferenceChain reference (processor.parameters, numChannels);
    reference.prepare (hostRate, preparedBlock);

    juce::MidiBuffer midi;
    std::vector<float> rendered, expected;

    for (int block = 0; block < (int) blockSizes.size(); ++block)
    {
        automate (processor, block);
        // The noise seed depends only on the block, so both chains get the same input. The copy
        // goes to the reference, since each chain overwrites its buffer.
        auto buffer = noise (numChannels, blockSizes[(size_t) block], 0.9f, 100 + block);
        juce::AudioBuffer<float> copy (buffer);

        processor.processBlock (buffer, midi);
        reference.process (copy);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                rendered.push_back (buffer.getSample (c, i));
                expected.push_back (copy.getSample (c, i));
            }
    }

    // The peak of the reference render scales the floor in the denominator. A silent render would
    // make every ratio meaningless, so a minimum peak is required.
    auto peak = 0.0;
    for (auto sample : expected)
        peak = juce::jmax (peak, std::abs ((double) sample));
    EXPECT_GT (peak, 1.0e-3) << "the render must carry signal";

    auto worst = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE (std::isfinite (rendered[i]));
        const auto difference = std::abs ((double) rendered[i] - (double) expected[i]);
        worst = juce::jmax (worst,
                            difference / juce::jmax (std::abs ((double) expected[i]), relativeFloor * peak));
    }
    return worst;
}

// Six bands of one algorithm at +12 dB, with every smoothed gain ramping at some point.
Automation algorithmCase (float algorithmId)
{
    // Input 12 dB and effect 70 % for all bands, with clip, curve and asymmetry changed on one
    // band each. Block 2 starts ramps in mix, target and master volume; block 6 ramps mix back to
    // 100 %, input to 24 dB and band 5's output gain.
    return [algorithmId] (PluginProcessor& p, int block)
    {
        if (block == -1)
        {
            setSixBands (p);
            setForAllBands (p, ParameterIds::bandAlgoID, algorithmId);
            setForAllBands (p, ParameterIds::bandInputID, 12.0f);
            setForAllBands (p, ParameterIds::bandEffectID, 70.0f);
            setPlain (p, ParameterIds::bandClipID (1), 0.0f);
            setPlain (p, ParameterIds::bandCurveID (2), 35.0f);
            setPlain (p, ParameterIds::bandAsymmetryID (3), 0.8f);
        }
        if (block == 2)
        {
            setForAllBands (p, ParameterIds::bandMixID, 55.0f);
            setForAllBands (p, ParameterIds::bandTargetID, -9.0f);
            setPlain (p, ParameterIds::masterVolume, -4.0f);
        }
        if (block == 6)
        {
            setForAllBands (p, ParameterIds::bandMixID, 100.0f);
            setForAllBands (p, ParameterIds::bandInputID, 24.0f);
            setPlain (p, ParameterIds::bandOutputID (4), 5.0f);
        }
    };
}

// Every band's equaliser of one type, retuned every block, over the three algorithms.
Automation equaliserCase (int type)
{
    return [type] (PluginProcessor& p, int block)
    {
        const float frequencies[] = { 60.0f, 250.0f, 900.0f, 2500.0f, 7000.0f, 15000.0f };
        const float qualities[] = { 0.5f, 0.71f, 2.0f, 4.0f, 1.2f, 9.0f };
        // Each band gets its own frequency and quality, algorithms cycle through 1, 2 and 3, and
        // gains alternate +6 and -9 dB.
        for (juce::uint64 b = 0; b < (juce::uint64) ParameterIds::numBands; ++b)
        {
            if (block == -1)
            {
                setPlain (p, ParameterIds::bandAlgoID (b), (float) (1 + b % 3));
                setPlain (p, ParameterIds::bandInputID (b), 12.0f);
                setPlain (p, ParameterIds::bandEqActiveID (b), 1.0f);
                setPlain (p, ParameterIds::bandEqTypeID (b), (float) type);
                setPlain (p, ParameterIds::bandEqQualityID (b), qualities[b]);
                setPlain (p, ParameterIds::bandEqGainID (b), b % 2 == 0 ? 6.0f : -9.0f);
            }
            // Each frequency rises 5 % per block, from 0.95 times its base at setup to 1.55 times
            // at block 11. The 15 kHz band then passes Nyquist at 1x and runs into the clamp.
            setPlain (p, ParameterIds::bandEqFreqID (b), frequencies[b] * (1.0f + 0.05f * (float) block));
        }
        if (block == -1)
            setSixBands (p);
        // Band 3's equaliser is off for blocks 5 to 7 and back on at block 8, so switching is
        // compared in both directions.
        if (block == 5)
            setPlain (p, ParameterIds::bandEqActiveID (2), 0.0f);
        if (block == 8)
            setPlain (p, ParameterIds::bandEqActiveID (2), 1.0f);
    };
}

// Crossovers moving every block, and parked and unparked, so the number of bands changes too.
Automation crossoverSweepCase()
{
    return [] (PluginProcessor& p, int block)
    {
        if (block == -1)
        {
            setForAllBands (p, ParameterIds::bandInputID, 9.0f);
            for (juce::uint64 b = 0; b < (juce::uint64) ParameterIds::numBands; ++b)
                setPlain (p, ParameterIds::bandAlgoID (b), (float) (1 + (b + 1) % 3));
            return;
        }
        // t runs from 0 to 11/12 across the blocks.
        const auto t = (float) block / (float) numBlocks;
        for (juce::uint64 k = 0; k < (juce::uint64) ParameterIds::numCrossovers; ++k)
        {
            // Crossovers from 1 + block % 5 up are parked. Block 0 keeps only crossover 0 (two
            // bands) and block 4 keeps all five.
            const auto parked = (int) k >= 1 + block % 5;
            // Crossover 1 sweeps up through the others, so the frequency order changes.
            const auto hz = k == 0 ? 80.0f * std::pow (150.0f, t)
                                   : 150.0f * std::pow (4.0f, (float) k) * (1.0f - 0.3f * t);
            // Crossover 0 rises from 80 Hz to about 7.9 kHz (80 * 150^t). The others start at 150
            // * 4^k (600 Hz for k = 1) and fall by up to 30 %, so crossover 0 passes the others on
            // its way up.
            setPlain (p, ParameterIds::crossoverFreqID (k), parked ? ParameterIds::crossoverParkedHz : hz);
        }
    };
}
} // namespace

TEST (ChainReferenceTest, EachAlgorithmMatchesThePlainChain)
{
    for (const auto algorithmId : { 1.0f, 2.0f, 3.0f })
        for (size_t f = 0; f < std::size (factors); ++f)
        {
            SCOPED_TRACE ("algorithm " + juce::String (algorithmId) + " at " + factorNames[f]);
            EXPECT_LE (compareRenders (factors[f], 2, algorithmCase (algorithmId)), tolerance);
        }
}

TEST (ChainReferenceTest, EveryEqualiserTypeMatchesThePlainChain)
{
    for (int type = 0; type <= 4; ++type)
        for (size_t f = 0; f < std::size (factors); ++f)
        {
            SCOPED_TRACE ("equaliser type " + juce::String (type) + " at " + factorNames[f]);
            EXPECT_LE (compareRenders (factors[f], 2, equaliserCase (type)), tolerance);
        }
}

TEST (ChainReferenceTest, ACrossoverSweepMatchesThePlainChain)
{
    for (size_t f = 0; f < std::size (factors); ++f)
    {
        SCOPED_TRACE (factorNames[f]);
        EXPECT_LE (compareRenders (factors[f], 2, crossoverSweepCase()), tolerance);
    }
}

TEST (ChainReferenceTest, MonoAndOddBlockSizesMatchThePlainChain)
{
    // Ramps that end inside a chunk, single samples, empty blocks and blocks longer than prepared.
    const std::vector<int> sizes { 512, 1, 0, 77, 300, 1300, 129, 512, 3, 2048, 255 };

    for (const auto numChannels : { 1, 2 })
        for (size_t f = 0; f < std::size (factors); ++f)
        {
            SCOPED_TRACE (juce::String (numChannels) + " channels at " + factorNames[f]);
            EXPECT_LE (compareRenders (factors[f], numChannels, algorithmCase (1.0f), sizes), tolerance);
            EXPECT_LE (compareRenders (factors[f], numChannels, equaliserCase (3), sizes), tolerance);
        }
}
