/*
 * Tests the band strip, which shows one band at a time: its fixed knobs, the EQ switch and type
 * box, the algorithm chooser and a panel swapped in for the chosen algorithm. The fixture owns a
 * processor, a HostProbe and a strip at the editor's minimum size. mismatches() compares
 * everything the strip shows with that band's parameters and returns each difference as text, so
 * most tests assert that it is empty. The tests cover switching and clamping bands, host changes
 * from any thread, panels rebuilt or bands changed while a knob is held, the EQ type's effect on
 * GAIN, layout, painting and cleanup of replaced panels.
 */
#include "editor/BandControlView.h"
#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "PaintTesting.h"
#include "editor/AlgoEditor.h"
#include "editor/FilmstripView.h"

#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>

using namespace EditorTestSupport;
using namespace ParameterIds;

namespace
{
constexpr int stripWidth = 870; // at the editor's minimum size
constexpr int stripHeight = 140;
constexpr float alphaStep = 1.0f / 255.0f; // components keep their alpha in a byte

// Members are built in order, so the strip is made from a processor that already exists and is
// destroyed before it.
struct StripFixture
{
    StripFixture() { strip.setBounds (0, 0, stripWidth, stripHeight); }

    PluginProcessor processor;
    HostProbe probe { processor };
    BandControlView strip { processor.parameters };
};

// Returns nullptr when the strip holds no panel or more than one, so an old panel left beside the
// new one fails the tests rather than being picked.
AlgoInterface* panelOf (BandControlView& strip)
{
    const auto panels = descendantsOfType<AlgoInterface> (strip);
    return panels.size() == 1 ? panels.front() : nullptr;
}

// at() throws when the strip holds no chooser.
AlgoEditor& chooserOf (BandControlView& strip)
{
    return *descendantsOfType<AlgoEditor> (strip).at (0);
}

// The strip holds two combo boxes; the EQ type box is the one that is not the algorithm chooser.
// Throws when there is none.
juce::ComboBox& eqTypeBoxOf (BandControlView& strip)
{
    for (auto* box : descendantsOfType<juce::ComboBox> (strip))
        if (dynamic_cast<AlgoEditor*> (box) == nullptr)
            return *box;
    throw std::runtime_error ("no EQ type box");
}

// The title is found by its BAND prefix; returns an empty string when no label has it.
juce::String titleOf (BandControlView& strip)
{
    for (auto* label : descendantsOfType<juce::Label> (strip))
        if (label->getText().startsWith ("BAND "))
            return label->getText();
    return {};
}

/** Counts panels put into the strip, so a change that builds two panels shows as two. */
struct PanelWatcher : private juce::ComponentListener
{
    // Starts from the panel shown now, so only panels put in later are counted.
    explicit PanelWatcher (BandControlView& stripToWatch) : strip (stripToWatch), lastPanel (panelOf (strip))
    {
        strip.addComponentListener (this);
    }
    ~PanelWatcher() override { strip.removeComponentListener (this); }

    // Counts only when a panel is present and differs from the last one seen, so removing the old
    // panel and adding a new one, even as separate child changes, counts as one panel shown.
    void componentChildrenChanged (juce::Component&) override
    {
        auto* panel = panelOf (strip);
        if (panel != nullptr && panel != lastPanel)
            ++panelsShown;
        lastPanel = panel;
    }

    BandControlView& strip;
    AlgoInterface* lastPanel;
    int panelsShown = 0;
};

struct StripKnob
{
    const char* caption;
    juce::String (*idFor) (juce::uint64);
};

// The strip's own knobs, present whatever algorithm is chosen.
const StripKnob stripKnobs[] = { { "INPUT", bandInputID }, { "FREQ", bandEqFreqID },
                                 { "GAIN", bandEqGainID }, { "Q", bandEqQualityID },
                                 { "MIX", bandMixID },     { "OUTPUT", bandOutputID } };

/** What the panel of each algorithm id must hold: its class and its knobs and switches. */
struct PanelContent
{
    int algorithmId;
    std::function<bool (AlgoInterface*)> isRightClass;
    std::vector<StripKnob> knobs;
    std::vector<StripKnob> switches;
};

// Algorithm id 1 is the AlgoTanhView panel, 2 the AlgoInflatorView and 3 the AlgoTubeView, the
// same ids the chooser gives its items.
const std::vector<PanelContent>& panelContents()
{
    static const std::vector<PanelContent> contents{
        { 1,
          [] (AlgoInterface* p) { return dynamic_cast<AlgoTanhView*> (p) != nullptr; },
          { { "TARGET", bandTargetID } },
          {} },
        { 2,
          [] (AlgoInterface* p) { return dynamic_cast<AlgoInflatorView*> (p) != nullptr; },
          { { "EFFECT", bandEffectID }, { "CURVE", bandCurveID } },
          { { "Effect", bandEffectActiveID }, { "Clip", bandClipID } } },
        { 3,
          [] (AlgoInterface* p) { return dynamic_cast<AlgoTubeView*> (p) != nullptr; },
          { { "ASYM", bandAsymmetryID } },
          {} },
    };
    return contents;
}

// An id with no entry falls back to the first entry, as the chooser falls back to its first row.
const PanelContent& contentFor (int algorithmId)
{
    for (const auto& content : panelContents())
        if (content.algorithmId == algorithmId)
            return content;
    return panelContents().front();
}

/** Every way in which the strip does not show band (0-based) as its parameters hold it. */
juce::StringArray mismatches (BandControlView& strip, PluginProcessor& processor, int band)
{
    const auto b = (juce::uint64) band;
    juce::StringArray problems;

    // The tolerance is relative for large values and never below 1e-4; for a value of 200 it is
    // 0.02.
    auto checkKnob = [&] (juce::Component& root, const StripKnob& expected)
    {
        auto* knob = knobCaptioned (root, expected.caption);
        const auto id = expected.idFor (b);
        const auto value = plainValue (processor, id);
        if (knob == nullptr)
            problems.add (juce::String ("no knob ") + expected.caption);
        else if (std::abs (knob->getValue() - value) > 1.0e-4 * juce::jmax (1.0f, std::abs (value)))
            problems.add (juce::String (expected.caption) + " shows " + juce::String (knob->getValue()) +
                          ", " + id + " is " + juce::String (value));
    };
    // A switch counts as on when its parameter is at least 0.5.
    auto checkSwitch = [&] (juce::Component& root, const char* text, const juce::String& id)
    {
        auto* button = buttonWithText (root, text);
        if (button == nullptr)
            problems.add (juce::String ("no switch ") + text);
        else if (button->getToggleState() != (plainValue (processor, id) >= 0.5f))
            problems.add (juce::String (text) + " shows " + (button->getToggleState() ? "on" : "off") + ", " +
                          id + " is " + juce::String (plainValue (processor, id)));
    };

    if (titleOf (strip) != "BAND " + juce::String (band + 1))
        problems.add ("title reads " + titleOf (strip));
    for (const auto& knob : stripKnobs)
        checkKnob (strip, knob);
    checkSwitch (strip, "EQ", bandEqActiveID (b));

    // EQ type items have ids one above the choice index, so type 4 shows as item 5.
    const auto eqTypeId = (int) plainValue (processor, bandEqTypeID (b)) + 1;
    if (eqTypeBoxOf (strip).getSelectedId() != eqTypeId)
        problems.add ("EQ type shows item " + juce::String (eqTypeBoxOf (strip).getSelectedId()));

    // The algorithm parameter's plain value is the chooser's item id itself.
    const auto algorithmId = (int) plainValue (processor, bandAlgoID (b));
    if (chooserOf (strip).getSelectedId() != algorithmId)
        problems.add ("chooser shows " + juce::String (chooserOf (strip).getSelectedId()) +
                      " for algorithm " + juce::String (algorithmId));

    auto* panel = panelOf (strip);
    const auto& content = contentFor (algorithmId);
    // isRightClass(nullptr) is false, so a missing panel also returns here before *panel is used;
    // its controls would otherwise all be reported as missing.
    if (! content.isRightClass (panel))
    {
        problems.add ("wrong panel for algorithm " + juce::String (algorithmId));
        return problems;
    }
    for (const auto& knob : content.knobs)
        checkKnob (*panel, knob);
    for (const auto& button : content.switches)
        checkSwitch (*panel, button.caption, button.idFor (b));
    return problems;
}

/** Gives every band parameter of every band a value of its own, away from the defaults. */
void giveBandsDistinctValues (HostProbe& probe)
{
    for (juce::uint64 b = 0; b < (juce::uint64) numBands; ++b)
    {
        const auto n = (float) b;
        probe.hostSets (bandAlgoID (b), b == 2 ? 2.0f : 1.0f);
        probe.hostSets (bandInputID (b), 3.0f + n);
        probe.hostSets (bandTargetID (b), -6.0f - n);
        probe.hostSets (bandAsymmetryID (b), 1.0f + 0.1f * n);
        probe.hostSets (bandEffectID (b), 20.0f + n);
        probe.hostSets (bandCurveID (b), 10.0f + n);
        probe.hostSets (bandEffectActiveID (b), b % 2 == 0 ? 1.0f : 0.0f);
        probe.hostSets (bandClipID (b), b % 2 == 0 ? 0.0f : 1.0f);
        probe.hostSets (bandEqActiveID (b), b % 2 == 0 ? 1.0f : 0.0f);
        probe.hostSets (bandEqTypeID (b), b % 2 == 0 ? 4.0f : 3.0f); // shelves, so GAIN turns
        probe.hostSets (bandEqFreqID (b), 200.0f + 100.0f * n);
        probe.hostSets (bandEqGainID (b), -3.0f - n);
        probe.hostSets (bandEqQualityID (b), 1.0f + 0.5f * n);
        probe.hostSets (bandMixID (b), 50.0f + n);
        probe.hostSets (bandOutputID (b), -2.0f - n);
    }
}

/** The IDs of the parameters changed since the snapshot, joined into text a failure message can show. */
juce::String changedSince (const std::map<juce::String, float>& snapshot, PluginProcessor& processor)
{
    return changedParameters (snapshot, parameterSnapshot (processor)).joinIntoString (", ");
}

/** What a user does to one control, and the parameter of the shown band it must move. */
struct UserAction
{
    const char* description;
    std::function<void (BandControlView&)> perform;
    // Builds, from the shown band, the id that the action must change.
    juce::String (*idFor) (juce::uint64);
};

// The caption pointer must outlive the returned function, which holds it rather than a copy of the
// text; string literals do.
std::function<void (BandControlView&)> turnKnob (const char* caption)
{
    return [caption] (BandControlView& strip) { turnWheelOnce (*knobCaptioned (strip, caption)); };
}

std::function<void (BandControlView&)> clickSwitch (const char* text)
{
    return [text] (BandControlView& strip) { click (*buttonWithText (strip, text)); };
}
} // namespace

// Starting on band 0 with every band distinct, showing band 2 must make the strip match band 2
// without writing any parameter or sending any host event. After that, each user action must
// change only the matching band-2 parameter. EFFECT, CURVE and the two switches belong to the
// algorithm-2 panel that band 2 starts with. The two chooser picks swap panels so that ASYM, then
// TARGET, exist to be turned.
TEST (BandControlView, AfterSwitchingFromBand1To3EveryControlMovesBand3Only)
{
    StripFixture fixture;
    giveBandsDistinctValues (fixture.probe);
    auto& strip = fixture.strip;
    drainMessages();
    // The strip is built showing band 0, so it must already match band 0 before any setBand.
    ASSERT_TRUE (mismatches (strip, fixture.processor, 0).isEmpty())
        << mismatches (strip, fixture.processor, 0).joinIntoString ("; ");

    const auto beforeSwitch = parameterSnapshot (fixture.processor);
    strip.setBand (2);
    drainMessages();

    EXPECT_TRUE (mismatches (strip, fixture.processor, 2).isEmpty())
        << mismatches (strip, fixture.processor, 2).joinIntoString ("; ");
    EXPECT_EQ (changedParameters (beforeSwitch, parameterSnapshot (fixture.processor)), juce::StringArray())
        << "band 1 keeps its values through the switch";
    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());

    // Item 1 of the EQ type box is choice 0, which differs from band 2's type 4, so the choice is
    // a real write.
    const UserAction actions[] = {
        { "INPUT knob", turnKnob ("INPUT"), bandInputID },
        { "EQ button", clickSwitch ("EQ"), bandEqActiveID },
        { "EQ type", [] (BandControlView& s) { choose (eqTypeBoxOf (s), 1); }, bandEqTypeID },
        { "FREQ knob", turnKnob ("FREQ"), bandEqFreqID },
        { "GAIN knob", turnKnob ("GAIN"), bandEqGainID },
        { "Q knob", turnKnob ("Q"), bandEqQualityID },
        { "MIX knob", turnKnob ("MIX"), bandMixID },
        { "OUTPUT knob", turnKnob ("OUTPUT"), bandOutputID },
        { "EFFECT knob", turnKnob ("EFFECT"), bandEffectID },
        { "CURVE knob", turnKnob ("CURVE"), bandCurveID },
        { "Effect switch", clickSwitch ("Effect"), bandEffectActiveID },
        { "Clip switch", clickSwitch ("Clip"), bandClipID },
        { "chooser", [] (BandControlView& s) { choose (chooserOf (s), 3); }, bandAlgoID },
        { "ASYM knob", turnKnob ("ASYM"), bandAsymmetryID },
        { "chooser again", [] (BandControlView& s) { choose (chooserOf (s), 1); }, bandAlgoID },
        { "TARGET knob", turnKnob ("TARGET"), bandTargetID },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.description);
        const auto before = parameterSnapshot (fixture.processor);
        action.perform (strip);
        EXPECT_EQ (changedParameters (before, parameterSnapshot (fixture.processor)),
                   juce::StringArray (action.idFor (2)));
    }

    // Band 1 is no longer followed.
    const auto inputShown = knobCaptioned (strip, "INPUT")->getValue();
    // Band 0's INPUT moves from 3 to 30, but the knob must keep showing band 2's value.
    fixture.probe.hostSets (bandInputID (0), 30.0f);
    drainMessages();
    EXPECT_EQ (knobCaptioned (strip, "INPUT")->getValue(), inputShown);
}

// Showing band 2 again must replace the panel with a new one, which the old SafePointer shows by
// going null, yet change no parameter and send nothing to the host.
TEST (BandControlView, ShowingTheShownBandAgainRebuildsWithoutChangingAnything)
{
    StripFixture fixture;
    giveBandsDistinctValues (fixture.probe);
    fixture.strip.setBand (2);
    drainMessages();
    fixture.probe.clear();
    const juce::Component::SafePointer<AlgoInterface> oldPanel (panelOf (fixture.strip));
    const auto before = parameterSnapshot (fixture.processor);

    fixture.strip.setBand (2);
    drainMessages();

    EXPECT_EQ (oldPanel.getComponent(), nullptr) << "a new panel replaces the old one";
    EXPECT_NE (panelOf (fixture.strip), nullptr);
    EXPECT_EQ (changedParameters (before, parameterSnapshot (fixture.processor)), juce::StringArray());
    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
    EXPECT_TRUE (mismatches (fixture.strip, fixture.processor, 2).isEmpty());
}

// Requests below 0 clamp to band 0, and requests above 5 clamp to the last of the six bands, 5.
TEST (BandControlView, BandOutsideTheSixIsBroughtIntoRange)
{
    const struct
    {
        int requested;
        int shown;
    } cases[] = { { 9, 5 }, { 6, 5 }, { -1, 0 }, { -40, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        StripFixture fixture;
        giveBandsDistinctValues (fixture.probe);
        fixture.strip.setBand (c.requested);
        drainMessages();
        EXPECT_TRUE (mismatches (fixture.strip, fixture.processor, c.shown).isEmpty())
            << mismatches (fixture.strip, fixture.processor, c.shown).joinIntoString ("; ");
    }
}

// A host change of the shown band's algorithm must swap the panel exactly once and select the
// matching chooser item. From another thread the swap arrives through the message queue, so
// messages are pumped until the Tube panel appears before the panels are counted.
TEST (BandControlView, HostChangeOfTheShownAlgorithmSwapsThePanelOnceAndSendsNothingBack)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    strip.setBand (2);
    drainMessages();

    {
        SCOPED_TRACE ("from the message thread");
        PanelWatcher watcher (strip);
        fixture.probe.hostSets (bandAlgoID (2), 2.0f);
        drainMessages();
        EXPECT_NE (dynamic_cast<AlgoInflatorView*> (panelOf (strip)), nullptr);
        EXPECT_EQ (watcher.panelsShown, 1);
        EXPECT_EQ (chooserOf (strip).getSelectedId(), 2);
        EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
    }
    {
        SCOPED_TRACE ("from another thread");
        PanelWatcher watcher (strip);
        std::thread host ([&] { fixture.probe.hostSets (bandAlgoID (2), 3.0f); });
        host.join();
        EXPECT_TRUE (
            pumpMessagesUntil ([&] { return dynamic_cast<AlgoTubeView*> (panelOf (strip)) != nullptr; }));
        drainMessages();
        EXPECT_EQ (watcher.panelsShown, 1);
        EXPECT_EQ (chooserOf (strip).getSelectedId(), 3);
        EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
    }
}

// Band 2 shows the algorithm-1 panel, so TARGET exists; holding it opens a gesture. When the host
// switches band 2 to algorithm 2 that panel goes away, and its gesture must be ended.
TEST (BandControlView, HostChangeOfTheShownAlgorithmWhileAPanelKnobIsHeldEndsItsGesture)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    strip.setBand (2);
    drainMessages();

    auto* target = knobCaptioned (strip, "TARGET");
    ASSERT_NE (target, nullptr);
    pressAndHold (*target);
    ASSERT_EQ (unbalancedGestures (fixture.probe.events()), bandTargetID (2) + " left in a gesture");

    fixture.probe.hostSets (bandAlgoID (2), 2.0f);
    drainMessages();
    ASSERT_NE (dynamic_cast<AlgoInflatorView*> (panelOf (strip)), nullptr);
    EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
        << HostProbe::describe (fixture.probe.events());
}

// For each strip knob, the knob is held and dragged on band 0, then band 3 is shown mid-drag. The
// band change must end the gesture, the rest of the drag must write nothing, and the knob must
// show band 3's value. A new press must then drag band 3 a small way from its own value.
TEST (BandControlView, BandChangeUnderAHeldStripKnobEndsItsDragAndWritesNothingOfTheOldBand)
{
    for (const auto& stripKnob : stripKnobs)
    {
        SCOPED_TRACE (stripKnob.caption);
        StripFixture fixture;
        auto& strip = fixture.strip;
        const auto heldID = stripKnob.idFor (0);
        const auto shownID = stripKnob.idFor (3);
        auto* shownParameter = fixture.processor.parameters.getParameter (shownID);
        if (juce::String (stripKnob.caption) == "INPUT")
        {
            // As reproduced: band 1's 30 dB came out as 30.1 dB in band 4 after one pixel.
            fixture.probe.hostSets (heldID, 30.0f);
            fixture.probe.hostSets (shownID, 2.0f);
        }
        else
        {
            // Apart from INPUT, the two bands sit far apart at 0.9 and 0.2 normalised, so a value
            // carried over from band 0 would stand out.
            fixture.probe.hostSetsNormalised (*fixture.processor.parameters.getParameter (heldID), 0.9f);
            fixture.probe.hostSetsNormalised (*shownParameter, 0.2f);
        }
        strip.setBand (0);
        drainMessages();

        auto* knob = knobCaptioned (strip, stripKnob.caption);
        ASSERT_NE (knob, nullptr);
        pressAndHold (*knob);
        dragHeld (*knob, 0.0f, -1.0f);
        ASSERT_EQ (unbalancedGestures (fixture.probe.events()), heldID + " left in a gesture");

        // As a restored "selectedBand" reaches the strip while the user still holds the knob.
        strip.setBand (3);
        drainMessages();
        EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
            << "the change ends the drag: " << HostProbe::describe (fixture.probe.events());

        const auto afterChange = parameterSnapshot (fixture.processor);
        const auto shownValue = plainValue (fixture.processor, shownID);
        dragHeld (*knob, 0.0f, -2.0f);
        dragHeld (*knob, 3.0f, -12.0f);
        release (*knob);
        drainMessages();
        EXPECT_EQ (changedSince (afterChange, fixture.processor), juce::String())
            << "the rest of the drag moves nothing";
        EXPECT_EQ (plainValue (fixture.processor, shownID), shownValue);
        EXPECT_FLOAT_EQ ((float) knob->getValue(), shownValue) << "the knob shows the new band";
        EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
            << HostProbe::describe (fixture.probe.events());

        // The next press drags from the new band's own value.
        fixture.probe.clear();
        pressAndHold (*knob);
        dragHeld (*knob, 0.0f, -5.0f);
        release (*knob);
        // Normalised distance from band 3's value. A drag started from band 0's 0.9 instead of
        // band 3's 0.2 would give about 0.7, well outside the bound below.
        const auto moved = shownParameter->getValue() - shownParameter->convertTo0to1 (shownValue);
        EXPECT_GT (moved, 0.0f);
        EXPECT_LT (moved, 0.1f) << "five pixels move a small part of the travel";
        EXPECT_EQ (changedSince (afterChange, fixture.processor), shownID);
        EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
            << HostProbe::describe (fixture.probe.events());
    }
}

// TARGET is held on band 2, which is set to algorithm 1 and -30, and then the panel is rebuilt
// either by a host algorithm change or by showing band 4. The gesture must end, and the rest of
// the drag, sent to the knob now under the pointer, must change nothing and leave that knob
// showing its own parameter's value.
TEST (BandControlView, PanelRebuiltUnderAHeldKnobTakesNoValueFromTheRestOfTheDrag)
{
    const struct
    {
        const char* description;
        std::function<void (StripFixture&)> rebuild;
        const char* captionUnderPointer; // in the new panel, where TARGET was
        juce::String idUnderPointer;
    } rebuilds[] = {
        { "the host changes the shown band's algorithm",
          [] (StripFixture& f) { f.probe.hostSets (bandAlgoID (2), 2.0f); }, "EFFECT", bandEffectID (2) },
        { "another band is shown", [] (StripFixture& f) { f.strip.setBand (4); }, "TARGET",
          bandTargetID (4) },
    };

    for (const auto& rebuild : rebuilds)
    {
        SCOPED_TRACE (rebuild.description);
        StripFixture fixture;
        auto& strip = fixture.strip;
        giveBandsDistinctValues (fixture.probe);
        fixture.probe.hostSets (bandAlgoID (2), 1.0f);
        fixture.probe.hostSets (bandTargetID (2), -30.0f);
        strip.setBand (2);
        drainMessages();

        auto* target = knobCaptioned (strip, "TARGET");
        ASSERT_NE (target, nullptr);
        // TARGET's centre in strip coordinates, taken before the rebuild so the new panel can be
        // searched at the same point.
        const auto pointer = strip.getLocalPoint (target, target->getLocalBounds().getCentre());
        pressAndHold (*target);
        dragHeld (*target, 0.0f, -1.0f);
        ASSERT_EQ (unbalancedGestures (fixture.probe.events()), bandTargetID (2) + " left in a gesture");

        rebuild.rebuild (fixture);
        drainMessages();
        EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
            << HostProbe::describe (fixture.probe.events());

        // The framework sends the rest of the drag to the knob that was pressed; should it reach the
        // knob that the new panel has under the pointer, that knob must not move either.
        const auto afterRebuild = parameterSnapshot (fixture.processor);
        strip.setVisible (true); // components find what is under a point only when shown
        // getComponentAt returns the deepest visible child at the point; it must be a slider, and
        // exactly the knob expected in the new panel.
        auto* underPointer = dynamic_cast<juce::Slider*> (strip.getComponentAt (pointer));
        ASSERT_NE (underPointer, nullptr);
        ASSERT_EQ (underPointer, knobCaptioned (strip, rebuild.captionUnderPointer));
        dragHeld (*underPointer, 0.0f, -2.0f);
        dragHeld (*underPointer, 3.0f, -12.0f);
        release (*underPointer);
        drainMessages();

        EXPECT_EQ (changedSince (afterRebuild, fixture.processor), juce::String());
        EXPECT_FLOAT_EQ ((float) underPointer->getValue(),
                         plainValue (fixture.processor, rebuild.idUnderPointer));
        EXPECT_EQ (unbalancedGestures (fixture.probe.events()), juce::String())
            << HostProbe::describe (fixture.probe.events());
    }
}

// Host changes to the algorithm of bands 0, 1, 3 and 5 must neither swap the panel of the shown
// band 2 nor move its chooser, which stays on 1, and must send nothing to the host.
TEST (BandControlView, AlgorithmChangeOfAnotherBandChangesNothingInTheStrip)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    strip.setBand (0); // first shown band 1, so its chooser binding has been replaced
    strip.setBand (2);
    drainMessages();
    PanelWatcher watcher (strip);
    auto* panel = panelOf (strip);

    // Each band goes to 2 and then to 3, so both non-default panels' ids pass through.
    for (const juce::uint64 otherBand : { 0u, 1u, 3u, 5u })
    {
        fixture.probe.hostSets (bandAlgoID (otherBand), 2.0f);
        fixture.probe.hostSets (bandAlgoID (otherBand), 3.0f);
    }
    drainMessages();

    EXPECT_EQ (watcher.panelsShown, 0);
    EXPECT_EQ (panelOf (strip), panel);
    EXPECT_EQ (chooserOf (strip).getSelectedId(), 1);
    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
}

// GAIN is enabled and fully opaque only for the Band and shelf types. For Low Pass and High Pass
// it is disabled and drawn at 0.35 alpha, and its label fades the same way but stays enabled. Each
// type is checked when set by the host, when chosen in the box and when the band is shown again.
TEST (BandControlView, GainKnobOnlyForBandAndShelfTypes)
{
    const struct
    {
        int choiceIndex;
        const char* name;
        bool gainEnabled;
    } cases[] = { { 0, "Band", true },
                  { 1, "Low Pass", false },
                  { 2, "High Pass", false },
                  { 3, "Low Shelf", true },
                  { 4, "High Shelf", true } };

    StripFixture fixture;
    auto& strip = fixture.strip;
    strip.setBand (1);
    auto* gainKnob = knobCaptioned (strip, "GAIN");
    auto* gainLabel = captionOf (strip, "GAIN");
    ASSERT_NE (gainKnob, nullptr);

    auto expectGain = [&] (bool enabled)
    {
        EXPECT_EQ (gainKnob->isEnabled(), enabled);
        const auto alpha = enabled ? 1.0f : 0.35f;
        EXPECT_NEAR (gainKnob->getAlpha(), alpha, alphaStep);
        EXPECT_NEAR (gainLabel->getAlpha(), alpha, alphaStep);
        EXPECT_TRUE (gainLabel->isEnabled()) << "only the label's look changes";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Moves to the next index first, with 4 wrapping to 0, so setting the tested type is
        // always a change.
        fixture.probe.hostSets (bandEqTypeID (1), (float) ((c.choiceIndex + 1) % 5)); // away first
        fixture.probe.hostSets (bandEqTypeID (1), (float) c.choiceIndex);
        drainMessages();
        {
            SCOPED_TRACE ("set by the host");
            expectGain (c.gainEnabled);
        }

        fixture.probe.hostSets (bandEqTypeID (1), (float) ((c.choiceIndex + 1) % 5));
        drainMessages();
        // Box item ids are the choice index plus one.
        choose (eqTypeBoxOf (strip), c.choiceIndex + 1);
        {
            SCOPED_TRACE ("chosen by the user");
            EXPECT_EQ (plainValue (fixture.processor, bandEqTypeID (1)), (float) c.choiceIndex);
            expectGain (c.gainEnabled);
        }

        strip.setBand (1);
        {
            SCOPED_TRACE ("when the band is shown");
            expectGain (c.gainEnabled);
        }
    }
}

// For each algorithm, band 0 is set to it, and every visible component of the strip, of which
// there must be more than 20, must lie inside the 870 by 140 bounds.
TEST (BandControlView, EveryControlLiesInsideTheStripAtTheEditorsMinimumSize)
{
    for (const auto& content : panelContents())
    {
        SCOPED_TRACE ("algorithm " + juce::String (content.algorithmId));
        StripFixture fixture;
        fixture.probe.hostSets (bandAlgoID (0), (float) content.algorithmId);
        drainMessages();
        ASSERT_TRUE (content.isRightClass (panelOf (fixture.strip)));

        const auto inside = fixture.strip.getLocalBounds();
        auto descendants = descendantsOfType<juce::Component> (fixture.strip);
        EXPECT_GT (descendants.size(), 20u);
        for (auto* component : descendants)
        {
            if (! component->isVisible())
                continue;
            const auto area = fixture.strip.getLocalArea (component, component->getLocalBounds());
            EXPECT_TRUE (inside.contains (area))
                << typeid (*component).name() << " '" << component->getName() << "' at " << area.toString();
        }
    }
}

// At x = 120, 450 and 700, the separator colour, white at alpha 0x12 over the backdrop, must run
// from y = 16 down to h - 16 within a colour distance of 2. The plain backdrop must show above and
// below that run, and also 3 pixels to the right, so the line does not reach x + 3.
TEST (BandControlView, PaintsBackdropAndThreeSeparators)
{
    StripFixture fixture;
    const auto image = paintToImage (fixture.strip);
    const juce::Colour backdrop { 0xff181a1d };
    const auto separator = backdrop.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x12));

    for (const int x : { 120, 450, 700 })
    {
        SCOPED_TRACE (x);
        EXPECT_LE (colourDistance (image.getPixelAt (x, 100), separator), 2);
        EXPECT_LE (colourDistance (image.getPixelAt (x, 16), separator), 2) << "from y = 16";
        EXPECT_LE (colourDistance (image.getPixelAt (x, 10), backdrop), 2) << "not above y = 16";
        // y = 126 lies below h - 16 = 124.
        EXPECT_LE (colourDistance (image.getPixelAt (x, stripHeight - 14), backdrop), 2)
            << "not below h - 16";
        EXPECT_LE (colourDistance (image.getPixelAt (x + 3, 100), backdrop), 2);
    }
}

// Replaces panels 180 times through setAlgorithm, setBand and host algorithm changes, keeping a
// SafePointer to each panel seen; afterwards only the current panel may still be alive. Every knob
// must draw with a FilmstripView, and knobs of the current panel must use a look other than the
// strip's.
TEST (BandControlView, ReplacingPanelsManyTimesLeavesNothingBehind)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    std::vector<juce::Component::SafePointer<AlgoInterface>> panels;

    for (int round = 0; round < 60; ++round)
    {
        strip.setAlgorithm (round % 4); // 0 shows the Soft Clip panel
        panels.emplace_back (panelOf (strip));
        strip.setBand (round % numBands);
        panels.emplace_back (panelOf (strip));
        // Sets the band just shown to algorithms 1, 2 and 3 in turn, so some rounds swap that
        // band's panel and others do not.
        fixture.probe.hostSets (bandAlgoID ((juce::uint64) (round % numBands)), (float) (1 + round % 3));
        panels.emplace_back (panelOf (strip));
    }
    drainMessages();

    auto* current = panelOf (strip);
    ASSERT_NE (current, nullptr);
    for (const auto& panel : panels)
        EXPECT_TRUE (panel == nullptr || panel.getComponent() == current) << "an old panel is still alive";

    auto& stripLook = knobCaptioned (strip, "INPUT")->getLookAndFeel();
    for (auto* knob : descendantsOfType<StepWheelSlider> (strip))
    {
        EXPECT_NE (dynamic_cast<FilmstripView*> (&knob->getLookAndFeel()), nullptr) << "draws the film strip";
        if (current->isParentOf (knob))
        {
            EXPECT_NE (&knob->getLookAndFeel(), &stripLook) << "a panel's knobs use the panel's own look";
        }
    }

    // Attachments of the destroyed panels would hear these (the sanitizer build sees any such call).
    fixture.probe.clear();
    for (auto* parameter : fixture.processor.getParameters())
        fixture.probe.hostSetsNormalised (*dynamic_cast<juce::RangedAudioParameter*> (parameter), 0.4f);
    drainMessages();
    EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
    // Paints the strip once more over its final state, so drawing code also runs after all the
    // replacements.
    paintToImage (strip);
}

// For six normalised values, each sent from the message thread and from another thread, the host
// sets every band_ parameter ending in 4, which is 0-based band 3. The strip must come to match
// once messages are pumped, and then nothing may have been written back or sent to the host.
TEST (BandControlView, HostValuesFromAnyThreadShowAndAreNeverWrittenBack)
{
    const float normalisedValues[] = { 0.0f, 0.05f, 0.333f, 0.5f, 0.87f, 1.0f };

    StripFixture fixture;
    auto& strip = fixture.strip;
    strip.setBand (3);
    drainMessages();

    for (const auto value : normalisedValues)
        for (const bool fromOtherThread : { false, true })
        {
            SCOPED_TRACE (juce::String (value) +
                          (fromOtherThread ? " from another thread" : " from the message thread"));
            auto setBand4 = [&]
            {
                for (auto* parameter : fixture.processor.getParameters())
                {
                    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    if (ranged->paramID.endsWith ("4") && ranged->paramID.startsWith ("band_"))
                        fixture.probe.hostSetsNormalised (*ranged, value);
                }
            };
            if (fromOtherThread)
                std::thread (setBand4).join();
            else
                setBand4();
            // Taken right after the host's sets, so any write-back made by the strip while it
            // catches up shows as a changed parameter.
            const auto hostState = parameterSnapshot (fixture.processor);

            EXPECT_TRUE (
                pumpMessagesUntil ([&] { return mismatches (strip, fixture.processor, 3).isEmpty(); }))
                << mismatches (strip, fixture.processor, 3).joinIntoString ("; ");
            drainMessages();
            EXPECT_EQ (changedParameters (hostState, parameterSnapshot (fixture.processor)),
                       juce::StringArray());
            EXPECT_TRUE (fixture.probe.events().empty()) << HostProbe::describe (fixture.probe.events());
        }
}
