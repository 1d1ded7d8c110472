/*
 * Builds each band's BandBlock at the start of a block and runs the bands over its chunks.
 * beginBand reads the band's parameters once, sets the smoothers' targets and copies the makeup
 * and mix smoothers into the block. processBands runs every band's input stages, then all active
 * equalisers in one call, then every band's output stages. finishBand then skips the processor's
 * makeup and mix smoothers by the block length, so they end where the copies did. The input and
 * output pointers refer to the processor's own smoothers, which advance in place.
 */
#include "PluginProcessor.h"

#include "Algorithms.h"
#include "FilterFrequency.h"
#include "SafeConversion.h"

namespace
{
// Floor for the equaliser's quality, so a zero or tiny Q never reaches the coefficient makers.
constexpr float minimumEqQuality = 0.1f;
// What a missing parameter pointer reads as: the parameters' defaults.
constexpr float fallbackEqQuality = 0.71f;
constexpr float fallbackMixPercent = 100.0f;

enum EqType
{
    eqPeak = 0,
    eqLowPass,
    eqHighPass,
    eqLowShelf,
    eqHighShelf
};

// Same values as the allocating Coefficients::make* makers, without a new object on the audio thread.
std::array<float, 6> makeEqCoefficients (int type, double sampleRate, float frequency, float quality,
                                         float gain)
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;

    // type comes from a rounded parameter. 0, or any value outside 1 ... 4, makes a peak filter.
    switch (type)
    {
        case eqLowPass: return Maker::makeLowPass (sampleRate, frequency, quality);
        case eqHighPass: return Maker::makeHighPass (sampleRate, frequency, quality);
        case eqLowShelf: return Maker::makeLowShelf (sampleRate, frequency, quality, gain);
        case eqHighShelf: return Maker::makeHighShelf (sampleRate, frequency, quality, gain);
        default: return Maker::makePeakFilter (sampleRate, frequency, quality, gain);
    }
}

BandKernels::Curve curveOf (const AlgorithmInfo& algorithm)
{
    static_assert (algorithmCount == 3, "a new algorithm needs its block kernel");

    // Chooses the kernel by comparing function pointers. A shape that is none of the three asserts
    // in debug and becomes soft clip.
    if (algorithm.shape == shapeTube)
        return BandKernels::Curve::tube;
    if (algorithm.shape == shapeMaximizer)
        return BandKernels::Curve::maximizer;

    jassert (algorithm.shape == shapeSoftClip);
    return BandKernels::Curve::softClip;
}
} // namespace

BandBlock PluginProcessor::beginBand (int band, int numSamples)
{
    const auto b = (size_t) band;
    BandBlock block;

    auto& settings = block.settings;
    // Rounded because the parameter stores the id as a float. An unknown id falls back to row 0 in
    // findAlgorithmOrDefault below.
    settings.algorithmId = SafeConversion::rounded (bandValue (kindAlgo, band, 0.0f));
    settings.clip = bandValue (kindClip, band, 0.0f);
    settings.inputDb = bandValue (kindInput, band, 0.0f);
    settings.inputGain = juce::Decibels::decibelsToGain (settings.inputDb);
    settings.targetDb = bandValue (kindTarget, band, 0.0f);
    settings.targetGain = juce::Decibels::decibelsToGain (settings.targetDb);
    settings.asymmetry = bandValue (kindAsymmetry, band, 0.0f);
    settings.effectActive = bandValue (kindEffectActive, band, 0.0f);
    settings.effectPercent = bandValue (kindEffect, band, 0.0f);
    settings.curve = bandValue (kindCurve, band, 0.0f);
    settings.outputDb = bandValue (kindOutput, band, 0.0f);
    settings.masterDb = rawValueOr (bandParameterValues[masterVolumeValueIndex], 0.0f);
    settings.eqActive = bandValue (kindEqActive, band, 0.0f) > 0.5f;
    settings.makeupGain = computeMakeupGain (settings.inputDb, settings.targetDb);

    auto& mix = mixSmoothers[b];
    // Mix is a percentage, scaled to 0 ... 1 and clamped; a missing parameter reads as fully wet.
    // Example: 50 gives 0.5.
    const auto mixTarget = juce::jlimit (0.0f, 1.0f, bandValue (kindMix, band, fallbackMixPercent) * 0.01f);
    mix.setTargetValue (mixTarget);
    // A dry copy is needed only while some dry signal can be heard: mix below 1 or still ramping.
    // An empty block needs none.
    block.needsDry = (mixTarget < 1.0f || mix.isSmoothing()) && numSamples > 0;
    // A copy: the block's ramp runs on across the chunks while the processor's smoother stays put
    // until finishBand skips it.
    block.mix = mix;
    block.mixRamps = mix.isSmoothing();

    block.input = &inputGainSmoothers[b];
    block.input->setTargetValue (settings.inputGain);
    block.inputRamps = block.input->isSmoothing();

    const auto& algorithm = findAlgorithmOrDefault (settings.algorithmId);
    block.curve = curveOf (algorithm);
    // Raised before any sample, so also for an empty block.
    if (algorithm.needsDcFilter)
        dcFilterNeeded = true;

    auto& makeup = makeupGainSmoothers[b];
    makeup.setTargetValue (settings.makeupGain);
    block.makeup = makeup;
    block.makeupRamps = makeup.isSmoothing();

    if (settings.eqActive)
    {
        // The equaliser runs at the oversampled rate, so the coefficients and the frequency limit
        // are computed for that rate.
        const auto sampleRate = oversampledRate();
        const auto frequency = FilterFrequency::limitForRate (bandValue (kindEqFreq, band, 0.0f), sampleRate);
        // Example: a stored Q of 0.05 becomes 0.1.
        const auto quality = juce::jmax (bandValue (kindEqQuality, band, fallbackEqQuality), minimumEqQuality);
        const auto gain = juce::Decibels::decibelsToGain (bandValue (kindEqGain, band, 0.0f));
        const auto type = SafeConversion::rounded (bandValue (kindEqType, band, 0.0f));
        const auto raw = makeEqCoefficients (type, sampleRate, frequency, quality, gain);
        block.equaliser = BiquadCoefficients::fromRaw (raw);
    }

    block.output = &outputGainSmoothers[b];
    // Master and band output add in dB, so one gain carries both. Example: -6 dB master plus +2 dB
    // output gives -4 dB, about 0.63.
    block.output->setTargetValue (juce::Decibels::decibelsToGain (settings.masterDb + settings.outputDb));
    block.outputRamps = block.output->isSmoothing();

    return block;
}

void PluginProcessor::finishBand (const BandBlock& block, int band, int numSamples)
{
    // Skipped even when the curve never read the makeup copy, so every curve's makeup ramp ends on
    // time.
    makeupGainSmoothers[(size_t) band].skip (numSamples);
    if (block.needsDry)
        mixSmoothers[(size_t) band].skip (numSamples);
}

void PluginProcessor::processBands (std::array<BandBlock, ParameterIds::numBands>& blocks, int numBands,
                                    int numChannels, const std::array<float*, ParameterIds::numBands>& frames,
                                    int numFrames)
{
    auto& scratch = chunkScratch;
    auto* gains = scratch.gains.data();

    for (size_t band = 0; band < (size_t) numBands; ++band)
        BandStages::runInputStages (blocks[band], frames[band], scratch.dry[band].data(), gains, numFrames);

    // All bands' equalisers in one pass, so that their recursions overlap.
    std::array<EqualiserJob, ParameterIds::numBands> equaliserJobs;
    int numEqualisers = 0;
    // Jobs are packed densely: bands with the equaliser off leave no gap, and their filter states
    // are not touched.
    for (size_t band = 0; band < (size_t) numBands; ++band)
        if (blocks[band].settings.eqActive)
            equaliserJobs[(size_t) numEqualisers++] = { &eqFilters[band], blocks[band].equaliser, frames[band] };
    if (numEqualisers > 0)
        equaliseFrames (equaliserJobs.data(), numEqualisers, numChannels, numFrames);

    for (size_t band = 0; band < (size_t) numBands; ++band)
        BandStages::runOutputStages (blocks[band], frames[band], scratch.dry[band].data(), gains, numFrames);
}

float PluginProcessor::computeMakeupGain (float inputDb, float targetDb)
{
    const auto inputGain = juce::Decibels::decibelsToGain (inputDb);
    const auto targetGain = juce::Decibels::decibelsToGain (targetDb);
    // Makeup = target gain / tanh(target gain * input gain), with the argument floored at 1e-6 so
    // the divisor never reaches zero. Example: 0 dB input and target give 1 / tanh(1), about
    // 1.313.
    return targetGain / std::tanh (juce::jmax (1.0e-6f, targetGain * inputGain));
}
