/*
 * Guards the audio path against heap allocation during steady processing, while the oversampling
 * factor changes and while bypassed. `allocationsWhileProcessing` counts allocations only around
 * repeated `processBlock` calls. After one warm-up block, every counted run must allocate nothing.
 * Between factor changes, messages are pumped until the host-visible latency matches the
 * processor's `oversamplingLatency`.
 */
#include "AllocationCounter.h"
#include "MessagePump.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace ProcessorHelpers;

namespace
{
constexpr int blockSize = 512;

std::size_t allocationsWhileProcessing (PluginProcessor& processor, juce::AudioBuffer<float>& buffer, int blocks)
{
    // The MIDI buffer is built before the counter starts, so its own construction is not counted.
    juce::MidiBuffer midi;
    ScopedAllocationCounter counter;
    for (int i = 0; i < blocks; ++i)
        processor.processBlock (buffer, midi);
    return counter.count();
}
} // namespace

TEST (RealTimeSafety, SteadyStateProcessingDoesNotAllocate)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer runtimes own malloc";

    PluginProcessor processor;
    prepare (processor, 48000.0, blockSize);
    auto buffer = noise (2, blockSize, 0.5f);
    juce::MidiBuffer midi;
    // The first block is processed before counting starts, so any one-time setup it does is not
    // counted.
    processor.processBlock (buffer, midi); // warm-up

    EXPECT_EQ (allocationsWhileProcessing (processor, buffer, 20), 0u);

    // A block that switches the factor, then steady state at the new factor.
    for (int index : { 4, 1, 3, 0 })
    {
        // Storing into the raw value skips the parameter listeners, so the change is only picked
        // up inside processBlock, within the counted run.
        processor.oversamplingValue->store ((float) index);
        EXPECT_EQ (allocationsWhileProcessing (processor, buffer, 5), 0u) << "switch to index " << index;
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return processor.getLatencySamples() == processor.oversamplingLatency; }))
            << "the report reaches the host between switches";
    }

    setPlain (processor, "bypass", 1.0f);
    EXPECT_EQ (allocationsWhileProcessing (processor, buffer, 5), 0u) << "bypassed";
}
