#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset manager: keeps the current preset's name in the parameter state. */
class Preset
{
public:
    Preset (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    /** Names the preset "Default" when the state carries no name. */
    void ensurePresetName();

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};
