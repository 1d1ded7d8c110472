/*
 * Runs the hosted module's audio path. It checks the latency each oversampling step reports at
 * prepare and after a change made during playback. It checks that bypass outputs the input delayed
 * by exactly that latency, and that mono, stereo and zero-length blocks process to finite output.
 */
#include "HostedPlugin.h"

using ModuleProcessing = HostedPlugin;

namespace
{
// Sample-exact: output sample i must equal input sample i - delay, and the first delay samples
// must be silence. With delay 3, samples 0 to 2 must be zero and sample 3 must equal input sample
// 0.
void expectDelayedCopy (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
{
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), i >= delay ? input.getSample (c, i - delay) : 0.0f)
                << "channel " << c << ", sample " << i;
}
} // namespace

TEST_F (ModuleProcessing, ReportsLatencyPerFactorAtPrepare)
{
    int previous = -1;
    // Step 0 must report zero; each later step must report at least 1 and at least the previous
    // step's latency.
    for (int index = 0; index <= 4; ++index)
    {
        setStep ("oversampling", index);
        prepareWithSettings (2);
        const auto latency = instance->getLatencySamples();

        if (index == 0)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GE (latency, juce::jmax (1, previous)) << "index " << index;
        previous = latency;
        instance->releaseResources();
    }
}

TEST_F (ModuleProcessing, ReportsALatencyChangeDuringPlaybackAsynchronously)
{
    prepare (2);
    ASSERT_EQ (instance->getLatencySamples(), 0);

    setStep ("oversampling", 3);
    auto audio = noise (2, blockSize * 2);
    process (audio);

    // The new latency is reported off the audio call, so the test pumps messages until it appears
    // instead of reading it right after process.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return instance->getLatencySamples() != 0; }));
    const auto reported = instance->getLatencySamples();

    instance->releaseResources();
    prepare (2);
    EXPECT_EQ (instance->getLatencySamples(), reported) << "the same latency as a fresh prepare at 8x";
}

TEST_F (ModuleProcessing, BypassOutputsTheInputDelayedByTheReportedLatency)
{
    // Index 0 checks bypass with no latency, index 2 with some.
    for (int index : { 0, 2 })
    {
        SCOPED_TRACE (index);
        setStep ("oversampling", index);
        parameter ("bypass").setValueNotifyingHost (1.0f);
        prepareWithSettings (2);

        const auto input = noise (2, blockSize * 4);
        auto output = input;
        process (output);
        expectDelayedCopy (output, input, instance->getLatencySamples());
        instance->releaseResources();
    }
}

TEST_F (ModuleProcessing, ProcessesMonoAndStereoAndEmptyBlocks)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        setStep ("oversampling", 2);
        prepare (channels);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), channels);

        juce::AudioBuffer<float> empty (channels, 0);
        juce::MidiBuffer midi;
        // A zero-sample block must be accepted before real audio arrives.
        instance->processBlock (empty, midi);

        auto audio = noise (channels, blockSize * 8);
        process (audio);
        for (int c = 0; c < channels; ++c)
        {
            // RMS is taken over the last four blocks, after any warm-up in the first four, and
            // must show the signal passed through.
            EXPECT_GT (audio.getRMSLevel (c, blockSize * 4, blockSize * 4), 0.05f);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, i)));
        }
        instance->releaseResources();
    }
}
