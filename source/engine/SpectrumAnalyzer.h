#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <limits>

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

    /** Message thread, every 16 ms: turns a handed-over block into display levels and repaints the
        columns whose curve moved. */
    void timerCallback() override;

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
    // The parts of the curve the last paint stroked, rebuilt at every paint.
    juce::Path outline;

public:
    /** Sample rate of the pushed signal; written by the processor's prepare step, read by the timer. */
    std::atomic<double> analyserSampleRate { 44100.0 };

private:
    using Levels = std::array<float, numDisplayPoints>;

    // The curve is repainted and painted in strips of this many points: narrow enough to leave the still
    // parts out, few enough that the strips cost little each.
    static constexpr int pointsPerStrip = 8;
    static constexpr int numStrips = (numDisplayPoints + pointsPerStrip - 1) / pointsPerStrip;

    /** Where a display point reads the spectrum: between which bins it sits, the bins of its band, and
        how many octaves it lies from the tilt's centre. */
    struct PointReading
    {
        double position;
        int lowBin, highBin;
        float octavesFromTiltCentre;
    };

    /** The points' readings for this sample rate; they change only with it. */
    void findPointReadings (double sampleRate);
    /** Repaints, strip by strip, the area that the curve can have left or entered since before. */
    void repaintMovedCurve (const Levels& before);
    /** The columns of a strip in this component. */
    juce::Range<int> stripColumns (int strip) const;
    /** What of a strip the clip holds: the rows asked for, unless the clip reaches beyond them there. */
    juce::Rectangle<int> stripAreaToPaint (juce::Graphics& g, int strip, juce::Rectangle<int> clip) const;
    /** Black, the grid and the curve, clipped to this area; its outline is the stroke's next part. */
    void paintArea (juce::Graphics& g, juce::Rectangle<int> area, juce::Path::Iterator& strokedParts);
    /** Level lines every 6 dB and the frequency lines of the log axis, as far as they cross the painted
        area. */
    void drawGridInto (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> painted) const;
    /** A display point in the area. */
    juce::Point<float> curvePoint (int point, juce::Rectangle<float> area) const;
    /** Where a quadratic of the curve starts. */
    juce::Point<float> curveStart (int quadratic, juce::Rectangle<float> area) const;
    /** Continues the path, at the start of these quadratics of the curve (a half-open range), with them. */
    void addCurve (juce::Path& path, juce::Rectangle<float> area, juce::Range<int> quadratics) const;

    std::array<PointReading, numDisplayPoints> pointReadings{};
    // Not a rate, so the first spectrum finds the readings; a rate that is not a number finds them anew
    // at every spectrum.
    double readingsSampleRate = std::numeric_limits<double>::quiet_NaN();
    // The rows of each strip asked to be repainted since the last paint.
    std::array<juce::Range<int>, numStrips> askedRows{};
    // The areas of the current paint, each one column wider than its strips.
    std::array<juce::Rectangle<int>, numStrips> paintAreas{};
    int numPaintAreas = 0;
    // Rebuilt at every paint; kept so their storage is.
    juce::Path filled, stroked, strokedPart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
