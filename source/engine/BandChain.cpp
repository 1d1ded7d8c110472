#include "PluginProcessor.h"

#include "Algorithms.h"
#include "FilterFrequency.h"
#include "SafeConversion.h"

namespace
{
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

    switch (type)
    {
        case eqLowPass: return Maker::makeLowPass (sampleRate, frequency, quality);
        case eqHighPass: return Maker::makeHighPass (sampleRate, frequency, quality);
        case eqLowShelf: return Maker::makeLowShelf (sampleRate, frequency, quality, gain);
        case eqHighShelf: return Maker::makeHighShelf (sampleRate, frequency, quality, gain);
        default: return Maker::makePeakFilter (sampleRate, frequency, quality, gain);
    }
}

// The curve is a template argument so that it inlines into the loop: one table lookup per block.
template <ShapeFunction shape>
void shapeChannel (float* samples, int numSamples, const ShaperSettings& settings,
                   PluginProcessor::MultiplicativeSmoother makeup)
{
    auto sampleSettings = settings;

    if (! makeup.isSmoothing())
    {
        sampleSettings.makeupGain = makeup.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
            samples[i] = shape (samples[i], sampleSettings);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        sampleSettings.makeupGain = makeup.getNextValue();
        samples[i] = shape (samples[i], sampleSettings);
    }
}

using ChannelShaper = void (*) (float*, int, const ShaperSettings&, PluginProcessor::MultiplicativeSmoother);

ChannelShaper channelShaperFor (const AlgorithmInfo& algorithm)
{
    static_assert (algorithmCount == 3, "a new algorithm needs its inlined loop here");

    if (algorithm.shape == shapeTube)
        return shapeChannel<shapeTube>;
    if (algorithm.shape == shapeMaximizer)
        return shapeChannel<shapeMaximizer>;

    jassert (algorithm.shape == shapeSoftClip);
    return shapeChannel<shapeSoftClip>;
}

void crossfadeChannel (float* wet, const float* dry, int numSamples, PluginProcessor::LinearSmoother mix)
{
    if (! mix.isSmoothing())
    {
        const auto w = mix.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
            wet[i] = (wet[i] - dry[i]) * w + dry[i];
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = mix.getNextValue();
        wet[i] = (wet[i] - dry[i]) * w + dry[i];
    }
}
} // namespace

void PluginProcessor::processBand (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                   int band)
{
    const auto b = (size_t) band;

    ShaperSettings settings;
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
    const auto mixTarget = juce::jlimit (0.0f, 1.0f, bandValue (kindMix, band, fallbackMixPercent) * 0.01f);
    mix.setTargetValue (mixTarget);

    const auto needsDry = (mixTarget < 1.0f || mix.isSmoothing()) && numSamples > 0;
    if (needsDry)
        for (int channel = 0; channel < numChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    inputGainSmoothers[b].setTargetValue (settings.inputGain);
    inputGainSmoothers[b].applyGain (buffer, numSamples);

    applyShaper (buffer, numChannels, numSamples, settings, band);

    if (settings.eqActive)
    {
        const auto sampleRate = oversampledRate();
        const auto frequency = FilterFrequency::limitForRate (bandValue (kindEqFreq, band, 0.0f), sampleRate);
        const auto quality = juce::jmax (bandValue (kindEqQuality, band, fallbackEqQuality), minimumEqQuality);
        const auto gain = juce::Decibels::decibelsToGain (bandValue (kindEqGain, band, 0.0f));
        const auto type = SafeConversion::rounded (bandValue (kindEqType, band, 0.0f));
        const auto coefficients = makeEqCoefficients (type, sampleRate, frequency, quality, gain);

        jassert (numChannels <= (int) eqFilters[b].size());
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& filter = eqFilters[b][(size_t) channel];
            // Assigned into the filter's own object, whose storage already holds a biquad: no allocation.
            *filter.coefficients = coefficients;

            auto* samples = buffer.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = filter.processSample (samples[i]);
        }
    }

    if (needsDry)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            crossfadeChannel (buffer.getWritePointer (channel), dryBuffer.getReadPointer (channel), numSamples,
                              mix);
        mix.skip (numSamples);
    }

    auto& output = outputGainSmoothers[b];
    output.setTargetValue (juce::Decibels::decibelsToGain (settings.masterDb + settings.outputDb));
    output.applyGain (buffer, numSamples);
}

void PluginProcessor::applyShaper (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                   const ShaperSettings& settings, int band)
{
    const auto& algorithm = findAlgorithmOrDefault (settings.algorithmId);

    if (algorithm.needsDcFilter)
        dcFilterNeeded = true;

    auto& makeup = makeupGainSmoothers[(size_t) band];
    makeup.setTargetValue (settings.makeupGain);

    const auto shapeChannelLoop = channelShaperFor (algorithm);
    // Each channel runs on a copy of the makeup ramp, so both get the same gain curve.
    for (int channel = 0; channel < numChannels; ++channel)
        shapeChannelLoop (buffer.getWritePointer (channel), numSamples, settings, makeup);

    makeup.skip (numSamples);
}

float PluginProcessor::computeMakeupGain (float inputDb, float targetDb)
{
    const auto inputGain = juce::Decibels::decibelsToGain (inputDb);
    const auto targetGain = juce::Decibels::decibelsToGain (targetDb);
    return targetGain / std::tanh (juce::jmax (1.0e-6f, targetGain * inputGain));
}
