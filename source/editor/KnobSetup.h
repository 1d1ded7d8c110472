#pragma once

#include "StepWheelSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The set-up every knob of the editor shares: rotary drag, the owner's film-strip look, an editable
    70 x 20 value box below without outline, and the unit suffix (may be empty). Message thread. */
void setUpKnob (StepWheelSlider& knob, juce::LookAndFeel& knobLookAndFeel, const juce::String& suffix);

/** setUpKnob plus a centred caption kept just above the knob, then adds the knob to owner
    (the caption follows it there and shares its visibility). */
void addCaptionedKnob (juce::Component& owner, juce::Label& caption, const juce::String& captionText,
                       StepWheelSlider& knob, juce::LookAndFeel& knobLookAndFeel, const juce::String& suffix);
