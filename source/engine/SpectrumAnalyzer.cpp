#include "SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The audio thread hands blocks over through these; a lock inside would break its real-time promise.
static_assert (std::atomic<bool>::is_always_lock_free);
static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<double>::is_always_lock_free);

namespace
{
constexpr int timerIntervalMs = 16;
constexpr float lowestFrequencyHz = 20.0f;
constexpr float highestFrequencyHz = 22000.0f;
constexpr float tiltCentreHz = 1000.0f;
constexpr float floorDb = -100.0f;
constexpr float fallDbPerSecond = 60.0f;
constexpr double longestFallSeconds = 0.25; // caps the first fall after a pause at 15 dB
constexpr float bottomDb = -96.0f;
constexpr float topDb = 6.0f;
constexpr float levelLineStepDb = 6.0f;
constexpr std::array<float, 20> frequencyLinesHz { 20.0f,   30.0f,   40.0f,   50.0f,   60.0f,   70.0f,   80.0f,
                                                   90.0f,   100.0f,  200.0f,  300.0f,  400.0f,  500.0f,  1000.0f,
                                                   2000.0f, 3000.0f, 4000.0f, 5000.0f, 10000.0f, 20000.0f };

const juce::Colour backgroundColour { 0xff000000 };
const juce::Colour gridColour = juce::Colour (0xff808080).withAlpha (0.3f);
const juce::Colour curveColour { 0xffffff00 };
const juce::Colour areaColour = curveColour.withAlpha (0.2f);

const float logLowest = std::log10 (lowestFrequencyHz);
const float logHighest = std::log10 (highestFrequencyHz);

// A full-scale sine on a bin of the normalised window has magnitude fftSize / 2: that reads 0 dB.
const float fullScaleBinDb = 20.0f * std::log10 ((float) SpectrumAnalyzer::fftSize / 2.0f);

constexpr float lastPoint = (float) (SpectrumAnalyzer::numDisplayPoints - 1);

// The frames repaint the curve in strips of this many points: narrow enough to leave the still parts out,
// few enough that the strips cost little each.
constexpr int pointsPerStrip = 8;
// The curve over a column is the quadratic whose span (halfway to the points either side of its control)
// holds it, and that lies within its control point and the two beside it: one more point on either side.
constexpr int pointsReached = 1;
// Beyond the points' own span: half the outline's width, its mitred joints (up to three widths) and the
// anti-aliased pixel around it.
constexpr float strokeReachPixels = 5.0f;
// What one more rectangle in the repainted region costs, as an area: each is cleared, clipped against and
// sent to the window on its own.
constexpr juce::int64 rectanglePixelCost = 8000;
const juce::PathStrokeType outlineStroke (1.0f);
// Storage for the curve's two paths: a start, 510 quadratics (five values each) and a few lines.
constexpr int pathStorageValues = 6 * SpectrumAnalyzer::numDisplayPoints;
// And for its stroked outline: both sides of the flattened curve, a few lines (three values each) per
// quadratic where the curve bends hard; a rougher spectrum than any before would otherwise grow it.
constexpr int strokeStorageValues = 2 * 3 * 16 * SpectrumAnalyzer::numDisplayPoints;

/** Frequency at a proportion 0 ... 1 of the log axis. */
float frequencyAt (float proportion) { return std::pow (10.0f, logLowest + (logHighest - logLowest) * proportion); }

/** Clamps a bin position to the bins that are read; NaN goes to bin 0. */
double clampToBins (double position)
{
    return position > 0.0 ? juce::jmin (position, (double) SpectrumAnalyzer::highestBin) : 0.0;
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    outline.preallocateSpace (pathStorageValues);
    filled.preallocateSpace (pathStorageValues);
    stroked.preallocateSpace (strokeStorageValues);
    startTimer (timerIntervalMs);
}

SpectrumAnalyzer::~SpectrumAnalyzer() { stopTimer(); }

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    sampleRing[(size_t) ringWriteIndex] = sample;
    ringWriteIndex = (ringWriteIndex + 1) % fftSize;

    // Saturates rather than counts on: a timer that never takes a block must not overflow it.
    hopCounter = juce::jmin (hopCounter + 1, hopSize);
    if (hopCounter < hopSize)
        return;

    // The previous block is still untaken: try again at every sample, so the newest go out once it is.
    if (blockReady.load())
        return;

    hopCounter = 0;

    // Oldest sample first: from the write slot to the ring's end, then from its start.
    const auto olderCount = (std::ptrdiff_t) (fftSize - ringWriteIndex);
    std::copy (sampleRing.begin() + ringWriteIndex, sampleRing.end(), fftBuffer.begin());
    std::copy (sampleRing.begin(), sampleRing.begin() + ringWriteIndex, fftBuffer.begin() + olderCount);
    std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
    blockReady.exchange (true);
}

void SpectrumAnalyzer::pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    const auto channelGain = 1.0f / (float) numChannels;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        auto sum = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            sum += buffer.getSample (channel, i);
        pushSample (sum * channelGain);
    }
}

void SpectrumAnalyzer::timerCallback()
{
    if (! blockReady.load())
        return;

    const auto before = displayLevels;
    window.multiplyWithWindowingTable (fftBuffer.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), false);
    const auto* magnitudes = fftBuffer.data();

    const auto now = getMillisecondsNow();
    const auto elapsedSeconds = (now - lastTickMs) * 0.001;
    lastTickMs = now;
    const auto fallDb = (float) juce::jmin (elapsedSeconds, longestFallSeconds) * fallDbPerSecond;

    const auto binWidth = analyserSampleRate.load (std::memory_order_relaxed) / (double) fftSize;
    const auto slope = slopeDbPerOctave.load (std::memory_order_relaxed);

    for (int i = 0; i < numDisplayPoints; ++i)
    {
        const auto pointIndex = (float) i;
        const auto frequency = frequencyAt (pointIndex / lastPoint);
        const auto bandLow = frequencyAt (juce::jmax ((pointIndex - 0.5f) / lastPoint, 0.0f));
        const auto bandHigh = frequencyAt (juce::jmin ((pointIndex + 0.5f) / lastPoint, 1.0f));

        const auto position = clampToBins ((double) frequency / binWidth);
        const auto bin = (int) position;
        const auto nextBin = juce::jmin (bin + 1, highestBin);
        auto magnitude = magnitudes[bin] + (magnitudes[nextBin] - magnitudes[bin]) * (float) (position - bin);

        // Where a point's band spans several bins, its strongest bin must not slip between points.
        const auto lowBin = (int) clampToBins (std::ceil ((double) bandLow / binWidth));
        const auto highBin = (int) clampToBins (std::floor ((double) bandHigh / binWidth));
        for (auto k = lowBin; k <= highBin; ++k)
            magnitude = juce::jmax (magnitude, magnitudes[k]);

        // An infinite sample would leave the display stuck at +inf; it counts as silence, like NaN.
        auto level = magnitude > 0.0f && std::isfinite (magnitude)
                         ? juce::jmax (20.0f * std::log10 (magnitude), floorDb)
                         : floorDb;
        level -= fullScaleBinDb;
        level += slope * std::log2 (frequency / tiltCentreHz);

        auto& shown = displayLevels[(size_t) i];
        shown = juce::jmax (shown - fallDb, level);
    }

    blockReady.exchange (false);
    repaintMovedCurve (before);
}

void SpectrumAnalyzer::repaintMovedCurve (const Levels& before)
{
    const auto area = getLocalBounds().toFloat();
    const auto pointSpacing = area.getWidth() / lastPoint;
    if (pointSpacing <= 0.0f)
        return;

    // Strips side by side; neighbours are joined while that adds less area than another rectangle
    // costs, so the repainted region stays a short list of rectangles that do not overlap.
    juce::Rectangle<int> pending;
    const auto flush = [this, &pending]
    {
        if (! pending.isEmpty())
            repaint (pending);
        pending = {};
    };

    for (int first = 0; first < numDisplayPoints; first += pointsPerStrip)
    {
        const auto next = first + pointsPerStrip;
        const auto left = first == 0 ? 0 : juce::roundToInt (pointToX (first, area));
        const auto right = next >= numDisplayPoints ? getWidth() : juce::roundToInt (pointToX (next, area));

        // Every point whose curve, with the outline's reach, can touch these columns.
        const auto low = juce::jmax (0, (int) std::floor (((float) left - strokeReachPixels) / pointSpacing)
                                            - pointsReached);
        const auto high = juce::jmin (numDisplayPoints - 1,
                                      (int) std::ceil (((float) right + strokeReachPixels) / pointSpacing)
                                          + pointsReached);
        if (std::equal (before.begin() + low, before.begin() + high + 1, displayLevels.begin() + low))
            continue;

        // Below both curves the area is filled either way, above both it is empty either way.
        auto top = std::numeric_limits<float>::max();
        auto bottom = std::numeric_limits<float>::lowest();
        for (auto i = low; i <= high; ++i)
        {
            for (const auto level : { before[(size_t) i], displayLevels[(size_t) i] })
            {
                const auto y = dbToY (level, area);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }

        const auto y = juce::jmax (0, (int) std::floor (top - strokeReachPixels));
        const auto yEnd = juce::jmin (getHeight(), (int) std::ceil (bottom + strokeReachPixels));
        if (yEnd <= y || right <= left)
            continue;

        const juce::Rectangle<int> strip (left, y, right - left, yEnd - y);
        if (pending.isEmpty())
        {
            pending = strip;
            continue;
        }

        const auto joined = pending.getUnion (strip);
        const auto separateArea = (juce::int64) pending.getWidth() * pending.getHeight()
                                  + (juce::int64) strip.getWidth() * strip.getHeight();
        if ((juce::int64) joined.getWidth() * joined.getHeight() <= separateArea + rectanglePixelCost)
        {
            pending = joined;
        }
        else
        {
            flush();
            pending = strip;
        }
    }
    flush();
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    // A scaled display gets the backdrop at its own pixels, so the grid stays as sharp as drawn lines.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale != backdropScale)
        drawBackdrop (scale);

    g.drawImageTransformed (backdrop, juce::AffineTransform::scale (1.0f / backdropScale));
    drawSpectrumInto (g, getLocalBounds().toFloat());
}

void SpectrumAnalyzer::resized() { drawBackdrop (backdropScale); }

void SpectrumAnalyzer::drawBackdrop (float scale)
{
    backdropScale = scale;
    const auto pixels = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (pixels.isEmpty())
    {
        backdrop = {};
        return;
    }

    // Opaque, so a frame copies it rather than blends it; its colours blend as the window's would.
    backdrop = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (backgroundColour);
    drawGridInto (g, getLocalBounds().toFloat());
}

void SpectrumAnalyzer::drawGridInto (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (gridColour);

    for (auto db = bottomDb; db <= topDb; db += levelLineStepDb)
    {
        const auto y = dbToY (db, area);
        if (y > area.getY())
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }

    for (const auto frequency : frequencyLinesHz)
    {
        const auto x = area.getX()
                       + area.getWidth() * (std::log10 (frequency) - logLowest) / (logHighest - logLowest);
        if (x > area.getX())
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
    }
}

void SpectrumAnalyzer::drawSpectrumInto (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto pointAt = [this, area] (int i)
    { return juce::Point<float> (pointToX (i, area), dbToY (displayLevels[(size_t) i], area)); };

    outline.clear();
    filled.clear();
    outline.startNewSubPath (pointAt (0));
    filled.startNewSubPath (area.getBottomLeft());
    filled.lineTo (pointAt (0));

    // Each point is a control point and the curve passes through the midpoints, so it stays smooth.
    for (int i = 1; i < numDisplayPoints - 1; ++i)
    {
        const auto control = pointAt (i);
        const auto end = (control + pointAt (i + 1)) * 0.5f;
        outline.quadraticTo (control, end);
        filled.quadraticTo (control, end);
    }

    const auto last = pointAt (numDisplayPoints - 1);
    outline.lineTo (last);
    filled.lineTo (last);
    filled.lineTo (area.getBottomRight());
    filled.closeSubPath();

    g.setColour (areaColour);
    g.fillPath (filled);
    // As strokePath does it, into a kept path.
    outlineStroke.createStrokedPath (stroked, outline, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (curveColour);
    g.fillPath (stroked);
}

float SpectrumAnalyzer::dbToY (float db, juce::Rectangle<float> area) noexcept
{
    return area.getBottom() - area.getHeight() * (db - bottomDb) / (topDb - bottomDb);
}

float SpectrumAnalyzer::pointToX (int point, juce::Rectangle<float> area) noexcept
{
    return area.getX() + area.getWidth() * (float) point / lastPoint;
}

double SpectrumAnalyzer::getMillisecondsNow() const { return juce::Time::getMillisecondCounterHiRes(); }
