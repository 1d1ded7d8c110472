/*
 * Normalises biquad coefficients and runs up to six bands' equalisers together with SSE.
 * equaliseFrames loads pairs of jobs into PairLanes, one register holding two channels of two
 * bands. equalisePairs runs the transposed direct form II recursion over every frame for all
 * pairs, and the lane states are then written back to each job's BandEqualiser. With an odd count,
 * the last job is paired with a spare state and a scratch chunk on the stack.
 */
#include "BandEqualiser.h"

#include "StereoFrames.h"

BiquadCoefficients BiquadCoefficients::fromRaw (const std::array<float, 6>& raw) noexcept
{
    const auto a0 = raw[3];
    // An a0 of zero gives all-zero coefficients, so the filter outputs silence instead of dividing
    // by zero.
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    // The raw layout is b0, b1, b2, a0, a1, a2. a0 itself is dropped because it normalises to 1.
    return { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse,
             raw[5] * a0Inverse };
}

namespace
{
[[maybe_unused]] constexpr int maxJobs = 6; // only the assertion reads it, and release builds drop it

// Two bands in one register: lanes 0 and 1 are the first band's channels, lanes 2 and 3 the second's.
struct PairLanes
{
    __m128 b0, b1, b2, a1, a2, z1, z2;
    float* first;
    float* second;
};

inline __m128 pairOf (float firstValue, float secondValue)
{
    return _mm_setr_ps (firstValue, firstValue, secondValue, secondValue);
}

template <int numPairs>
void equalisePairs (std::array<PairLanes, 3>& pairs, int numFrames) noexcept
{
    // Frames run in the outer loop and pairs in the inner one: each pair's recursion waits on its
    // previous frame, so interleaving up to three independent pairs overlaps those waits.
    for (int i = 0; i < numFrames; ++i)
        for (int p = 0; p < numPairs; ++p)
        {
            auto& q = pairs[(size_t) p];
            auto* firstFrame = q.first + 2 * i;
            auto* secondFrame = q.second + 2 * i;
            // Lanes 0-1 hold the first band's left and right samples, lanes 2-3 the second band's.
            const auto x = _mm_loadh_pi (StereoFrames::loadFrame (firstFrame),
                                         reinterpret_cast<const __m64*> (secondFrame));

            // y = b0 x + z1, then z1 = b1 x - a1 y + z2, then z2 = b2 x - a2 y.
            const auto y = _mm_add_ps (_mm_mul_ps (q.b0, x), q.z1);
            q.z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (q.b1, x), _mm_mul_ps (q.a1, y)), q.z2);
            q.z2 = _mm_sub_ps (_mm_mul_ps (q.b2, x), _mm_mul_ps (q.a2, y));

            // The low half goes back to the first band's frame and the high half to the second
            // band's.
            _mm_storel_pi (reinterpret_cast<__m64*> (firstFrame), y);
            _mm_storeh_pi (reinterpret_cast<__m64*> (secondFrame), y);
        }
}
} // namespace

void equaliseFrames (const EqualiserJob* jobs, int numJobs, int numChannels, int numFrames) noexcept
{
    jassert (numJobs <= maxJobs);

    // An odd job pairs with a spare that filters scratch frames nobody reads.
    jassert (numFrames <= StereoFrames::framesPerChunk);
    // The spare uses default coefficients (b0 = 1, the rest 0) over zeroed frames.
    StereoFrames::Chunk unusedFrames {};
    BandEqualiser unusedState;

    std::array<PairLanes, 3> pairs;
    // Example: 5 jobs make 3 pairs, and the third pairs job 4 with the spare.
    const auto numPairs = (numJobs + 1) / 2;

    for (int p = 0; p < numPairs; ++p)
    {
        const auto& first = jobs[2 * p];
        const auto hasSecond = 2 * p + 1 < numJobs;
        // hasSecond is false only for the last pair when the job count is odd.
        const auto second =
            hasSecond ? jobs[2 * p + 1] : EqualiserJob { &unusedState, {}, unusedFrames.data() };
        auto& q = pairs[(size_t) p];
        q.b0 = pairOf (first.coefficients.b0, second.coefficients.b0);
        q.b1 = pairOf (first.coefficients.b1, second.coefficients.b1);
        q.b2 = pairOf (first.coefficients.b2, second.coefficients.b2);
        q.a1 = pairOf (first.coefficients.a1, second.coefficients.a1);
        q.a2 = pairOf (first.coefficients.a2, second.coefficients.a2);
        const auto& s1 = first.equaliser->states;
        const auto& s2 = second.equaliser->states;
        // Both channels' states are loaded even for mono; only the first numChannels are written
        // back.
        q.z1 = _mm_setr_ps (s1[0][0], s1[0][1], s2[0][0], s2[0][1]);
        q.z2 = _mm_setr_ps (s1[1][0], s1[1][1], s2[1][0], s2[1][1]);
        q.first = first.frames;
        q.second = second.frames;
    }

    switch (numPairs)
    {
    case 1:
        equalisePairs<1> (pairs, numFrames);
        break;
    case 2:
        equalisePairs<2> (pairs, numFrames);
        break;
    case 3:
        equalisePairs<3> (pairs, numFrames);
        break;
    default:
        break;
    }

    for (int p = 0; p < numPairs; ++p)
    {
        alignas (16) float z1[4], z2[4];
        _mm_store_ps (z1, pairs[(size_t) p].z1);
        _mm_store_ps (z2, pairs[(size_t) p].z2);

        // The spare's lanes (j = 1 in an odd last pair) are never written back.
        for (int j = 0; j < 2 && 2 * p + j < numJobs; ++j)
            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto& states = jobs[2 * p + j].equaliser->states;
                // Lane 2 * j + channel is job j's channel within the pair.
                states[0][(size_t) channel] = z1[2 * j + channel];
                states[1][(size_t) channel] = z2[2 * j + channel];
            }
    }
}
