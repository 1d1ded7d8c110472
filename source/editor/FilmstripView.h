#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws rotary sliders as one frame of the embedded knob film strip ("Knob.png": square frames
    stacked vertically, frame 0 at the minimum). Every owner of knobs has its own instance and
    detaches it from its knobs, or destroys them, before the instance goes. */
class FilmstripView : public juce::LookAndFeel_V4
{
public:
    FilmstripView();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** Null when the embedded picture could not be decoded; then knobs draw no picture. */
    juce::Image filmStripImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripView)
};
