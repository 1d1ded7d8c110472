// The audio thread feeds the analyser and the meter while the message thread runs their timers and
// paints them. Run under ThreadSanitizer, any plain data shared between the two shows up as a race.

#include "engine/LevelMeterComponent.h"
#include "engine/SpectrumAnalyzer.h"

#include "AllocationCounter.h"
#include "MessagePump.h"
#include "PaintTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr int sineBin = 93; // a bin-centred sine keeps every correct handover's spectrum the same
const double sineHz = sineBin * sampleRate / SpectrumAnalyzer::fftSize;

/** Analyser whose clock steps 250 ms per update, so levels settle within a few updates. */
class FastFallingAnalyzer : public SpectrumAnalyzer
{
public:
    double getMillisecondsNow() const override { return clockMs += 250.0; }

    float level (int point) const { return displayLevels[(size_t) point]; }

    mutable double clockMs = 0.0;
};

class ExposedMeter : public LevelMeterComponent
{
public:
    float hold (int channel) const { return holdLevel[(size_t) channel]; }
    int shownChannels() const { return displayChannels; }
};

int nearestPoint (double hz)
{
    return (int) std::lround ((SpectrumAnalyzer::numDisplayPoints - 1.0) * std::log10 (hz / 20.0)
                              / std::log10 (22000.0 / 20.0));
}

/** Fills a stereo block with the next samples of a full-scale sine on both channels. */
void fillSine (juce::AudioBuffer<float>& buffer, juce::int64& sampleIndex)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++sampleIndex)
    {
        const auto phase = std::fmod ((double) sampleIndex * sineHz / sampleRate, 1.0);
        const auto value = (float) std::sin (juce::MathConstants<double>::twoPi * phase);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, value);
    }
}
} // namespace

TEST (AnalyserConcurrency, AudioThreadFeedsWhileTheMessageThreadTicksAndPaints)
{
    FastFallingAnalyzer analyser;
    ExposedMeter meter;
    analyser.setSize (400, 200);
    meter.setSize (40, 200);

    std::atomic<bool> running{ true };

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::int64 sampleIndex = 0;
            while (running.load())
            {
                fillSine (buffer, sampleIndex);
                analyser.pushBuffer (buffer);
                meter.pushBuffer (buffer);
                std::this_thread::yield();
            }
        });

    // Far from the sine a correct block reads near the floor; a torn copy would splatter up to here.
    const auto farPoint = nearestPoint (sineHz / 8.0);
    const auto sinePoint = nearestPoint (sineHz);
    const auto updatesMade = [&analyser] { return (int) (analyser.clockMs / 250.0); };

    // A dozen 15 dB updates take the start-up 0 dB display down to what the sine gives; every update
    // after those is checked. The loop runs until enough have been, however long that takes here.
    constexpr int settlingUpdates = 12;
    constexpr int updatesToCheck = 20;
    auto updatesChecked = 0;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) hangTimeoutMs;

    while (updatesChecked < updatesToCheck && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        // An update made by the real timers counts as much as one made by the direct calls: which of
        // them takes a handed-over block depends only on scheduling.
        const auto before = updatesMade();
        pumpMessages (5); // the real timers
        analyser.timerCallback();
        meter.timerCallback();
        paintToImage (analyser);
        paintToImage (meter);

        if (updatesMade() > before && updatesMade() > settlingUpdates)
        {
            ++updatesChecked;
            EXPECT_LT (analyser.level (farPoint), -80.0f);
        }
    }

    running = false;
    audioThread.join();

    ASSERT_EQ (updatesChecked, updatesToCheck) << "the audio thread stopped delivering";
    EXPECT_NEAR (analyser.level (sinePoint), 0.0f, 1.5f); // the point may stand beside the bin
    EXPECT_EQ (meter.shownChannels(), 2);
    EXPECT_NEAR (meter.hold (0), 0.0f, 1e-3);
    EXPECT_NEAR (meter.hold (1), 0.0f, 1e-3);
}

TEST (AnalyserConcurrency, PushingIsFreeOfAllocations)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    SpectrumAnalyzer analyser;
    LevelMeterComponent meter;
    analyser.stopTimer();
    meter.stopTimer();

    juce::AudioBuffer<float> stereo (2, 512);
    juce::AudioBuffer<float> mono (1, 512);
    juce::AudioBuffer<float> empty (0, 512);
    juce::int64 sampleIndex = 0;
    fillSine (stereo, sampleIndex);
    fillSine (mono, sampleIndex);

    // Warm up, then count over many handovers, some with the previous block still untaken.
    analyser.pushBuffer (stereo);
    meter.pushBuffer (stereo);
    analyser.timerCallback();
    meter.timerCallback();

    std::size_t allocations = 0;
    for (int round = 0; round < 32; ++round)
    {
        {
            ScopedAllocationCounter counter;
            for (auto* buffer : { &stereo, &mono, &empty })
            {
                analyser.pushBuffer (*buffer);
                meter.pushBuffer (*buffer);
            }
            allocations += counter.count();
        }

        if (round % 3 == 0)
        {
            analyser.timerCallback();
            meter.timerCallback();
        }
    }

    EXPECT_EQ (allocations, 0u);
}
