/*
 * Draws the analyser, the crossover lane and the level meter straight from their state with plain
 * Graphics calls, as the reference that other drawing is compared against. Each public function
 * saves the graphics state, clips to its bounds and moves the origin there. All coordinates below
 * are therefore local, and the caller's context is restored on return. The analyser maps 512
 * levels from -96 to +6 dB onto the height and spreads them evenly across the width, while the
 * lane places frequencies on a log scale starting at 20 Hz.
 */
#include "ReferenceDrawing.h"

#include <cmath>

namespace ReferenceDrawing
{
namespace
{
// Maps -96 dB to the bottom and +6 dB to the top over a 102 dB span. For a height of 204, -30 dB
// lands 132 above the bottom. Levels outside the span fall outside the area and are clipped by the
// caller's clip region.
float dbToY (float db, juce::Rectangle<float> area)
{
    return area.getBottom() - area.getHeight() * (db + 96.0f) / 102.0f;
}

juce::Point<float> pointAt (juce::Rectangle<float> area, const std::array<float, 512>& levels, int i)
{
    // Point i sits at i/511 of the width, so point 0 is on the left edge and point 511 on the
    // right edge.
    return { area.getWidth() * (float) i / 511.0f, dbToY (levels[(size_t) i], area) };
}

/** The line through the analyser's levels, in an area of this size at the origin. */
juce::Path analyserOutline (juce::Rectangle<int> bounds, const std::array<float, 512>& levels)
{
    const auto area = bounds.withZeroOrigin().toFloat();
    juce::Path outline;
    outline.startNewSubPath (pointAt (area, levels, 0));
    // Each interior point acts as a control point, and the curve passes through the midpoints
    // between neighbours, which smooths the polyline. The loop stops at 510 so that i + 1 stays in
    // range, and the last point is joined with a straight line.
    for (int i = 1; i < 511; ++i)
        outline.quadraticTo (pointAt (area, levels, i), (pointAt (area, levels, i) + pointAt (area, levels, i + 1)) * 0.5f);
    outline.lineTo (pointAt (area, levels, 511));
    return outline;
}
} // namespace

void drawAnalyser (juce::Graphics& g, juce::Rectangle<int> bounds, const std::array<float, 512>& levels)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bounds);
    g.setOrigin (bounds.getPosition());
    const auto area = bounds.withZeroOrigin().toFloat();

    g.fillAll (juce::Colour (0xff000000));

    g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
    // Grid lines run every 6 dB from -96 to +6. The +6 dB line maps to y 0 and is skipped by the y
    // > 0 test.
    for (auto db = -96.0f; db <= 6.0f; db += 6.0f)
        if (const auto y = dbToY (db, area); y > 0.0f)
            g.drawHorizontalLine ((int) y, 0.0f, area.getRight());

    const float lines[] = { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 1000, 2000, 3000, 4000, 5000,
                            10000, 20000 };
    // Frequencies are placed on log10 between 20 Hz and 22 kHz, so the 20 Hz line maps to x 0 and
    // is skipped, and 20 kHz lands just short of the right edge.
    const auto low = std::log10 (20.0f);
    const auto high = std::log10 (22000.0f);
    for (const auto hz : lines)
        if (const auto x = area.getWidth() * (std::log10 (hz) - low) / (high - low); x > 0.0f)
            g.drawVerticalLine ((int) x, 0.0f, area.getBottom());

    // Uses the same curve as the outline but starts and ends at the bottom corners, so it closes
    // the area under the levels.
    juce::Path filled;
    filled.startNewSubPath (area.getBottomLeft());
    filled.lineTo (pointAt (area, levels, 0));
    for (int i = 1; i < 511; ++i)
        filled.quadraticTo (pointAt (area, levels, i), (pointAt (area, levels, i) + pointAt (area, levels, i + 1)) * 0.5f);
    filled.lineTo (pointAt (area, levels, 511));
    filled.lineTo (area.getBottomRight());
    filled.closeSubPath();

    g.setColour (juce::Colour (0xffffff00).withAlpha (0.2f));
    g.fillPath (filled);
    g.setColour (juce::Colour (0xffffff00));
    // The outline is built separately because the fill path also contains the edges down to the
    // bottom corners, which must not be stroked.
    g.strokePath (analyserOutline (bounds, levels), juce::PathStrokeType (1.0f));
}

void drawLane (juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<float>& crossovers, int band,
               std::optional<float> handleX)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bounds);
    g.setOrigin (bounds.getPosition());
    const auto width = (float) bounds.getWidth();
    const auto height = (float) bounds.getHeight();
    // Log scale from 20 Hz over a factor of 1100, so 20 Hz maps to 0 and 22 kHz to the full width.
    // For example, 1000 Hz sits at about 0.56 of the width, and results are clamped to [0, width].
    const auto xOf = [width] (float hz)
    { return juce::jlimit (0.0f, width, width * std::log (hz / 20.0f) / std::log (1100.0f)); };

    // The add handle is a dashed vertical line at the pointer's x, with a 16-pixel circle holding
    // a plus sign centred 16 pixels from the top.
    if (handleX.has_value())
    {
        const auto x = *handleX;
        const float dashes[] = { 4.0f, 4.0f };
        g.setColour (juce::Colour (0x66ffffff));
        g.drawDashedLine ({ x, 0.0f, x, height }, dashes, 2, 1.0f);
        g.setColour (juce::Colour (0xccffffff));
        g.drawEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre ({ x, 16.0f }), 1.5f);
        g.drawLine (x - 4.0f, 16.0f, x + 4.0f, 16.0f, 1.5f);
        g.drawLine (x, 12.0f, x, 20.0f, 1.5f);
    }

    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // Each crossover gets a full-height line and a label 6 pixels to its right, with the frequency
    // rounded to whole hertz: 249.6 shows as 250 Hz.
    for (const auto hz : crossovers)
    {
        const auto x = xOf (hz);
        g.setColour (juce::Colour (0xffffb300));
        g.drawLine (x, 0.0f, x, height, 1.2f);
        g.drawText (juce::String (juce::roundToInt (hz)) + " Hz", juce::Rectangle<int> ((int) x + 6, 24, 70, 16),
                    juce::Justification::left, true);
    }

    // band indexes the spans between crossovers, which are taken as ascending. Band 0 starts at
    // the left edge and band count ends at the right, so band must lie in 0..count. With
    // crossovers at 250 and 4000 Hz, band 1 spans from 250 to 4000 Hz.
    const auto count = (int) crossovers.size();
    const auto left = band == 0 ? 0.0f : xOf (crossovers[(size_t) band - 1]);
    const auto right = band == count ? width : xOf (crossovers[(size_t) band]);
    g.setColour (juce::Colour (0xffffa500).withAlpha ((juce::uint8) 0x1f));
    g.fillRect (juce::Rectangle<float> (left, 0.0f, right - left, height));
}

void drawMeter (juce::Graphics& g, juce::Rectangle<int> bounds, const MeterState& state)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bounds);
    g.setOrigin (bounds.getPosition());
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto levelToY = [&state] (float db, juce::Rectangle<float> area)
    {
        // Clamps the level into [minDb, maxDb], then scales linearly, so out-of-range levels pin
        // to the bottom or top. With -96..6 and a height of 102, -48 dB sits 48 above the bottom.
        const auto proportion = (juce::jlimit (state.minDb, state.maxDb, db) - state.minDb) / (state.maxDb - state.minDb);
        return area.getBottom() - area.getHeight() * proportion;
    };

    g.setColour (juce::Colour (0xff0a0e14));
    g.fillRect (bounds.withZeroOrigin());

    // The readout is the highest hold over the active channels, floored at minDb. It shows -inf at
    // or below minDb, one decimal otherwise, and switches colour above 0 dB.
    auto readout = state.minDb;
    for (int c = 0; c < state.channels; ++c)
        readout = juce::jmax (readout, state.holds[(size_t) c]);
    g.setColour (readout > 0.0f ? juce::Colour (0xffff3b30) : juce::Colours::white);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (readout <= state.minDb ? juce::String ("-inf") : juce::String ((double) readout, 1),
                juce::Rectangle<float> (0.0f, 0.0f, w, 18.0f), juce::Justification::centred, true);

    // The scale keeps 2 pixels on each side, and channels share its width with 3-pixel gaps. With
    // a width of 50 and two channels, each bar is (46 - 3) / 2 = 21.5 wide.
    const juce::Rectangle<float> scale (2.0f, 0.0f, juce::jmax (w - 4.0f, 0.0f), h);
    const auto n = state.channels;
    const auto rawWidth = (scale.getWidth() - 3.0f * (float) (n - 1)) / (float) n;
    const auto barWidth = juce::jmax (rawWidth, 0.0f);
    // The top 18 pixels belong to the readout, so bars run from 18 down to the bottom, and the
    // height never goes negative.
    const auto meterHeight = juce::jmax (h - 18.0f, 0.0f);
    const auto bottom = 18.0f + meterHeight;

    for (int c = 0; c < n; ++c)
    {
        // Each bar starts at the 2-pixel inset and steps by its width plus the 3-pixel gap.
        const auto x = (rawWidth + 3.0f) * (float) c + 2.0f;
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // A tick every 6 dB down from maxDb, drawn only below the readout band and only when the
        // bar has some width.
        for (auto d = state.maxDb; d >= state.minDb; d -= 6.0f)
            if (const auto y = levelToY (d, scale); y >= 18.0f && barWidth > 0.0f)
                g.drawHorizontalLine ((int) y, x, x + barWidth);

        // The bar's top never enters the readout band. The gradient runs from the bottom up to the
        // band's edge, with a third colour at 0.65.
        const auto top = juce::jmax (18.0f, levelToY (state.levels[(size_t) c], scale));
        juce::ColourGradient gradient (juce::Colour (0xff35d46a), x, bottom, juce::Colour (0xffff3b30), x, 18.0f, false);
        gradient.addColour (0.65, juce::Colour (0xffe8d44d));
        g.setGradientFill (gradient);
        g.fillRect (x, top, barWidth, bottom - top);

        // A hold at or below minDb draws no line. The line sits 1 pixel above its level, no lower
        // than 2 pixels above the bottom, and is skipped if it would enter the readout band.
        if (state.holds[(size_t) c] > state.minDb)
        {
            if (const auto holdY = levelToY (state.holds[(size_t) c], scale) - 1.0f; holdY >= 18.0f)
            {
                g.setColour (juce::Colours::white);
                g.fillRect (x, juce::jmin (bottom - 2.0f, holdY), barWidth, 2.0f);
            }
        }

        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawRect (x, 18.0f, barWidth, meterHeight, 1.0f);
    }
}
} // namespace ReferenceDrawing
