#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** Spectrum display of the plug-in's output: the audio thread pushes a mono signal, a 16 ms timer on the
    message thread turns the newest 4096 samples into 512 levels on a log axis from 20 Hz to 22 kHz. */
class SpectrumAnalyzer : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = 1024;
    static constexpr int numDisplayPoints = 512;
    static constexpr int highestBin = fftSize / 2 - 1;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** Display tilt about 1 kHz in dB per octave; written by the processor, read by the timer. */
    std::atomic<float> slopeDbPerOctave { 0.0f };

    /** Audio thread: one sample of the mono signal. Never blocks or allocates. */
    void pushSample (float sample) noexcept;

    /** Audio thread: pushes the per-sample mean of the buffer's channels. Never blocks or allocates. */
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    void paint (juce::Graphics& g) override;
    /** Draws the backdrop (black and the grid) for the new size. */
    void resized() override;

    /** Message thread, every 16 ms: turns a handed-over block into display levels and repaints the
        columns whose curve moved. */
    void timerCallback() override;

    /** Level lines every 6 dB and the frequency lines of the log axis. */
    void drawGridInto (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** The filled area under the display levels and its outline. Builds the curve in member paths, so
        no frame allocates one. */
    void drawSpectrumInto (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** A level in dB to y in the area: -96 dB at its bottom, +6 dB at its top (not clamped). */
    static float dbToY (float db, juce::Rectangle<float> area) noexcept;

    /** Display point 0 ... 511 to x in the area, spread evenly over its width. */
    static float pointToX (int point, juce::Rectangle<float> area) noexcept;

protected:
    /** Millisecond clock that paces the fall of the display; tests replace it to step time exactly. */
    virtual double getMillisecondsNow() const;

    // Protected rather than private so tests can look at the handover and the display.
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::blackman,
                                                 true };
    std::array<float, fftSize> sampleRing {};
    int ringWriteIndex = 0; // also the slot of the oldest sample
    int hopCounter = 0;
    std::atomic<bool> blockReady { false };
    std::array<float, 2 * fftSize> fftBuffer {};
    std::array<float, numDisplayPoints> displayLevels {};
    double lastTickMs = 0.0;

public:
    /** Sample rate of the pushed signal; written by the processor's prepare step, read by the timer. */
    std::atomic<double> analyserSampleRate { 44100.0 };

private:
    using Levels = std::array<float, numDisplayPoints>;

    void drawBackdrop (float scale);
    /** Repaints, strip by strip, the area that the curve can have left or entered since before. */
    void repaintMovedCurve (const Levels& before);

    // Black and the grid, drawn once per size: the frames only copy the part they repaint.
    juce::Image backdrop;
    float backdropScale = 1.0f; // the display's pixels per point it was drawn for
    // Rebuilt at every paint; kept so their storage is.
    mutable juce::Path outline, filled, stroked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
