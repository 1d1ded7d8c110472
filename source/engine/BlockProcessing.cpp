/*
 * Runs the plugin's audio path for each host block. processBlock clears the block if nothing is
 * prepared, applies any change of oversampling factor, and feeds the block to processPreparedBlock
 * in pieces no longer than the prepared size. Each piece goes through the bypass delay first. When
 * not bypassed, the piece is upsampled, run through the crossover network in at most two channels,
 * downsampled and optionally DC-filtered before the analysers see it. setOversamplingFactor
 * retunes the smoothers and crossover filters for the new rate and stores the new latency in an
 * atomic, which handleAsyncUpdate reads when it reports the latency to the host.
 */
#include "PluginProcessor.h"

#include "SafeConversion.h"

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Hosts and validators do process before preparing: without oversamplers there is nothing to run.
    if (oversamplers.empty())
    {
        buffer.clear();
        return;
    }

    // Switching here, before the first piece runs, keeps the whole host block at one factor.
    const auto chosenIndex = chosenOversamplingIndex();
    if (chosenIndex != oversamplingIndex)
        setOversamplingFactor (chosenIndex);

    // A host that sends more than it announced must not overrun the oversamplers' buffers and filter
    // states: longer blocks go through in pieces of the prepared size, extra channels are left alone.
    const auto preparedSamples = (int) preparedSpec.maximumBlockSize;
    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) preparedSpec.numChannels);
    int start = 0;

    // A do-while, so a zero-length block still makes one call, with a piece of length 0. Example:
    // 1300 samples with a prepared size of 512 run as pieces of 512, 512 and 276.
    do
    {
        const auto length = juce::jmin (preparedSamples, buffer.getNumSamples() - start);
        // The piece refers to the host's channel pointers at offset start, so processing it writes
        // the host's samples in place.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processPreparedBlock (piece);
        start += length;
    } while (start < buffer.getNumSamples());
}

void PluginProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const auto bypassed = bypassParameter->get();
    // The delay records every piece, bypassed or not, so its history is current when bypass turns
    // on. When bypassed, it outputs the input from the oversampling latency earlier.
    bypassDelay.process (buffer, oversamplingLatency.load(), bypassed);

    if (bypassed)
    {
        pushToAnalysers (buffer);
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto numOutputChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    // Output channels with no matching input are cleared, since their contents are not input
    // audio.
    for (auto channel = getTotalNumInputChannels(); channel < numOutputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    juce::dsp::AudioBlock<float> block (buffer);
    auto& oversampler = *oversamplers[(size_t) oversamplingIndex];
    auto upsampledBlock = oversampler.processSamplesUp (block);

    // At most two channel pointers are taken, so any further upsampled channels are not seen by
    // the crossover network, which works on stereo frames.
    std::array<float*, 2> channelPointers {};
    const auto numChannels = juce::jmin ((int) upsampledBlock.getNumChannels(), (int) channelPointers.size());
    for (int channel = 0; channel < numChannels; ++channel)
        channelPointers[(size_t) channel] = upsampledBlock.getChannelPointer ((size_t) channel);

    juce::AudioBuffer<float> upsampledBuffer (channelPointers.data(), numChannels, (int) upsampledBlock.getNumSamples());
    runCrossoverNetwork (upsampledBuffer);

    // Downsampling writes back into block, which wraps the host piece, so the result lands in the
    // host buffer.
    oversampler.processSamplesDown (block);

    if (dcFilterNeeded)
        dcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
    // The flag is cleared after every non-bypassed piece, so one setting of it runs the DC filter
    // on at most one piece.
    dcFilterNeeded = false;

    pushToAnalysers (buffer);
}

// Index i means a factor of 2^i. Resetting the chosen oversampler clears its filter history before
// it is used at the new factor.
void PluginProcessor::setOversamplingFactor (int index)
{
    oversamplingIndex = index;
    oversamplers[(size_t) index]->reset();

    const auto rate = oversampledRate();

    for (size_t band = 0; band < (size_t) ParameterIds::numBands; ++band)
    {
        inputGainSmoothers[band].reset (rate, smoothingSeconds);
        outputGainSmoothers[band].reset (rate, smoothingSeconds);
        makeupGainSmoothers[band].reset (rate, smoothingSeconds);
        mixSmoothers[band].reset (rate, smoothingSeconds);
    }

    // The maximum block is shifted by index because an upsampled piece holds 2^index samples per
    // input sample. Example: 512 at index 2 gives 2048.
    const juce::dsp::ProcessSpec spec { rate, preparedSpec.maximumBlockSize << index,
                                        (juce::uint32) getTotalNumOutputChannels() };
    for (auto& filter : crossoverFilters)
        filter.prepare (spec);

    // The latency is rounded to whole samples, because both the host report and the bypass delay
    // need a sample count.
    oversamplingLatency.exchange (juce::roundToInt (oversamplers[(size_t) index]->getLatencyInSamples()));
    latencyReportRelay.request();
}

void PluginProcessor::handleAsyncUpdate()
{
    setLatencySamples (oversamplingLatency.load());
}

void PluginProcessor::pushToAnalysers (const juce::AudioBuffer<float>& buffer)
{
    if (! editorOpen.load())
        return;

    spectrumAnalyzer.pushBuffer (buffer);
    levelMeter.pushBuffer (buffer);
}

double PluginProcessor::oversampledRate() const
{
    // Example: 48000 Hz at index 2 gives 192000 Hz.
    return getSampleRate() * (double) (1 << oversamplingIndex);
}
