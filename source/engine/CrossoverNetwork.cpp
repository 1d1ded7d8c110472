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
    if (numActiveCrossovers <= 0)
        return;

    const auto numChannels = source.getNumChannels();
    const auto numSamples = source.getNumSamples();
    auto& scratch = chunkScratch;
    const auto bands = scratch.bandPointers();

    for (int start = 0; start < numSamples; start += StereoFrames::framesPerChunk)
    {
        const auto numFrames = juce::jmin (StereoFrames::framesPerChunk, numSamples - start);
        StereoFrames::interleave (source, numChannels, start, numFrames, scratch.input.data());
        splitFrames (crossoverFilters, numActiveCrossovers, numChannels, scratch.input.data(), bands,
                     numFrames);

        for (size_t band = 0; band <= (size_t) numActiveCrossovers; ++band)
            StereoFrames::deinterleave (bands[band], numFrames, bandBuffers[band], numChannels, start);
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

void PluginProcessor::runCrossoverNetwork (juce::AudioBuffer<float>& upsampled)
{
    const auto numChannels = upsampled.getNumChannels();
    const auto numSamples = upsampled.getNumSamples();
    const auto numSplits = updateCrossovers();
    const auto numBands = numSplits + 1;

    std::array<BandBlock, ParameterIds::numBands> blocks;
    for (int band = 0; band < numBands; ++band)
        blocks[(size_t) band] = beginBand (band, numSamples);

    // Each chunk goes through split, bands and sum while it is in the cache. Without a crossover the one
    // band works on the input frames themselves.
    auto& scratch = chunkScratch;
    auto bands = scratch.bandPointers();
    if (numSplits == 0)
        bands[0] = scratch.input.data();

    std::array<EqualiserJob, ParameterIds::numBands> equaliserJobs;
    int numEqualisers = 0;
    for (size_t band = 0; band < (size_t) numBands; ++band)
        if (blocks[band].settings.eqActive)
            equaliserJobs[(size_t) numEqualisers++] = { &eqFilters[band], blocks[band].equaliser, bands[band] };

    for (int start = 0; start < numSamples; start += StereoFrames::framesPerChunk)
    {
        const auto numFrames = juce::jmin (StereoFrames::framesPerChunk, numSamples - start);
        auto* frames = scratch.input.data();
        StereoFrames::interleave (upsampled, numChannels, start, numFrames, frames);

        if (numSplits > 0)
            splitFrames (crossoverFilters, numSplits, numChannels, frames, bands, numFrames);

        for (size_t band = 0; band < (size_t) numBands; ++band)
            BandStages::runInputStages (blocks[band], bands[band], scratch.dry[band].data(), scratch.gains.data(),
                                        numFrames);

        // All bands' equalisers in one pass, so their recursions overlap.
        if (numEqualisers > 0)
            equaliseFrames (equaliserJobs.data(), numEqualisers, numChannels, numFrames);

        for (size_t band = 0; band < (size_t) numBands; ++band)
            BandStages::runOutputStages (blocks[band], bands[band], scratch.dry[band].data(), scratch.gains.data(),
                                         numFrames);

        // The plain sum, band after band, as sumBands forms it.
        if (numSplits > 0)
        {
            std::copy (bands[0], bands[0] + 2 * numFrames, frames);
            for (size_t band = 1; band < (size_t) numBands; ++band)
                for (int i = 0; i < 2 * numFrames; ++i)
                    frames[i] += bands[band][i];
        }

        StereoFrames::deinterleave (frames, numFrames, upsampled, numChannels, start);
    }

    for (int band = 0; band < numBands; ++band)
        finishBand (blocks[(size_t) band], band, numSamples);
}
