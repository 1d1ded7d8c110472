#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Loads the built Zelmortix module through JUCE's VST3 hosting, as a DAW does. */
namespace PluginLoader
{
/** The bundle named by ZELMORTIX_VST3 in the environment, else the one this build made. */
juce::File defaultBundle();

/** Loads the first plug-in in the bundle; on failure returns null and fills error. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error);

/** Sets mono or stereo buses on both sides; false if the plug-in refuses the layout. */
bool setChannelCount (juce::AudioPluginInstance& instance, int numChannels);

/** The host-side parameter for one of the plug-in's string IDs (the VST3 ID is its hash), or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& pluginId);

/** Pumps the message queue for the given time, so asynchronous host notifications arrive. */
void pumpMessages (int milliseconds);

/** Long enough that only a hang reaches it. */
constexpr int hangTimeoutMs = 60000;

/** Pumps the message queue until the condition holds; false only when the timeout passes first. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = hangTimeoutMs);
} // namespace PluginLoader
