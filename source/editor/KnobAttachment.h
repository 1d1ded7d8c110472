#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The framework's slider attachment, safe to make or destroy while the user holds the knob. A drag
    never outlives the binding it began under: destroyed while the knob is held, the attachment ends
    the knob's drag, so the host hears the end of the gesture and the rest of the drag moves nothing
    until the next press (the framework's slider would go on from the value it had at the press and
    write it into whatever parameter the knob is bound to next); made while the knob is held, it ends
    the drag before it binds. Message thread. */
class KnobAttachment
{
public:
    KnobAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                    juce::Slider& knob);
    ~KnobAttachment();

private:
    juce::Slider& knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobAttachment)
};
