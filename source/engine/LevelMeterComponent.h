#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** Peak meter of the plug-in's output for up to two channels: a readout of the highest held peak above one
    bar per channel. The audio thread merges block peaks; a 33 ms timer on the message thread smooths them. */
class LevelMeterComponent : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int holdTicks = 90; // about 3 s at 33 ms

    LevelMeterComponent();

    /** Audio thread: merges the block's channel peaks; never blocks or allocates. */
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Message thread: the displayed range in dB; levels and holds are kept as they are. */
    void setRange (float newMinDb, float newMaxDb);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Message thread, every 33 ms: takes the merged peaks, moves levels and holds, repaints. */
    void timerCallback() override;

    /** A level in dB to y in the area: maxDb at its top, minDb at its bottom, clamped to the range. */
    float levelToY (float levelDb, juce::Rectangle<float> area) const noexcept;

    /** One step of the level towards the target, closing the given share of the gap. */
    static float ballisticStep (float level, float target, float attack, float release) noexcept;

private:
    void drawReadout (juce::Graphics& g, float width) const;
    void drawBar (juce::Graphics& g, size_t channel, float x, float barWidth, juce::Rectangle<float> scaleArea) const;

protected:
    // Protected rather than private so tests can look at levels and holds.
    std::array<std::atomic<float>, maxChannels> peakAccumulator; // linear, since the last tick
    std::atomic<int> meterChannelCount { 1 };
    std::array<float, maxChannels> displayLevel;
    std::array<float, maxChannels> holdLevel;
    std::array<int, maxChannels> holdCounter {};
    int displayChannels = 1;
    float minDb;
    float maxDb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
