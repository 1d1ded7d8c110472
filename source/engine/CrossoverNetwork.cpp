#include "PluginProcessor.h"

#include "FilterFrequency.h"

int PluginProcessor::updateCrossovers()
{
    std::array<float, ParameterIds::numCrossovers> activeCrossovers {};
    int numActive = 0;

    for (const auto* value : crossoverFreqValues)
    {
        if (value == nullptr)
            continue;

        const auto frequency = value->load();
        if (! (frequency < ParameterIds::crossoverActiveBelowHz))
            continue;

        // Insertion keeps the list sorted ascending; equal values stay neighbours.
        auto position = numActive++;
        for (; position > 0 && frequency < activeCrossovers[(size_t) position - 1]; --position)
            activeCrossovers[(size_t) position] = activeCrossovers[(size_t) position - 1];
        activeCrossovers[(size_t) position] = frequency;
    }

    // Retuned every block; the filter states carry on, so a moving crossover sweeps smoothly.
    const auto rate = oversampledRate();
    for (int i = 0; i < numActive; ++i)
        crossoverFilters[(size_t) i].setCutoffFrequency (FilterFrequency::limitForRate (activeCrossovers[(size_t) i], rate));

    return numActive;
}

void PluginProcessor::splitBands (const juce::AudioBuffer<float>& source, int numActiveCrossovers)
{
    const auto numSamples = source.getNumSamples();

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        const float* input = source.getReadPointer (channel);

        // Each split's high output is the next split's input, filtered in place in the band above.
        for (int split = 0; split < numActiveCrossovers; ++split)
        {
            auto& filter = crossoverFilters[(size_t) split];
            auto* low = bandBuffers[(size_t) split].getWritePointer (channel);
            auto* high = bandBuffers[(size_t) split + 1].getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                filter.processSample (channel, input[i], low[i], high[i]);

            input = high;
        }
    }
}

void PluginProcessor::sumBands (juce::AudioBuffer<float>& destination, int numBandsToSum)
{
    const auto numSamples = destination.getNumSamples();

    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
    {
        destination.copyFrom (channel, 0, bandBuffers[0], channel, 0, numSamples);
        for (int band = 1; band < numBandsToSum; ++band)
            destination.addFrom (channel, 0, bandBuffers[(size_t) band], channel, 0, numSamples);
    }
}
