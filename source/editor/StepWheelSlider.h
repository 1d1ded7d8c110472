#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A Slider whose every mouse-wheel event moves the value by exactly one interval step,
    however far the wheel turned. Message thread. */
class StepWheelSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    /** The wheel delta that makes the framework's slider ask for half a step in direction (+1 or -1):
        0 at that end of the range. */
    double halfStepWheelDelta (double direction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepWheelSlider)
};
