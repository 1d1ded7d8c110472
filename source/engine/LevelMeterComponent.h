#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <tuple>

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

    /** Message thread, every 33 ms: takes the merged peaks, moves levels and holds, and repaints when
        anything drawn moved. */
    void timerCallback() override;

    /** A level in dB to y in the area: maxDb at its top, minDb at its bottom, clamped to the range. */
    float levelToY (float levelDb, juce::Rectangle<float> area) const noexcept;

    /** One step of the level towards the target, closing the given share of the gap. */
    static float ballisticStep (float level, float target, float attack, float release) noexcept;

private:
    /** Everything a paint draws from: two equal looks draw the same pixels. */
    struct Look
    {
        int channels = 0;
        std::array<float, maxChannels> levels {}, holds {};
        float minDb = 0.0f, maxDb = 0.0f;

        auto tie() const { return std::tie (channels, levels, holds, minDb, maxDb); }
        bool operator!= (const Look& other) const { return tie() != other.tie(); }
    };

    Look currentLook() const;
    /** Repaints the rows whose pixels differ between the two looks. */
    void repaintChanges (const Look& before, const Look& now);
    /** The area the levels map onto, for a component of this size. */
    static juce::Rectangle<float> scaleAreaFor (float width, float height);
    /** Where the bars end at the bottom. */
    static float meterBottomOf (juce::Rectangle<float> scaleArea);
    /** The level the readout shows: the highest hold. */
    static float readoutOf (const Look& look);
    /** Where a bar of this level starts at the top. */
    float barTop (float level, juce::Rectangle<float> scaleArea) const noexcept;
    /** The rows the hold line of this hold covers; empty where none is drawn. */
    juce::Range<float> holdLineRows (float hold, juce::Rectangle<float> scaleArea) const noexcept;
    void drawReadout (juce::Graphics& g, float width);
    void drawBar (juce::Graphics& g, size_t channel, float x, float barWidth, juce::Rectangle<float> scaleArea);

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
    // Kept between frames so that a frame builds no font, text, gradient or rectangle list.
    Look paintedLook;
    const juce::Font readoutFont;
    juce::String readoutText;
    float readoutTextValue;
    std::array<juce::FillType, maxChannels> barFills;
    std::array<juce::Rectangle<float>, maxChannels> barFillAreas;
    juce::RectangleList<float> outlineEdges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
