/*
 * Block kernels for one band: the three shaping curves over interleaved stereo frames, plus steady
 * gain, gain ramp and crossfade loops. Tube and Maximizer are SSE forms of their curves; they are
 * built once per call from the settings and applied four floats at a time by forEachFourFloats.
 * Soft Clip calls the scalar shapeSoftClip for each sample, so it is the only curve that can take
 * a per-sample makeup gain. shapeFrames picks the kernel by the block's Curve.
 */
#include "BandKernels.h"

#include "ShapingCurves.h"
#include "StereoFrames.h"

namespace BandKernels
{
namespace
{
inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    // Bitwise blend: each mask lane is all ones or all zeros, as the SSE comparisons produce them.
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// Comparisons in the scalar curve's order, so NaN passes through unchanged.
inline __m128 limitTo (__m128 x, __m128 limit, __m128 negativeLimit) noexcept
{
    // A NaN compares false both times, so it falls through to x.
    return select (_mm_cmplt_ps (x, negativeLimit), negativeLimit,
                   select (_mm_cmplt_ps (limit, x), limit, x));
}

// Runs op on four floats at a time, then on a last odd frame.
template <typename Op>
void forEachFourFloats (float* frames, int numFrames, Op op) noexcept
{
    const auto numFloats = 2 * numFrames;
    int i = 0;
    // Four floats are two stereo frames. A final odd frame is two floats and goes through the
    // frame load and store.
    for (; i + 4 <= numFloats; i += 4)
        _mm_storeu_ps (frames + i, op (_mm_loadu_ps (frames + i)));
    if (i < numFloats)
        StereoFrames::storeFrame (frames + i, op (StereoFrames::loadFrame (frames + i)));
}

struct Tube
{
    __m128 ceiling, asymmetry, one, zero;

    explicit Tube (const ShaperSettings& settings)
        : ceiling (_mm_set1_ps (ShapingConstants::tubePositiveCeiling)),
          asymmetry (_mm_set1_ps (settings.asymmetry)), one (_mm_set1_ps (1.0f)), zero (_mm_setzero_ps())
    {
    }

    __m128 operator() (__m128 x) const noexcept
    {
        // Positive side: x / (1 + (x / ceiling)^4)^(1/4), with two square roots giving the fourth
        // root.
        const auto a = _mm_div_ps (x, ceiling);
        const auto a4 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (a, a), a), a);
        const auto positive = _mm_div_ps (x, _mm_sqrt_ps (_mm_sqrt_ps (_mm_add_ps (one, a4))));
        // Negative side: x / (1 - x / asymmetry), the asymmetric half of the curve.
        const auto negative = _mm_div_ps (x, _mm_sub_ps (one, _mm_div_ps (x, asymmetry)));
        // Both sides are computed for every lane and chosen by sign; zero takes the positive side.
        return select (_mm_cmpge_ps (x, zero), positive, negative);
    }
};

struct Maximizer
{
    // The curve's factors that depend on the block's settings only, computed as the scalar curve does.
    __m128 limit, negativeLimit, p1, p2, p3, k, two, one, minusOne, zero, signBit, effect, dryShare;
    bool clipOn, shaping;

    explicit Maximizer (const ShaperSettings& settings)
    {
        using namespace ShapingConstants;
        // Float switches are read as booleans by comparing with 0.5.
        clipOn = settings.clip > 0.5f;
        // Written as not-below, so a NaN switch counts as on.
        shaping = ! (settings.effectActive < 0.5f);
        const auto lim = clipOn ? maximizerClipLimit : maximizerOpenLimit;
        const auto e = limitBetween (settings.effectPercent, 0.0f, maximizerMaxEffectPercent) * 0.01f;
        const auto c = limitBetween (settings.curve, -maximizerMaxCurve, maximizerMaxCurve);

        limit = _mm_set1_ps (lim);
        negativeLimit = _mm_set1_ps (-lim);
        p1 = _mm_set1_ps (0.01f * c + 1.5f);
        p2 = _mm_set1_ps (0.02f * c);
        p3 = _mm_set1_ps (0.01f * c - 0.5f);
        // Example: curve 0 gives p1 = 1.5, p2 = 0, p3 = -0.5 and k = 0.0625.
        k = _mm_set1_ps (0.0625f - 0.0025f * c + 0.000025f * c * c);
        two = _mm_set1_ps (2.0f);
        one = _mm_set1_ps (1.0f);
        minusOne = _mm_set1_ps (-1.0f);
        zero = _mm_setzero_ps();
        signBit = _mm_set1_ps (-0.0f);
        effect = _mm_set1_ps (e * maximizerEffectScale);
        dryShare = _mm_set1_ps (1.0f - e);
    }

    __m128 operator() (__m128 x) const noexcept
    {
        const auto x1 = limitTo (x, limit, negativeLimit);
        if (! shaping)
            return x1;

        // Clearing the sign bit gives |x1|. The curve shapes the magnitude and the sign is put
        // back below.
        const auto g = _mm_andnot_ps (signBit, x1);
        const auto g2 = _mm_mul_ps (g, g);
        const auto g3 = _mm_mul_ps (g2, g);
        const auto g4 = _mm_mul_ps (g3, g);
        const auto inner = _mm_sub_ps (
            _mm_add_ps (_mm_sub_ps (_mm_mul_ps (p1, g), _mm_mul_ps (p2, g2)), _mm_mul_ps (p3, g3)),
            _mm_mul_ps (_mm_add_ps (_mm_sub_ps (g2, _mm_mul_ps (two, g3)), g4), k));
        const auto outer = _mm_sub_ps (_mm_mul_ps (two, g), g2);
        const auto belowOne = _mm_cmplt_ps (g, one);
        const auto belowTwo = _mm_cmplt_ps (g, two);
        // Piecewise in the magnitude: the polynomial below 1, 2g - g^2 from 1 up to 2, and 0 from
        // 2 on, because neither mask is set there.
        const auto y =
            _mm_or_ps (_mm_and_ps (belowOne, inner), _mm_and_ps (_mm_andnot_ps (belowOne, belowTwo), outer));

        const auto s = select (_mm_cmpge_ps (x1, zero), one, minusOne);
        // out = sign * y * effect + (1 - e) * x1: the shaped part scaled by the effect share, plus
        // the clipped input's dry share.
        const auto out = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (s, y), effect), _mm_mul_ps (dryShare, x1));
        return clipOn ? limitTo (out, one, minusOne) : out;
    }
};

// The scalar curve itself: any other tanh, however close, changes the output by more than a rounding
// once a band's equaliser sits far below the oversampled rate, where its own rounding noise is large.
void softClipFrames (const ShaperSettings& settings, const float* makeupGains, float* frames,
                     int numFrames) noexcept
{
    auto sampleSettings = settings;
    for (int i = 0; i < numFrames; ++i)
    {
        // Null makeupGains keeps the block's steady makeup gain from the settings.
        if (makeupGains != nullptr)
            sampleSettings.makeupGain = makeupGains[i];
        frames[2 * i] = shapeSoftClip (frames[2 * i], sampleSettings);
        frames[2 * i + 1] = shapeSoftClip (frames[2 * i + 1], sampleSettings);
    }
}
} // namespace

void shapeFrames (Curve curve, const ShaperSettings& settings, const float* makeupGains, float* frames,
                  int numFrames) noexcept
{
    switch (curve)
    {
    case Curve::tube:
        forEachFourFloats (frames, numFrames, Tube (settings));
        break;
    case Curve::maximizer:
        forEachFourFloats (frames, numFrames, Maximizer (settings));
        break;
    case Curve::softClip:
        softClipFrames (settings, makeupGains, frames, numFrames);
        break;
    }
}

void applyRampFrames (float* frames, const float* gains, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        frames[2 * i] *= gains[i];
        frames[2 * i + 1] *= gains[i];
    }
}

void applySteadyGainFrames (float* frames, float gain, int numFrames) noexcept
{
    // Unity gain leaves the frames as they are. Zero writes zeros outright, so a NaN or infinite
    // sample does not survive as 0 * NaN.
    if (gain == 1.0f)
        return;

    if (gain == 0.0f)
    {
        std::fill (frames, frames + 2 * numFrames, 0.0f);
        return;
    }

    for (int i = 0; i < 2 * numFrames; ++i)
        frames[i] *= gain;
}

void crossfadeFrames (float* wet, const float* dry, const float* weights, float steadyWeight,
                      int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        const auto w = weights != nullptr ? weights[i] : steadyWeight;
        for (int j = 2 * i; j < 2 * i + 2; ++j)
            wet[j] = (wet[j] - dry[j]) * w + dry[j];
    }
}
} // namespace BandKernels
