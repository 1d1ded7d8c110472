#pragma once

#include "engine/PluginProcessor.h"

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
} // namespace ProcessorHelpers
