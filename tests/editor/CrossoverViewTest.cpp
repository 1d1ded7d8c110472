/*
 * Drives a CrossoverView over a real PluginProcessor with synthetic mouse, wheel and key events,
 * then reads the results back from the parameters, the state tree and painted images. The fixture
 * owns the processor, a HostObserver that logs parameter notifications, and the lane, which
 * openLane wires so that band choices land in the state. Most tests call openLaneWith first, hover
 * before pressing the add handle, and repaint where a list change only takes effect when the lane
 * is next painted. The later groups change parameters between two events of one gesture and check
 * that the lane works on the values held at that moment.
 */
#include "editor/CrossoverView.h"

#include "MessagePump.h"
#include "PaintTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Bounds that openLane gives the lane; xFor, hzAt and labelX all scale by laneWidth, so changing
// it moves every x used below.
constexpr int laneWidth = 870;
constexpr int laneHeight = 350;
// The value written to parameters that hold no crossover; valuesOf fills the unused slots with it.
constexpr float parkedHz = 22000.0f;
constexpr float bodyY = 200.0f; // below the labels and the add handle
// Sizes Values; the tests expect five writes per change, so this is five.
constexpr int numCrossoverParameters = ParameterIds::numCrossovers;

using Values = std::array<float, numCrossoverParameters>;

/** The lane's axis, computed the same way in single precision. */
float xFor (float hz)
{
    const auto width = (float) laneWidth;
    // 20 Hz maps to 0 and 20 × 1100 = 22000 Hz to the full width, logarithmically; for example,
    // 1000 Hz gives 870 × ln 50 / ln 1100 ≈ 486. Frequencies outside that range clamp to the
    // edges.
    return juce::jlimit (0.0f, width, width * std::log (hz / 20.0f) / std::log (1100.0f));
}

float hzAt (float x)
{
    // The inverse of xFor, with x clamped to the lane first; for example, x = 300 gives 20 × e^(ln
    // 1100 × 0.345) ≈ 223.8 Hz, which stored turns into 224.
    return 20.0f * std::exp (std::log (1100.0f) * juce::jlimit (0.0f, 1.0f, x / (float) laneWidth));
}

/** The values as parameters store them: whole hertz. */
float stored (float hz)
{
    // Expected values go through this because the tests compare floats exactly against what the
    // parameters hold.
    return (float) juce::roundToInt (hz);
}

// Callers pass at most numCrossoverParameters values; the first entries take them in order and the
// rest stay at parkedHz, so valuesOf({}) is all parked.
Values valuesOf (std::vector<float> active)
{
    Values values;
    values.fill (parkedHz);
    for (size_t i = 0; i < active.size(); ++i)
        values[i] = active[i];
    return values;
}

/** Records what a host hears from the processor. */
struct HostObserver : public juce::AudioProcessorListener
{
    // Appends the index of each notified change in arrival order and ignores the value, so the
    // vector shows both how many writes happened and their sequence.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changedIndices.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end share one counter, so zero means neither kind of gesture call arrived.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<int> changedIndices;
    int gestures = 0;
};

// Reference colours: amber for lines and labels, cyan for the grabbed line and the editor outline,
// and tint for the translucent fill of the selected band.
const juce::Colour amber { 0xffffb300 };
const juce::Colour cyan { 0xff00e5ff };
const juce::Colour tint = juce::Colour (0xffffa500).withAlpha ((juce::uint8) 0x1f);

/** The most opaque pixel of row y within a pixel of x: anti-aliased lines spread over two columns. */
juce::Colour strongestNear (const juce::Image& image, float x, int y)
{
    juce::Colour best = juce::Colours::transparentBlack;
    // Checks columns floor(x) − 1 through floor(x) + 1; if all three are fully transparent,
    // transparent black is returned.
    for (auto column = (int) std::floor (x) - 1; column <= (int) std::floor (x) + 1; ++column)
        if (const auto pixel = image.getPixelAt (column, y); pixel.getAlpha() > best.getAlpha())
            best = pixel;
    return best;
}

int rgbDistance (juce::Colour a, juce::Colour b)
{
    // Both alphas are forced to opaque, so only the RGB difference counts, whatever the blending
    // left in alpha.
    return colourDistance (a.withAlpha (1.0f), b.withAlpha (1.0f));
}

/** The ways a user leaves the frequency editor. */
enum class Ending
{
    returnKey,
    focusLoss,
    escapeKey
};
} // namespace

// Each test gets a fresh processor with the observer attached from construction, so every notified
// change is logged, including those made during setup, until a test clears the log.
class CrossoverViewTest : public ::testing::Test
{
protected:
    CrossoverViewTest() { processor.addListener (&host); }

    ~CrossoverViewTest() override
    {
        // The lane is destroyed here, while the observer is still registered and the processor
        // still exists.
        lane.reset();
        processor.removeListener (&host);
    }

    /** Opens the lane as the editor window does: stored band in, band choices back to the state. */
    void openLane()
    {
        lane = std::make_unique<CrossoverView> (processor);
        // Installed before the band is assigned and before the first paint, so a band the lane
        // corrects while opening is still captured in reportedBands.
        lane->onBandSelected = [this] (int band)
        {
            reportedBands.push_back (band);
            processor.setStateProperty (ParameterIds::selectedBand, band);
        };
        // The stored value is passed through unclamped, defaulting to 0; the tests with 5 and −3
        // show the lane reporting and storing a band in range.
        lane->selectedBand = (int) processor.getStateProperty (ParameterIds::selectedBand, 0);
        lane->setBounds (0, 0, laneWidth, laneHeight);
        // The tests show list changes and band corrections taking effect when the lane paints, so
        // this first paint brings the new lane up to date.
        repaintLane();
    }

    /** As a host or a preset would: the given values to the first parameters, the others parked. */
    void hostSets (const std::vector<float>& active)
    {
        // Every parameter is written, so a shorter list parks the rest rather than leaving old
        // values behind.
        const auto values = valuesOf (active);
        for (size_t i = 0; i < values.size(); ++i)
            hostSetsOne ((int) i, values[i]);
    }

    void hostSetsOne (int index, float hz)
    {
        auto* parameter =
            processor.parameters.getParameter (ParameterIds::crossoverFreqID ((juce::uint64) index));
        // Converts plain hertz to the normalised range and notifies, so the observer logs the
        // index just as it logs the lane's own writes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (hz));
    }

    /** Opens the lane on these crossovers and forgets what the host heard so far. */
    void openLaneWith (const std::vector<float>& active)
    {
        hostSets (active);
        openLane();
        // Clearing after opening means hostWrites and reportedBands count only what the test
        // itself causes.
        host.changedIndices.clear();
        reportedBands.clear();
    }

    /** The plain values a host reads from the five parameter objects. */
    Values hostSees() const
    {
        Values values;
        for (size_t i = 0; i < values.size(); ++i)
        {
            auto* parameter = processor.parameters.getParameter (ParameterIds::crossoverFreqID (i));
            // Converts the normalised value back to plain hertz, the unit valuesOf and stored use.
            values[i] = parameter->convertFrom0to1 (parameter->getValue());
        }
        return values;
    }

    int storedCount() const
    {
        // Defaults to −1 so a missing property is not mistaken for a count of zero.
        return (int) processor.getStateProperty (ParameterIds::activeCrossoversCount, -1);
    }
    size_t hostWrites() const { return host.changedIndices.size(); }

    // Paints the lane into an image, which pixel tests inspect; other tests call it only for the
    // repaint's side effects.
    juce::Image repaintLane() { return paintToImage (*lane); }

    juce::MouseEvent eventAt (float x, float y,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                              int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        // The same point serves as the event position and the mouse-down position, and one
        // timestamp serves both; the lane is both event component and originator, and the final
        // flag says the mouse was not dragged.
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 { x, y },
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 lane.get(),
                 lane.get(),
                 now,
                 { x, y },
                 now,
                 clicks,
                 false };
    }

    // Moves carry no buttons, like real hovering.
    void hover (float x, float y) { lane->mouseMove (eventAt (x, y, {})); }

    void click (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        lane->mouseDown (eventAt (x, y, mods));
        // The release carries no modifiers, as a real button-up does.
        lane->mouseUp (eventAt (x, y, {}));
    }

    void rightClick (float x, float y) { click (x, y, juce::ModifierKeys::rightButtonModifier); }

    /** Both presses and the double-click call, in the order the framework sends them. */
    void doubleClick (float x, float y)
    {
        // The first press has a click count of 1 and the second a count of 2, followed by
        // mouseDoubleClick, so handlers see both presses before the double-click call.
        click (x, y);
        lane->mouseDown (eventAt (x, y, juce::ModifierKeys::leftButtonModifier, 2));
        lane->mouseUp (eventAt (x, y, {}, 2));
        lane->mouseDoubleClick (eventAt (x, y, {}, 2));
    }

    void drag (float fromX, float toX)
    {
        lane->mouseDown (eventAt (fromX, bodyY));
        // The button stays down after this single drag event; callers that need a release send
        // mouseUp themselves.
        lane->mouseDrag (eventAt (toX, bodyY));
    }

    void wheel (float x, float deltaY, bool shift = false, float deltaX = 0.0f, bool reversed = false)
    {
        // Only shift is ever set; every wheel event is sent at bodyY.
        const auto mods = shift ? juce::ModifierKeys::shiftModifier : 0;
        // The details are deltaX, deltaY, reversed, smooth and inertial; smooth and inertial are
        // always false here.
        lane->mouseWheelMove (eventAt (x, bodyY, mods), { deltaX, deltaY, reversed, false, false });
    }

    // Returns whether the lane consumed the key, which the arrow-key tests assert on.
    bool key (int keyCode, int mods = 0) { return lane->keyPressed (juce::KeyPress (keyCode, mods, 0)); }

    // The label box starts 6 px right of the line, as the editor-position test shows; 10 px more
    // lands inside it.
    float labelX (float hz) const { return xFor (hz) + 6.0f + 10.0f; }

    /** Presses the label of the crossover at hz and returns the editor it opens. */
    juce::TextEditor* editLabelOf (float hz)
    {
        // y = 30 falls inside the label band, which runs from y 24 to 40.
        click (labelX (hz), 30.0f);
        return openEditor();
    }

    juce::TextEditor* openEditor() const
    {
        // Only a visible editor counts: one the lane has hidden but not yet deleted is skipped, so
        // nullptr means editing has ended.
        for (auto* child : lane->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child);
                editor != nullptr && editor->isVisible())
                return editor;
        return nullptr;
    }

    /** Types as the keyboard would: each character through the editor's key handling. */
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // Each character is both key code and text character, so the editor's own input filtering
        // applies, as EditorTakesSixDigitsAtMost relies on.
        for (auto character : text)
            editor.keyPressed (juce::KeyPress ((int) character, 0, character));
    }

    /** Leaves the editor and runs the queued messages until its callback has hidden it. */
    bool finishEditing (juce::TextEditor& editor, Ending ending)
    {
        switch (ending)
        {
        case Ending::returnKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case Ending::escapeKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Ending::focusLoss:
            // Calls focusLost directly instead of moving focus, which works without a display.
            editor.focusLost (juce::Component::focusChangedByMouseClick);
            break;
        }
        // True once no visible editor remains; the lane may still delete the hidden editor later
        // through a posted message.
        return pumpMessagesUntil ([this] { return openEditor() == nullptr; });
    }

    bool pressReturn (juce::TextEditor& editor) { return finishEditing (editor, Ending::returnKey); }

    bool waitForEditorDeleted() const
    {
        // Stricter than the finishEditing condition: it waits until the lane has no children at
        // all, meaning the hidden editor has actually been deleted.
        return pumpMessagesUntil ([this] { return lane->getNumChildComponents() == 0; });
    }

    PluginProcessor processor;
    HostObserver host;
    std::unique_ptr<CrossoverView> lane;
    std::vector<int> reportedBands;
};

//==============================================================================
TEST_F (CrossoverViewTest, EveryUserChangeWritesAllFiveParametersThenTheCountWithoutGestures)
{
    // An empty lane, so the handle press below adds the first crossover.
    openLaneWith ({});
    std::vector<size_t> writesWhenCountChanged;
    struct CountListener : public juce::ValueTree::Listener
    {
        std::function<void()> onCount;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == ParameterIds::activeCrossoversCount)
                onCount();
        }
    } countListener;
    // Records how many parameter writes had happened each time the count property changed.
    countListener.onCount = [&] { writesWhenCountChanged.push_back (hostWrites()); };
    processor.parameters.state.addListener (&countListener);

    hover (300.0f, bodyY);
    // The hover at 300 places the handle; this press at its centre (y = 16) adds a crossover at
    // hzAt(300) ≈ 224 Hz.
    click (300.0f, 16.0f);
    processor.parameters.state.removeListener (&countListener);

    std::vector<int> crossoverIndices;
    // The expected write order is the parameter indices in crossover ID order.
    for (juce::uint64 i = 0; i < (juce::uint64) numCrossoverParameters; ++i)
        crossoverIndices.push_back (
            processor.parameters.getParameter (ParameterIds::crossoverFreqID (i))->getParameterIndex());

    EXPECT_EQ (host.changedIndices, crossoverIndices);
    // A single count change, arriving after all five parameter writes.
    EXPECT_EQ (writesWhenCountChanged, std::vector<size_t> { 5 });
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (hostSees(), valuesOf ({ stored (hzAt (300.0f)) }));
    EXPECT_EQ (storedCount(), 1);
}

//==============================================================================
struct HandlePress
{
    float x, y;
    bool adds;
};

class CrossoverViewHandle : public CrossoverViewTest, public ::testing::WithParamInterface<HandlePress>
{
};

TEST_P (CrossoverViewHandle, AddsWithinEightPixelsOfTheHandleElseSelectsABand)
{
    openLaneWith ({});
    hover (300.0f, bodyY);
    // The handle sits at the hovered x = 300 with its centre at y = 16.
    click (GetParam().x, GetParam().y);

    if (GetParam().adds)
    {
        EXPECT_EQ (hostSees(), valuesOf ({ stored (hzAt (GetParam().x)) }));
        EXPECT_EQ (storedCount(), 1);
        EXPECT_TRUE (reportedBands.empty());
    }
    else
    {
        EXPECT_EQ (hostWrites(), 0u);
        EXPECT_EQ (reportedBands, std::vector<int> { 0 });
    }
}

// Presses within a Euclidean 8 px of (300, 16) add, including exactly 8 px away; (306, 22) is 6 px
// off on both axes, √72 ≈ 8.5 px, so it only selects band 0.
INSTANTIATE_TEST_SUITE_P (
    CrossoverView, CrossoverViewHandle,
    ::testing::Values (HandlePress { 300.0f, 16.0f, true }, HandlePress { 308.0f, 16.0f, true },
                       HandlePress { 300.0f, 24.0f, true }, HandlePress { 300.0f, 24.5f, false },
                       HandlePress { 309.0f, 16.0f, false }, HandlePress { 306.0f, 22.0f, false }));

TEST_F (CrossoverViewTest, HandleNeedsTheMouseOverTheLane)
{
    openLaneWith ({});
    // No hover has happened yet, so no handle exists and this press only selects a band.
    click (300.0f, 16.0f);
    hover (300.0f, bodyY);
    // Leaving the lane removes the handle that the hover showed.
    lane->mouseExit (eventAt (300.0f, -5.0f, {}));
    click (300.0f, 16.0f);

    EXPECT_EQ (hostWrites(), 0u);
    // Both presses fall back to selecting the only band.
    EXPECT_EQ (reportedBands, (std::vector<int> { 0, 0 }));
}

TEST_F (CrossoverViewTest, HandleIsDrawnOnlyAwayFromCrossoversAndBelowFive)
{
    openLaneWith ({ 1000.0f });
    const auto handleTop = [this] (float x)
    {
        hover (x, bodyY);
        // Row 8 lies inside the handle, above the labels, so its alpha shows whether the handle is
        // drawn at the hovered x.
        return repaintLane().getPixelAt ((int) x, 8).getAlpha();
    };

    EXPECT_GT (handleTop (400.0f), 100);
    // The handle is absent 9 px from an existing line and drawn 10.5 px away.
    EXPECT_EQ (handleTop (xFor (1000.0f) + 9.0f), 0);
    EXPECT_GT (handleTop (xFor (1000.0f) + 10.5f), 100);

    hostSets ({ 100.0f, 200.0f, 400.0f, 800.0f, 1600.0f });
    // With all five crossovers in use, no handle is drawn even far from every line.
    EXPECT_EQ (handleTop (600.0f), 0);
}

TEST_F (CrossoverViewTest, HandleHidesWhileACrossoverIsDragged)
{
    openLaneWith ({});
    hover (400.0f, bodyY);
    lane->mouseDown (eventAt (400.0f, 16.0f));
    // The handle press adds a crossover at 400, and the drag carries it to 600 within the same
    // press.
    lane->mouseDrag (eventAt (600.0f, 16.0f));
    // While the drag lasts, only band 0's tint covers the handle's spot.
    EXPECT_LE (colourDistance (repaintLane().getPixelAt (400, 8), tint), 3); // band 0's tint only

    lane->mouseUp (eventAt (600.0f, 16.0f, {}));
    // After release the handle is back at the hovered x, now well away from the moved line.
    EXPECT_GT (repaintLane().getPixelAt (400, 8).getAlpha(), 100);
}

TEST_F (CrossoverViewTest, FiveCrossoversTakeNoSixth)
{
    const std::vector<float> five { 100.0f, 200.0f, 400.0f, 800.0f, 1600.0f };
    openLaneWith (five);
    hover (700.0f, bodyY);
    click (700.0f, 16.0f);
    // Neither the handle nor a double-click adds a sixth crossover.
    doubleClick (700.0f, bodyY);

    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_EQ (hostSees(), valuesOf (five));
}

//==============================================================================
TEST_F (CrossoverViewTest, DoubleClickOnTheHandleAddsOneCrossover)
{
    openLaneWith ({});
    hover (300.0f, bodyY);
    doubleClick (300.0f, 16.0f);

    // Two presses and a double-click still add exactly one crossover.
    EXPECT_EQ (hostSees(), valuesOf ({ stored (hzAt (300.0f)) }));
    EXPECT_EQ (storedCount(), 1);
}

TEST_F (CrossoverViewTest, DoubleClickAwayFromTheHandleSelectsTheBandThenAdds)
{
    openLaneWith ({ 100.0f });
    hover (300.0f, bodyY);
    // x = 500 lies right of the 100 Hz line at x ≈ 200, so both presses select band 1 before the
    // double-click adds a crossover at hzAt(500) ≈ 1119 Hz.
    doubleClick (500.0f, bodyY);

    EXPECT_EQ (reportedBands, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (hostSees(), valuesOf ({ 100.0f, stored (hzAt (500.0f)) }));
    EXPECT_EQ (storedCount(), 2);
}

TEST_F (CrossoverViewTest, CrossoverAddedByADoubleClickDoesNotFollowTheNextPress)
{
    openLaneWith ({});
    doubleClick (500.0f, bodyY);
    const auto added = hostSees();

    // This press is far from the new line, so neither it nor the drag may move the crossover the
    // double-click added.
    lane->mouseDown (eventAt (100.0f, bodyY));
    lane->mouseDrag (eventAt (120.0f, bodyY));
    lane->mouseUp (eventAt (120.0f, bodyY, {}));

    EXPECT_EQ (hostSees(), added);
}

TEST_F (CrossoverViewTest, CrossoverAddedByTheHandleFollowsTheDragOfTheSamePress)
{
    openLaneWith ({});
    hover (300.0f, bodyY);
    lane->mouseDown (eventAt (300.0f, 16.0f));
    // The press that added the crossover also grabs it, so the drag moves it to hzAt(400).
    lane->mouseDrag (eventAt (400.0f, 16.0f));

    EXPECT_EQ (hostSees(), valuesOf ({ stored (hzAt (400.0f)) }));
}

TEST_F (CrossoverViewTest, CrossoverAddedRightOfTheActiveLimitIsWrittenAndDropsOut)
{
    openLaneWith ({ 1000.0f });
    // The right edge maps to 22000 Hz, the parked value itself; it is written anyway, and the
    // count becomes 2.
    doubleClick ((float) laneWidth, bodyY);
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f, parkedHz }));
    EXPECT_EQ (storedCount(), 2);

    repaintLane();
    // After the repaint, the next change rewrites the list without that crossover, so the count
    // drops to 1.
    wheel (xFor (1000.0f), 1.0f);
    EXPECT_EQ (storedCount(), 1);
}

//==============================================================================
struct DragCase
{
    std::vector<float> start;
    float pressHz;
    float toX;
    std::vector<float> expected;
};

class CrossoverViewDrag : public CrossoverViewTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (CrossoverViewDrag, StopsAtTheBottomTheTopAndTwentyHertzShortOfANeighbour)
{
    const auto& testCase = GetParam();
    openLaneWith (testCase.start);
    // Presses exactly on the line and leaves the button down after one drag event.
    drag (xFor (testCase.pressHz), testCase.toX);

    EXPECT_EQ (hostSees(), valuesOf (testCase.expected));
    // One drag event writes all five parameters.
    EXPECT_EQ (hostWrites(), 5u);
}

// A drag below the left edge stops at 20 Hz, above the right edge at 20000 Hz (not 22000), and 20
// Hz short of a neighbour (6000 gives 4980; 900 gives 1020). Between 1000 and 1035, upward lands
// on 1035 − 20 = 1015 and downward on 1000 + 20 = 1020, both still between the neighbours.
INSTANTIATE_TEST_SUITE_P (
    CrossoverView, CrossoverViewDrag,
    ::testing::Values (
        DragCase { { 1000.0f, 5000.0f }, 1000.0f, -50.0f, { 20.0f, 5000.0f } },
        DragCase { { 1000.0f, 5000.0f }, 1000.0f, xFor (6000.0f), { 4980.0f, 5000.0f } },
        DragCase { { 1000.0f, 5000.0f }, 5000.0f, xFor (900.0f), { 1000.0f, 1020.0f } },
        DragCase { { 1000.0f, 5000.0f }, 5000.0f, laneWidth + 50.0f, { 1000.0f, 20000.0f } },
        DragCase { { 1000.0f, 5000.0f }, 1000.0f, xFor (2000.0f), { 2000.0f, 5000.0f } },
        // Neighbours closer than 40 Hz: the upper bound wins, the list stays ascending.
        DragCase { { 1000.0f, 1030.0f, 1035.0f }, 1030.0f, xFor (3000.0f), { 1000.0f, 1015.0f, 1035.0f } },
        DragCase { { 1000.0f, 1030.0f, 1035.0f }, 1030.0f, 0.0f, { 1000.0f, 1020.0f, 1035.0f } }));

TEST_F (CrossoverViewTest, HighestDraggedToTheTopLeavesTheListAtTheNextRepaint)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    // The right edge gives the 20000 Hz drag limit, and the count stays 2 until a repaint.
    drag (xFor (5000.0f), (float) laneWidth);
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f, 20000.0f }));
    EXPECT_EQ (storedCount(), 2);

    repaintLane();
    const auto writes = hostWrites();
    // After the repaint, further drags from the same press write nothing, because the crossover
    // has left the list.
    lane->mouseDrag (eventAt (xFor (3000.0f), bodyY));
    lane->mouseUp (eventAt (xFor (3000.0f), bodyY, {}));
    EXPECT_EQ (hostWrites(), writes);

    wheel (xFor (1000.0f), 1.0f);
    // The wheel step on 1000 writes the shortened list, with 20000 parked.
    EXPECT_EQ (hostSees(), valuesOf ({ 1001.0f }));
    EXPECT_EQ (storedCount(), 1);
}

TEST_F (CrossoverViewTest, StepsToTheActiveLimitDropTheHighestCrossover)
{
    openLaneWith ({ 19890.0f });
    // Shift steps by 10: 19890 becomes 19900, which this test shows already counts as beyond the
    // active limit.
    wheel (xFor (19890.0f), 1.0f, true);
    EXPECT_EQ (hostSees(), valuesOf ({ 19900.0f }));

    repaintLane();
    // After the repaint the crossover is gone, so nothing is highlighted and the arrow key is
    // refused.
    EXPECT_FALSE (key (juce::KeyPress::leftKey));
    EXPECT_EQ (hostSees(), valuesOf ({ 19900.0f }));
}

TEST_F (CrossoverViewTest, GrabsNineButNotTenPixelsAwayWhileTheResizeCursorNeedsUnderEight)
{
    openLaneWith ({ 1000.0f });
    const auto line = xFor (1000.0f);

    hover (line + 7.5f, bodyY);
    EXPECT_TRUE (lane->getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
    // The resize cursor appears within 7.5 px but not at 9 px, even though a press 9 px away still
    // grabs.
    hover (line + 9.0f, bodyY);
    EXPECT_TRUE (lane->getMouseCursor() == juce::MouseCursor::NormalCursor);

    // The press 9 px from the line grabs it, so the drag moves it to 2000.
    drag (line + 9.0f, xFor (2000.0f));
    EXPECT_EQ (hostSees(), valuesOf ({ 2000.0f }));
    lane->mouseUp (eventAt (xFor (2000.0f), bodyY, {}));

    host.changedIndices.clear();
    // 10.5 px from the line is too far to grab, so this press selects the band right of the line
    // instead.
    drag (xFor (2000.0f) + 10.5f, xFor (3000.0f));
    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_EQ (reportedBands, std::vector<int> { 1 });
}

//==============================================================================
TEST_F (CrossoverViewTest, RemovingTheHighestWithTheLastBandSelectedSelectsTheNewLastBand)
{
    openLaneWith ({ 200.0f, 2000.0f, 8000.0f });
    // Three lines make four bands; the right edge is band 3.
    click ((float) laneWidth - 5.0f, bodyY);
    EXPECT_EQ (reportedBands, std::vector<int> { 3 });

    // A right press 3 px from the line removes that crossover.
    rightClick (xFor (8000.0f) + 3.0f, bodyY);
    EXPECT_EQ (hostSees(), valuesOf ({ 200.0f, 2000.0f }));
    // The parameters and count change at once, but the band is corrected only at the next paint.
    EXPECT_EQ (storedCount(), 2);

    repaintLane();
    // The selected band no longer exists, so the new last band, 2, is reported and stored.
    EXPECT_EQ (reportedBands, (std::vector<int> { 3, 2 }));
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 2);
}

TEST_F (CrossoverViewTest, RightPressAwayFromLinesDoesNothingAndOnALabelOpensTheEditor)
{
    openLaneWith ({ 1000.0f });
    // A right press 40 px from any line changes nothing and selects nothing.
    rightClick (xFor (1000.0f) + 40.0f, bodyY);
    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_TRUE (reportedBands.empty());

    // A right press on a label opens the editor with the current value and writes nothing.
    rightClick (labelX (1000.0f), 30.0f);
    EXPECT_EQ (hostWrites(), 0u);
    ASSERT_NE (openEditor(), nullptr);
    EXPECT_EQ (openEditor()->getText(), "1000");
}

//==============================================================================
struct WheelCase
{
    float deltaY;
    bool shift;
    float deltaX;
    bool reversed;
    float expectedHz;
};

class CrossoverViewWheel : public CrossoverViewTest, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P (CrossoverViewWheel, MovesOneStepPerEventWhateverItsSize)
{
    const auto& testCase = GetParam();
    openLaneWith ({ 1000.0f });
    wheel (xFor (1000.0f), testCase.deltaY, testCase.shift, testCase.deltaX, testCase.reversed);

    EXPECT_EQ (hostSees(), valuesOf ({ testCase.expectedHz }));
}

// Whatever its size, a positive deltaY steps +1 and a zero or negative one steps −1; deltaX and
// the reversed flag do not change the direction; shift makes the step 10.
INSTANTIATE_TEST_SUITE_P (CrossoverView, CrossoverViewWheel,
                          ::testing::Values (WheelCase { 0.01f, false, 0.0f, false, 1001.0f },
                                             WheelCase { 5.0f, false, 0.0f, false, 1001.0f },
                                             WheelCase { -0.01f, false, 0.0f, false, 999.0f },
                                             WheelCase { -3.0f, false, 0.0f, false, 999.0f },
                                             WheelCase { 0.0f, false, 0.0f, false, 999.0f },
                                             WheelCase { 0.0f, false, 2.0f, false, 999.0f },
                                             WheelCase { 0.5f, false, 0.0f, true, 1001.0f },
                                             WheelCase { 0.5f, true, 0.0f, false, 1010.0f },
                                             WheelCase { -8.0f, true, 0.0f, false, 990.0f }));

TEST_F (CrossoverViewTest, WheelReachesNineNineButNotTenPixels)
{
    openLaneWith ({ 20.0f }); // its line lies exactly at x = 0
    // The only line is at x = 0; a wheel event 10 px away misses it, while 9.9 px away steps it to
    // 21.
    wheel (10.0f, 1.0f);
    EXPECT_EQ (hostWrites(), 0u);

    wheel (9.9f, 1.0f);
    EXPECT_EQ (hostSees(), valuesOf ({ 21.0f }));
}

//==============================================================================
TEST_F (CrossoverViewTest, ArrowKeysWorkOnlyAfterAHighlight)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    // Nothing is highlighted when the lane opens, so arrow keys are refused.
    EXPECT_FALSE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (hostWrites(), 0u);

    // Pressing a line highlights its crossover for the keys.
    click (xFor (1000.0f), bodyY);
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (hostSees(), valuesOf ({ 1001.0f, 5000.0f }));
    // Shift-right steps +10, from 1001 to 1011.
    EXPECT_TRUE (key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (hostSees(), valuesOf ({ 1011.0f, 5000.0f }));
    EXPECT_TRUE (key (juce::KeyPress::leftKey));
    EXPECT_EQ (hostSees(), valuesOf ({ 1010.0f, 5000.0f }));

    const auto writes = hostWrites();
    // Ctrl or alt arrows, the up key and letters are refused and write nothing.
    EXPECT_FALSE (key (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (key (juce::KeyPress::leftKey, juce::ModifierKeys::altModifier));
    EXPECT_FALSE (key (juce::KeyPress::upKey));
    EXPECT_FALSE (key ('a'));
    EXPECT_EQ (hostWrites(), writes);

    click (xFor (3000.0f), bodyY); // selects band 1 and clears the highlight
    EXPECT_FALSE (key (juce::KeyPress::rightKey));

    // The wheel highlights the line it steps, 5000 to 5001, so shift-left then takes it to 4991.
    wheel (xFor (5000.0f), 1.0f);
    EXPECT_TRUE (key (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (hostSees(), valuesOf ({ 1010.0f, 4991.0f }));

    auto* editor = editLabelOf (1010.0f);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (finishEditing (*editor, Ending::escapeKey));
    // Closing the editor with Escape leaves its crossover highlighted, so the key moves 1010 to
    // 1011.
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (hostSees(), valuesOf ({ 1011.0f, 4991.0f }));
}

//==============================================================================
TEST_F (CrossoverViewTest, PressesSelectTheBandUnderThemEvenWhenUnchanged)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    // 300 Hz lies left of the 1000 Hz line (band 0), 2000 and 2500 lie between the lines (band 1),
    // and 12000 lies right of both (band 2).
    click (xFor (300.0f), bodyY);
    click (xFor (2000.0f), bodyY);
    click (xFor (2500.0f), bodyY);
    click (xFor (12000.0f), bodyY);

    // The repeated band 1 is reported again, and pressing between lines writes no parameter.
    EXPECT_EQ (reportedBands, (std::vector<int> { 0, 1, 1, 2 }));
    EXPECT_EQ (hostWrites(), 0u);
}

TEST_F (CrossoverViewTest, WithoutCrossoversEveryPressSelectsTheOnlyBandAndTheTintCoversAll)
{
    openLaneWith ({});
    click (5.0f, bodyY);
    click ((float) laneWidth - 5.0f, bodyY);
    EXPECT_EQ (reportedBands, (std::vector<int> { 0, 0 }));

    const auto image = repaintLane();
    // With no lines, the selected band's tint reaches both edges of the lane.
    EXPECT_LE (colourDistance (image.getPixelAt (1, 300), tint), 3);
    EXPECT_LE (colourDistance (image.getPixelAt (laneWidth - 2, 300), tint), 3);
}

TEST_F (CrossoverViewTest, StoredBandBeyondTheLastIsReportedAsTheLastAndTinted)
{
    // openLane is called directly rather than openLaneWith, so the report made while opening is
    // not cleared.
    processor.setStateProperty (ParameterIds::selectedBand, 5);
    hostSets ({ 1000.0f, 5000.0f });
    openLane();

    // Two crossovers make three bands, so the stored 5 is corrected to the last band, 2, and
    // written back.
    EXPECT_EQ (reportedBands, std::vector<int> { 2 });
    EXPECT_EQ ((int) processor.getStateProperty (ParameterIds::selectedBand, -1), 2);

    const auto image = repaintLane();
    // Only band 2, above 5000 Hz, is tinted; bands 0 and 1 stay transparent at this row.
    EXPECT_LE (colourDistance (image.getPixelAt ((int) xFor (10000.0f), 300), tint), 3);
    EXPECT_EQ (image.getPixelAt ((int) xFor (2000.0f), 300).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt ((int) xFor (200.0f), 300).getAlpha(), 0);
    // A later paint does not report the band again.
    EXPECT_EQ (reportedBands, std::vector<int> { 2 });
}

TEST_F (CrossoverViewTest, StoredBandBelowZeroIsReportedAsTheFirst)
{
    // A negative stored band is corrected to band 0.
    processor.setStateProperty (ParameterIds::selectedBand, -3);
    hostSets ({ 1000.0f });
    openLane();

    EXPECT_EQ (reportedBands, std::vector<int> { 0 });
}

TEST_F (CrossoverViewTest, LinesAreAmberAndTheGrabbedOneCyan)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    auto image = repaintLane();
    for (auto hz : { 1000.0f, 5000.0f })
    {
        // Row 300 lies in the lane body below the labels.
        const auto pixel = strongestNear (image, xFor (hz), 300);
        EXPECT_GT (pixel.getAlpha(), 150);
        EXPECT_LE (rgbDistance (pixel, amber), 30) << hz;
    }

    // The label box starts 6 px right of the line at y = 24 and is 70 × 16 px.
    const auto label = image.getClippedImage ({ (int) xFor (1000.0f) + 6, 24, 70, 16 });
    auto labelPixels = 0;
    for (int y = 0; y < label.getHeight(); ++y)
        for (int x = 0; x < label.getWidth(); ++x)
            if (const auto pixel = label.getPixelAt (x, y);
                pixel.getAlpha() > 200 && rgbDistance (pixel, amber) <= 30)
                ++labelPixels;
    // More than 20 near-amber, mostly opaque pixels show the label text drawn in amber.
    EXPECT_GT (labelPixels, 20);

    // A press without release grabs the 5000 Hz line; only that line turns cyan.
    lane->mouseDown (eventAt (xFor (5000.0f), bodyY));
    image = repaintLane();
    EXPECT_LE (rgbDistance (strongestNear (image, xFor (5000.0f), 300), cyan), 30);
    EXPECT_LE (rgbDistance (strongestNear (image, xFor (1000.0f), 300), amber), 30);
}

//==============================================================================
struct TypedCase
{
    std::vector<float> start;
    float editedHz;
    juce::String typed;
    std::vector<float> expected;
};

class CrossoverViewTyped : public CrossoverViewTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P (CrossoverViewTyped, KeepsTheTypedValueWithinItsNeighboursAndTheTypedTop)
{
    const auto& testCase = GetParam();
    openLaneWith (testCase.start);
    auto* editor = editLabelOf (testCase.editedHz);
    ASSERT_NE (editor, nullptr);

    // The editor opens with its text highlighted, so Delete empties it before typing.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); // clears the selected text
    type (*editor, testCase.typed);
    // Return applies the value and hides the editor at once; deletion follows later, once messages
    // run.
    ASSERT_TRUE (pressReturn (*editor));

    EXPECT_EQ (hostSees(), valuesOf (testCase.expected));
    EXPECT_EQ (openEditor(), nullptr);
    EXPECT_TRUE (waitForEditorDeleted());
}

// The top crossover accepts typed values up to 22000 (999999 clamps there), while a lower one
// stops 20 Hz under its neighbour; 5 clamps to 20 Hz or to 20 above the lower neighbour; text with
// nothing above zero changes nothing.
INSTANTIATE_TEST_SUITE_P (
    CrossoverView, CrossoverViewTyped,
    ::testing::Values (TypedCase { { 1000.0f, 5000.0f }, 5000.0f, "21000", { 1000.0f, 21000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 1000.0f, "21000", { 4980.0f, 5000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 5000.0f, "999999", { 1000.0f, 22000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 1000.0f, "999999", { 4980.0f, 5000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 5000.0f, "3000", { 1000.0f, 3000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 1000.0f, "5", { 20.0f, 5000.0f } },
                       TypedCase { { 1000.0f, 5000.0f }, 5000.0f, "5", { 1000.0f, 1020.0f } },
                       // Nothing above 0: nothing changes.
                       TypedCase { { 1000.0f }, 1000.0f, "0", { 1000.0f } },
                       TypedCase { { 1000.0f }, 1000.0f, "000", { 1000.0f } },
                       TypedCase { { 1000.0f }, 1000.0f, "", { 1000.0f } }));

TEST_F (CrossoverViewTest, TypedValuesAboveTheActiveLimitDropTheCrossoverAtTheNextRepaint)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    auto* editor = editLabelOf (5000.0f);
    ASSERT_NE (editor, nullptr);
    // The text is still highlighted, so typing replaces it without a Delete first.
    type (*editor, "21000");
    ASSERT_TRUE (pressReturn (*editor));
    EXPECT_EQ (storedCount(), 2);

    repaintLane();
    // After the repaint only one crossover remains, so the right edge is band 1.
    click ((float) laneWidth - 1.0f, bodyY);
    EXPECT_EQ (reportedBands, std::vector<int> { 1 });
}

TEST_F (CrossoverViewTest, NothingAboveZeroWritesNothing)
{
    openLaneWith ({ 1000.0f });
    auto* editor = editLabelOf (1000.0f);
    ASSERT_NE (editor, nullptr);
    type (*editor, "0");
    ASSERT_TRUE (pressReturn (*editor));

    // No write at all, not even a rewrite of the same values.
    EXPECT_EQ (hostWrites(), 0u);
}

TEST_F (CrossoverViewTest, EditorTakesSixDigitsAtMost)
{
    openLaneWith ({ 1000.0f });
    auto* editor = editLabelOf (1000.0f);
    ASSERT_NE (editor, nullptr);
    type (*editor, "12a3.4 5-678");

    // Non-digits are dropped and only the first six digits are kept.
    EXPECT_EQ (editor->getText(), "123456");
}

TEST_F (CrossoverViewTest, EditorSitsOverTheLabelInTheLabelFontAndColours)
{
    openLaneWith ({ 1234.4f });
    // 1234.4 shows as 1234, whole hertz.
    auto* editor = editLabelOf (1234.0f);
    ASSERT_NE (editor, nullptr);

    const auto labelLeft = xFor (1234.0f) + 6.0f;
    // Two pixels larger on each side than the 70 × 16 label box at y = 24.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (juce::roundToInt (labelLeft) - 2, 23, 74, 18));
    EXPECT_EQ (editor->getText(), "1234");
    EXPECT_EQ (editor->getHighlightedText(), "1234");
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 11.0f);
    EXPECT_TRUE (editor->getFont().isBold());
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff1d2127));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), cyan);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), cyan);

    // Resizing the lane moves the open editor to the line's new x, by the same formula at the new
    // width.
    lane->setSize (1200, laneHeight);
    const auto widerLeft = 1200.0f * std::log (1234.0f / 20.0f) / std::log (1100.0f) + 6.0f;
    EXPECT_EQ (editor->getBounds().getX(), juce::roundToInt (widerLeft) - 2);
}

//==============================================================================
class CrossoverViewEditorEnding : public CrossoverViewTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P (CrossoverViewEditorEnding, ReturnAndFocusLossApplyEscapeDiscards)
{
    openLaneWith ({ 1000.0f });
    auto* editor = editLabelOf (1000.0f);
    ASSERT_NE (editor, nullptr);
    type (*editor, "2500");

    // The lane's callback hides the editor but must not delete it while it runs.
    juce::Component::SafePointer<juce::TextEditor> safeEditor (editor);
    auto existedAfterCallback = false;
    // A reference to the chosen std::function member, so the assignment below replaces the lane's
    // handler.
    auto& callback = GetParam() == Ending::escapeKey   ? editor->onEscapeKey
                     : GetParam() == Ending::returnKey ? editor->onReturnKey
                                                       : editor->onFocusLost;
    // The init-capture copies the lane's handler before the assignment overwrites it.
    callback = [&existedAfterCallback, &safeEditor, lanesCallback = callback]
    {
        lanesCallback();
        // True only if the editor is still alive but already hidden right after the lane's handler
        // returns.
        existedAfterCallback = safeEditor != nullptr && ! safeEditor->isVisible();
    };

    ASSERT_TRUE (finishEditing (*editor, GetParam()));
    EXPECT_TRUE (existedAfterCallback);
    EXPECT_TRUE (waitForEditorDeleted());

    // Escape discards the typed text; Return and focus loss apply 2500.
    if (GetParam() == Ending::escapeKey)
        EXPECT_EQ (hostWrites(), 0u);
    else
        EXPECT_EQ (hostSees(), valuesOf ({ 2500.0f }));
}

INSTANTIATE_TEST_SUITE_P (CrossoverView, CrossoverViewEditorEnding,
                          ::testing::Values (Ending::returnKey, Ending::focusLoss, Ending::escapeKey));

TEST_F (CrossoverViewTest, LabelPressWhileEditingReplacesTheEditorWithoutApplyingIt)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    juce::Component::SafePointer<juce::TextEditor> first (editLabelOf (1000.0f));
    ASSERT_NE (first.getComponent(), nullptr);
    type (*first, "3000");
    // With a display the press takes the focus first; the replaced editor's loss must come to nothing.
    first->focusLost (juce::Component::focusChangedByMouseClick);

    // Pressing another label deletes the first editor at once and leaves a single child.
    auto* second = editLabelOf (5000.0f);
    EXPECT_EQ (first.getComponent(), nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getText(), "5000");
    EXPECT_EQ (lane->getNumChildComponents(), 1);

    // Pumping runs anything queued; the replaced editor's text still writes nothing, and the new
    // editor stays open.
    pumpMessages (50);
    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_EQ (openEditor(), second);
}

//==============================================================================
// With a display the press that ends an edit takes the focus first, but the editor's focus loss
// arrives queued, after the press has changed the list.

enum class EndingPress
{
    addHandle,
    removeLine,
    grabLine
};

struct EndingPressCase
{
    std::vector<float> start;
    float editedHz;
    EndingPress press;
    float pressHz;
    std::vector<float> expected;
    float highlightedHz; // 0: no crossover highlighted
};

class CrossoverViewEndingPress : public CrossoverViewTest,
                                 public ::testing::WithParamInterface<EndingPressCase>
{
};

TEST_P (CrossoverViewEndingPress, TypedValueGoesToTheEditedCrossoverAndTheHighlightStaysOnItsCrossover)
{
    const auto& testCase = GetParam();
    openLaneWith (testCase.start);
    auto* editor = editLabelOf (testCase.editedHz);
    ASSERT_NE (editor, nullptr);
    type (*editor, "3000");

    const auto x = xFor (testCase.pressHz);
    hover (x, bodyY);
    // The editor loses focus before the press arrives, but applying the typed value waits in the
    // message queue.
    editor->focusLost (juce::Component::focusChangedByMouseClick);
    switch (testCase.press)
    {
    case EndingPress::addHandle:
        lane->mouseDown (eventAt (x, 16.0f));
        break;
    case EndingPress::removeLine:
        lane->mouseDown (eventAt (x, bodyY, juce::ModifierKeys::rightButtonModifier));
        break;
    case EndingPress::grabLine:
        lane->mouseDown (eventAt (x, bodyY));
        break;
    }
    // The queued application runs here, after the press has already changed the list.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return openEditor() == nullptr; }));
    // Released after the queue has run, without any drag.
    lane->mouseUp (eventAt (x, bodyY, {}));

    EXPECT_EQ (hostSees(), valuesOf (testCase.expected));
    const auto image = repaintLane();
    for (const auto hz : testCase.expected)
    {
        // The band's tint may lie over a line, so its colour is told by the nearer of the two.
        const auto line = strongestNear (image, xFor (hz), 300);
        EXPECT_GT (line.getAlpha(), 150) << hz;
        EXPECT_EQ (rgbDistance (line, cyan) < rgbDistance (line, amber), hz == testCase.highlightedHz)
            << hz << (hz == testCase.highlightedHz ? " should be cyan" : " should be amber");
    }
}

// Adding below or above the edited crossover or removing another one shifts its index, yet 3000
// still goes to it and it stays highlighted. Removing the edited crossover drops the typed value
// and highlights nothing; grabbing another line applies the value but highlights the grabbed line.
INSTANTIATE_TEST_SUITE_P (
    CrossoverView, CrossoverViewEndingPress,
    ::testing::Values (
        EndingPressCase{ { 1000.0f, 5000.0f },
                         5000.0f,
                         EndingPress::addHandle,
                         200.0f,
                         { stored (hzAt (xFor (200.0f))), 1000.0f, 3000.0f },
                         3000.0f },
        EndingPressCase{ { 1000.0f, 5000.0f },
                         1000.0f,
                         EndingPress::addHandle,
                         8000.0f,
                         { 3000.0f, 5000.0f, stored (hzAt (xFor (8000.0f))) },
                         3000.0f },
        EndingPressCase{ { 1000.0f, 5000.0f, 9000.0f },
                         5000.0f,
                         EndingPress::removeLine,
                         1000.0f,
                         { 3000.0f, 9000.0f },
                         3000.0f },
        EndingPressCase{ { 1000.0f, 5000.0f }, 5000.0f, EndingPress::removeLine, 5000.0f, { 1000.0f }, 0.0f },
        EndingPressCase{
            { 1000.0f, 5000.0f }, 5000.0f, EndingPress::grabLine, 1000.0f, { 1000.0f, 3000.0f }, 1000.0f }));

TEST_F (CrossoverViewTest, PostedDeletionSparesAnEditorOpenedSince)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    auto* first = editLabelOf (1000.0f);
    ASSERT_NE (first, nullptr);
    // The other label is pressed after Escape but before the deletion that Escape posts has run.
    first->onEscapeKey = [this, lanesCallback = first->onEscapeKey]
    {
        // Queued before the lane's handler posts its deletion, so the second editor opens before
        // that deletion runs, and the deletion must leave it alone.
        juce::MessageManager::callAsync ([this] { editLabelOf (5000.0f); });
        lanesCallback();
    };
    first->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    ASSERT_TRUE (pumpMessagesUntil ([this] { return openEditor() != nullptr; }));
    // Lets the posted deletion run before the second editor is checked.
    pumpMessages (50);
    auto* second = openEditor();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getText(), "5000");
    type (*second, "3000");
    ASSERT_TRUE (pressReturn (*second));
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f, 3000.0f }));
}

TEST_F (CrossoverViewTest, PostedDeletionDoesNothingOnceTheLaneIsGone)
{
    openLaneWith ({ 1000.0f });
    // Return applies the value and posts the deletion; pressReturn waits only until the editor is
    // hidden.
    ASSERT_TRUE (pressReturn (*editLabelOf (1000.0f)));
    // The lane is destroyed before its posted deletion runs; the test passes if the pumping below
    // does not crash.
    lane.reset();
    pumpMessages (50);
    SUCCEED();
}

TEST_F (CrossoverViewTest, LaneWithAnOpenEditorCanBeDeleted)
{
    openLaneWith ({ 1000.0f });
    ASSERT_NE (editLabelOf (1000.0f), nullptr);
    // Destroying the lane while an editor is open applies nothing, even after messages are pumped.
    lane.reset();
    pumpMessages (50);
    EXPECT_EQ (hostWrites(), 0u);
}

//==============================================================================
// The host or a preset moves the parameters between two events of one gesture, with no repaint between.

TEST_F (CrossoverViewTest, DragOfACrossoverTheHostRemovedIsDroppedAndNothingComesBack)
{
    openLaneWith ({ 1000.0f, 5000.0f, 9000.0f });
    lane->mouseDown (eventAt (xFor (9000.0f), bodyY));
    // The host parks the grabbed 9000 Hz crossover while the button is still down.
    hostSetsOne (2, parkedHz);
    // Only writes made by the drag are counted.
    host.changedIndices.clear();

    lane->mouseDrag (eventAt (xFor (12000.0f), bodyY));

    // The drag writes nothing, and the parked crossover stays parked.
    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f, 5000.0f }));
}

TEST_F (CrossoverViewTest, DragKeepsToTheNeighboursTheHostHoldsNow)
{
    openLaneWith ({ 1000.0f, 5000.0f, 9000.0f });
    lane->mouseDown (eventAt (xFor (1000.0f), bodyY));
    // The neighbour is now 3000 and the third crossover is gone, so the limit is 3000 − 20 = 2980
    // and the count is rewritten as 2.
    hostSetsOne (1, 3000.0f);
    hostSetsOne (2, parkedHz);

    lane->mouseDrag (eventAt (xFor (4000.0f), bodyY));

    EXPECT_EQ (hostSees(), valuesOf ({ 2980.0f, 3000.0f }));
    EXPECT_EQ (storedCount(), 2);
}

TEST_F (CrossoverViewTest, UnsortedHostValuesAreWrittenBackAscending)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    lane->mouseDown (eventAt (xFor (1000.0f), bodyY));
    // The host leaves the values out of order, 8000 then 2000.
    hostSetsOne (0, 8000.0f);
    hostSetsOne (1, 2000.0f);

    lane->mouseDrag (eventAt (xFor (3000.0f), bodyY));

    // The list is written back ascending, with the dragged crossover at 3000.
    EXPECT_EQ (hostSees(), valuesOf ({ 3000.0f, 8000.0f }));
}

TEST_F (CrossoverViewTest, WheelAndKeysAndRemovalWorkOnWhatTheHostHoldsNow)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    // The wheel step on 1000 keeps the host's 3000 rather than the 5000 the lane last saw.
    hostSetsOne (1, 3000.0f);
    wheel (xFor (1000.0f), -1.0f);
    EXPECT_EQ (hostSees(), valuesOf ({ 999.0f, 3000.0f }));
    hostSetsOne (1, 5000.0f);

    click (xFor (5000.0f), bodyY);
    // The host parks the crossover that the click just highlighted.
    hostSetsOne (1, parkedHz);
    host.changedIndices.clear();
    // With the highlighted crossover gone, keys are refused and the wheel at its old spot writes
    // nothing.
    EXPECT_FALSE (key (juce::KeyPress::rightKey));
    wheel (xFor (5000.0f), 1.0f);
    EXPECT_EQ (hostWrites(), 0u);

    hostSetsOne (1, 6000.0f);
    hostSetsOne (0, 500.0f);
    // The right press on the host's new 6000 line removes it and keeps the host's 500.
    rightClick (xFor (6000.0f), bodyY);
    EXPECT_EQ (hostSees(), valuesOf ({ 500.0f }));
    EXPECT_EQ (storedCount(), 1);
}

TEST_F (CrossoverViewTest, AddingKeepsWhatTheHostRemoved)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    // The host parks the second crossover; the addition must not bring it back.
    hostSetsOne (1, parkedHz);
    doubleClick (xFor (200.0f), bodyY);
    EXPECT_EQ (hostSees(), valuesOf ({ stored (hzAt (xFor (200.0f))), 1000.0f }));

    // The host now parks the added crossover, so the handle adds next to the remaining 1000 only.
    hostSetsOne (0, parkedHz);
    hover (xFor (3000.0f), bodyY);
    click (xFor (3000.0f), 16.0f);
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f, stored (hzAt (xFor (3000.0f))) }));
}

TEST_F (CrossoverViewTest, DoubleClickAddsToWhatTheHostHoldsAtTheDoubleClick)
{
    // The host parks or moves a crossover between the second press and the double click.
    for (const auto hostHz : { parkedHz, 7000.0f })
    {
        SCOPED_TRACE (hostHz);
        openLaneWith ({ 1000.0f, 5000.0f });
        const auto x = xFor (200.0f);
        // The presses are sent by hand so the host's change can fall between the second press and
        // the double-click call.
        click (x, bodyY);
        lane->mouseDown (eventAt (x, bodyY, juce::ModifierKeys::leftButtonModifier, 2));
        lane->mouseUp (eventAt (x, bodyY, {}, 2));
        hostSetsOne (1, hostHz);
        lane->mouseDoubleClick (eventAt (x, bodyY, {}, 2));

        std::vector<float> expected{ stored (hzAt (x)), 1000.0f };
        // A parked crossover is left out; a moved one is kept at its new value.
        if (hostHz < parkedHz)
            expected.push_back (hostHz);
        EXPECT_EQ (hostSees(), valuesOf (expected));
    }
}

TEST_F (CrossoverViewTest, TypedValueForACrossoverTheHostRemovedIsDropped)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    auto* editor = editLabelOf (5000.0f);
    ASSERT_NE (editor, nullptr);
    type (*editor, "3000");
    // The host parks the crossover being edited while the editor is still open.
    hostSetsOne (1, parkedHz);
    host.changedIndices.clear();

    ASSERT_TRUE (pressReturn (*editor));

    // Return writes nothing, still closes the editor, and leaves the host's list as it was.
    EXPECT_EQ (hostWrites(), 0u);
    EXPECT_EQ (openEditor(), nullptr);
    EXPECT_EQ (hostSees(), valuesOf ({ 1000.0f }));
}

TEST_F (CrossoverViewTest, TypedValueKeepsToTheNeighboursTheHostHoldsNow)
{
    openLaneWith ({ 1000.0f, 5000.0f });
    auto* editor = editLabelOf (1000.0f);
    ASSERT_NE (editor, nullptr);
    type (*editor, "4000");
    // The host moves the upper neighbour to 2000, so the typed 4000 stops at 2000 − 20 = 1980.
    hostSetsOne (1, 2000.0f);

    ASSERT_TRUE (pressReturn (*editor));

    EXPECT_EQ (hostSees(), valuesOf ({ 1980.0f, 2000.0f }));
}
