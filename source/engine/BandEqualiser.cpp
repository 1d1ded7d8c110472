#include "BandEqualiser.h"

BiquadCoefficients BiquadCoefficients::fromRaw (const std::array<float, 6>& raw) noexcept
{
    const auto a0 = raw[3];
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    return { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse,
             raw[5] * a0Inverse };
}
