#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The strip along the bottom of the editor that shows one band's controls. For now it only names the
    band it shows. Message thread. */
class BandControlView : public juce::Component
{
public:
    explicit BandControlView (juce::AudioProcessorValueTreeState& parameters);

    /** Shows the band (0-based). */
    void setBand (int band);

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    int currentBand = 0;
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlView)
};
