#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** What a host saves of a loaded VST3: the plug-in's own state blob sits, base64-encoded, in the
    host's "VST3PluginState" wrapper. */
namespace HostedState
{
/** The plug-in's own state as XML (its "Parameters" element), or null when none can be read. */
std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& instance);
} // namespace HostedState
