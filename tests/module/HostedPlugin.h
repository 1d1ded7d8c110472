#pragma once

#include "MessagePump.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

/** Loads the built bundle once per test, as a DAW loads a fresh instance. */
class HostedPlugin : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        juce::String error;
        instance = PluginLoader::load (PluginLoader::defaultBundle(), sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = PluginLoader::findParameter (*instance, id);
        if (found == nullptr)
            throw std::runtime_error (("no hosted parameter " + id).toStdString());
        return *found;
    }

    /** Sets a choice or integer parameter to one of its steps, as host automation would. */
    void setStep (const juce::String& id, int step)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost ((float) step / (float) (p.getNumSteps() - 1));
    }

    void prepare (int numChannels)
    {
        ASSERT_TRUE (PluginLoader::setChannelCount (*instance, numChannels));
        instance->prepareToPlay (sampleRate, blockSize);
    }

    /** A host delivers parameter changes with the next processed block; this runs one silent block
        and the messages that are queued by then. */
    void settle()
    {
        juce::AudioBuffer<float> silence (instance->getTotalNumOutputChannels(), blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        instance->processBlock (silence, midi);
        dispatchPendingMessages();
    }

    /** Delivers the parameters set so far, then prepares again, as a host restarting playback would:
        the latency is then reported synchronously. */
    void prepareWithSettings (int numChannels)
    {
        prepare (numChannels);
        settle();
        instance->releaseResources();
        prepare (numChannels);
    }

    void process (juce::AudioBuffer<float>& audio)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            instance->processBlock (block, midi);
        }
    }

    static juce::AudioBuffer<float> noise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (7);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
