// The signal path as a whole: what reaches the output, the analyser and the meter, at 1x and when
// oversampling. Each test fails when one step of the path is left out or runs at the wrong rate.

#include "engine/Algorithms.h"
#include "engine/ShaperSettings.h"

#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace ProcessorHelpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int fourTimesIndex = 2;

/** A sine of whole periods per 48 samples at 48 kHz: means and RMS over multiples of 48 are exact. */
juce::AudioBuffer<float> sine (int numSamples, double hz, float amplitude, float offset = 0.0f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value =
            offset + amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }
    return buffer;
}

double meanOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += buffer.getSample (channel, i);
    return sum / length;
}

/** Exposes the analyser's handed-over block and the meter's merged peaks of any instance, such as the
    processor's own, through pointers to their protected members. */
struct AnalyserView : SpectrumAnalyzer
{
    static const std::array<float, 2 * fftSize>& handedOver (const SpectrumAnalyzer& analyser)
    {
        return analyser.*(&AnalyserView::fftBuffer);
    }
    static bool hasBlock (const SpectrumAnalyzer& analyser)
    {
        return (analyser.*(&AnalyserView::blockReady)).load();
    }
};

struct MeterView : LevelMeterComponent
{
    static float mergedPeak (const LevelMeterComponent& meter, int channel)
    {
        return (meter.*(&MeterView::peakAccumulator))[(size_t) channel].load();
    }
};
} // namespace

TEST (SignalPath, DcFilterClearsATubeBandsOffsetAtTheOutputAndOnlyThere)
{
    // Whole seconds settle the 1.5 Hz high-pass; the last half second is averaged.
    constexpr int length = (int) (1.5 * rate);
    constexpr int measured = (int) (0.5 * rate);

    for (const int index : { 0, fourTimesIndex })
    {
        SCOPED_TRACE ("oversampling index " + juce::String (index));

        // Tube is asymmetric, so its output carries DC: the filter must take it out.
        PluginProcessor tube;
        setPlain (tube, "oversampling", (float) index);
        setPlain (tube, ParameterIds::bandAlgoID (0), 3.0f);
        setPlain (tube, ParameterIds::bandInputID (0), 12.0f);
        prepare (tube, rate, blockSize);
        auto tubeOutput = sine (length, 1000.0, 0.5f);
        processInBlocks (tube, tubeOutput, blockSize);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (meanOf (tubeOutput, c, length - measured, measured), 0.0, 1.0e-4) << "channel " << c;
            EXPECT_GT (tubeOutput.getRMSLevel (c, length - measured, measured), 0.3f);
        }

        // Soft Clip is symmetric: an offset in the input is the music's own and stays, so the filter
        // must not run in blocks without a Tube band.
        PluginProcessor softClip;
        setPlain (softClip, "oversampling", (float) index);
        prepare (softClip, rate, blockSize);
        const auto input = sine (length, 1000.0, 0.3f, 0.3f);
        auto softClipOutput = input;
        processInBlocks (softClip, softClipOutput, blockSize);

        double expectedMean = 0.0;
        for (int i = length - measured; i < length; ++i)
            expectedMean += std::tanh (input.getSample (0, i)) / std::tanh (1.0);
        expectedMean /= measured;
        EXPECT_NEAR (meanOf (softClipOutput, 0, length - measured, measured), expectedMean, 2.0e-3);
    }
}

TEST (SignalPath, CrossoverSplitsAtItsFrequencyAtEveryFactor)
{
    // Linkwitz-Riley bands are 6 dB down at the crossover and in phase: with the upper band muted
    // (-48 dB) a 1 kHz tone at a 1 kHz crossover leaves at half its level plus a trace of the upper band.
    constexpr int length = (int) (0.5 * rate);
    constexpr int measured = (int) (0.25 * rate);
    const auto expectedGain = 0.5f * (1.0f + juce::Decibels::decibelsToGain (-48.0f));

    for (const int index : { 0, 1, fourTimesIndex, 4 })
    {
        SCOPED_TRACE ("oversampling index " + juce::String (index));
        PluginProcessor processor;
        setPlain (processor, "oversampling", (float) index);
        setPlain (processor, ParameterIds::crossoverFreqID (0), 1000.0f);
        makeBandLinear (processor, 0);
        makeBandLinear (processor, 1);
        setPlain (processor, ParameterIds::bandOutputID (1), -48.0f);
        prepare (processor, rate, blockSize);

        auto audio = sine (length, 1000.0, 0.5f);
        processInBlocks (processor, audio, blockSize);

        const auto amplitude = audio.getRMSLevel (0, length - measured, measured) * std::sqrt (2.0f);
        EXPECT_NEAR (amplitude / 0.5f, expectedGain, 0.01f);
    }
}

TEST (SignalPath, GainAndMixRampsLastTwentyMillisecondsAtTheOversampledRate)
{
    // 240 host samples are 0.005 s: every ramp takes four blocks at any factor, counted in samples of
    // the rate the band chain runs at (floor (0.02 x oversampled rate)).
    constexpr int rampBlocks = 4;
    constexpr int hostBlock = 240;

    for (const int index : { 0, fourTimesIndex, 4 })
    {
        SCOPED_TRACE ("oversampling index " + juce::String (index));
        PluginProcessor processor;
        setPlain (processor, "oversampling", (float) index);
        prepare (processor, rate, hostBlock);
        ASSERT_EQ ((int) std::floor (0.02 * processor.oversampledRate()), (rampBlocks * hostBlock) << index);

        auto buffer = noise (2, hostBlock, 0.5f);
        processInBlocks (processor, buffer, hostBlock);

        setPlain (processor, ParameterIds::bandInputID (0), 6.0f);
        setPlain (processor, ParameterIds::bandTargetID (0), -6.0f);
        setPlain (processor, ParameterIds::bandMixID (0), 50.0f);
        setPlain (processor, ParameterIds::bandOutputID (0), -6.0f);

        for (int block = 1; block <= rampBlocks; ++block)
        {
            buffer = noise (2, hostBlock, 0.5f, block);
            processInBlocks (processor, buffer, hostBlock);

            const auto ramping = block < rampBlocks;
            EXPECT_EQ (processor.inputGainSmoothers[0].isSmoothing(), ramping)
                << "input, after block " << block;
            EXPECT_EQ (processor.makeupGainSmoothers[0].isSmoothing(), ramping)
                << "makeup, after block " << block;
            EXPECT_EQ (processor.mixSmoothers[0].isSmoothing(), ramping) << "mix, after block " << block;
            EXPECT_EQ (processor.outputGainSmoothers[0].isSmoothing(), ramping)
                << "output, after block " << block;
        }
    }
}

TEST (SignalPath, SoftClipMakeupSettlesToANewTargetAndStaysThere)
{
    for (const auto* changed : { "target", "input" })
    {
        SCOPED_TRACE (changed);
        PluginProcessor processor;
        setPlain (processor, ParameterIds::bandInputID (0), 6.0f);
        prepare (processor, rate, blockSize);

        auto warmUp = noise (2, blockSize * 4, 0.5f);
        processInBlocks (processor, warmUp, blockSize);

        const auto inputDb = juce::String (changed) == "input" ? 18.0f : 6.0f;
        const auto targetDb = juce::String (changed) == "target" ? -12.0f : 0.0f;
        setPlain (processor, ParameterIds::bandInputID (0), inputDb);
        setPlain (processor, ParameterIds::bandTargetID (0), targetDb);

        // The 960-sample ramps are over after four blocks; every later block sits at the new makeup.
        const auto inputGain = juce::Decibels::decibelsToGain (inputDb);
        const auto makeup = PluginProcessor::computeMakeupGain (inputDb, targetDb);
        for (int block = 0; block < 12; ++block)
        {
            const auto input = noise (2, blockSize, 0.5f, 100 + block);
            auto output = input;
            processInBlocks (processor, output, blockSize);
            if (block < 4)
                continue;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_FLOAT_EQ (output.getSample (c, i),
                                     std::tanh (input.getSample (c, i) * inputGain) * makeup)
                        << "block " << block << ", channel " << c << ", sample " << i;
        }
    }
}

TEST (SignalPath, EveryAlgorithmRowShapesTheBandWithItsOwnCurve)
{
    // Settings under which the three curves differ everywhere on the ramp below.
    ShaperSettings settings;
    settings.asymmetry = 1.6f;
    settings.clip = 1.0f;
    settings.effectActive = 1.0f;
    settings.effectPercent = 60.0f;
    settings.curve = 20.0f;
    settings.makeupGain = PluginProcessor::computeMakeupGain (0.0f, 0.0f);

    for (int row = 0; row < algorithmCount; ++row)
    {
        const auto& algorithm = algorithmAt (row);
        SCOPED_TRACE (algorithm.name);

        PluginProcessor processor;
        setPlain (processor, ParameterIds::bandAlgoID (0), (float) algorithm.id);
        setPlain (processor, ParameterIds::bandAsymmetryID (0), settings.asymmetry);
        setPlain (processor, ParameterIds::bandEffectID (0), settings.effectPercent);
        setPlain (processor, ParameterIds::bandCurveID (0), settings.curve);
        prepare (processor, rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, -1.5f + 3.0f * (float) i / (float) (blockSize - 1));
        const auto input = buffer;

        processor.runCrossoverNetwork (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_FLOAT_EQ (buffer.getSample (c, i), algorithm.shape (input.getSample (c, i), settings))
                    << "channel " << c << ", sample " << i;
    }
}

TEST (SignalPath, AnalyserAndMeterAreFedTheProcessedOutput)
{
    for (const int index : { 0, fourTimesIndex })
    {
        SCOPED_TRACE ("oversampling index " + juce::String (index));
        PluginProcessor processor;
        processor.spectrumAnalyzer.stopTimer();
        processor.levelMeter.stopTimer();
        setPlain (processor, "oversampling", (float) index);
        makeBandLinear (processor, 0);
        setPlain (processor, ParameterIds::bandOutputID (0), 12.0f); // the output is four times the input
        prepare (processor, rate, blockSize);
        processor.editorOpen = true;

        // The first handover comes after one hop; no tick takes it, so it stays as it was handed over.
        constexpr int length = SpectrumAnalyzer::hopSize;
        const auto input = noise (2, length, 0.2f);
        auto output = input;
        processInBlocks (processor, output, blockSize);
        ASSERT_GT (output.getMagnitude (0, length), 2.0f * input.getMagnitude (0, length))
            << "a test input it changes";

        ASSERT_TRUE (AnalyserView::hasBlock (processor.spectrumAnalyzer));
        const auto& block = AnalyserView::handedOver (processor.spectrumAnalyzer);
        const auto start = SpectrumAnalyzer::fftSize - length; // oldest first, after the ring's silence
        for (int i = 0; i < length; ++i)
            ASSERT_FLOAT_EQ (block[(size_t) (start + i)],
                             (output.getSample (0, i) + output.getSample (1, i)) * 0.5f)
                << "sample " << i;

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (MeterView::mergedPeak (processor.levelMeter, c), output.getMagnitude (c, 0, length))
                << "channel " << c;
    }
}

TEST (SignalPath, OversamplerStartsClearedWhenItsFactorIsChosenAgain)
{
    for (const bool switchAway : { false, true })
    {
        SCOPED_TRACE (switchAway ? "4x, 1x, 4x" : "4x throughout");
        PluginProcessor processor;
        setPlain (processor, "oversampling", (float) fourTimesIndex);
        prepare (processor, rate, blockSize);

        auto loud = noise (2, blockSize * 4, 0.9f);
        processInBlocks (processor, loud, blockSize);

        juce::AudioBuffer<float> silence (2, blockSize);
        if (switchAway)
        {
            processor.oversamplingValue->store (0.0f);
            silence.clear();
            processInBlocks (processor, silence, blockSize);
            processor.oversamplingValue->store ((float) fourTimesIndex);
        }

        silence.clear();
        processInBlocks (processor, silence, blockSize);

        // Without a switch the filters still ring from the noise; after one they start from silence.
        if (switchAway)
            EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
        else
            EXPECT_GT (silence.getMagnitude (0, blockSize), 1.0e-3f);
    }
}
