/*
 * Tests the per-algorithm panels through a table of their controls. Each control must move only
 * its own parameter of the bound band, and knobs must show their parameter with its unit. The
 * Maximizer switches must toggle their parameters. Destroying a panel, even while one of its knobs
 * is held, must leave no listener or open gesture behind. panelCases() lists a factory and the
 * controls for each panel, each control tied to the function that builds its parameter id from a
 * band, and forEveryKnob and operate let every test run over that table as a user would.
 */
#include "editor/AlgoViews.h"
#include "EditorTestSupport.h"
#include "editor/FilmstripView.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EditorTestSupport;

namespace
{
using PanelFactory = std::function<std::unique_ptr<AlgoInterface>()>;

// Returns a factory rather than a panel, so each case can build a fresh one.
template <typename Panel>
PanelFactory factory()
{
    return [] { return std::make_unique<Panel>(); };
}

/** A control a user reaches by its caption (knob) or its text (switch). */
struct Control
{
    const char* caption;
    bool isKnob;
    // Builds the control's parameter id from a 0-based band index.
    juce::String (*idFor) (juce::uint64);
    // Text expected after the parameter's own value text on the knob: empty for unitless knobs and
    // unused for switches.
    const char* suffix;
};

struct PanelCase
{
    const char* name;
    PanelFactory make;
    std::vector<Control> controls;
};

// Built once on first use and shared by every test in this file.
const std::vector<PanelCase>& panelCases()
{
    using namespace ParameterIds;
    static const std::vector<PanelCase> cases{
        { "Soft Clip", factory<AlgoTanhView>(), { { "TARGET", true, bandTargetID, " dB" } } },
        { "Tube", factory<AlgoTubeView>(), { { "ASYM", true, bandAsymmetryID, "" } } },
        { "Maximizer",
          factory<AlgoInflatorView>(),
          { { "EFFECT", true, bandEffectID, " %" },
            { "CURVE", true, bandCurveID, "" },
            { "Effect", false, bandEffectActiveID, "" },
            { "Clip", false, bandClipID, "" } } },
    };
    return cases;
}

/** Runs check for every knob of every panel, naming the knob in failures. */
void forEveryKnob (const std::function<void (const PanelCase&, const Control&)>& check)
{
    for (const auto& panelCase : panelCases())
        for (const auto& control : panelCase.controls)
            if (control.isKnob)
            {
                // Names the knob in any failure raised inside check.
                SCOPED_TRACE (control.caption);
                check (panelCase, control);
            }
}

/** Moves a control as a user would; returns false when the panel has no such control. */
bool operate (AlgoInterface& panel, const Control& control)
{
    // Knobs are turned by one wheel step and switches clicked once; the per-control test expects
    // that single move to change the parameter.
    if (control.isKnob)
    {
        auto* knob = knobCaptioned (panel, control.caption);
        if (knob == nullptr)
            return false;
        turnWheelOnce (*knob);
        return true;
    }

    auto* button = buttonWithText (panel, control.caption);
    if (button == nullptr)
        return false;
    click (*button);
    return true;
}
} // namespace

// Runs every control of every panel on the first and the last band, each on a fresh processor. The
// before and after snapshots must differ in exactly that control's parameter for that band, so a
// panel bound to the wrong band, or a control bound to the wrong parameter, shows as a different
// id.
TEST (AlgoViews, EachControlMovesItsOwnParameterOfTheBoundBandOnly)
{
    for (const auto& panelCase : panelCases())
        for (const int band : { 0, ParameterIds::numBands - 1 })
            for (const auto& control : panelCase.controls)
            {
                SCOPED_TRACE (juce::String (panelCase.name) + ", band " + juce::String (band + 1) + ", " +
                              control.caption);
                PluginProcessor processor;
                auto panel = panelCase.make();
                panel->setBounds (0, 0, 250, 90);
                panel->attachToBand (processor.parameters, band);

                const auto before = parameterSnapshot (processor);
                ASSERT_TRUE (operate (*panel, control));

                EXPECT_EQ (changedParameters (before, parameterSnapshot (processor)),
                           juce::StringArray (control.idFor ((juce::uint64) band)));
            }
}

// The host puts 0-based band 2's parameter at 0.75 normalised before the panel exists. Binding
// must show that plain value on the knob, and the knob's text must be the parameter's own value
// text followed by the suffix, all without any host event.
TEST (AlgoViews, KnobsShowTheirParameterWithTheUnitSuffix)
{
    forEveryKnob (
        [] (const PanelCase& panelCase, const Control& control)
        {
            PluginProcessor processor;
            HostProbe probe (processor);
            const auto id = control.idFor (2);
            probe.hostSetsNormalised (*processor.parameters.getParameter (id), 0.75f);

            auto panel = panelCase.make();
            panel->attachToBand (processor.parameters, 2);

            auto* knob = knobCaptioned (*panel, control.caption);
            ASSERT_NE (knob, nullptr);
            EXPECT_FLOAT_EQ ((float) knob->getValue(), plainValue (processor, id));
            const auto text = knob->getTextFromValue (knob->getValue());
            EXPECT_EQ (text,
                       processor.parameters.getParameter (id)->getCurrentValueAsText() + control.suffix);
            EXPECT_TRUE (probe.events().empty()) << HostProbe::describe (probe.events());
        });
}

// Both Maximizer switches start on, and each click flips the button and writes 0, then 1. The
// component id Bypass is what the test ties to the orange toggle style.
TEST (AlgoViews, EffectAndClipSwitchesStartOnAndEachClickFlipsTheirParameter)
{
    for (const auto* text : { "Effect", "Clip" })
    {
        SCOPED_TRACE (text);
        PluginProcessor processor;
        AlgoInflatorView panel;
        panel.attachToBand (processor.parameters, 1);
        const auto id = juce::String (text) == "Effect" ? ParameterIds::bandEffectActiveID (1)
                                                        : ParameterIds::bandClipID (1);

        auto* button = buttonWithText (panel, text);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getComponentID(), "Bypass") << "drawn in the orange toggle style";
        EXPECT_TRUE (button->getToggleState());

        click (*button);
        EXPECT_FALSE (button->getToggleState());
        EXPECT_EQ (plainValue (processor, id), 0.0f);

        click (*button);
        EXPECT_TRUE (button->getToggleState());
        EXPECT_EQ (plainValue (processor, id), 1.0f);
    }
}

// Builds and destroys 150 bound panels on one processor, cycling over the bands, and checks along
// the way that every knob draws with a FilmstripView. The host then moves every parameter, so any
// listener left by a destroyed panel would be called.
TEST (AlgoViews, DestroyingABoundPanelLeavesNoListenerBehind)
{
    PluginProcessor processor;
    HostProbe probe (processor);

    for (int round = 0; round < 50; ++round)
        for (const auto& panelCase : panelCases())
        {
            auto panel = panelCase.make();
            panel->setBounds (0, 0, 250, 90);
            panel->attachToBand (processor.parameters, round % ParameterIds::numBands);
            for (auto* knob : descendantsOfType<StepWheelSlider> (*panel))
                EXPECT_NE (dynamic_cast<FilmstripView*> (&knob->getLookAndFeel()), nullptr)
                    << "every knob draws the film strip";
        }

    // A listener left behind by a destroyed panel would be called here (the sanitizer build sees it).
    for (auto* parameter : processor.getParameters())
        probe.hostSetsNormalised (*dynamic_cast<juce::RangedAudioParameter*> (parameter), 0.3f);
    drainMessages();
    EXPECT_TRUE (probe.events().empty()) << HostProbe::describe (probe.events());
}

// Pressing a knob opens a gesture on its band-3 parameter. Destroying the panel while the knob is
// held must end that gesture, so unbalancedGestures reports nothing afterwards.
TEST (AlgoViews, DestroyingAPanelWhileItsKnobIsHeldEndsTheHostsGesture)
{
    forEveryKnob (
        [] (const PanelCase& panelCase, const Control& control)
        {
            PluginProcessor processor;
            HostProbe probe (processor);
            auto panel = panelCase.make();
            panel->setBounds (0, 0, 250, 90);
            panel->attachToBand (processor.parameters, 3);

            auto* knob = knobCaptioned (*panel, control.caption);
            ASSERT_NE (knob, nullptr);
            pressAndHold (*knob);
            // Confirms that the hold left exactly this parameter in an open gesture, so the check
            // after the reset has something to close.
            ASSERT_EQ (unbalancedGestures (probe.events()), control.idFor (3) + " left in a gesture");

            panel.reset();
            drainMessages();
            EXPECT_EQ (unbalancedGestures (probe.events()), juce::String())
                << HostProbe::describe (probe.events());
        });
}
