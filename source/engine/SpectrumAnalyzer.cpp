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

// Beyond the curve itself: half the outline's width, its mitred joints (up to three widths) and the
// anti-aliased pixel around it.
constexpr float strokeReachPixels = 5.0f;
// What one more rectangle in the repainted region costs, as an area: each is painted with the curve
// around it and sent to the window on its own.
constexpr juce::int64 rectanglePixelCost = 8000;
const juce::PathStrokeType outlineStroke (1.0f);
// Storage for the curve's two paths: a start, 510 quadratics (five values each) and a few lines.
constexpr int pathStorageValues = 6 * SpectrumAnalyzer::numDisplayPoints;
// The outline's parts reach a few quadratics beyond their areas on either side.
constexpr int outlineStorageValues = 2 * pathStorageValues;
// And for its stroked outline: both sides of the flattened curve, a few lines (three values each) per
// quadratic where the curve bends hard; a rougher spectrum than any before would otherwise grow it.
constexpr int strokeStorageValues = 2 * 3 * 16 * SpectrumAnalyzer::numDisplayPoints;

/** Frequency at a proportion 0 ... 1 of the log axis. */
float frequencyAt (float proportion) { return std::pow (10.0f, logLowest + (logHighest - logLowest) * proportion); }

// Each display point is a control point and the curve passes through the midpoints, so it stays smooth:
// quadratic i (1 ... 510) runs from halfway to point i - 1 to halfway to point i + 1; the first starts at
// point 0, and a line after the last ends at point 511.
constexpr int firstQuadratic = 1;
constexpr int lastQuadratic = SpectrumAnalyzer::numDisplayPoints - 2;

/** The quadratics (a half-open range) whose curve, widened by this reach, can touch these columns.
    The first ends, and the last starts, beyond that reach, so a curve built of them alone differs
    from the whole curve only there: in its closing edges, and with the outline's reach in its caps and
    end sections too. */
juce::Range<int> quadraticsReaching (juce::Range<int> columns, juce::Rectangle<float> area, float reachPixels)
{
    const auto pointSpacing = area.getWidth() / lastPoint;
    if (pointSpacing <= 0.0f || columns.isEmpty())
        return {};

    const auto left = (float) columns.getStart() - area.getX() - reachPixels;
    const auto right = (float) columns.getEnd() - area.getX() + reachPixels;
    const auto first = juce::jmax (firstQuadratic, (int) std::floor (left / pointSpacing - 0.5f));
    const auto last = juce::jmin (lastQuadratic, (int) std::ceil (right / pointSpacing + 0.5f));
    return first <= last ? juce::Range<int> (first, last + 1) : juce::Range<int>();
}

using QuadraticLevels = std::array<juce::Range<float>, SpectrumAnalyzer::numDisplayPoints>;

/** The lowest and highest level each quadratic of the curve takes (the last with the line after it).
    Tighter than the control points around a peak, which the curve only goes halfway to. */
void findQuadraticLevels (const std::array<float, SpectrumAnalyzer::numDisplayPoints>& levels,
                          QuadraticLevels& ranges)
{
    const auto at = [&levels] (int i) { return levels[(size_t) i]; };
    for (auto i = firstQuadratic; i <= lastQuadratic; ++i)
    {
        const auto start = i == firstQuadratic ? at (0) : (at (i - 1) + at (i)) * 0.5f;
        const auto control = at (i);
        const auto end = (at (i) + at (i + 1)) * 0.5f;
        auto range = juce::Range<float>::between (start, end);

        // The turning point, where the quadratic has one between its ends.
        const auto bend = start - 2.0f * control + end;
        if (bend != 0.0f)
            if (const auto t = (start - control) / bend; t > 0.0f && t < 1.0f)
                range = range.getUnionWith ((1.0f - t) * (1.0f - t) * start +
                                            2.0f * t * (1.0f - t) * control + t * t * end);
        ranges[(size_t) i] = range;
    }
    auto& last = ranges[(size_t) lastQuadratic];
    last = last.getUnionWith (at (SpectrumAnalyzer::numDisplayPoints - 1));
}

/** Copies the path's next closed part, from the iterator's place, into another path. */
void takeNextPart (juce::Path::Iterator& parts, juce::Path& part)
{
    using Element = juce::Path::Iterator::PathElementType;
    part.clear();
    while (parts.next())
    {
        switch (parts.elementType)
        {
        case Element::startNewSubPath:
            part.startNewSubPath (parts.x1, parts.y1);
            break;
        case Element::lineTo:
            part.lineTo (parts.x1, parts.y1);
            break;
        case Element::quadraticTo:
            part.quadraticTo (parts.x1, parts.y1, parts.x2, parts.y2);
            break;
        case Element::cubicTo:
            part.cubicTo (parts.x1, parts.y1, parts.x2, parts.y2, parts.x3, parts.y3);
            break;
        case Element::closePath:
            part.closeSubPath();
            return;
        }
    }
}

/** Clamps a bin position to the bins that are read; NaN goes to bin 0. */
double clampToBins (double position)
{
    return position > 0.0 ? juce::jmin (position, (double) SpectrumAnalyzer::highestBin) : 0.0;
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    outline.preallocateSpace (outlineStorageValues);
    filled.preallocateSpace (pathStorageValues);
    stroked.preallocateSpace (strokeStorageValues);
    strokedPart.preallocateSpace (strokeStorageValues);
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

    const auto sampleRate = analyserSampleRate.load (std::memory_order_relaxed);
    if (sampleRate != readingsSampleRate)
        findPointReadings (sampleRate);
    const auto slope = slopeDbPerOctave.load (std::memory_order_relaxed);

    for (int i = 0; i < numDisplayPoints; ++i)
    {
        const auto& reading = pointReadings[(size_t) i];
        const auto position = reading.position;
        const auto bin = (int) position;
        const auto nextBin = juce::jmin (bin + 1, highestBin);
        auto magnitude = magnitudes[bin] + (magnitudes[nextBin] - magnitudes[bin]) * (float) (position - bin);

        // Where a point's band spans several bins, its strongest bin must not slip between points.
        for (auto k = reading.lowBin; k <= reading.highBin; ++k)
            magnitude = juce::jmax (magnitude, magnitudes[k]);

        // An infinite sample would leave the display stuck at +inf; it counts as silence, like NaN.
        auto level = magnitude > 0.0f && std::isfinite (magnitude)
                         ? juce::jmax (20.0f * std::log10 (magnitude), floorDb)
                         : floorDb;
        level -= fullScaleBinDb;
        level += slope * reading.octavesFromTiltCentre;

        auto& shown = displayLevels[(size_t) i];
        shown = juce::jmax (shown - fallDb, level);
    }

    blockReady.exchange (false);
    repaintMovedCurve (before);
}

void SpectrumAnalyzer::findPointReadings (double sampleRate)
{
    readingsSampleRate = sampleRate;
    const auto binWidth = sampleRate / (double) fftSize;
    for (int i = 0; i < numDisplayPoints; ++i)
    {
        const auto pointIndex = (float) i;
        const auto frequency = frequencyAt (pointIndex / lastPoint);
        const auto bandLow = frequencyAt (juce::jmax ((pointIndex - 0.5f) / lastPoint, 0.0f));
        const auto bandHigh = frequencyAt (juce::jmin ((pointIndex + 0.5f) / lastPoint, 1.0f));
        pointReadings[(size_t) i] = { clampToBins ((double) frequency / binWidth),
                                      (int) clampToBins (std::ceil ((double) bandLow / binWidth)),
                                      (int) clampToBins (std::floor ((double) bandHigh / binWidth)),
                                      std::log2 (frequency / tiltCentreHz) };
    }
}

juce::Range<int> SpectrumAnalyzer::stripColumns (int strip) const
{
    const auto area = getLocalBounds().toFloat();
    const auto first = strip * pointsPerStrip;
    const auto next = first + pointsPerStrip;
    return { first == 0 ? 0 : juce::roundToInt (pointToX (first, area)),
             next >= numDisplayPoints ? getWidth() : juce::roundToInt (pointToX (next, area)) };
}

void SpectrumAnalyzer::repaintMovedCurve (const Levels& before)
{
    const auto area = getLocalBounds().toFloat();
    const auto pointSpacing = area.getWidth() / lastPoint;
    if (pointSpacing <= 0.0f)
        return;

    QuadraticLevels levelsBefore, levelsNow;
    findQuadraticLevels (before, levelsBefore);
    findQuadraticLevels (displayLevels, levelsNow);

    // Strips side by side; neighbours are joined while that adds less area than another rectangle
    // costs, so the repainted region stays a short list of rectangles that do not overlap. The paint
    // draws each rectangle on its own, so the strips it joins remember its rows.
    juce::Rectangle<int> pending;
    juce::Range<int> pendingStrips;
    const auto flush = [this, &pending, &pendingStrips]
    {
        if (pending.isEmpty())
            return;

        repaint (pending);
        const auto rows = pending.getVerticalRange();
        for (auto strip = pendingStrips.getStart(); strip < pendingStrips.getEnd(); ++strip)
        {
            auto& asked = askedRows[(size_t) strip];
            asked = asked.isEmpty() ? rows : asked.getUnionWith (rows);
        }
        pending = {};
    };

    for (int strip = 0; strip < numStrips; ++strip)
    {
        const auto columns = stripColumns (strip);

        // The curve that can touch these columns, before and now. Below both it is filled either way,
        // above both it is empty either way.
        const auto quadratics = quadraticsReaching (columns, area, strokeReachPixels);
        if (quadratics.isEmpty() ||
            std::equal (before.begin() + quadratics.getStart() - 1, before.begin() + quadratics.getEnd() + 1,
                        displayLevels.begin() + quadratics.getStart() - 1))
            continue;

        auto levels = levelsBefore[(size_t) quadratics.getStart()].getUnionWith (
            levelsNow[(size_t) quadratics.getStart()]);
        for (auto i = quadratics.getStart() + 1; i < quadratics.getEnd(); ++i)
            levels = levels.getUnionWith (levelsBefore[(size_t) i]).getUnionWith (levelsNow[(size_t) i]);
        const auto top = dbToY (levels.getEnd(), area);
        const auto bottom = dbToY (levels.getStart(), area);
        const auto y = juce::jmax (0, (int) std::floor (top - strokeReachPixels));
        const auto yEnd = juce::jmin (getHeight(), (int) std::ceil (bottom + strokeReachPixels));
        if (yEnd <= y)
            continue;

        const juce::Rectangle<int> stripArea (columns.getStart(), y, columns.getLength(), yEnd - y);
        if (! pending.isEmpty())
        {
            const auto joined = pending.getUnion (stripArea);
            const auto separateArea = (juce::int64) pending.getWidth() * pending.getHeight() +
                                      (juce::int64) stripArea.getWidth() * stripArea.getHeight();
            if ((juce::int64) joined.getWidth() * joined.getHeight() <= separateArea + rectanglePixelCost)
            {
                pending = joined;
                pendingStrips.setEnd (strip + 1);
                continue;
            }
            flush();
        }
        pending = stripArea;
        pendingStrips = { strip, strip + 1 };
    }
    flush();
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    // Area by area, so that each builds and rasterises only the curve around it rather than the whole
    // curve clipped: neighbouring strips that paint the same rows were asked for together. The
    // renderer leaves the last sub-pixel out of the clip's rightmost column, so each area's clip reaches
    // one column further: the area on the right paints that column again from black, or the window's
    // clip leaves it out.
    const auto clip = g.getClipBounds();
    numPaintAreas = 0;
    juce::Rectangle<int> run;
    const auto addRun = [this, &run]
    {
        if (! run.isEmpty())
            paintAreas[(size_t) numPaintAreas++] = run.withRight (run.getRight() + 1);
    };
    for (int strip = 0; strip < numStrips; ++strip)
    {
        const auto area = stripAreaToPaint (g, strip, clip);
        if (! run.isEmpty() && area.getX() == run.getRight() &&
            area.getVerticalRange() == run.getVerticalRange())
        {
            run.setRight (area.getRight());
            continue;
        }
        addRun();
        run = area;
    }
    addRun();
    askedRows.fill ({});

    // The parts of the outline that the areas reach, stroked at once: the framework's stroker
    // allocates at every call. Each part becomes a closed outline of its own, in the same order.
    const auto bounds = getLocalBounds().toFloat();
    outline.clear();
    for (int i = 0; i < numPaintAreas; ++i)
    {
        const auto quadratics =
            quadraticsReaching (paintAreas[(size_t) i].getHorizontalRange(), bounds, strokeReachPixels);
        if (quadratics.isEmpty())
            continue;
        outline.startNewSubPath (curveStart (quadratics.getStart(), bounds));
        addCurve (outline, bounds, quadratics);
    }
    if (! outline.isEmpty())
        outlineStroke.createStrokedPath (stroked, outline, {},
                                         g.getInternalContext().getPhysicalPixelScaleFactor());

    juce::Path::Iterator strokedParts (stroked);
    for (int i = 0; i < numPaintAreas; ++i)
        paintArea (g, paintAreas[(size_t) i], strokedParts);
}

juce::Rectangle<int> SpectrumAnalyzer::stripAreaToPaint (juce::Graphics& g, int strip,
                                                         juce::Rectangle<int> clip) const
{
    const auto columns = stripColumns (strip);
    const auto column =
        juce::Rectangle<int> (columns.getStart(), 0, columns.getLength(), getHeight()).getIntersection (clip);
    if (column.isEmpty() || ! g.clipRegionIntersects (column))
        return {};

    // Something else in the window may have asked for more of the strip (the lane over it, an expose):
    // then the strip is painted as far as the clip goes.
    const auto rows = askedRows[(size_t) strip].getIntersectionWith (column.getVerticalRange());
    if (rows.isEmpty())
        return column;

    const auto above = column.withBottom (rows.getStart());
    const auto below = column.withTop (rows.getEnd());
    if (g.clipRegionIntersects (above) || g.clipRegionIntersects (below))
        return column;
    return column.withTop (rows.getStart()).withBottom (rows.getEnd());
}

void SpectrumAnalyzer::paintArea (juce::Graphics& g, juce::Rectangle<int> area,
                                  juce::Path::Iterator& strokedParts)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (backgroundColour);
    g.fillRect (area);
    const auto bounds = getLocalBounds().toFloat();
    drawGridInto (g, bounds, area);

    // The part of the area under the curve that crosses the columns, which get the pixels the whole
    // area gives: the renderer counts what lies beyond the clip's sides at the sides, and the closing
    // edges there count as the rest of the curve would.
    const auto columns = area.getHorizontalRange();
    if (const auto quadratics = quadraticsReaching (columns, bounds, 0.0f); ! quadratics.isEmpty())
    {
        const auto start = curveStart (quadratics.getStart(), bounds);
        filled.clear();
        filled.startNewSubPath (start.withY (bounds.getBottom()));
        filled.lineTo (start);
        addCurve (filled, bounds, quadratics);
        filled.lineTo (filled.getCurrentPosition().withY (bounds.getBottom()));
        filled.closeSubPath();
        g.setColour (areaColour);
        g.fillPath (filled);
    }

    // The paint stroked a part for each area that the outline reaches.
    if (quadraticsReaching (columns, bounds, strokeReachPixels).isEmpty())
        return;

    takeNextPart (strokedParts, strokedPart);
    g.setColour (curveColour);
    g.fillPath (strokedPart);
}

void SpectrumAnalyzer::drawGridInto (juce::Graphics& g, juce::Rectangle<float> area,
                                     juce::Rectangle<int> painted) const
{
    // Only the lines that cross the painted area: each is a fill of its own.
    g.setColour (gridColour);

    for (auto db = bottomDb; db <= topDb; db += levelLineStepDb)
    {
        const auto y = dbToY (db, area);
        if (y > area.getY() && painted.getVerticalRange().contains ((int) y))
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }

    for (const auto frequency : frequencyLinesHz)
    {
        const auto x = area.getX()
                       + area.getWidth() * (std::log10 (frequency) - logLowest) / (logHighest - logLowest);
        if (x > area.getX() && painted.getHorizontalRange().contains ((int) x))
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
    }
}

juce::Point<float> SpectrumAnalyzer::curvePoint (int point, juce::Rectangle<float> area) const
{
    return { pointToX (point, area), dbToY (displayLevels[(size_t) point], area) };
}

juce::Point<float> SpectrumAnalyzer::curveStart (int quadratic, juce::Rectangle<float> area) const
{
    return quadratic == firstQuadratic
               ? curvePoint (0, area)
               : (curvePoint (quadratic - 1, area) + curvePoint (quadratic, area)) * 0.5f;
}

void SpectrumAnalyzer::addCurve (juce::Path& path, juce::Rectangle<float> area,
                                 juce::Range<int> quadratics) const
{
    for (auto i = quadratics.getStart(); i < quadratics.getEnd(); ++i)
    {
        const auto control = curvePoint (i, area);
        path.quadraticTo (control, (control + curvePoint (i + 1, area)) * 0.5f);
    }

    if (quadratics.getEnd() > lastQuadratic)
        path.lineTo (curvePoint (numDisplayPoints - 1, area));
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
