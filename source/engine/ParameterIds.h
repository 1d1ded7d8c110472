#pragma once

#include <juce_core/juce_core.h>

/** Parameter identifiers and the texts that several parts of the plug-in share.
    The ID texts are part of the stored format: saved states and preset files carry them. */
namespace ParameterIds
{
extern const juce::String bypass;
extern const juce::String oversampling;
extern const juce::String spectrumSlope;
extern const juce::String masterVolume;
extern const juce::String presetId;
extern const juce::String defaultPresetName;
extern const juce::StringArray oversamplingChoices;
/** The band equaliser types, in choice-index order. */
extern const juce::StringArray eqTypeChoices;

/** The state tree's own properties that the editor keeps (saved with the state). */
extern const juce::Identifier selectedBand;
extern const juce::Identifier activeCrossoversCount;

constexpr int numBands = 6;
constexpr int numCrossovers = numBands - 1;
constexpr int numParameters = 99;

/** A crossover below this frequency (Hz, exclusive) splits the signal. */
constexpr float crossoverActiveBelowHz = 19900.0f;
/** Where inactive crossovers rest: the parameter's default and top of its range. */
constexpr float crossoverParkedHz = 22000.0f;

/** Each maker takes a 0-based index and returns the prefix followed by index + 1.
    They allocate, so never call them on the audio thread. */
juce::String bandAlgoID (juce::uint64 index);
juce::String bandInputID (juce::uint64 index);
juce::String bandTargetID (juce::uint64 index);
juce::String bandAsymmetryID (juce::uint64 index);
juce::String bandEffectID (juce::uint64 index);
juce::String bandCurveID (juce::uint64 index);
juce::String bandEffectActiveID (juce::uint64 index);
juce::String bandClipID (juce::uint64 index);
juce::String bandEqActiveID (juce::uint64 index);
juce::String bandEqTypeID (juce::uint64 index);
juce::String bandEqFreqID (juce::uint64 index);
juce::String bandEqGainID (juce::uint64 index);
juce::String bandEqQualityID (juce::uint64 index);
juce::String bandMixID (juce::uint64 index);
juce::String bandOutputID (juce::uint64 index);
juce::String crossoverFreqID (juce::uint64 index);
} // namespace ParameterIds
