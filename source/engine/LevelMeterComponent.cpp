/*
 * A level meter fed from the audio thread and drawn on the message thread. pushBuffer folds each
 * block's per-channel peak into atomic accumulators with a lock-free maximum. Every 33 ms,
 * timerCallback takes and zeroes each peak, converts it to decibels, moves the displayed level one
 * ballistic step and updates a peak hold that waits holdTicks ticks before falling. Each tick
 * compares a Look of levels, holds and range with the last painted one. It repaints only the rows
 * that changed, or everything when the channel count or range changed. paint draws a readout of
 * the highest hold above one gradient bar per channel, each with ticks, a hold line and an
 * outline.
 */
#include "LevelMeterComponent.h"

#include <cmath>
#include <limits>

// The audio thread merges peaks through these; a lock inside would break its real-time promise.
static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<int>::is_always_lock_free);

namespace
{
constexpr int timerIntervalMs = 33;
constexpr float defaultMinDb = -96.0f;
constexpr float defaultMaxDb = 6.0f;
// The share of the gap to the target covered per tick, rising fast and falling slowly. Example:
// from -60 dB towards -20 dB, a tick moves 36 dB to -24 dB; from -20 dB towards -60 dB, it moves
// 4.8 dB to -24.8 dB.
constexpr float riseShare = 0.9f;
constexpr float fallShare = 0.12f;
// Once the hold time is over, the hold line drops 0.6 dB per tick, about 18 dB per second at 33 ms
// per tick.
constexpr float holdFallDbPerTick = 0.6f;

// The readout band at the top; bars, ticks and hold lines are kept below it.
constexpr float readoutHeight = 18.0f;
constexpr float sideMargin = 2.0f;
constexpr float barGap = 3.0f;
constexpr float tickStepDb = 6.0f;
constexpr float holdLineHeight = 2.0f;
constexpr float outlineThickness = 1.0f;

const juce::Colour backgroundColour { 0xff0a0e14 };
const juce::Colour overColour { 0xffff3b30 };
const juce::Colour tickColour = juce::Colours::white.withAlpha (0.08f);
const juce::Colour barLowColour { 0xff35d46a };
const juce::Colour barMidColour { 0xffe8d44d };
const juce::Colour barHighColour { 0xffff3b30 };
// The middle colour's place along the gradient, measured from the bar's bottom.
constexpr double barMidProportion = 0.65;
const juce::Colour outlineColour = juce::Colours::white.withAlpha (0.15f);

/** Largest absolute sample; NaN and infinity are passed over so one bad sample cannot jam the meter. */
float blockPeak (const float* samples, int numSamples) noexcept
{
    auto peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);
        // The upper bound fails for both NaN and infinity.
        if (magnitude > peak && magnitude <= std::numeric_limits<float>::max())
            peak = magnitude;
    }
    return peak;
}
} // namespace

LevelMeterComponent::LevelMeterComponent()
    : minDb (defaultMinDb), maxDb (defaultMaxDb), readoutFont (13.0f, juce::Font::bold),
      readoutTextValue (std::numeric_limits<float>::quiet_NaN())
{
    // Room for the four outline edges is reserved once, before drawBar first refills the list.
    outlineEdges.ensureStorageAllocated (4);

    for (size_t channel = 0; channel < (size_t) maxChannels; ++channel)
    {
        peakAccumulator[channel].exchange (0.0f);
        displayLevel[channel] = minDb;
        holdLevel[channel] = minDb;
        holdCounter[channel] = 0;
    }

    startTimer (timerIntervalMs);
}

void LevelMeterComponent::pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    // A buffer with no channels still reports one, so paint's division by displayChannels has a
    // non-zero divisor.
    meterChannelCount.exchange (juce::jmax (numChannels, 1));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto peak = blockPeak (buffer.getReadPointer (channel), numSamples);
        auto& accumulator = peakAccumulator[(size_t) channel];

        // Atomic maximum: a failed swap reloads the stored value, and a larger one ends the attempt.
        auto stored = accumulator.load();
        // A block whose peak is not above the stored value leaves the accumulator untouched.
        while (peak > stored && ! accumulator.compare_exchange_weak (stored, peak))
        {
        }
    }
}

void LevelMeterComponent::setRange (float newMinDb, float newMaxDb)
{
    minDb = newMinDb;
    maxDb = newMaxDb;
    repaint();
}

void LevelMeterComponent::timerCallback()
{
    displayChannels = meterChannelCount.load();

    for (size_t channel = 0; channel < (size_t) displayChannels; ++channel)
    {
        // The swap takes the peak gathered since the last tick and starts the next interval at
        // zero in one step, so a peak pushed between a read and a reset cannot be lost.
        const auto peak = peakAccumulator[channel].exchange (0.0f);
        // Example: a peak of 0.5 gives about -6.02 dB. Zero, and anything below minDb, reads as
        // minDb.
        const auto target = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), minDb) : minDb;

        displayLevel[channel] = ballisticStep (displayLevel[channel], target, riseShare, fallShare);

        // A target at or above the hold refreshes it and restarts the wait; otherwise the hold
        // counts the wait down and then falls, but not below minDb.
        if (target >= holdLevel[channel])
        {
            holdLevel[channel] = target;
            holdCounter[channel] = holdTicks;
        }
        else if (holdCounter[channel] > 0)
        {
            --holdCounter[channel];
        }
        else
        {
            holdLevel[channel] = juce::jmax (minDb, holdLevel[channel] - holdFallDbPerTick);
        }
    }

    // A paint of the same levels would draw the same pixels.
    const auto look = currentLook();
    if (look != paintedLook)
    {
        repaintChanges (paintedLook, look);
        paintedLook = look;
    }
}

void LevelMeterComponent::repaintChanges (const Look& before, const Look& now)
{
    // A change of channel count or range moves every bar and tick, so the whole component is
    // redrawn.
    if (before.channels != now.channels || before.minDb != now.minDb || before.maxDb != now.maxDb)
    {
        repaint();
        return;
    }

    // The readout shows the highest hold, in red above 0 dB.
    if (readoutOf (before) != readoutOf (now))
        repaint (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), readoutHeight).getSmallestIntegerContainer());

    // The rows between each bar's old and new top, and its old and new hold lines; the ticks, the
    // outline and the backdrop stay where they are.
    const auto scaleArea = scaleAreaFor ((float) getWidth(), (float) getHeight());

    juce::Range<float> rows;
    // include joins each non-empty range into one span, so a single repaint covers all changed
    // rows.
    const auto include = [&rows] (juce::Range<float> more)
    {
        if (! more.isEmpty())
            rows = rows.isEmpty() ? more : rows.getUnionWith (more);
    };
    for (size_t channel = 0; channel < (size_t) now.channels; ++channel)
    {
        // The span between the old and new bar top, widened by one row on each side.
        if (before.levels[channel] != now.levels[channel])
            include (juce::Range<float>::between (barTop (before.levels[channel], scaleArea),
                                                  barTop (now.levels[channel], scaleArea))
                         .expanded (1.0f));
        if (before.holds[channel] != now.holds[channel])
        {
            include (holdLineRows (before.holds[channel], scaleArea));
            include (holdLineRows (now.holds[channel], scaleArea));
        }
    }

    // When nothing moved, no repaint is asked for.
    if (! rows.isEmpty())
        repaint (juce::Rectangle<float> (0.0f, rows.getStart(), (float) getWidth(), rows.getLength())
                     .getSmallestIntegerContainer());
}

LevelMeterComponent::Look LevelMeterComponent::currentLook() const
{
    Look look;
    look.channels = displayChannels;
    for (size_t channel = 0; channel < (size_t) displayChannels; ++channel)
    {
        look.levels[channel] = displayLevel[channel];
        look.holds[channel] = holdLevel[channel];
    }
    look.minDb = minDb;
    look.maxDb = maxDb;
    return look;
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    g.setColour (backgroundColour);
    g.fillRect (getLocalBounds());

    drawReadout (g, width);

    const auto scaleArea = scaleAreaFor (width, height);
    const auto rawBarWidth =
        (scaleArea.getWidth() - barGap * (float) (displayChannels - 1)) / (float) displayChannels;

    for (int channel = 0; channel < displayChannels; ++channel)
        drawBar (g, (size_t) channel, (rawBarWidth + barGap) * (float) channel + sideMargin,
                 juce::jmax (rawBarWidth, 0.0f), scaleArea);
}

void LevelMeterComponent::drawReadout (juce::Graphics& g, float width)
{
    const auto readout = readoutOf (currentLook());

    // Only a new value makes a new text; the framework keeps the laid-out glyphs of recent texts.
    const auto shown = readout <= minDb ? minDb : readout;
    if (! (shown == readoutTextValue))
    {
        readoutTextValue = shown;
        // One decimal place, e.g. -12.34 shows as -12.3.
        readoutText = readout <= minDb ? juce::String ("-inf") : juce::String ((double) readout, 1);
    }

    g.setColour (readout > 0.0f ? overColour : juce::Colours::white);
    g.setFont (readoutFont);
    g.drawText (readoutText, juce::Rectangle<float> (0.0f, 0.0f, width, readoutHeight), juce::Justification::centred,
                true);
}

void LevelMeterComponent::drawBar (juce::Graphics& g, size_t channel, float x, float barWidth,
                                   juce::Rectangle<float> scaleArea)
{
    const auto meterBottom = meterBottomOf (scaleArea);
    // The bar's full height, from the bottom of the readout to the meter bottom.
    const auto meterHeight = meterBottom - readoutHeight;

    g.setColour (tickColour);
    // Ticks run from maxDb down in 6 dB steps: with -96 to 6 that is 6, 0, -6, and so on to -96.
    // Any that fall inside the readout band are skipped.
    for (auto db = maxDb; db >= minDb; db -= tickStepDb)
    {
        const auto y = levelToY (db, scaleArea);
        if (y >= readoutHeight && barWidth > 0.0f)
            g.drawHorizontalLine ((int) y, x, x + barWidth);
    }

    const auto barTopY = barTop (displayLevel[channel], scaleArea);
    // The gradient only changes with the bar's place.
    const juce::Rectangle<float> fillArea (x, readoutHeight, barWidth, meterHeight);
    // The gradient is rebuilt only when the fill area moved, or when the fill is not yet a
    // gradient, as on the first paint.
    if (fillArea != barFillAreas[channel] || ! barFills[channel].isGradient())
    {
        juce::ColourGradient gradient (barLowColour, x, meterBottom, barHighColour, x, readoutHeight, false);
        gradient.addColour (barMidProportion, barMidColour);
        barFills[channel] = gradient;
        barFillAreas[channel] = fillArea;
    }
    g.setFillType (barFills[channel]);
    // The bar fills from its top down to the meter bottom. The gradient spans the whole fill area,
    // so a low bar shows only the bottom colours.
    g.fillRect (x, barTopY, barWidth, meterBottom - barTopY);

    if (const auto holdRows = holdLineRows (holdLevel[channel], scaleArea); ! holdRows.isEmpty())
    {
        g.setColour (juce::Colours::white);
        g.fillRect (x, holdRows.getStart(), barWidth, holdRows.getLength());
    }

    // drawRect's four edges, in a kept list.
    auto edges = fillArea;
    // The list is refilled on every bar with the top, bottom, left and right edges, one outline
    // thick. The context then fills all four in one call.
    outlineEdges.clear();
    outlineEdges.addWithoutMerging (edges.removeFromTop (outlineThickness));
    outlineEdges.addWithoutMerging (edges.removeFromBottom (outlineThickness));
    outlineEdges.addWithoutMerging (edges.removeFromLeft (outlineThickness));
    outlineEdges.addWithoutMerging (edges.removeFromRight (outlineThickness));
    g.setColour (outlineColour);
    g.getInternalContext().fillRectList (outlineEdges);
}

void LevelMeterComponent::resized() {}

juce::Rectangle<float> LevelMeterComponent::scaleAreaFor (float width, float height)
{
    // The scale spans the whole height, so its top lies behind the readout; nothing is drawn there.
    return { sideMargin, 0.0f, juce::jmax (width - 2.0f * sideMargin, 0.0f), height };
}

float LevelMeterComponent::meterBottomOf (juce::Rectangle<float> scaleArea)
{
    // Never above readoutHeight, so a component shorter than the readout gets a meter of zero
    // height rather than a negative one.
    return readoutHeight + juce::jmax (scaleArea.getHeight() - readoutHeight, 0.0f);
}

float LevelMeterComponent::readoutOf (const Look& look)
{
    // Starting at minDb means that with no channels, or only floor-level holds, the readout shows
    // -inf.
    auto readout = look.minDb;
    for (size_t channel = 0; channel < (size_t) look.channels; ++channel)
        readout = juce::jmax (readout, look.holds[channel]);
    return readout;
}

float LevelMeterComponent::barTop (float level, juce::Rectangle<float> scaleArea) const noexcept
{
    // Clamped to the readout's bottom, so a bar at or above maxDb stops short of the readout.
    return juce::jmax (readoutHeight, levelToY (level, scaleArea));
}

juce::Range<float> LevelMeterComponent::holdLineRows (float hold, juce::Rectangle<float> scaleArea) const noexcept
{
    // The line sits one pixel above the hold's y and is moved up if it would pass the meter
    // bottom. A hold at minDb, or one that lands inside the readout, draws no line.
    const auto holdY = levelToY (hold, scaleArea) - 1.0f;
    if (hold <= minDb || holdY < readoutHeight)
        return {};
    const auto top = juce::jmin (meterBottomOf (scaleArea) - holdLineHeight, holdY);
    return { top, top + holdLineHeight };
}

float LevelMeterComponent::levelToY (float levelDb, juce::Rectangle<float> area) const noexcept
{
    // The level is clamped to the range first. Example: with -96 to 6, -45 dB gives 0.5, halfway
    // up the area.
    const auto proportion = (juce::jlimit (minDb, maxDb, levelDb) - minDb) / (maxDb - minDb);
    return area.getBottom() - area.getHeight() * proportion;
}

float LevelMeterComponent::ballisticStep (float level, float target, float attack, float release) noexcept
{
    // Example: level -30, target -10 and attack 0.9 give -12.
    return level + (target - level) * (target > level ? attack : release);
}
