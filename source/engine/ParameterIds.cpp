/*
 * Defines the shared ID texts, choice lists and state-tree property names that the header
 * declares. Each band or crossover ID is built by joining a fixed prefix with the 1-based number
 * of a 0-based index.
 */
#include "ParameterIds.h"

namespace ParameterIds
{
const juce::String bypass { "bypass" };
const juce::String oversampling { "oversampling" };
const juce::String spectrumSlope { "spectrum_slope" };
const juce::String masterVolume { "master_volume" };
const juce::String presetId { "preset_id" };
const juce::String defaultPresetName { "Default" };
// Index i selects the oversampler with i half-band stages, a factor of 2 to the power i, so index
// 0 is none and index 4 is 16x; the texts must stay in that order.
const juce::StringArray oversamplingChoices { "None", "2x", "4x", "8x", "16x" };
const juce::StringArray eqTypeChoices { "Band", "Low Pass", "High Pass", "Low Shelf", "High Shelf" };
const juce::Identifier selectedBand { "selectedBand" };
const juce::Identifier activeCrossoversCount { "activeCrossoversCount" };

namespace
{
// Joins the prefix with index + 1: prefix "band_mix_" with index 0 gives "band_mix_1", and index 5
// gives "band_mix_6".
juce::String numbered (const char* prefix, juce::uint64 index)
{
    return juce::String (prefix) + juce::String (index + 1);
}
} // namespace

juce::String bandAlgoID (juce::uint64 index) { return numbered ("band_algo_", index); }
juce::String bandInputID (juce::uint64 index) { return numbered ("band_input_", index); }
juce::String bandTargetID (juce::uint64 index) { return numbered ("band_target_", index); }
juce::String bandAsymmetryID (juce::uint64 index) { return numbered ("band_asymmetry_", index); }
juce::String bandEffectID (juce::uint64 index) { return numbered ("band_effect_", index); }
juce::String bandCurveID (juce::uint64 index) { return numbered ("band_curve_", index); }
juce::String bandEffectActiveID (juce::uint64 index) { return numbered ("band_effect_active_", index); }
juce::String bandClipID (juce::uint64 index) { return numbered ("band_clip_", index); }
juce::String bandEqActiveID (juce::uint64 index) { return numbered ("band_eq_active_", index); }
// No underscore before the number: stored states spell it band_eq_type1.
juce::String bandEqTypeID (juce::uint64 index) { return numbered ("band_eq_type", index); }
juce::String bandEqFreqID (juce::uint64 index) { return numbered ("band_eq_freq_", index); }
juce::String bandEqGainID (juce::uint64 index) { return numbered ("band_eq_gain_", index); }
juce::String bandEqQualityID (juce::uint64 index) { return numbered ("band_eq_quality_", index); }
juce::String bandMixID (juce::uint64 index) { return numbered ("band_mix_", index); }
juce::String bandOutputID (juce::uint64 index) { return numbered ("band_output_", index); }
// The layout and the processor ask only for indices 0 to 4, giving crossover_freq_1 to
// crossover_freq_5.
juce::String crossoverFreqID (juce::uint64 index) { return numbered ("crossover_freq_", index); }
} // namespace ParameterIds
