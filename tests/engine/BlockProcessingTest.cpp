/*
 * Drives PluginProcessor through processBlock to check block-level behaviour: how the raw
 * oversampling value becomes an index, how latency changes reach the host through
 * latencyReportRelay on the message thread, bypass delaying the dry input by the reported latency,
 * the DC filter request, zero-length and odd-sized blocks, and meter feeding while the editor is
 * open. Helpers compare outputs with delayed copies of the input and look up each index's
 * oversampler latency. Message pumping is needed wherever the test waits for getLatencySamples to
 * change.
 */
#include "MessagePump.h"
#include "PaintTesting.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProcessorHelpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The latency expected at an oversampling index is that index's oversampler latency rounded to
// whole samples.
int expectedLatency (PluginProcessor& processor, int index)
{
    return juce::roundToInt (processor.oversamplers[(size_t) index]->getLatencyInSamples());
}

void processOne (PluginProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Checks output[i] == input[i - delay] from fromSample on. Samples before the delay must be
// exactly zero, so the delay line starts silent.
void expectDelayedCopy (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay,
                        int fromSample)
{
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = fromSample; i < input.getNumSamples(); ++i)
        {
            const auto expected = i >= delay ? input.getSample (c, i - delay) : 0.0f;
            ASSERT_EQ (output.getSample (c, i), expected) << "channel " << c << ", sample " << i;
        }
}
} // namespace

// The table pins the mapping from raw value to index: ties go to even (2.5 gives 2, 3.5 gives 4),
// values are held within 0 to 4 even far beyond int range or at infinity, and NaN gives 0.
TEST (BlockProcessing, OversamplingChoiceRoundsAndClampsTheRawValue)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },      { 2.0f, 2 },
        { 2.5f, 2 },      { 3.5f, 4 },
        { 4.0f, 4 },      { 7.0f, 4 },
        { -3.0f, 0 },     { 1.2f, 1 },
        { 3.0e9f, 4 },    { 1.0e30f, 4 },
        { -1.0e30f, 0 },  { infinity, 4 },
        { -infinity, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    PluginProcessor processor;
    prepare (processor, rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // Each value is written straight into the atomic and taken up by the next processBlock. The
    // stored latency must follow the chosen index every time.
    for (auto [value, index] : cases)
    {
        processor.oversamplingValue->store (value);
        buffer.clear();
        processOne (processor, buffer);
        EXPECT_EQ (processor.oversamplingIndex, index) << value;
        EXPECT_EQ (processor.oversamplingLatency.load(), expectedLatency (processor, index)) << value;
    }
}

TEST (BlockProcessing, FactorChangeDuringPlaybackReportsLatencyAsynchronously)
{
    PluginProcessor processor;
    prepare (processor, rate, blockSize);
    // prepare queues a latency report. Waiting for it to go out gives a known starting point of 0
    // samples at index 0.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.latencyReportRelay.isPending(); }));
    dispatchPendingMessages();
    ASSERT_EQ (processor.getLatencySamples(), 0);

    setPlain (processor, "oversampling", 3.0f);
    auto buffer = noise (2, blockSize, 0.5f);
    processOne (processor, buffer);

    EXPECT_EQ (processor.oversamplingIndex, 3);
    // The audio thread only records the change and marks the relay pending. getLatencySamples
    // changes only once the message loop runs.
    EXPECT_EQ (processor.getLatencySamples(), 0) << "the host learns the change on the message thread";
    EXPECT_TRUE (processor.latencyReportRelay.isPending());

    EXPECT_TRUE (pumpMessagesUntil ([&] { return processor.getLatencySamples() != 0; }));
    EXPECT_EQ (processor.getLatencySamples(), expectedLatency (processor, 3));
    EXPECT_GT (processor.getLatencySamples(), 0);

    // Processing again with the same choice must not queue another report.
    processOne (processor, buffer);
    EXPECT_FALSE (processor.latencyReportRelay.isPending()) << "an unchanged choice switches nothing";
}

TEST (BlockProcessing, BypassAtOneTimesIsSampleIdentical)
{
    PluginProcessor processor;
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "band_input_1", 24.0f);
    prepare (processor, rate, blockSize);

    // At index 0, bypass must return the input untouched, even with 24 dB of band drive set, and
    // report no latency.
    const auto input = noise (2, blockSize * 4, 0.9f);
    auto output = input;
    processInBlocks (processor, output, blockSize);

    expectDelayedCopy (output, input, 0, 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (BlockProcessing, BypassAtFourTimesDelaysTheInputByTheReportedLatency)
{
    PluginProcessor processor;
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "oversampling", 2.0f);
    prepare (processor, rate, blockSize);

    // Latency at index 2 is already reported by prepare, so it can be read without pumping
    // messages.
    const auto latency = processor.getLatencySamples();
    ASSERT_GT (latency, 0);
    const auto input = noise (2, blockSize * 4, 0.9f);
    auto output = input;
    processInBlocks (processor, output, blockSize);

    expectDelayedCopy (output, input, latency, 0);
}

TEST (BlockProcessing, SwitchingToBypassStaysAlignedInTime)
{
    PluginProcessor processor;
    setPlain (processor, "oversampling", 2.0f);
    prepare (processor, rate, blockSize);
    const auto latency = processor.getLatencySamples();

    const auto input = noise (2, blockSize * 6, 0.5f);
    auto output = input;
    juce::MidiBuffer midi;

    for (int block = 0; block < 6; ++block)
    {
        if (block == 3)
            setPlain (processor, "bypass", 1.0f);

        // The view writes in place into a slice of output, so the six blocks form one continuous
        // stream.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        processor.processBlock (view, midi);
    }

    // From the first bypassed block on, the output is the input of `latency` samples earlier,
    // including samples that arrived while the plug-in was still processing.
    expectDelayedCopy (output, input, latency, 3 * blockSize);
}

TEST (BlockProcessing, BypassStillFollowsTheOversamplingChoice)
{
    PluginProcessor processor;
    setPlain (processor, "bypass", 1.0f);
    prepare (processor, rate, blockSize);

    // The factor changes after prepare while bypassed, so the switch and its report must still
    // happen in bypass.
    setPlain (processor, "oversampling", 4.0f);
    auto buffer = noise (2, blockSize, 0.5f);
    processOne (processor, buffer);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return processor.getLatencySamples() != 0; }));

    EXPECT_EQ (processor.oversamplingIndex, 4);
    EXPECT_EQ (processor.getLatencySamples(), expectedLatency (processor, 4));
}

TEST (BlockProcessing, DcFilterRequestIsClearedByProcessingAndLeftAloneByBypass)
{
    PluginProcessor processor;
    prepare (processor, rate, blockSize);
    auto buffer = noise (2, blockSize, 0.5f);

    // Bypass leaves a pending request as it was. A processed block with the default algorithm
    // clears it.
    setPlain (processor, "bypass", 1.0f);
    processor.dcFilterNeeded = true;
    processOne (processor, buffer);
    EXPECT_TRUE (processor.dcFilterNeeded);

    setPlain (processor, "bypass", 0.0f);
    processOne (processor, buffer);
    EXPECT_FALSE (processor.dcFilterNeeded);
}

TEST (BlockProcessing, ZeroSampleBlockStillSwitchesTheFactor)
{
    PluginProcessor processor;
    prepare (processor, rate, blockSize);
    setPlain (processor, "oversampling", 1.0f);

    // A block of zero samples must still take up the new factor and, under bypass, the latency
    // report.
    juce::AudioBuffer<float> empty (2, 0);
    processOne (processor, empty);
    EXPECT_EQ (processor.oversamplingIndex, 1);

    setPlain (processor, "bypass", 1.0f);
    processOne (processor, empty);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return processor.getLatencySamples() != 0; }));
    EXPECT_EQ (processor.getLatencySamples(), expectedLatency (processor, 1));
}

TEST (BlockProcessing, MonoAndStereoRunAtEveryFactor)
{
    for (int channels = 1; channels <= 2; ++channels)
        for (int index = 0; index <= 4; ++index)
        {
            PluginProcessor processor;
            setPlain (processor, "oversampling", (float) index);
            prepare (processor, rate, blockSize, channels);

            // Eight blocks leave room for the oversampler latency. The level check covers the
            // second half only, samples 1024 to 2047, where delayed audio has arrived.
            auto audio = noise (channels, blockSize * 8, 0.8f);
            processInBlocks (processor, audio, blockSize);

            EXPECT_TRUE (allFinite (audio)) << channels << " channel(s), index " << index;
            EXPECT_GT (audio.getMagnitude (0, blockSize * 4, blockSize * 4), 0.1f) << "audio passes";
        }
}

TEST (BlockProcessing, ShorterBlocksThanPreparedAreFine)
{
    PluginProcessor processor;
    setPlain (processor, "oversampling", 4.0f);
    prepare (processor, rate, blockSize);

    // Lengths from a single sample up to exactly the prepared size, in mixed order, under index 4.
    for (int length : { 1, 7, 255, 256, 3 })
    {
        auto buffer = noise (2, length, 0.5f);
        processOne (processor, buffer);
        EXPECT_TRUE (allFinite (buffer)) << length;
    }
}

// A closed editor must push nothing to the meter; an open one pushes both processed and bypassed
// blocks. timerCallback merges pushed levels into the meter before it is painted.
TEST (BlockProcessing, FeedsTheMeterOnlyWhileTheEditorIsOpen)
{
    // The meter's bar reaches its bottom pixel once any level above its floor has been merged.
    auto barBottomAfterProcessing = [] (bool editorOpen, bool bypassed)
    {
        PluginProcessor processor;
        prepare (processor, rate, blockSize);
        processor.editorOpen = editorOpen;
        setPlain (processor, "bypass", bypassed ? 1.0f : 0.0f);

        auto buffer = noise (2, blockSize, 0.5f);
        processOne (processor, buffer);
        processor.levelMeter.timerCallback();

        processor.levelMeter.setSize (40, 200);
        // Pixel (10, 190) sits at the bottom of the 40 x 200 meter, so any merged level above the
        // floor colours it.
        return paintToImage (processor.levelMeter).getPixelAt (10, 190);
    };

    const juce::Colour background (0xff0a0e14);
    EXPECT_EQ (colourDistance (barBottomAfterProcessing (false, false), background), 0) << "closed: nothing pushed";
    EXPECT_GT (colourDistance (barBottomAfterProcessing (true, false), background), 40) << "open: output pushed";
    EXPECT_GT (colourDistance (barBottomAfterProcessing (true, true), background), 40) << "bypassed block pushed too";
}

// Both processors get the same settings, and the reference is fed blocks of the prepared size. The
// tested processor gets one buffer of 5 * 256 + 17 samples with a third channel, and its first two
// channels must match the reference exactly.
TEST (BlockProcessing, BlocksLongerOrWiderThanPreparedAreWorkedThroughSafely)
{
    // Some hosts send more than they announced; the result must equal prepared-size blocks.
    PluginProcessor reference, processor;
    for (auto* p : { &reference, &processor })
    {
        setPlain (*p, "oversampling", 3.0f);
        setPlain (*p, "crossover_freq_1", 500.0f);
        setPlain (*p, "band_algo_2", 3.0f);
        prepare (*p, rate, blockSize);
    }

    const auto input = noise (2, blockSize * 5 + 17, 0.7f);
    auto expected = input;
    processInBlocks (reference, expected, blockSize);

    juce::AudioBuffer<float> wide (3, input.getNumSamples());
    for (int c = 0; c < 2; ++c)
        wide.copyFrom (c, 0, input, c, 0, input.getNumSamples());
    // The third channel holds a copy of channel 0, so it can be checked afterwards for being left
    // unchanged.
    wide.copyFrom (2, 0, input, 0, 0, input.getNumSamples());
    processOne (processor, wide);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (wide.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (wide.getSample (2, i), input.getSample (0, i)) << "a channel beyond the layout is left alone";
}
