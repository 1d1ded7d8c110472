#pragma once

#include "ShaperSettings.h"

#include <cmath>

/** One shaping curve: a sample in, a sample out, in single precision. Pure, allocation-free, audio thread.
    Defined here so that the band chain's per-block loops can inline them. */
using ShapeFunction = float (*) (float sample, const ShaperSettings& settings);

namespace ShapingConstants
{
constexpr float tubePositiveCeiling = 0.67f;
constexpr float maximizerClipLimit = 1.0f;
constexpr float maximizerOpenLimit = 2.0f;
// Slightly below 1 (bit pattern 0x3f7ffff8), so a fully applied curve peaks just under full scale.
constexpr float maximizerEffectScale = 0.9999995f;
constexpr float maximizerMaxEffectPercent = 100.0f;
constexpr float maximizerMaxCurve = 50.0f;

// Comparisons rather than std::clamp, so that NaN passes through unchanged.
inline float limitTo (float x, float limit)
{
    if (x < -limit)
        return -limit;
    return limit < x ? limit : x;
}

inline float limitBetween (float x, float low, float high) { return x < low ? low : (high < x ? high : x); }

inline float maximizerCurve (float g, float c)
{
    if (g < 1.0f)
    {
        const auto g2 = g * g;
        const auto g3 = g2 * g;
        const auto g4 = g3 * g;
        return (0.01f * c + 1.5f) * g - 0.02f * c * g2 + (0.01f * c - 0.5f) * g3
               - (g2 - 2.0f * g3 + g4) * (0.0625f - 0.0025f * c + 0.000025f * c * c);
    }

    if (g < 2.0f)
        return 2.0f * g - g * g;

    return 0.0f;
}
} // namespace ShapingConstants

/** tanh (x) times the makeup gain. */
inline float shapeSoftClip (float x, const ShaperSettings& settings)
{
    return std::tanh (x) * settings.makeupGain;
}

/** Approaches 0.67 above zero and -asymmetry below, with slope 1 at zero. */
inline float shapeTube (float x, const ShaperSettings& settings)
{
    if (x >= 0.0f)
    {
        const auto a = x / ShapingConstants::tubePositiveCeiling;
        return x / std::sqrt (std::sqrt (1.0f + a * a * a * a));
    }

    return x / (1.0f - x / settings.asymmetry);
}

/** Limits to +-1 (clip on) or +-2, then blends in a loudness curve by the effect amount. */
inline float shapeMaximizer (float x, const ShaperSettings& settings)
{
    using namespace ShapingConstants;

    const auto clipOn = settings.clip > 0.5f;
    const auto x1 = limitTo (x, clipOn ? maximizerClipLimit : maximizerOpenLimit);

    if (settings.effectActive < 0.5f)
        return x1;

    const auto e = limitBetween (settings.effectPercent, 0.0f, maximizerMaxEffectPercent) * 0.01f;
    const auto c = limitBetween (settings.curve, -maximizerMaxCurve, maximizerMaxCurve);
    const auto y = maximizerCurve (std::abs (x1), c);
    const auto s = x1 >= 0.0f ? 1.0f : -1.0f;

    auto out = s * y * (e * maximizerEffectScale) + (1.0f - e) * x1;

    if (clipOn)
        out = limitTo (out, maximizerClipLimit);

    return out;
}
