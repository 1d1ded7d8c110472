// What hosts do at once: an audio thread processing small blocks, the message thread automating,
// restoring states, loading presets and opening the editor, a host thread restoring states too, and an
// autosave thread saving the state. Run under ThreadSanitizer in CI; here it checks that the audio stays
// finite and the last restore wins.

#include "MessagePump.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

using namespace ProcessorHelpers;

namespace
{
constexpr int smallBlock = 32;
constexpr int numMessageThreadActions = 6;
// Each thread goes on until every one has done its share, however long that takes on this machine.
constexpr int actionsOfEachKind = 15;
constexpr int blocksWanted = 2000;
constexpr int savesWanted = 50;
constexpr int hostRestoresWanted = 50;

juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

std::map<juce::String, double> parameterValuesIn (const juce::MemoryBlock& blob)
{
    std::map<juce::String, double> values;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

/** A state with many parameters away from their defaults, made on a throw-away processor. */
juce::MemoryBlock busyState (int variant)
{
    PluginProcessor source;
    setPlain (source, "crossover_freq_1", 200.0f + 100.0f * (float) variant);
    setPlain (source, "crossover_freq_2", 3000.0f);
    setPlain (source, "band_algo_2", (float) (1 + variant % 3));
    setPlain (source, "band_input_1", 6.0f * (float) variant);
    setPlain (source, "band_eq_active_2", 1.0f);
    setPlain (source, "band_mix_3", 40.0f);
    setPlain (source, "oversampling", (float) (variant % 5));
    setPlain (source, "master_volume", -3.0f);
    return stateOf (source);
}
} // namespace

TEST (HostConcurrency, AudioAutomationStateAndEditorFlagTogether)
{
    PluginProcessor processor;
    prepare (processor, 48000.0, smallBlock);
    ASSERT_GT (processor.presetManager.presetFiles.size(), 20) << "the factory presets are installed";

    const juce::MemoryBlock states[] = { busyState (0), busyState (1), busyState (2) };
    std::atomic<bool> running{ true }, restoring{ true }, nonFinite{ false };
    std::atomic<int> blocksProcessed{ 0 }, statesSaved{ 0 }, hostRestores{ 0 };

    std::thread audio ([&] {
        auto buffer = noise (2, smallBlock, 0.7f);
        const auto input = buffer;
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            if (! allFinite (buffer))
                nonFinite = true;
            ++blocksProcessed;
        }
    });

    std::thread autosave ([&] {
        while (running)
        {
            const auto blob = stateOf (processor);
            if (blob.getSize() > 8)
                ++statesSaved;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Some hosts restore on a thread of their own while the message thread carries on.
    std::thread hostRestore (
        [&]
        {
            juce::Random random (7);
            while (restoring)
            {
                const auto& state = states[random.nextInt (3)];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                ++hostRestores;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    juce::Random random (99);
    std::array<int, numMessageThreadActions> actionsDone{};
    const auto everyoneHasDoneTheirShare = [&]
    {
        return *std::min_element (actionsDone.begin(), actionsDone.end()) >= actionsOfEachKind &&
               blocksProcessed >= blocksWanted && statesSaved >= savesWanted &&
               hostRestores >= hostRestoresWanted;
    };
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) hangTimeoutMs;

    while (! everyoneHasDoneTheirShare() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        const auto action = random.nextInt (numMessageThreadActions);
        switch (action)
        {
            case 0:
                setPlain (processor, "oversampling", (float) random.nextInt (5));
                break;
            case 1:
                setPlain (processor, ParameterIds::crossoverFreqID ((juce::uint64) random.nextInt (5)),
                          20.0f + random.nextFloat() * 21980.0f);
                break;
            case 2:
            {
                const auto& state = states[random.nextInt (3)];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case 3:
                processor.editorOpen = ! processor.editorOpen.load();
                processor.setStateProperty (ParameterIds::selectedBand, random.nextInt (6));
                break;
            case 4:
                processor.presetManager.loadPreset (random.nextInt (processor.presetManager.presetFiles.size()));
                break;
            default:
                setPlain (processor, ParameterIds::bandInputID ((juce::uint64) random.nextInt (6)),
                          random.nextFloat() * 36.0f);
                break;
        }
        ++actionsDone[(size_t) action];
        // The editor reads the name and its properties while the host thread may be replacing the state.
        EXPECT_FALSE (processor.presetManager.getPresetName().isEmpty());
        EXPECT_LT ((int) processor.getStateProperty (ParameterIds::selectedBand, 0), 6);
        pumpMessages (1);
    }
    const auto finished = everyoneHasDoneTheirShare();

    restoring = false;
    hostRestore.join();

    const auto& lastRestored = states[1];
    processor.setStateInformation (lastRestored.getData(), (int) lastRestored.getSize());
    dispatchPendingMessages();

    running = false;
    audio.join();
    autosave.join();

    ASSERT_TRUE (finished) << "a thread stopped making progress";
    EXPECT_FALSE (nonFinite.load());

    const auto expected = parameterValuesIn (lastRestored);
    const auto actual = parameterValuesIn (stateOf (processor));
    ASSERT_EQ (expected.size(), 99u);
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-4) << id;
}
