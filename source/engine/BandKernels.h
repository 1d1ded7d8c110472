#pragma once

#include "ShaperSettings.h"

/** The band chain's per-sample stages over interleaved stereo frames, in place. Every stage computes what
    the scalar chain computes, operation for operation, so the results are the same to the bit.
    Audio thread, no allocation. */
namespace BandKernels
{
enum class Curve
{
    softClip,
    tube,
    maximizer
};

/** The shaping curve for numFrames frames. makeupGains holds one gain per frame for Soft Clip, or is null
    when the makeup gain stands at settings.makeupGain. */
void shapeFrames (Curve curve, const ShaperSettings& settings, const float* makeupGains, float* frames,
                  int numFrames) noexcept;

/** Both samples of frame i times gains[i]. */
void applyRampFrames (float* frames, const float* gains, int numFrames) noexcept;

/** Times a steady gain, as AudioBuffer::applyGain does it: 1 leaves the samples alone, 0 clears them. */
void applySteadyGainFrames (float* frames, float gain, int numFrames) noexcept;

/** wet = (wet - dry) * w + dry, with w = weights[i] per frame, or the steady weight when weights is null. */
void crossfadeFrames (float* wet, const float* dry, const float* weights, float steadyWeight,
                      int numFrames) noexcept;
} // namespace BandKernels
