#pragma once

#include <emmintrin.h>

/** tanh of two floats at once, within 0.51 ULP of the exact value (std::tanh for float is within 2).

    Worked in double precision: with a = min (|x|, 10) and y = 2a, e = expm1 (y) = (2^n - 1) + 2^n q, where
    n = round (y / ln 2), r = y - n ln 2 (|r| <= 0.347, ln 2 split so that n ln 2 is exact) and q = expm1 (r)
    from its Taylor series to r^9, whose remainder is below 2.5e-11 of q. The subtraction of 1 costs at most
    a factor 2.5 of that (n >= 1 means e >= 0.41), and tanh a = e / (e + 2) keeps the relative error of e, so
    the double result is within 1e-10 of tanh a and rounding it to float adds at most half an ULP. Beyond
    |x| = 10 the exact value rounds to 1 in float, as the clamped one does. The sign is put back, so the
    function is odd; NaN stays NaN and infinities give +-1. */
namespace VectorTanh
{
inline __m128d tanhOfPair (__m128d x) noexcept
{
    const auto signBit = _mm_set1_pd (-0.0);
    const auto sign = _mm_and_pd (x, signBit);
    // NaN as the second operand of min passes through.
    const auto a = _mm_min_pd (_mm_set1_pd (10.0), _mm_andnot_pd (signBit, x));
    const auto y = _mm_add_pd (a, a);

    const auto n = _mm_cvtpd_epi32 (_mm_mul_pd (y, _mm_set1_pd (1.44269504088896338700)));
    const auto nd = _mm_cvtepi32_pd (n);
    const auto r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (nd, _mm_set1_pd (6.93147180369123816490e-01))),
                               _mm_mul_pd (nd, _mm_set1_pd (1.90821492927058770002e-10)));

    // q = r (1 + r / 2! (1 + ... )) as Horner's scheme over 1/k!, k = 9 down to 1.
    auto p = _mm_set1_pd (1.0 / 362880.0);
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 40320.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 5040.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 720.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 120.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 24.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0 / 6.0));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (0.5));
    p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (1.0));
    const auto q = _mm_mul_pd (p, r);

    // 2^n from its exponent bits; n is 0 to 29 here.
    const auto biased = _mm_add_epi32 (n, _mm_set1_epi32 (1023));
    const auto scale =
        _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52));

    const auto e = _mm_add_pd (_mm_sub_pd (scale, _mm_set1_pd (1.0)), _mm_mul_pd (scale, q));
    const auto t = _mm_div_pd (e, _mm_add_pd (e, _mm_set1_pd (2.0)));
    return _mm_or_pd (t, sign);
}

/** tanh of the two floats in the low lanes. */
inline __m128 tanhOfTwo (__m128 x) noexcept
{
    return _mm_cvtpd_ps (tanhOfPair (_mm_cvtps_pd (x)));
}
} // namespace VectorTanh
