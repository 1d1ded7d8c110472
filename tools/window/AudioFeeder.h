#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A host's audio thread: runs blocks of a lively test signal (noise under a few drifting tones)
    through the plug-in at the pace of real time, and watches that the output stays finite. */
class AudioFeeder : private juce::Thread
{
public:
    AudioFeeder (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
    ~AudioFeeder() override;

    void start();
    void stop();

    int blocksProcessed() const { return processed.load(); }
    bool outputWasAlwaysFinite() const { return allFinite.load(); }

private:
    void run() override;
    void fillSignal (juce::AudioBuffer<float>& buffer);

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const int blockSize;
    juce::Random random{ 11 };
    double phase = 0.0;
    std::atomic<int> processed{ 0 };
    std::atomic<bool> allFinite{ true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFeeder)
};
