/*
 * Unwraps two layers. The host's binary state is parsed as XML, then the text of its IComponent
 * child is base64-decoded and parsed again. Any failing step yields null.
 */
#include "HostedState.h"

namespace HostedState
{
std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostBlob;
    instance.getStateInformation (hostBlob);
    const auto hostXml =
        juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (hostXml == nullptr)
        return nullptr;

    const auto* component = hostXml->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;

    juce::MemoryBlock pluginBlob;
    if (! pluginBlob.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (pluginBlob.getData(), (int) pluginBlob.getSize());
}
} // namespace HostedState
