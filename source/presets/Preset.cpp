#include "Preset.h"

#include "engine/ParameterIds.h"

Preset::Preset (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parametersToUse)
    : processor (processorToUse), parameters (parametersToUse)
{
    setPresetName (ParameterIds::defaultPresetName);
}

juce::String Preset::getPresetName() const
{
    return parameters.state.getProperty (ParameterIds::presetId, ParameterIds::defaultPresetName).toString();
}

void Preset::setPresetName (const juce::String& name)
{
    parameters.state.setProperty (ParameterIds::presetId, name, nullptr);
}

void Preset::ensurePresetName()
{
    if (! parameters.state.hasProperty (ParameterIds::presetId))
        setPresetName (ParameterIds::defaultPresetName);
}
