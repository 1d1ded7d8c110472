/*
 * These are the per-algorithm control panels. Tanh shows a target knob, Tube an asymmetry knob,
 * and Inflator effect and curve knobs plus two switches. Each view builds its controls in its
 * constructor, lays them out at fixed pixel rectangles in resized, and binds them to one band's
 * parameters in attachToBand. Calling attachToBand again replaces the previous attachments, moving
 * the view to another band.
 */
#include "AlgoViews.h"

#include "KnobSetup.h"
#include "engine/ParameterIds.h"

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

// Knobs are 70 px squares starting 20 px down. The second knob sits at x 70, ending at x 140,
// which leaves 20 px before the switches at x 160.
constexpr int knobSize = 70;
constexpr int knobTop = 20;
const juce::Rectangle<int> firstKnobBounds { 0, knobTop, knobSize, knobSize };
const juce::Rectangle<int> secondKnobBounds { knobSize, knobTop, knobSize, knobSize };
// The switches are 24 px tall at y 20 and y 50, so a 6 px gap separates them.
const juce::Rectangle<int> effectButtonBounds { 160, 20, 50, 24 };
const juce::Rectangle<int> clipButtonBounds { 160, 50, 50, 24 };

/** "Bypass" gives the look-and-feel's orange toggle style; one click flips the switch. */
void addSwitch (juce::Component& owner, juce::TextButton& button, const juce::String& text)
{
    button.setComponentID ("Bypass");
    button.setButtonText (text);
    button.setToggleable (true);
    button.setClickingTogglesState (true);
    owner.addAndMakeVisible (button);
}
} // namespace

//==============================================================================
AlgoTanhView::AlgoTanhView()
{
    addCaptionedKnob (*this, targetLabel, "TARGET", targetSlider, knobLookAndFeel, " dB");
}

AlgoTanhView::~AlgoTanhView()
{
    // This clears the knob look-and-feel from the slider so the slider holds no reference to it
    // while members are destroyed.
    targetSlider.setLookAndFeel (nullptr);
}

void AlgoTanhView::resized()
{
    targetSlider.setBounds (firstKnobBounds);
}

void AlgoTanhView::attachToBand (juce::AudioProcessorValueTreeState& parameters, int band)
{
    // Assigning a new attachment destroys the previous one, so only the latest band drives the
    // knob.
    targetAttachment = std::make_unique<KnobAttachment> (
        parameters, ParameterIds::bandTargetID ((juce::uint64) band), targetSlider);
}

//==============================================================================
AlgoTubeView::AlgoTubeView()
{
    addCaptionedKnob (*this, asymmetryLabel, "ASYM", asymmetrySlider, knobLookAndFeel, {});
}

AlgoTubeView::~AlgoTubeView()
{
    asymmetrySlider.setLookAndFeel (nullptr);
}

void AlgoTubeView::resized()
{
    asymmetrySlider.setBounds (firstKnobBounds);
}

void AlgoTubeView::attachToBand (juce::AudioProcessorValueTreeState& parameters, int band)
{
    asymmetryAttachment = std::make_unique<KnobAttachment> (
        parameters, ParameterIds::bandAsymmetryID ((juce::uint64) band), asymmetrySlider);
}

//==============================================================================
AlgoInflatorView::AlgoInflatorView()
{
    addCaptionedKnob (*this, effectLabel, "EFFECT", effectSlider, knobLookAndFeel, " %");
    addCaptionedKnob (*this, curveLabel, "CURVE", curveSlider, knobLookAndFeel, {});
    addSwitch (*this, effectButton, "Effect");
    addSwitch (*this, clipButton, "Clip");
}

AlgoInflatorView::~AlgoInflatorView()
{
    // Both knobs got the look-and-feel from addCaptionedKnob, so both are cleared. The switches
    // were never given it.
    effectSlider.setLookAndFeel (nullptr);
    curveSlider.setLookAndFeel (nullptr);
}

void AlgoInflatorView::resized()
{
    effectSlider.setBounds (firstKnobBounds);
    curveSlider.setBounds (secondKnobBounds);
    effectButton.setBounds (effectButtonBounds);
    clipButton.setBounds (clipButtonBounds);
}

void AlgoInflatorView::attachToBand (juce::AudioProcessorValueTreeState& parameters, int band)
{
    using namespace ParameterIds;
    // The band index is cast because the ID functions take unsigned 64-bit band numbers.
    const auto b = (juce::uint64) band;
    effectAttachment = std::make_unique<KnobAttachment> (parameters, bandEffectID (b), effectSlider);
    // Each switch has its own parameter, separate from its neighbouring knob: effect on/off next
    // to the effect amount, and clip next to the curve.
    effectActiveAttachment =
        std::make_unique<ButtonAttachment> (parameters, bandEffectActiveID (b), effectButton);
    curveAttachment = std::make_unique<KnobAttachment> (parameters, bandCurveID (b), curveSlider);
    clipAttachment = std::make_unique<ButtonAttachment> (parameters, bandClipID (b), clipButton);
}
