#include "CrossoverView.h"

#include "engine/ParameterIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float lowestHz = 20.0f;
constexpr float axisRatio = 1100.0f; // the axis ends at 20 Hz * 1100 = 22 kHz
constexpr float highestMovedHz = 20000.0f;
constexpr float highestTypedHz = ParameterIds::crossoverParkedHz;
constexpr float neighbourSpacingHz = 20.0f;
constexpr int maxCrossovers = ParameterIds::numCrossovers;

constexpr float grabDistance = 10.0f;
constexpr float cursorDistance = 8.0f;
constexpr float addHandleRadius = 8.0f;
constexpr float addHandleY = 16.0f;
constexpr float stepHz = 1.0f;
constexpr float shiftStepHz = 10.0f;
constexpr int repaintIntervalMs = 33;

constexpr float labelOffsetX = 6.0f;
constexpr float labelTop = 24.0f;
constexpr float labelWidth = 70.0f;
constexpr float labelHeight = 16.0f;
constexpr float labelFontHeight = 11.0f;
constexpr int editorMarginX = 2;
constexpr int editorMarginY = 1;
constexpr int editorMaxDigits = 6;

const juce::Colour handleLineColour { 0x66ffffff };
const juce::Colour handleColour { 0xccffffff };
const juce::Colour highlightColour { 0xff00e5ff };
const juce::Colour crossoverColour { 0xffffb300 };
const juce::Colour selectedBandColour = juce::Colour (0xffffa500).withAlpha ((juce::uint8) 0x1f);
const juce::Colour editorBackgroundColour { 0xff1d2127 };
const juce::Colour editorTextColour { 0xffffffff };

constexpr float highlightThickness = 2.0f;
constexpr float lineThickness = 1.2f;
constexpr float handleThickness = 1.5f;
constexpr float plusHalfLength = 4.0f;
constexpr std::array<double, 2> handleDashLengths { 4.0, 4.0 }; // drawn, skipped
constexpr double minimumDashedLength = 0.1;                     // drawDashedLine draws nothing shorter

juce::Font labelFont()
{
    return juce::Font (labelFontHeight, juce::Font::bold);
}

/** Built once: the lane looks the parameters up by ID on every repaint. */
const std::array<juce::String, maxCrossovers>& crossoverIds()
{
    static const auto ids = []
    {
        std::array<juce::String, maxCrossovers> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = ParameterIds::crossoverFreqID (i);
        return made;
    }();
    return ids;
}
} // namespace

void CrossoverView::TimerImpl::timerCallback()
{
    view.repaintIfLookChanged();
}

CrossoverView::CrossoverView (PluginProcessor& pluginProcessor)
    : parameters (pluginProcessor.parameters), processor (pluginProcessor), crossoverLabelFont (labelFont())
{
    frequencies.reserve ((size_t) maxCrossovers);
    setWantsKeyboardFocus (true);
    timer.startTimer (repaintIntervalMs);
    loadCrossoversFromState();
}

CrossoverView::~CrossoverView() = default;

//==============================================================================
float CrossoverView::frequencyToX (float frequencyHz) const
{
    const auto width = (float) getWidth();
    return juce::jlimit (0.0f, width, width * std::log (frequencyHz / lowestHz) / std::log (axisRatio));
}

float CrossoverView::xToFrequency (float x) const
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, x / (float) getWidth());
    return lowestHz * std::exp (std::log (axisRatio) * proportion);
}

juce::Rectangle<float> CrossoverView::getLabelBounds (int index) const
{
    return { frequencyToX (frequencies[(size_t) index]) + labelOffsetX, labelTop, labelWidth, labelHeight };
}

juce::Rectangle<int> CrossoverView::getEditorBounds (int index) const
{
    return getLabelBounds (index).toNearestInt().expanded (editorMarginX, editorMarginY);
}

int CrossoverView::findCrossoverNear (float x, float maxDistance) const
{
    auto found = -1;
    auto best = maxDistance;
    for (int i = 0; i < numCrossovers; ++i)
    {
        const auto distance = std::abs (x - frequencyToX (frequencies[(size_t) i]));
        if (distance < best)
        {
            found = i;
            best = distance;
        }
    }
    return found;
}

void CrossoverView::moveCrossover (int index, float wantedHz, float topHz)
{
    const auto lower = index > 0 ? frequencies[(size_t) index - 1] + neighbourSpacingHz : lowestHz;
    const auto upper =
        index < numCrossovers - 1 ? frequencies[(size_t) index + 1] - neighbourSpacingHz : topHz;
    // With neighbours closer than twice the spacing the upper bound wins, so the list stays ascending.
    frequencies[(size_t) index] = wantedHz < lower ? lower : std::min (wantedHz, upper);
}

void CrossoverView::addCrossoverAt (float x)
{
    if (numCrossovers >= maxCrossovers)
        return;

    const auto frequency = xToFrequency (x);
    const auto inserted =
        (int) (std::lower_bound (frequencies.begin(), frequencies.end(), frequency) - frequencies.begin());
    frequencies.push_back (frequency);
    std::sort (frequencies.begin(), frequencies.end());
    numCrossovers = (int) frequencies.size();
    followEditedCrossover (inserted, true);

    // A drag that continues from the same press moves the new crossover.
    for (int i = 0; i < numCrossovers; ++i)
    {
        if (std::abs (frequencies[(size_t) i] - frequency) < 1.0f)
        {
            dragIndex = i;
            dragging = true;
            break;
        }
    }

    pushCrossoversToParameters();
    repaint();
}

int CrossoverView::readActiveCrossovers (Crossovers& active) const
{
    auto count = 0;
    for (const auto& id : crossoverIds())
        if (const auto* value = parameters.getRawParameterValue (id))
            if (const auto frequency = value->load(); frequency < ParameterIds::crossoverActiveBelowHz)
                active[(size_t) count++] = frequency;

    std::sort (active.begin(), active.begin() + count);
    return count;
}

void CrossoverView::refreshCrossoversFromParameters()
{
    Crossovers active;
    const auto count = readActiveCrossovers (active);
    frequencies.assign (active.begin(), active.begin() + count);
    numCrossovers = count;
}

void CrossoverView::loadCrossoversFromState()
{
    const auto count = (int) processor.getStateProperty (ParameterIds::activeCrossoversCount, 0);

    frequencies.clear();
    for (int i = 0; i < count && i < maxCrossovers; ++i)
        if (const auto* value = parameters.getRawParameterValue (crossoverIds()[(size_t) i]))
            frequencies.push_back (value->load());

    std::sort (frequencies.begin(), frequencies.end());
    numCrossovers = (int) frequencies.size();
    repaint();
}

void CrossoverView::pushCrossoversToParameters()
{
    for (int i = 0; i < maxCrossovers; ++i)
    {
        if (auto* parameter = parameters.getParameter (crossoverIds()[(size_t) i]))
        {
            const auto frequency =
                i < numCrossovers ? frequencies[(size_t) i] : ParameterIds::crossoverParkedHz;
            // Hosts see a plain edit, not a gesture; the range itself converts without snapping first.
            parameter->setValueNotifyingHost (parameter->getNormalisableRange().convertTo0to1 (frequency));
        }
    }

    processor.setStateProperty (ParameterIds::activeCrossoversCount, numCrossovers);
}

//==============================================================================
void CrossoverView::paint (juce::Graphics& g)
{
    refreshCrossoversFromParameters();

    const auto stored = (int) processor.getStateProperty (ParameterIds::selectedBand, selectedBand);
    const auto band = juce::jlimit (0, numCrossovers, stored);
    if (band != selectedBand)
    {
        selectedBand = band;
        if (onBandSelected)
            onBandSelected (band);
    }
    // Read again: the handler runs editor code, and the host may have moved parameters meanwhile.
    refreshCrossoversFromParameters();

    Crossovers shown {};
    std::copy (frequencies.begin(), frequencies.end(), shown.begin());
    const auto look = lookOf (shown, numCrossovers, selectedBand);
    if (look != preparedLook)
        prepareDrawing (look);
    // What this paint covers shows another look than the timer believes is on screen. One pixel wider
    // all round: the clip's bounds come rounded to points from a display's fractional scale.
    if (look != shownLook)
        staleArea = staleArea.getUnion (g.getClipBounds().expanded (1).getIntersection (getLocalBounds()));

    if (hovering && ! dragging && numCrossovers < maxCrossovers &&
        findCrossoverNear (hoverX, grabDistance) < 0)
        drawAddHandle (g);

    drawCrossovers (g);
    drawSelectedBand (g);
}

CrossoverView::Look CrossoverView::lookOf (const Crossovers& active, int count, int band) const
{
    Look look;
    look.frequencies = active;
    look.numCrossovers = count;
    look.selectedBand = band;
    look.dragIndex = dragIndex;
    look.highlightIndex = highlightIndex;
    look.editingIndex = editingIndex;
    look.hovering = hovering;
    look.dragging = dragging;
    look.hoverX = hoverX;
    look.width = getWidth();
    look.height = getHeight();
    return look;
}

void CrossoverView::repaintIfLookChanged()
{
    // The list and the band as the next paint will find them. A paint of only a part of the lane (under
    // the analyser's moving curve) may have drawn a new look there already, so this repaints it whole.
    Crossovers active {};
    const auto count = readActiveCrossovers (active);
    const auto stored = (int) processor.getStateProperty (ParameterIds::selectedBand, selectedBand);
    const auto look = lookOf (active, count, juce::jlimit (0, count, stored));
    if (look != shownLook)
    {
        shownLook = look;
        staleArea = {};
        repaint();
        return;
    }

    // The look is back to the one asked for, but paints in between (of the strips the analyser
    // repainted) drew another there: a change and its undoing within one period. Only those parts;
    // a paint that draws another look again marks them again.
    if (! staleArea.isEmpty())
    {
        repaint (staleArea);
        staleArea = {};
    }
}

void CrossoverView::prepareDrawing (const Look& look)
{
    preparedLook = look;

    const auto height = (float) getHeight();
    for (int i = 0; i < numCrossovers; ++i)
    {
        const auto frequency = frequencies[(size_t) i];
        const auto x = frequencyToX (frequency);
        const auto highlighted = i == dragIndex || i == highlightIndex;

        // The paths drawLine would build, kept for the frames that draw the same look.
        auto& line = linePaths[(size_t) i];
        line.clear();
        line.addLineSegment ({ x, 0.0f, x, height }, highlighted ? highlightThickness : lineThickness);
        labelTexts[(size_t) i] = juce::String (juce::roundToInt (frequency)) + " Hz";
    }

    // drawDashedLine's dashes, as one path: they share no pixel, so one fill draws what theirs would.
    handleDashes.clear();
    const juce::Line<float> handleLine (hoverX, 0.0f, hoverX, height);
    const auto delta = (handleLine.getEnd() - handleLine.getStart()).toDouble();
    const auto length = delta.getDistanceFromOrigin();
    if (length >= minimumDashedLength)
    {
        const auto perPixel = 1.0 / length;
        auto dash = 0;
        for (auto proportion = 0.0; proportion < 1.0;)
        {
            const auto start = proportion;
            proportion += handleDashLengths[(size_t) dash] * perPixel;
            dash = (dash + 1) % (int) handleDashLengths.size();
            if ((dash & 1) != 0)
                handleDashes.addLineSegment ({ handleLine.getStart() + (delta * start).toFloat(),
                                               handleLine.getStart() + (delta * juce::jmin (1.0, proportion)).toFloat() },
                                             1.0f);
        }
    }

    const auto ring = juce::Rectangle<float> (2.0f * addHandleRadius, 2.0f * addHandleRadius)
                          .withCentre ({ hoverX, addHandleY });
    // As drawEllipse draws a circle: the ring between two ellipses, filled even-odd.
    handleRing.clear();
    handleRing.addEllipse (ring.expanded (handleThickness * 0.5f));
    handleRing.addEllipse (ring.reduced (handleThickness * 0.5f));
    handleRing.setUsingNonZeroWinding (false);
    handleAcross.clear();
    handleAcross.addLineSegment ({ hoverX - plusHalfLength, addHandleY, hoverX + plusHalfLength, addHandleY },
                                 handleThickness);
    handleDown.clear();
    handleDown.addLineSegment ({ hoverX, addHandleY - plusHalfLength, hoverX, addHandleY + plusHalfLength },
                               handleThickness);
}

void CrossoverView::drawAddHandle (juce::Graphics& g) const
{
    g.setColour (handleLineColour);
    g.fillPath (handleDashes);

    g.setColour (handleColour);
    g.fillPath (handleRing);
    g.fillPath (handleAcross);
    g.fillPath (handleDown);
}

void CrossoverView::drawCrossovers (juce::Graphics& g) const
{
    g.setFont (crossoverLabelFont);

    for (int i = 0; i < numCrossovers; ++i)
    {
        const auto x = frequencyToX (frequencies[(size_t) i]);
        const auto highlighted = i == dragIndex || i == highlightIndex;

        g.setColour (highlighted ? highlightColour : crossoverColour);
        g.fillPath (linePaths[(size_t) i]);

        if (i != editingIndex)
            g.drawText (labelTexts[(size_t) i],
                        juce::Rectangle<int> ((int) x + (int) labelOffsetX, (int) labelTop, (int) labelWidth,
                                              (int) labelHeight),
                        juce::Justification::left, true);
    }
}

void CrossoverView::drawSelectedBand (juce::Graphics& g) const
{
    // The list may have changed after the band was limited to it.
    if (selectedBand < 0 || selectedBand > numCrossovers)
        return;

    const auto left = selectedBand == 0 ? 0.0f : frequencyToX (frequencies[(size_t) selectedBand - 1]);
    const auto right = selectedBand == numCrossovers ? (float) getWidth()
                                                     : frequencyToX (frequencies[(size_t) selectedBand]);
    g.setColour (selectedBandColour);
    g.fillRect (juce::Rectangle<float> (left, 0.0f, right - left, (float) getHeight()));
}

void CrossoverView::resized()
{
    if (frequencyEditor != nullptr && editingIndex >= 0 && editingIndex < numCrossovers)
        frequencyEditor->setBounds (getEditorBounds (editingIndex));
}

//==============================================================================
void CrossoverView::mouseMove (const juce::MouseEvent& event)
{
    hoverX = event.position.x;
    hovering = true;
    setMouseCursor (findCrossoverNear (hoverX, cursorDistance) >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                                                    : juce::MouseCursor::NormalCursor);
    repaint();
}

void CrossoverView::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void CrossoverView::mouseDown (const juce::MouseEvent& event)
{
    grabKeyboardFocus();
    // Every press starts idle: a crossover marked by a finished double click must not follow this press.
    dragging = false;
    dragIndex = -1;
    // Start from what the host holds now, not from the last repaint.
    refreshCrossoversFromParameters();

    const auto position = event.position;
    for (int i = 0; i < numCrossovers; ++i)
    {
        if (getLabelBounds (i).contains (position))
        {
            openFrequencyEditor (i);
            repaint();
            return;
        }
    }

    const auto near = findCrossoverNear (position.x, grabDistance);

    if (event.mods.isRightButtonDown())
    {
        if (near >= 0)
        {
            frequencies.erase (frequencies.begin() + near);
            numCrossovers = (int) frequencies.size();
            followEditedCrossover (near, false);
            pushCrossoversToParameters();
        }
        return;
    }

    if (near >= 0)
    {
        dragIndex = near;
        dragging = true;
        highlightIndex = near;
    }
    else if (hovering && numCrossovers < maxCrossovers &&
             position.getDistanceFrom ({ hoverX, addHandleY }) <= addHandleRadius)
    {
        addCrossoverAt (position.x);
    }
    else
    {
        auto band = 0;
        while (band < numCrossovers && frequencyToX (frequencies[(size_t) band]) < position.x)
            ++band;

        selectedBand = band;
        highlightIndex = -1;
        if (onBandSelected)
            onBandSelected (band);
    }

    repaint();
}

void CrossoverView::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    refreshCrossoversFromParameters();
    // The list may have shrunk under the drag (automation, a preset): then there is nothing to move.
    if (dragIndex < 0 || dragIndex >= numCrossovers)
        return;

    moveCrossover (dragIndex, xToFrequency (event.position.x), highestMovedHz);
    pushCrossoversToParameters();
    repaint();
}

void CrossoverView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    dragIndex = -1;
    repaint();
}

void CrossoverView::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Automation may have moved the crossovers since the second press read them.
    refreshCrossoversFromParameters();
    if (findCrossoverNear (event.position.x, grabDistance) < 0)
        addCrossoverAt (event.position.x);
}

void CrossoverView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Not passed on to the parent: the wheel belongs to the lane.
    refreshCrossoversFromParameters();
    const auto index = findCrossoverNear (event.position.x, grabDistance);
    if (index < 0)
        return;

    // One step per event, whatever its size: wheels and track pads differ too much to scale by delta.
    const auto step =
        (wheel.deltaY > 0.0f ? 1.0f : -1.0f) * (event.mods.isShiftDown() ? shiftStepHz : stepHz);
    moveCrossover (index, frequencies[(size_t) index] + step, highestMovedHz);
    highlightIndex = index;
    pushCrossoversToParameters();
    repaint();
}

bool CrossoverView::keyPressed (const juce::KeyPress& key)
{
    refreshCrossoversFromParameters();
    if (highlightIndex < 0 || highlightIndex >= numCrossovers)
        return false;

    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto step = mods.isShiftDown() ? shiftStepHz : stepHz;
    float direction = 0.0f;
    if (key.getKeyCode() == juce::KeyPress::rightKey)
        direction = 1.0f;
    else if (key.getKeyCode() == juce::KeyPress::leftKey)
        direction = -1.0f;
    else
        return false;

    moveCrossover (highlightIndex, frequencies[(size_t) highlightIndex] + direction * step, highestMovedHz);
    pushCrossoversToParameters();
    repaint();
    return true;
}

//==============================================================================
void CrossoverView::openFrequencyEditor (int index)
{
    editingIndex = index;
    highlightIndex = index;

    frequencyEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *frequencyEditor;
    addAndMakeVisible (editor);
    editor.setBounds (getEditorBounds (index));
    editor.setFont (labelFont());
    editor.setJustification (juce::Justification::centred);
    editor.setInputRestrictions (editorMaxDigits, "0123456789");
    editor.setText (juce::String (juce::roundToInt (frequencies[(size_t) index])), false);
    editor.setColour (juce::TextEditor::backgroundColourId, editorBackgroundColour);
    editor.setColour (juce::TextEditor::textColourId, editorTextColour);
    editor.setColour (juce::TextEditor::outlineColourId, highlightColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, highlightColour);
    editor.onReturnKey = [this] { commitFrequencyEdit(); };
    editor.onFocusLost = [this] { commitFrequencyEdit(); };
    editor.onEscapeKey = [this] { closeFrequencyEditor(); };
    editor.selectAll();
    editor.grabKeyboardFocus();
}

void CrossoverView::followEditedCrossover (int changedIndex, bool inserted)
{
    // Only while a label is edited: the press that ends the edit changes the list before the
    // editor's queued focus loss applies the typed value.
    if (editingIndex < 0)
        return;

    const auto editedRemoved = ! inserted && editingIndex == changedIndex;
    for (auto* index : { &editingIndex, &highlightIndex })
    {
        if (! inserted && *index == changedIndex)
            *index = -1;
        else if (*index >= changedIndex && *index >= 0)
            *index += inserted ? 1 : -1;
    }

    // Its crossover is gone, so the typed value names nothing.
    if (editedRemoved)
        closeFrequencyEditor();
}

void CrossoverView::commitFrequencyEdit()
{
    if (editingIndex < 0 || frequencyEditor == nullptr)
        return;

    const auto typedHz = frequencyEditor->getText().getFloatValue();
    refreshCrossoversFromParameters();
    // The list may have shrunk while the editor was open: then the typed value names no crossover.
    if (typedHz > 0.0f && editingIndex < numCrossovers)
    {
        moveCrossover (editingIndex, typedHz, highestTypedHz);
        pushCrossoversToParameters();
    }

    closeFrequencyEditor();
}

void CrossoverView::closeFrequencyEditor()
{
    editingIndex = -1;
    if (frequencyEditor != nullptr)
        frequencyEditor->setVisible (false);

    // Deleted later, never inside the editor's own callback; and only the editor this call closed,
    // not one opened since.
    juce::MessageManager::callAsync (
        [lane = juce::Component::SafePointer<CrossoverView> (this),
         closed = juce::Component::SafePointer<juce::TextEditor> (frequencyEditor.get())]
        {
            if (lane != nullptr && closed != nullptr && lane->frequencyEditor.get() == closed.getComponent())
                lane->frequencyEditor.reset();
        });

    repaint();
}
