#include "KnobAttachment.h"

KnobAttachment::KnobAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                juce::Slider& knobToAttach)
    : knob (knobToAttach), parameter (state.getParameter (parameterID)), attachment (state, parameterID, knob)
{
    // The release of the drag already under way will end a gesture on this parameter.
    if (isHeld())
        parameter->beginChangeGesture();
}

KnobAttachment::~KnobAttachment()
{
    // The release would reach no attachment of this parameter any more.
    if (isHeld())
        parameter->endChangeGesture();
}

bool KnobAttachment::isHeld() const
{
    // The slider keeps a thumb index from the press that began its drag notification to the end of it.
    return parameter != nullptr && knob.getThumbBeingDragged() >= 0;
}
