#pragma once

#include "BandEqualiser.h"
#include "BandKernels.h"
#include "ShaperSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One band's work for one block: its settings, read once at the block's start, and the gain ramps, which
    run on across the chunks the block is worked through in. */
struct BandBlock
{
    using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    ShaperSettings settings;
    BandKernels::Curve curve = BandKernels::Curve::softClip;
    bool needsDry = false;
    BiquadCoefficients equaliser;

    // The band's own input and output smoothers advance sample by sample, as applyGain advances them.
    MultiplicativeSmoother* input = nullptr;
    MultiplicativeSmoother* output = nullptr;
    bool inputRamps = false, outputRamps = false;

    // Working copies: every channel follows the same makeup and mix ramps, and the band's own smoothers
    // skip once by the block length at its end.
    MultiplicativeSmoother makeup;
    LinearSmoother mix;
    bool makeupRamps = false, mixRamps = false;
};

namespace BandStages
{
/** Dry copy (when the block needs one), input gain and shaping, over numFrames interleaved frames.
    gainScratch holds at least numFrames floats. Audio thread. */
void runInputStages (BandBlock& block, float* frames, float* dryFrames, float* gainScratch,
                     int numFrames) noexcept;

/** Crossfade with the dry copy (when there is one) and output gain. Audio thread. */
void runOutputStages (BandBlock& block, float* frames, const float* dryFrames, float* gainScratch,
                      int numFrames) noexcept;
} // namespace BandStages
