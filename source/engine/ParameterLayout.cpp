/*
 * Builds the plug-in's parameter layout: a bypass switch, then each of the six bands' fifteen
 * parameters, each of the first five followed by its crossover frequency, and last master volume,
 * oversampling and spectrum slope. Every ID carries the same version hint. The order of additions
 * fixes the host's parameter order, and the count comes to 1 + 6 × 15 + 5 + 3 = 99.
 */
#include "PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatAttributes = juce::AudioParameterFloatAttributes;

// The version hint put on every ParameterID made here.
constexpr int parameterVersion = 1;

juce::ParameterID idFor (const juce::String& text) { return { text, parameterVersion }; }

juce::NormalisableRange<float> linearRange (float start, float end, float step)
{
    return { start, end, step };
}

// setSkewForCentre puts the centre at the middle of the normalised range, so for EQ frequency 20
// to 20000 Hz half travel reads 1000 Hz rather than about 10000 Hz.
juce::NormalisableRange<float> centredRange (float start, float end, float step, float centre)
{
    juce::NormalisableRange<float> range { start, end, step };
    range.setSkewForCentre (centre);
    return range;
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               juce::NormalisableRange<float> range, float defaultValue, const juce::String& label)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (id), name, range, defaultValue,
                                                             FloatAttributes().withLabel (label)));
}

void addBand (Layout& layout, juce::uint64 b)
{
    using namespace ParameterIds;
    // For b = 0 this is "Band 1 ", so names read "Band 1 Input", matching the 1-based number in
    // the IDs.
    const auto name = "Band " + juce::String (b + 1) + " ";

    // Algo is a whole number from 1 to 3, starting at 1.
    layout.add (std::make_unique<juce::AudioParameterInt> (idFor (bandAlgoID (b)), name + "Algo", 1, 3, 1));
    addFloat (layout, bandInputID (b), name + "Input", linearRange (0.0f, 36.0f, 0.1f), 0.0f, "dB");
    addFloat (layout, bandTargetID (b), name + "Target", linearRange (-48.0f, 12.0f, 0.1f), 0.0f, "dB");
    addFloat (layout, bandAsymmetryID (b), name + "Asymmetry", linearRange (0.8f, 2.0f, 0.1f), 1.4f, "");
    addFloat (layout, bandEffectID (b), name + "Effect", linearRange (0.0f, 100.0f, 1.0f), 0.0f, "%");
    addFloat (layout, bandCurveID (b), name + "Curve", linearRange (-50.0f, 50.0f, 0.1f), 0.0f, {});
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (bandEffectActiveID (b)), name + "Effect Active", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (bandClipID (b)), name + "Clip", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (bandEqActiveID (b)), name + "EQ Active", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (bandEqTypeID (b)), name + "EQ Type", eqTypeChoices, 0));
    addFloat (layout, bandEqFreqID (b), name + "EQ Frequency", centredRange (20.0f, 20000.0f, 1.0f, 1000.0f), 1000.0f, "Hz");
    addFloat (layout, bandEqGainID (b), name + "EQ Gain", linearRange (-48.0f, 12.0f, 0.1f), 0.0f, "dB");
    addFloat (layout, bandEqQualityID (b), name + "EQ Q", centredRange (0.1f, 18.0f, 0.01f, 0.71f), 0.71f, {});
    addFloat (layout, bandMixID (b), name + "Mix", linearRange (0.0f, 100.0f, 1.0f), 100.0f, "%");
    addFloat (layout, bandOutputID (b), name + "Output", linearRange (-48.0f, 12.0f, 0.1f), 0.0f, "dB");
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace ParameterIds;
    Layout layout;

    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (bypass), "Bypass", false));

    for (juce::uint64 b = 0; b < (juce::uint64) numBands; ++b)
    {
        addBand (layout, b);

        // The sixth band has no crossover above it. The default, crossoverParkedHz, lies above
        // crossoverActiveBelowHz, so a fresh state starts with every crossover inactive; a skew of
        // 0.35 gives low frequencies more of the control's travel.
        if (b < (juce::uint64) numCrossovers)
            addFloat (layout, crossoverFreqID (b), "Crossover " + juce::String (b + 1) + " Freq",
                      juce::NormalisableRange<float> (20.0f, crossoverParkedHz, 1.0f, 0.35f), crossoverParkedHz, "Hz");
    }

    addFloat (layout, masterVolume, "Master Volume", linearRange (-48.0f, 12.0f, 0.1f), 0.0f, "dB");
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (oversampling), "Oversampling", oversamplingChoices, 0));
    // Its choice index picks a tilt from the processor's slope table, so the five texts must stay
    // aligned with that table; it is flagged non-automatable and meta.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        idFor (spectrumSlope), "Spectrum Slope", juce::StringArray { "0", "+1.5", "+3", "+4.5", "+6" }, 0,
        juce::AudioParameterChoiceAttributes().withAutomatable (false).withMeta (true)));

    return layout;
}
