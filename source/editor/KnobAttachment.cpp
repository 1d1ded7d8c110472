#include "KnobAttachment.h"

namespace
{
/** Ends the drag of a held knob as its release does: the slider tells its listeners (an attachment
    ends the host's gesture) and forgets which thumb it drags, after which the framework's slider
    turns the rest of the drag into no value until the next press starts a new one. */
void endDrag (juce::Slider& knob)
{
    // The slider keeps a thumb index from the press that began its drag notification to the end of it.
    if (knob.getThumbBeingDragged() < 0)
        return;

    // The framework's slider reads nothing of a release event but the fact that it came.
    const auto now = juce::Time::getCurrentTime();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(), 0.0f,
                    0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, centre, now, 1, false });
}
} // namespace

KnobAttachment::KnobAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                juce::Slider& knobToAttach)
    : knob (knobToAttach)
{
    // A drag from before the binding must not reach this parameter; nothing listens for its end yet.
    endDrag (knob);
    attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, knob);
}

KnobAttachment::~KnobAttachment()
{
    // While the framework's attachment still listens, so the host's gesture ends with the drag.
    endDrag (knob);
}
