/*
 * Runs one band's stages over a chunk, around the shared equaliser pass. runInputStages keeps a
 * dry copy, applies the input gain and shapes the signal; runOutputStages crossfades back toward
 * the dry copy and applies the output gain. Every ramp writes its per-sample values into the same
 * gainScratch, so each ramp's values are used up before the next ramp overwrites them.
 */
#include "BandBlock.h"

namespace BandStages
{
namespace
{
// Advances the smoother one step per frame, so both channels of a frame get the same gain.
template <typename Smoother>
const float* rampValues (Smoother& smoother, float* gains, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
        gains[i] = smoother.getNextValue();
    return gains;
}

void applyGain (BandBlock::MultiplicativeSmoother& smoother, bool ramps, float* frames, float* gains,
                int numFrames) noexcept
{
    // A ramping smoother advances frame by frame. A steady one only applies its target and does
    // not advance.
    if (ramps)
        BandKernels::applyRampFrames (frames, rampValues (smoother, gains, numFrames), numFrames);
    else
        BandKernels::applySteadyGainFrames (frames, smoother.getTargetValue(), numFrames);
}
} // namespace

void runInputStages (BandBlock& block, float* frames, float* dryFrames, float* gainScratch,
                     int numFrames) noexcept
{
    if (block.needsDry)
        std::copy (frames, frames + 2 * numFrames, dryFrames);

    applyGain (*block.input, block.inputRamps, frames, gainScratch, numFrames);

    // Only Soft Clip reads the makeup gain; the other curves leave its ramp to the skip at the block's end.
    const float* makeupGains = nullptr;
    if (block.curve == BandKernels::Curve::softClip && block.makeupRamps)
        makeupGains = rampValues (block.makeup, gainScratch, numFrames);

    BandKernels::shapeFrames (block.curve, block.settings, makeupGains, frames, numFrames);
}

void runOutputStages (BandBlock& block, float* frames, const float* dryFrames, float* gainScratch,
                      int numFrames) noexcept
{
    if (block.needsDry)
    {
        // Null weights tell crossfadeFrames to use the mix target as one steady weight for every
        // frame.
        const auto* weights = block.mixRamps ? rampValues (block.mix, gainScratch, numFrames) : nullptr;
        BandKernels::crossfadeFrames (frames, dryFrames, weights, block.mix.getTargetValue(), numFrames);
    }

    applyGain (*block.output, block.outputRamps, frames, gainScratch, numFrames);
}
} // namespace BandStages
