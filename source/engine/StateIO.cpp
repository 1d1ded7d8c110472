#include "PluginProcessor.h"

#include <cmath>
#include <unordered_set>

namespace
{
// The framework's names for a parameter's child in the state tree and its two properties.
const juce::Identifier parameterChildType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

const juce::Identifier editorWidthProperty{"editorWidth"};
const juce::Identifier editorHeightProperty{"editorHeight"};

juce::String parameterIdOf (const juce::ValueTree& child)
{
    return child.getProperty (idProperty).toString();
}

/** The framework attaches a parameter to every child whose "id" names it, whatever the child's type,
    and reads "value" as a float; a value that reads as NaN or infinity would reach the audio, so it
    counts as missing and the parameter takes its default. */
void dropNonFiniteValues (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : restored)
    {
        if (!child.hasProperty (valueProperty) || parameters.getParameter (parameterIdOf (child)) == nullptr)
            continue;

        if (!std::isfinite ((float)child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
    }
}

/** The framework resets a parameter without a child to its default; ours keep their current value.
    Their children go after the restored ones, in ascending ID order. */
void appendMissingParameters (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters,
                              const juce::Array<juce::AudioProcessorParameter*>& allParameters)
{
    std::unordered_set<juce::String> restoredIds;
    for (const auto& child : restored)
        restoredIds.insert (parameterIdOf (child));

    juce::StringArray missingIds;
    for (auto* parameter : allParameters)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (restoredIds.count (withId->paramID) == 0)
                missingIds.add (withId->paramID);

    missingIds.sort (false);

    for (const auto& id : missingIds)
    {
        juce::ValueTree child (parameterChildType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, (double)parameters.getRawParameterValue (id)->load(), nullptr);
        restored.appendChild (child, nullptr);
    }
}

/** The framework only writes values that moved since the child was attached, so a child can lack
    "value" or keep a restored text; every saved child carries its parameter's current plain value. */
void writeCurrentValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
        if (auto* value = parameters.getRawParameterValue (parameterIdOf (child)))
            child.setProperty (valueProperty, (double)value->load(), nullptr);
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    writeCurrentValues (state, parameters);

    if (auto xml = state.createXml())
    {
        // setAttribute rewrites an existing attribute in place, so restored sizes keep their position.
        xml->setAttribute (editorWidthProperty, editorWidth);
        xml->setAttribute (editorHeightProperty, editorHeight);
        copyXmlToBinary (*xml, destData);
    }
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (parameters.state.getType().toString()))
        return;

    editorWidth = xml->getIntAttribute (editorWidthProperty, editorWidth);
    editorHeight = xml->getIntAttribute (editorHeightProperty, editorHeight);

    auto restored = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (restored, parameters);
    appendMissingParameters (restored, parameters, getParameters());
    parameters.replaceState (restored);

    presetManager.ensurePresetName();
}
