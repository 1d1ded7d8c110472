/*
 * Applies the shared knob set-up. The captioned variant also links a label to the knob and then
 * parents the knob to its owner.
 */
#include "KnobSetup.h"

namespace
{
constexpr int valueBoxWidth = 70;
constexpr int valueBoxHeight = 20;
} // namespace

void setUpKnob (StepWheelSlider& knob, juce::LookAndFeel& knobLookAndFeel, const juce::String& suffix)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Only a reference is stored, and the slider does not own the look. That look must stay alive
    // while the knob uses it.
    knob.setLookAndFeel (&knobLookAndFeel);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidth, valueBoxHeight);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setTextValueSuffix (suffix);
}

void addCaptionedKnob (juce::Component& owner, juce::Label& caption, const juce::String& captionText,
                       StepWheelSlider& knob, juce::LookAndFeel& knobLookAndFeel, const juce::String& suffix)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    // Passing false keeps the caption above the knob, not to its left. The link is made before the
    // knob is added, so the label can follow it into owner.
    caption.attachToComponent (&knob, false);

    setUpKnob (knob, knobLookAndFeel, suffix);
    owner.addAndMakeVisible (knob);
}
