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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepWheelSlider)
};
