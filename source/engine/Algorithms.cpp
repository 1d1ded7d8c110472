#include "Algorithms.h"

#include <cmath>

namespace
{
constexpr float tubePositiveCeiling = 0.67f;

constexpr float maximizerClipLimit = 1.0f;
constexpr float maximizerOpenLimit = 2.0f;
// Slightly below 1 (bit pattern 0x3f7ffff8), so a fully applied curve peaks just under full scale.
constexpr float maximizerEffectScale = 0.9999995f;

float maximizerCurve (float g, float c)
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

// Written with comparisons rather than std::clamp so that NaN passes through unchanged.
float limitTo (float x, float limit)
{
    if (x < -limit)
        return -limit;
    return limit < x ? limit : x;
}
} // namespace

float shapeSoftClip (float x, const ShaperSettings& settings)
{
    return std::tanh (x) * settings.makeupGain;
}

float shapeTube (float x, const ShaperSettings& settings)
{
    if (x >= 0.0f)
    {
        const auto a = x / tubePositiveCeiling;
        return x / std::sqrt (std::sqrt (1.0f + a * a * a * a));
    }

    return x / (1.0f - x / settings.asymmetry);
}

float shapeMaximizer (float x, const ShaperSettings& settings)
{
    const auto clipOn = settings.clip > 0.5f;
    const auto x1 = limitTo (x, clipOn ? maximizerClipLimit : maximizerOpenLimit);

    if (settings.effectActive < 0.5f)
        return x1;

    const auto e = std::fmin (std::fmax (settings.effectPercent, 0.0f), 100.0f) * 0.01f;
    const auto c = std::fmin (std::fmax (settings.curve, -50.0f), 50.0f);
    const auto y = maximizerCurve (std::abs (x1), c);
    const auto s = x1 >= 0.0f ? 1.0f : -1.0f;

    auto out = s * y * (e * maximizerEffectScale) + (1.0f - e) * x1;

    if (clipOn)
        out = limitTo (out, maximizerClipLimit);

    return out;
}

const std::array<AlgorithmInfo, algorithmCount> algorithmTable { {
    { 1, "Soft Clip", "Saturation", shapeSoftClip, false },
    { 3, "Tube", "Saturation", shapeTube, true },
    { 2, "Maximizer", "Loudness", shapeMaximizer, false },
} };

const AlgorithmInfo* findAlgorithm (int id)
{
    for (const auto& row : algorithmTable)
        if (row.id == id)
            return &row;

    return nullptr;
}

const AlgorithmInfo& findAlgorithmOrDefault (int id)
{
    if (const auto* row = findAlgorithm (id))
        return *row;

    return algorithmTable.front();
}

const AlgorithmInfo& algorithmAt (int position)
{
    return algorithmTable[(size_t) position];
}
