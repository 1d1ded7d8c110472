#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Peak meter of the plug-in's output, fed from the audio thread. */
class LevelMeterComponent : public juce::Component,
                            private juce::Timer
{
public:
    LevelMeterComponent();

    /** Audio thread: merges the block's channel peaks; never blocks or allocates. */
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
