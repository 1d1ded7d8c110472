/*
 * Keeps a circular per-channel history of the host input, so a bypassed block can be replaced by
 * the input from delaySamples earlier. process records the block first and then reads behind it,
 * wrapping at the end of the line.
 */
#include "BypassDelay.h"

void BypassDelay::prepare (int numChannels, int maxDelaySamples, int maxBlockSize)
{
    maxDelay = juce::jmax (0, maxDelaySamples);
    // Capacity is the longest delay plus one block, so a whole block can be written without
    // overwriting samples that a read at the longest delay still needs. The minimum of one keeps
    // the capacity above zero.
    history.setSize (numChannels, maxDelay + juce::jmax (1, maxBlockSize));
    history.clear();
    writePosition = 0;
}

void BypassDelay::process (juce::AudioBuffer<float>& buffer, int delaySamples, bool bypassed) noexcept
{
    const auto capacity = history.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), history.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    const auto delay = juce::jlimit (0, maxDelay, delaySamples);

    // Empty blocks, an unsized line and blocks longer than capacity - maxDelay are neither
    // recorded nor delayed.
    if (capacity == 0 || numSamples == 0 || numSamples > capacity - maxDelay)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* line = history.getWritePointer (channel);
        auto* samples = buffer.getWritePointer (channel);

        // Recorded in at most two runs, up to the end of the line and on from its start.
        const auto firstRun = juce::jmin (numSamples, capacity - writePosition);
        std::copy (samples, samples + firstRun, line + writePosition);
        std::copy (samples + firstRun, samples + numSamples, line);

        if (bypassed && delay > 0)
        {
            // Reading starts delay samples before the block just written, so when delay is shorter
            // than the block, the later reads pick up this block's own samples. Example: capacity
            // 1024, writePosition 10 and delay 64 give read position 970.
            auto readPosition = writePosition - delay;
            if (readPosition < 0)
                readPosition += capacity;

            for (int i = 0; i < numSamples; ++i, readPosition = (readPosition + 1 == capacity ? 0 : readPosition + 1))
                samples[i] = line[readPosition];
        }
    }

    // Example: capacity 1024, writePosition 1000 and 100 samples give 76.
    writePosition = (writePosition + numSamples) % capacity;
}
