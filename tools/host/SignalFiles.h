#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** Test signals and WAV files for the command-line host. */
namespace SignalFiles
{
/** "sine" (at frequencyHz), "noise" or "impulse", at levelDb peak. Empty buffer for an unknown kind. */
juce::AudioBuffer<float> generate (const juce::String& kind, int numChannels, double sampleRate, double seconds,
                                   double frequencyHz, float levelDb);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);

float peakDb (const juce::AudioBuffer<float>& buffer, int channel);
float rmsDb (const juce::AudioBuffer<float>& buffer, int channel);
} // namespace SignalFiles
