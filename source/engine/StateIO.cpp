#include "PluginProcessor.h"

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    if (auto xml = state.createXml())
    {
        xml->setAttribute ("editorWidth", editorWidth);
        xml->setAttribute ("editorHeight", editorHeight);
        copyXmlToBinary (*xml, destData);
    }
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    editorWidth = xml->getIntAttribute ("editorWidth", editorWidth);
    editorHeight = xml->getIntAttribute ("editorHeight", editorHeight);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    presetManager.ensurePresetName();
}
