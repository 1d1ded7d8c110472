#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Spectrum display of the plug-in's output, fed from the audio thread. */
class SpectrumAnalyzer : public juce::Component,
                         private juce::Timer
{
public:
    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** Display tilt about 1 kHz in dB per octave; written by the processor. */
    std::atomic<float> slopeDbPerOctave { 0.0f };

    /** Audio thread: never blocks or allocates. */
    void pushSample (float sample) noexcept;
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Sample rate of the pushed signal; written by the processor's prepare step. */
    std::atomic<double> analyserSampleRate { 44100.0 };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
