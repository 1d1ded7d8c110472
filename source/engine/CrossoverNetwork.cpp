/*
 * Drives the multiband split for one upsampled block. updateCrossovers collects the enabled
 * crossover frequencies in ascending order and retunes the first filters to them.
 * runCrossoverNetwork then works through the block in chunks of interleaved frames: it splits each
 * chunk into bands, runs the band chain on them and sums the bands back into the input frames.
 * beginBand is called for every band before the chunks and finishBand after them. chunkScratch
 * holds the input and band frames that splitBands, processBands and sumBands share.
 */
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
        // Written as not-less-than, so a NaN frequency is also treated as inactive.
        if (! (frequency < ParameterIds::crossoverActiveBelowHz))
            continue;

        // Insertion keeps the list sorted ascending; equal values stay neighbours.
        auto position = numActive++;
        // Example: 800, 200 and 3000 arrive in that order. 200 shifts 800 up to give 200, 800, and
        // then 3000 is appended.
        for (; position > 0 && frequency < activeCrossovers[(size_t) position - 1]; --position)
            activeCrossovers[(size_t) position] = activeCrossovers[(size_t) position - 1];
        activeCrossovers[(size_t) position] = frequency;
    }

    // Retuned every block; the filter states carry on, so a moving crossover sweeps smoothly.
    const auto rate = oversampledRate();
    // Filter i gets the i-th lowest frequency, held below the oversampled rate's Nyquist. Filters
    // past numActive keep their old tuning and are not run.
    for (int i = 0; i < numActive; ++i)
        crossoverFilters[(size_t) i].setCutoffFrequency (FilterFrequency::limitForRate (activeCrossovers[(size_t) i], rate));

    return numActive;
}

void PluginProcessor::splitBands (int numActiveCrossovers, int numChannels, int numFrames)
{
    splitFrames (crossoverFilters, numActiveCrossovers, numChannels, chunkScratch.input.data(),
                 chunkScratch.bandPointers(), numFrames);
}

void PluginProcessor::sumBands (int numBandsToSum, int numFrames)
{
    // Band after band, with no weighting or phase correction.
    auto* sum = chunkScratch.input.data();
    const auto* first = chunkScratch.bands[0].data();
    // The sum starts as a copy of band 0 and overwrites the input frames, which the split has
    // already read.
    std::copy (first, first + 2 * numFrames, sum);

    for (size_t band = 1; band < (size_t) numBandsToSum; ++band)
    {
        const auto* frames = chunkScratch.bands[band].data();
        for (int i = 0; i < 2 * numFrames; ++i)
            sum[i] += frames[i];
    }
}

void PluginProcessor::runCrossoverNetwork (juce::AudioBuffer<float>& upsampled)
{
    const auto numChannels = upsampled.getNumChannels();
    const auto numSamples = upsampled.getNumSamples();
    const auto numSplits = updateCrossovers();
    const auto numBands = numSplits + 1;

    // One BandBlock per active band, kept across all chunks of this block.
    std::array<BandBlock, ParameterIds::numBands> blocks;
    for (int band = 0; band < numBands; ++band)
        blocks[(size_t) band] = beginBand (band, numSamples);

    // Each chunk goes through split, bands and sum while it is in the cache. Without a crossover the one
    // band works on the input frames themselves.
    auto& scratch = chunkScratch;
    auto* input = scratch.input.data();
    auto bands = scratch.bandPointers();
    // Pointing band 0 at the input makes processBands change the frames in place, so there is
    // nothing to sum.
    if (numSplits == 0)
        bands[0] = input;

    for (int start = 0; start < numSamples; start += StereoFrames::framesPerChunk)
    {
        // The last chunk takes whatever frames remain when numSamples is not a multiple of
        // framesPerChunk.
        const auto numFrames = juce::jmin (StereoFrames::framesPerChunk, numSamples - start);
        StereoFrames::interleave (upsampled, numChannels, start, numFrames, input);

        if (numSplits > 0)
            splitBands (numSplits, numChannels, numFrames);
        processBands (blocks, numBands, numChannels, bands, numFrames);
        if (numSplits > 0)
            sumBands (numBands, numFrames);

        // The summed or processed frames go back into the upsampled buffer at the same offset.
        StereoFrames::deinterleave (input, numFrames, upsampled, numChannels, start);
    }

    for (int band = 0; band < numBands; ++band)
        finishBand (blocks[(size_t) band], band, numSamples);
}
