#pragma once

#include "engine/PluginProcessor.h"

#include <cmath>
#include <vector>

/** Small helpers for driving a PluginProcessor the way a host does. */
namespace ProcessorHelpers
{
/** Sets a parameter from its plain (denormalised) value, notifying listeners as a host change would. */
inline void setPlain (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plain (PluginProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

/** Prepares for a layout of one or two channels, as a host does before playback. */
inline void prepare (PluginProcessor& processor, double sampleRate, int blockSize, int numChannels = 2)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** Runs a whole buffer through the processor in blocks of at most blockSize samples. */
inline void processInBlocks (PluginProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

/** Deterministic full-band noise at the given peak. */
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float peak, int seed = 42)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
/** The same parameter kind to the same plain value for every band. */
inline void setForAllBands (PluginProcessor& processor, juce::String (*idFor) (juce::uint64), float plainValue)
{
    for (juce::uint64 band = 0; band < (juce::uint64) ParameterIds::numBands; ++band)
        setPlain (processor, idFor (band), plainValue);
}

/** Turns band shaping into the identity for |x| < 2: Maximizer with its effect and clip off. */
inline void makeBandLinear (PluginProcessor& processor, juce::uint64 band)
{
    setPlain (processor, ParameterIds::bandAlgoID (band), 2.0f);
    setPlain (processor, ParameterIds::bandEffectActiveID (band), 0.0f);
    setPlain (processor, ParameterIds::bandClipID (band), 0.0f);
}

inline void makeAllBandsLinear (PluginProcessor& processor)
{
    for (juce::uint64 band = 0; band < (juce::uint64) ParameterIds::numBands; ++band)
        makeBandLinear (processor, band);
}

/** Runs a mono signal, copied to every channel, through processBlock; returns channel 0. */
inline std::vector<float> render (PluginProcessor& processor, const std::vector<float>& input, int blockSize)
{
    const auto numChannels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    output.reserve (input.size());

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto length = (int) juce::jmin ((size_t) blockSize, input.size() - start);
        buffer.setSize (numChannels, length, false, false, true);
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, input.data() + start, length);

        processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    }

    return output;
}

/** Sum of equal-amplitude sines at whole-numbered frequencies. */
inline std::vector<float> multiTone (const std::vector<int>& frequencies, float amplitude, double sampleRate,
                                     int numSamples)
{
    std::vector<float> signal ((size_t) numSamples, 0.0f);
    for (auto frequency : frequencies)
        for (int i = 0; i < numSamples; ++i)
            signal[(size_t) i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return signal;
}

/** Amplitude of one sine component, fitted over [start, end). Exact when the window holds whole periods. */
inline double toneAmplitude (const std::vector<float>& signal, int frequency, double sampleRate, size_t start,
                             size_t end)
{
    double sine = 0.0, cosine = 0.0;
    for (auto i = start; i < end; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
        sine += signal[i] * std::sin (phase);
        cosine += signal[i] * std::cos (phase);
    }
    const auto n = (double) (end - start);
    return 2.0 * std::sqrt (sine * sine + cosine * cosine) / n;
}

/** Gain in dB of each tone through the processor: half a second to settle, then one second measured. */
inline std::vector<double> toneGainsDb (PluginProcessor& processor, const std::vector<int>& frequencies,
                                        float amplitude, double sampleRate, int blockSize)
{
    const auto settle = (size_t) sampleRate / 2;
    const auto measured = (size_t) sampleRate;
    const auto output = render (processor, multiTone (frequencies, amplitude, sampleRate, (int) (settle + measured)),
                                blockSize);

    std::vector<double> gains;
    for (auto frequency : frequencies)
        gains.push_back (juce::Decibels::gainToDecibels (
            toneAmplitude (output, frequency, sampleRate, settle, settle + measured) / amplitude, -300.0));
    return gains;
}
} // namespace ProcessorHelpers
