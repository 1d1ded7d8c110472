#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A per-channel delay line that always records the host input, so that bypassed audio can be
    output late by the reported latency and host delay compensation stays aligned. */
class BypassDelay
{
public:
    /** Sizes the line for the longest delay and block. Not real-time safe. */
    void prepare (int numChannels, int maxDelaySamples, int maxBlockSize);

    /** Records the block; when bypassed, replaces it by the input of delaySamples earlier. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, int delaySamples, bool bypassed) noexcept;

private:
    juce::AudioBuffer<float> history;
    int writePosition = 0;
    int maxDelay = 0;
};
