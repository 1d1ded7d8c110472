#pragma once

// Driving editor components without a display: a host-like observer of what the editor sends,
// synthesised user input, and lookups of controls by what a user sees.

#include "editor/StepWheelSlider.h"
#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <mutex>
#include <vector>

namespace juce
{
// Defined by juce_events for Linux; runs one queued message, false when none was queued.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTestSupport
{
/** Runs every message queued so far (and whatever they queue). Messages are delivered in order,
    so anything posted before the call has run when it returns. */
inline void drainMessages()
{
    constexpr int limit = 100000;
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Listens to the processor as a host does and records what the plug-in sends it: values and
    gestures, except the echo of the host's own changes made through hostSets. Any thread. */
class HostProbe : private juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        value,
        gestureBegin,
        gestureEnd
    };

    struct Event
    {
        Kind kind;
        juce::String parameterID;
        float normalisedValue;
    };

    explicit HostProbe (PluginProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostProbe() override { processor.removeListener (this); }

    /** Sets a parameter's plain value the way a host does; its own notification is not recorded. */
    void hostSets (const juce::String& parameterID, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (parameterID);
        jassert (parameter != nullptr);
        hostSetsNormalised (*parameter, parameter->convertTo0to1 (plainValue));
    }

    void hostSetsNormalised (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        hostChange = { &parameter, normalisedValue };
        parameter.setValueNotifyingHost (normalisedValue);
        hostChange = { nullptr, 0.0f };
    }

    std::vector<Event> events() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return recorded;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.clear();
    }

    /** "band_algo_1 value 0.5, band_algo_1 begin" and so on, for failure messages. */
    static juce::String describe (const std::vector<Event>& events)
    {
        juce::StringArray texts;
        for (const auto& event : events)
            texts.add (event.parameterID + " " +
                       (event.kind == Kind::value
                            ? "value " + juce::String (event.normalisedValue)
                            : juce::String (event.kind == Kind::gestureBegin ? "begin" : "end")));
        return texts.isEmpty() ? juce::String ("nothing") : texts.joinIntoString (", ");
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        auto* parameter = processor.getParameters()[index];
        if (hostChange.parameter == parameter && hostChange.value == newValue)
        {
            hostChange = { nullptr, 0.0f }; // the echo of the host's own change, once
            return;
        }
        record (Kind::value, index, newValue);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        record (Kind::gestureBegin, index, 0.0f);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        record (Kind::gestureEnd, index, 0.0f);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void record (Kind kind, int index, float value)
    {
        auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.push_back (
            { kind, parameter != nullptr ? parameter->paramID : juce::String (index), value });
    }

    PluginProcessor& processor;
    mutable std::mutex mutex;
    std::vector<Event> recorded;
    /** The change the host is making on this thread, whose echo is not recorded. */
    struct HostChange
    {
        juce::AudioProcessorParameter* parameter;
        float value;
    };
    static inline thread_local HostChange hostChange { nullptr, 0.0f };
};

/** Every parameter's normalised value by ID. */
inline std::map<juce::String, float> parameterSnapshot (PluginProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withID->paramID] = withID->getValue();
    return values;
}

/** IDs whose values differ between two snapshots, sorted. */
inline juce::StringArray changedParameters (const std::map<juce::String, float>& before,
                                            const std::map<juce::String, float>& after)
{
    juce::StringArray changed;
    for (const auto& [id, value] : after)
        if (before.at (id) != value)
            changed.add (id);
    return changed;
}

/** One notch of the mouse wheel over a knob, towards the middle of its range, as a user turns it. */
inline void turnWheelOnce (juce::Slider& knob)
{
    static juce::int64 lastEventMillis = 1; // the slider ignores a repeated event time
    const juce::Time eventTime (++lastEventMillis);
    const auto upwards = knob.getValue() < 0.5 * (knob.getMinimum() + knob.getMaximum());
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(),
                                  knob.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys(), 0.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, eventTime, {}, eventTime, 1, false);
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = upwards ? 0.5f : -0.5f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    knob.mouseWheelMove (event, wheel);
}

/** A left-button event at the middle of a knob, as a user presses, holds and releases it. */
inline juce::MouseEvent knobPressEvent (juce::Slider& knob, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             centre,
             mods,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &knob,
             &knob,
             now,
             centre,
             now,
             1,
             false };
}

inline void pressAndHold (juce::Slider& knob)
{
    knob.mouseDown (knobPressEvent (knob, juce::ModifierKeys::leftButtonModifier));
}

inline void release (juce::Slider& knob)
{
    knob.mouseUp (knobPressEvent (knob, {}));
}

/** The left button, pressed at the middle of the knob and still held, has moved by (dx, dy) pixels
    from there: the drag event the framework sends the knob. */
inline void dragHeld (juce::Slider& knob, float dx, float dy)
{
    const auto press = knobPressEvent (knob, juce::ModifierKeys::leftButtonModifier);
    knob.mouseDrag (press.withNewPosition (press.position + juce::Point<float> (dx, dy)));
}

/** The parameters for which the host heard more gesture begins than ends, and any end heard before
    its begin; empty when every gesture was ended. */
inline juce::String unbalancedGestures (const std::vector<HostProbe::Event>& events)
{
    std::map<juce::String, int> open;
    juce::StringArray unbalanced;
    for (const auto& event : events)
    {
        if (event.kind == HostProbe::Kind::gestureBegin)
            ++open[event.parameterID];
        else if (event.kind == HostProbe::Kind::gestureEnd && --open[event.parameterID] < 0)
            unbalanced.add (event.parameterID + " ended before it began");
    }
    for (const auto& [id, count] : open)
        if (count > 0)
            unbalanced.add (id + " left in a gesture");
    return unbalanced.joinIntoString ("; ");
}

/** A click on a button, delivered as the framework delivers one. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    drainMessages();
}

/** A choice from a combo box's menu: the popup selects with asynchronous notification. */
inline void choose (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId);
    drainMessages();
}

/** Every descendant of root of type T, depth first. */
template <typename T>
std::vector<T*> descendantsOfType (juce::Component& root)
{
    std::vector<T*> found;
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);
        for (auto* deeper : descendantsOfType<T> (*child))
            found.push_back (deeper);
    }
    return found;
}

/** The knob under the caption a user reads above it, or nullptr. */
inline StepWheelSlider* knobCaptioned (juce::Component& root, const juce::String& caption)
{
    for (auto* label : descendantsOfType<juce::Label> (root))
        if (label->getText() == caption)
            if (auto* knob = dynamic_cast<StepWheelSlider*> (label->getAttachedComponent()))
                return knob;
    return nullptr;
}

inline juce::Label* captionOf (juce::Component& root, const juce::String& caption)
{
    for (auto* label : descendantsOfType<juce::Label> (root))
        if (label->getText() == caption && label->getAttachedComponent() != nullptr)
            return label;
    return nullptr;
}

inline juce::TextButton* buttonWithText (juce::Component& root, const juce::String& text)
{
    for (auto* button : descendantsOfType<juce::TextButton> (root))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

inline float plainValue (PluginProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace EditorTestSupport
