/*
 * Tests that StepWheelSlider turns each mouse-wheel event into exactly one interval step of its
 * bound parameter, up or down by the direction of the turn, and into no step when the event
 * carries no turn. Knobs are styled and attached to a real processor's parameter, and events go
 * straight to mouseWheelMove with timestamps that keep rising. The range tests walk every step of
 * skewed and linear parameters in both directions. A host listener confirms that still events
 * neither change a value nor send any notice.
 */
#include "editor/StepWheelSlider.h"
#include "engine/PluginProcessor.h"

#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool reversed = false)
{
    // Marked as not smooth and not inertial, so the details describe a discrete wheel click.
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

/** One wheel event; each gets its own time, as the framework drops repeated events. */
void turnKnob (StepWheelSlider& knob, juce::Time& eventTime, const juce::MouseWheelDetails& details)
{
    // Each call advances the shared time by 20 ms, so no two events share a timestamp.
    eventTime = eventTime + juce::RelativeTime::milliseconds (20);
    // The event sits at 35,35, the centre of the 70 by 70 knob, and names the knob as both the
    // event and the originating component.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 35.0f, 35.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob,
                                  &knob, eventTime, { 35.0f, 35.0f }, eventTime, 0, false);
    knob.mouseWheelMove (event, details);
}

void setUpAsTheEditorDoes (StepWheelSlider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 20);
    knob.setBounds (0, 0, 70, 70);
}

/** A real knob bound to "master_volume" (-48 ... 12 dB in 0.1 dB steps), as the editor binds it. */
class StepWheelSliderTest : public ::testing::Test
{
protected:
    // Runs in the constructor body, after the attachment member has already bound the knob to the
    // parameter.
    StepWheelSliderTest() { setUpAsTheEditorDoes (knob); }

    float masterDb() { return ProcessorHelpers::plain (processor, ParameterIds::masterVolume); }

    void turn (const juce::MouseWheelDetails& details) { turnKnob (knob, eventTime, details); }

    PluginProcessor processor;
    StepWheelSlider knob;
    // Declared after processor and knob, which it refers to, so both exist when it attaches.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment{ processor.parameters,
                                                                     ParameterIds::masterVolume, knob };
    juce::Time eventTime = juce::Time::getCurrentTime();
};
} // namespace

TEST_F (StepWheelSliderTest, EveryWheelEventMovesTheParameterByExactlyOneStep)
{
    struct Case
    {
        float deltaX, deltaY;
        bool reversed;
        int steps;
    };
    // The step follows the direction of the turn, never its size: 0.01 and 3.0 both move one step.
    // When the horizontal delta is larger in magnitude it decides, with negative x meaning up.
    // Equal magnitudes go by y, reversed flips the direction, and zero or NaN gives no step.
    const std::vector<Case> cases{
        { 0.0f, 0.5f, false, 1 },
        { 0.0f, 0.01f, false, 1 },
        { 0.0f, 3.0f, false, 1 },
        { 0.0f, -0.5f, false, -1 },
        { -0.3f, 0.1f, false, 1 },
        { 0.3f, 0.1f, false, -1 },
        { 0.2f, 0.2f, false, 1 },
        { 0.2f, -0.2f, false, -1 },
        { 0.0f, 0.5f, true, -1 },
        { 0.0f, 0.0f, false, 0 },
        { 0.0f, std::numeric_limits<float>::quiet_NaN(), false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaX) + ", " + juce::String (c.deltaY) +
                      (c.reversed ? " reversed" : ""));
        // Each case starts from 0 dB, so the expected value is 0.1 dB times the step count.
        ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, 0.0f);
        ASSERT_FLOAT_EQ (masterDb(), 0.0f);

        turn (wheel (c.deltaX, c.deltaY, c.reversed));
        EXPECT_NEAR (masterDb(), 0.1f * (float) c.steps, 1.0e-4f);
        // The slider's own value must agree with the parameter's value in dB.
        EXPECT_NEAR (knob.getValue(), 0.1 * c.steps, 1.0e-4);
    }
}

TEST_F (StepWheelSliderTest, StaysAtTheTopOfTheRange)
{
    // At 12 dB, the top of the range, an upward event leaves the value in place, and the downward
    // event that follows still moves exactly one step, to 11.9.
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, 12.0f);
    turn (wheel (0.0f, 0.5f));
    EXPECT_FLOAT_EQ (masterDb(), 12.0f);

    turn (wheel (0.0f, -0.5f));
    EXPECT_NEAR (masterDb(), 11.9f, 1.0e-4f);
}

TEST_F (StepWheelSliderTest, TenEventsAreTenSteps)
{
    // Ten upward events from -6 dB must end at -5 dB, since each adds 0.1 regardless of the 0.8
    // delta.
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, -6.0f);
    for (int i = 0; i < 10; ++i)
        turn (wheel (0.0f, 0.8f));
    EXPECT_NEAR (masterDb(), -5.0f, 1.0e-4f);
}

namespace
{
/** A knob set up and bound to one parameter as the editor does it, with that parameter's range. */
struct BoundKnob
{
    // Members initialise in declaration order: processor and knob exist before the attachment, and
    // range is set before steps reads it.
    explicit BoundKnob (const juce::String& id)
        : attachment (processor.parameters, id, knob),
          range (processor.parameters.getParameter (id)->getNormalisableRange()),
          steps (juce::roundToInt ((range.end - range.start) / range.interval))
    {
        setUpAsTheEditorDoes (knob);
    }

    PluginProcessor processor;
    StepWheelSlider knob;
    const juce::AudioProcessorValueTreeState::SliderAttachment attachment;
    const juce::NormalisableRange<float> range;
    const int steps;
};
} // namespace

TEST (StepWheelSliderRange, EveryEventMovesOneStepAcrossTheWholeRangeOfTheSkewedAndLinearKnobs)
{
    using namespace ParameterIds;
    // FREQ and Q are skewed: a proportional change vanishes at their flat bottom ends.
    for (const auto& id : { bandEqFreqID (0), bandEqQualityID (0), bandAsymmetryID (0), bandMixID (0) })
    {
        SCOPED_TRACE (id);
        BoundKnob bound (id);
        auto& processor = bound.processor;
        const auto& range = bound.range;
        auto eventTime = juce::Time::getCurrentTime();

        // Starts at the bottom, so the upward pass ends at the top, where the downward pass then
        // begins.
        ProcessorHelpers::setPlain (processor, id, range.start);
        for (const auto direction : { 1.0f, -1.0f })
        {
            SCOPED_TRACE (direction > 0.0f ? "upwards" : "downwards");
            juce::String firstFault;
            // One event more than there are steps: the last one finds the knob at the end.
            for (int event = 0; event <= bound.steps && firstFault.isEmpty(); ++event)
            {
                const auto before = ProcessorHelpers::plain (processor, id);
                turnKnob (bound.knob, eventTime, wheel (0.0f, 0.5f * direction));
                // Every event but the last must move the value by exactly one interval in plain
                // units, and the last must leave it at the end.
                const auto expected = event == bound.steps ? before : before + direction * range.interval;
                // The tolerance is 1% of an interval, so a partial or a double step fails.
                if (const auto after = ProcessorHelpers::plain (processor, id);
                    std::abs (after - expected) > 0.01f * range.interval)
                    firstFault = "from " + juce::String (before) + " to " + juce::String (after);
            }
            EXPECT_EQ (firstFault, juce::String());
            // After steps + 1 events, the value must sit at the end of the range in the direction
            // travelled.
            EXPECT_NEAR (ProcessorHelpers::plain (processor, id), direction > 0.0f ? range.end : range.start,
                         0.01f * range.interval);
        }
    }
}

namespace
{
/** Counts what the host would be told: parameter values and change gestures. */
struct HostNotices : juce::AudioProcessorListener
{
    // Value changes and gesture begins and ends all add to one count, while audioProcessorChanged
    // is ignored.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++notices; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++notices; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++notices; }

    int notices = 0;
};
} // namespace

TEST (StepWheelSliderRange, AWheelEventWithoutATurnMovesNoKnobAtAnyValue)
{
    using namespace ParameterIds;
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();

    // The linear master volume is checked alongside the two skewed ones.
    for (const auto& id : { bandEqFreqID (0), bandEqQualityID (0), masterVolume })
    {
        SCOPED_TRACE (id);
        BoundKnob bound (id);
        auto& processor = bound.processor;
        const auto& range = bound.range;
        auto eventTime = juce::Time::getCurrentTime();
        HostNotices host;
        processor.addListener (&host);

        int moved = 0;
        juce::String firstMove;
        for (int step = 0; step <= bound.steps; ++step)
        {
            // Visits every step value of the range, both ends included.
            ProcessorHelpers::setPlain (processor, id, range.start + (float) step * range.interval);
            const auto before = ProcessorHelpers::plain (processor, id);
            // Reset for each value, so the notices caused by setPlain itself are not counted.
            host.notices = 0;

            // Four events without a turn: zero, negative zero with reversed set, and NaN on either
            // axis.
            for (const auto& still : { wheel (0.0f, 0.0f), wheel (0.0f, -0.0f, true), wheel (notANumber, 0.0f),
                                       wheel (0.0f, notANumber) })
                turnKnob (bound.knob, eventTime, still);

            // A value counts as moved if it changed or if the host got any notice, even when the
            // value ended up unchanged.
            if (ProcessorHelpers::plain (processor, id) != before || host.notices != 0)
            {
                // Only the first offending value is kept for the failure message, while moved
                // counts them all.
                if (moved == 0)
                    firstMove = juce::String (before);
                ++moved;
            }
        }
        processor.removeListener (&host);

        EXPECT_EQ (moved, 0) << "first at " << firstMove;
    }
}
