/*
 * Loads a plug-in from a VST3 bundle through JUCE's hosting classes, finds a hosted parameter from
 * the plug-in's own string ID, and runs the message queue on the calling thread. The command-line
 * host calls defaultBundle to pick a path, load to make an instance, setChannelCount before
 * processing, and findParameter for each --set. pumpMessages and pumpMessagesUntil let
 * asynchronous notifications from the instance arrive without a modal loop.
 */
#include "PluginLoader.h"

namespace juce
{
// Defined by juce_events for Linux; used to run queued messages without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace PluginLoader
{
juce::File defaultBundle()
{
    // An empty or unset variable falls through to the build's default.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ZELMORTIX_VST3", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    // ZELMORTIX_DEFAULT_BUNDLE is a compile-time macro, so the fallback path is fixed when this
    // tool is built.
    return juce::File (ZELMORTIX_DEFAULT_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // A bundle can describe several plug-in types; only the first is used below.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    // On failure createInstanceFromDescription returns null and writes its own message into error.
    return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}

bool setChannelCount (juce::AudioPluginInstance& instance, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return instance.setBusesLayout (layout);
}

// Compares decimal strings: the ID's hashCode is cast to unsigned, its top bit is cleared, and the
// result is printed in decimal. Hosted parameters of any other class are skipped. The search is
// linear, and the first match wins.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& pluginId)
{
    // JUCE's VST3 client publishes each parameter under the positive 31-bit hash of its string ID.
    const auto hostId = juce::String ((juce::uint32) pluginId.hashCode() & 0x7fffffffu);

    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == hostId)
                return parameter;

    return nullptr;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // Checks the time before dispatching, so a duration of zero dispatches nothing. When the queue
    // is empty it sleeps 1 ms instead of spinning.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // The condition is tested again after every 5 ms of pumping. The timeout is tested before
        // each round, so the result can be late by up to one round.
        pumpMessages (5);
    }
    return true;
}
} // namespace PluginLoader
