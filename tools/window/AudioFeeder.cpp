/*
 * Plays a host's audio thread: start launches run on a high-priority thread, and run loops until
 * stop. Each pass fills one buffer with fillSignal, hands it to the plug-in's processBlock, checks
 * the output for non-finite samples and counts the block. It then sleeps to keep real-time pace.
 * The sample counter phase carries over between blocks, so the signal stays continuous. The
 * destructor calls stop, so the thread is asked to end before the object goes.
 */
#include "AudioFeeder.h"

#include <cmath>

namespace
{
constexpr std::array<double, 4> toneHz{ 110.0, 440.0, 1760.0, 5200.0 };
// Worst case the signal peaks at 0.05 + 4 × 0.12 = 0.53, below full scale.
constexpr float toneLevel = 0.12f;
constexpr float noiseLevel = 0.05f;
} // namespace

AudioFeeder::AudioFeeder (juce::AudioPluginInstance& instanceToFeed, double rate, int size)
    : juce::Thread ("host audio"), instance (instanceToFeed), sampleRate (rate), blockSize (size)
{
}

AudioFeeder::~AudioFeeder()
{
    stop();
}

void AudioFeeder::start()
{
    startThread (juce::Thread::Priority::high);
}

void AudioFeeder::stop()
{
    // Waits up to 5 seconds for run to see threadShouldExit and return.
    stopThread (5000);
}

void AudioFeeder::fillSignal (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The tones swell in turn, so the analyser and meter keep moving.
        const auto t = phase / sampleRate;
        auto sample = noiseLevel * (2.0f * random.nextFloat() - 1.0f);
        for (size_t k = 0; k < toneHz.size(); ++k)
        {
            // The swell rate is 0.3 + 0.17k Hz (0.3, 0.47, 0.64, 0.81 Hz), and its value ranges
            // from 0 to 1.
            const auto swell =
                0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * (0.3 + 0.17 * (double) k) * t);
            sample +=
                toneLevel * (float) (swell * std::sin (juce::MathConstants<double>::twoPi * toneHz[k] * t));
        }
        phase += 1.0;

        // Every channel gets the same mono sample.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, sample);
    }
}

void AudioFeeder::run()
{
    // The buffer is reused across blocks; fillSignal overwrites every sample, so the plug-in's
    // previous output never feeds back in.
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        fillSignal (buffer);
        instance.processBlock (buffer, midi);

        // allFinite only ever goes from true to false, so one bad sample marks the whole run.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    allFinite = false;
        ++processed;

        // Deadlines advance by a fixed step; when processing falls behind, the deadline resets to
        // now, so the thread does not burst through blocks to catch up.
        due += blockMs;
        const auto wait = due - juce::Time::getMillisecondCounterHiRes();
        if (wait > 0.0)
            juce::Thread::sleep ((int) wait);
        else
            due = juce::Time::getMillisecondCounterHiRes();
    }
}
