/*
 * Exercises the processor's non-audio behaviour: bus layout acceptance, the spectrum slope
 * mapping, preparation, gain smoother snapping, makeup gain, latency reporting, fixed host answers
 * and release. `LatencyListener` stands in for a host and counts only latency-change
 * notifications. `layoutOf` builds the single-input, single-output layouts that the bus test feeds
 * to the processor. Most tests construct a fresh processor and drive it through the
 * `ProcessorHelpers` `prepare`/`setPlain` calls. The latency test then pumps the message loop so
 * that any deferred report arrives before it counts notifications.
 */
#include "MessagePump.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProcessorHelpers;

namespace
{
/** Counts the latency changes a host would be told about. */
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts only changes that carry the latency flag, so program or parameter-info changes leave
    // the count unchanged.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++notifications;
    }

    int notifications = 0;
};

// Wraps one input and one output set into a layout with exactly one bus on each side.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet input, juce::AudioChannelSet output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (ProcessorLifecycle, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    using Set = juce::AudioChannelSet;
    // Only matched mono or matched stereo layouts are accepted; mismatched, disabled, surround and
    // LCR layouts must be refused.
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), true },        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },         { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },     { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },     { Set::createLCR(), Set::createLCR(), false },
    };

    PluginProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();

    // A layout with an input bus but no output bus at all must also be refused.
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noOutput));
}

TEST (ProcessorLifecycle, SlopeChoiceSetsTheAnalyserTiltTruncatedAndClamped)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Each pair is the choice value sent and the tilt expected in dB per octave: the index is
    // truncated, limited to 0..4 and multiplied by 1.5. For example, 2.9 gives index 2 and 3.0 dB,
    // and values of 7, 3e9 or +infinity give 6.0.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f },
        { 1.0f, 1.5f },
        { 2.0f, 3.0f },
        { 3.0f, 4.5f },
        { 4.0f, 6.0f },
        { 2.9f, 3.0f },
        { -1.0f, 0.0f },
        // Values no int holds, as a host may send them: limited before they become whole numbers.
        { 3.0e9f, 6.0f },
        { 1.0e30f, 6.0f },
        { -1.0e30f, 0.0f },
        { infinity, 6.0f },
        { -infinity, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 7.0f, 6.0f },
    };
    PluginProcessor processor;

    for (auto [value, slope] : cases)
    {
        // The listener callback is called directly with raw values, the way a host-driven change
        // arrives, so no range snapping happens first.
        processor.parameterChanged ("spectrum_slope", value);
        EXPECT_FLOAT_EQ (processor.spectrumAnalyzer.slopeDbPerOctave.load(), slope) << value;
    }

    // A change to an unrelated parameter must leave the tilt at its last value.
    processor.parameterChanged ("master_volume", 4.0f);
    EXPECT_FLOAT_EQ (processor.spectrumAnalyzer.slopeDbPerOctave.load(), 6.0f);

    // Setting the slope through the parameter itself must reach the analyser through the same
    // callback.
    setPlain (processor, "spectrum_slope", 1.0f);
    EXPECT_FLOAT_EQ (processor.spectrumAnalyzer.slopeDbPerOctave.load(), 1.5f);
}

TEST (ProcessorLifecycle, PrepareRecordsTheBlockLayoutAndBuildsFiveOversamplers)
{
    PluginProcessor processor;
    EXPECT_TRUE (processor.oversamplers.empty());

    // Preparing twice must still leave exactly five oversamplers with factors 1, 2, 4, 8 and 16 (1
    // << i).
    for (int round = 0; round < 2; ++round)
    {
        prepare (processor, 48000.0, 512);
        ASSERT_EQ (processor.oversamplers.size(), 5u);
        for (size_t i = 0; i < processor.oversamplers.size(); ++i)
            EXPECT_EQ (processor.oversamplers[i]->getOversamplingFactor(), (size_t) 1 << i);

        EXPECT_EQ (processor.preparedSpec.numChannels, 2u);
        EXPECT_EQ (processor.preparedSpec.maximumBlockSize, 512u);
        EXPECT_DOUBLE_EQ (processor.preparedSpec.sampleRate, 48000.0);
        EXPECT_DOUBLE_EQ (processor.spectrumAnalyzer.analyserSampleRate.load(), 48000.0);
    }

    // The fourth argument is the channel count; the default used above prepares two channels.
    prepare (processor, 44100.0, 64, 1);
    EXPECT_EQ (processor.preparedSpec.numChannels, 1u);
    EXPECT_EQ (processor.preparedSpec.maximumBlockSize, 64u);
}

TEST (ProcessorLifecycle, PrepareSnapsSmoothersToTheCurrentParameters)
{
    PluginProcessor processor;
    setPlain (processor, "band_mix_1", 50.0f);
    setPlain (processor, "band_output_2", -6.0f);
    setPlain (processor, "master_volume", -6.0f);
    setPlain (processor, "band_input_3", 12.0f);
    prepare (processor, 48000.0, 512);

    // Each smoother must sit at its target with no ramp pending, so the first block does not fade
    // in from stale values.
    EXPECT_FLOAT_EQ (processor.mixSmoothers[0].getCurrentValue(), 0.5f);
    EXPECT_FALSE (processor.mixSmoothers[0].isSmoothing());
    // Band 2's output smoother combines the band output and the master volume: -6 dB + -6 dB = -12
    // dB, or about 0.251.
    EXPECT_NEAR (processor.outputGainSmoothers[1].getCurrentValue(), std::pow (10.0f, -12.0f / 20.0f), 1.0e-6f);
    EXPECT_FALSE (processor.outputGainSmoothers[1].isSmoothing());
    EXPECT_NEAR (processor.inputGainSmoothers[2].getCurrentValue(), std::pow (10.0f, 12.0f / 20.0f), 1.0e-5f);
    // At the defaults (input 0 dB, target 0 dB) the makeup gain is 1 / tanh(1), about 1.313; with
    // 12 dB of input, band 3's makeup drops to 1 / tanh(3.98), just above 1.
    EXPECT_NEAR (processor.makeupGainSmoothers[0].getCurrentValue(), 1.0f / std::tanh (1.0f), 1.0e-6f);
    EXPECT_NEAR (processor.makeupGainSmoothers[2].getCurrentValue(),
                 1.0f / std::tanh (std::pow (10.0f, 12.0f / 20.0f)), 1.0e-6f);
}

TEST (ProcessorLifecycle, MakeupGainFollowsTargetOverTanhOfTheProduct)
{
    // The result is the target gain divided by tanh(target gain * input gain), where the first
    // argument is the input in dB and the second is the target in dB.
    EXPECT_FLOAT_EQ (PluginProcessor::computeMakeupGain (0.0f, 0.0f), 1.0f / std::tanh (1.0f));
    // At -100 dB and below the target gain is zero, and the result must be exactly zero rather
    // than 0/0.
    EXPECT_FLOAT_EQ (PluginProcessor::computeMakeupGain (0.0f, -100.0f), 0.0f);
    EXPECT_FLOAT_EQ (PluginProcessor::computeMakeupGain (0.0f, -130.0f), 0.0f);
    const auto target = std::pow (10.0f, -12.0f / 20.0f);
    // At 36 dB of input and a -12 dB target the product is about 15.9, so tanh is close to 1 and
    // the makeup is close to the target gain of 0.251.
    EXPECT_FLOAT_EQ (PluginProcessor::computeMakeupGain (36.0f, -12.0f),
                     target / std::tanh (target * std::pow (10.0f, 36.0f / 20.0f)));
}

TEST (ProcessorLifecycle, LatencyIsReportedSynchronouslyAtPreparePerFactor)
{
    // A fresh processor per factor makes each notification count start at zero.
    for (int index = 0; index <= 4; ++index)
    {
        PluginProcessor processor;
        LatencyListener listener;
        processor.addListener (&listener);
        setPlain (processor, "oversampling", (float) index);
        prepare (processor, 48000.0, 512);

        const auto expected = juce::roundToInt (processor.oversamplers[(size_t) index]->getLatencyInSamples());
        EXPECT_EQ (processor.oversamplingIndex, index);
        // The latency reported to the host must already equal the selected oversampler's latency,
        // rounded to whole samples, when prepare returns.
        EXPECT_EQ (processor.getLatencySamples(), expected);
        // Index 0 has no oversampling latency, so the value does not change from zero and no
        // notification is expected.
        EXPECT_EQ (listener.notifications, index == 0 ? 0 : 1) << index;
        if (index > 0)
        {
            EXPECT_GT (expected, 0);
        }

        prepare (processor, 48000.0, 512);
        // Waits until neither the latency relay nor the processor's async update has anything
        // queued, so any late report would have been delivered before the count is checked.
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return ! processor.latencyReportRelay.isPending() && ! processor.isUpdatePending(); }));
        dispatchPendingMessages();
        EXPECT_EQ (listener.notifications, index == 0 ? 0 : 1) << "a second prepare reports nothing new";
        processor.removeListener (&listener);
    }
}

TEST (ProcessorLifecycle, FixedAnswersToTheHost)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "Zelmortix");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.editorWidth, 1000);
    EXPECT_EQ (processor.editorHeight, 600);
    EXPECT_FALSE (processor.editorOpen.load());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Only program 0 exists, so selecting program 3 leaves the current program at 0, and names
    // outside 0 are empty.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), juce::String());
    EXPECT_EQ (processor.getProgramName (-1), juce::String());
    processor.changeProgramName (0, "Renamed");
    processor.presetManager.setPresetName ("Fuzz Wall");
    // Neither renaming the program nor naming a preset changes program 0's name.
    EXPECT_EQ (processor.getProgramName (0), "Default") << "hosts cache program lists";
}

TEST (ProcessorLifecycle, ReleaseKeepsThePreparedState)
{
    PluginProcessor processor;
    setPlain (processor, "oversampling", 2.0f);
    prepare (processor, 48000.0, 256);
    // Releasing must keep the oversamplers, the block layout and the factor, so a later block can
    // run without another prepare.
    processor.releaseResources();

    EXPECT_EQ (processor.oversamplers.size(), 5u);
    EXPECT_EQ (processor.preparedSpec.maximumBlockSize, 256u);
    EXPECT_EQ (processor.oversamplingIndex, 2);
}
