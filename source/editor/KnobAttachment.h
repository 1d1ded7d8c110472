#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The framework's slider attachment, safe to make or destroy while the user holds the knob: the
    host is never left in a change gesture. Made during a drag it begins the gesture that the release
    ends; destroyed during one it ends the gesture itself. Message thread. */
class KnobAttachment
{
public:
    KnobAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                    juce::Slider& knob);
    ~KnobAttachment();

private:
    bool isHeld() const;

    juce::Slider& knob;
    juce::RangedAudioParameter* parameter;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobAttachment)
};
