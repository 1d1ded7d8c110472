/*
 * Sets up CrossoverFilter's coefficients and implements splitFrames, which runs a cascade of one
 * to five Linkwitz-Riley splits over interleaved stereo frames with SSE. Wavefront copies each
 * filter's coefficients and states into SplitPair registers, two splits per register, and runs
 * every step of a staggered schedule. storeStates then copies the states back, so the filters'
 * arrays are read only before a call and written only after it. In each step, split t takes the
 * high output that split t - 1 produced in the previous step. At the start and end of a block, a
 * keep mask makes splits without a frame leave their states alone.
 */
#include "CrossoverFilter.h"

#include "StereoFrames.h"

void CrossoverFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0 && spec.numChannels <= (juce::uint32) maxChannels);
    sampleRate = spec.sampleRate;
    // The coefficients are computed before the states are cleared, and they depend on the new
    // rate.
    update();
    reset();
}

void CrossoverFilter::reset()
{
    for (auto& state : states)
        state.fill (0.0f);
}

void CrossoverFilter::setCutoffFrequency (float newCutoffHz)
{
    jassert (newCutoffHz > 0.0f && newCutoffHz < (float) (sampleRate * 0.5));
    cutoffHz = newCutoffHz;
    update();
}

void CrossoverFilter::update()
{
    // Exactly the framework's expressions, including where they widen to double.
    g = (float) std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    r2 = (float) std::sqrt (2.0);
    // h is 1 / (1 + r2 g + g^2), the factor that solves each section's recursion for its high
    // output.
    h = (float) (1.0 / (1.0 + r2 * g + g * g));
}

namespace
{
using StereoFrames::loadFrame;
using StereoFrames::storeFrame;

// Two splits in one register: lanes 0 and 1 are split 2k's channels, lanes 2 and 3 split 2k + 1's.
struct SplitPair
{
    // Coefficients are spread per split: lanes 0 and 1 hold split a's value, lanes 2 and 3 hold
    // split b's. s[0] and s[1] are the first section's states, s[2] and s[3] the second's.
    __m128 g, r2, gPlusR2, h;
    __m128 s[4];
};

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    // A bitwise blend: lanes with all bits set take ifTrue, lanes with all bits clear take
    // ifFalse. The keep masks built in step are one or the other in every lane.
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// The framework's processSample (channel, x, low, high), operation for operation, on all four lanes. Lanes
// set in keep leave their states as they were: their split has no frame in this step.
template <bool withKeep>
inline void splitStep (SplitPair& f, __m128 x, __m128 keep, __m128& low, __m128& high) noexcept
{
    const auto* s = f.s;
    // The first section computes the high yH, band yB and low yL, and from them the new states s0
    // and s1.
    const auto yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (f.gPlusR2, s[0])), s[1]), f.h);
    const auto yB = _mm_add_ps (_mm_mul_ps (f.g, yH), s[0]);
    const auto s0 = _mm_add_ps (_mm_mul_ps (f.g, yH), yB);
    const auto yL = _mm_add_ps (_mm_mul_ps (f.g, yB), s[1]);
    const auto s1 = _mm_add_ps (_mm_mul_ps (f.g, yB), yL);

    // The second section runs on the first section's low output; its low yL2 is the split's low
    // output.
    const auto yH2 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (yL, _mm_mul_ps (f.gPlusR2, s[2])), s[3]), f.h);
    const auto yB2 = _mm_add_ps (_mm_mul_ps (f.g, yH2), s[2]);
    const auto s2 = _mm_add_ps (_mm_mul_ps (f.g, yH2), yB2);
    const auto yL2 = _mm_add_ps (_mm_mul_ps (f.g, yB2), s[3]);
    const auto s3 = _mm_add_ps (_mm_mul_ps (f.g, yB2), yL2);

    low = yL2;
    // The high output is the first section's yL - r2 yB + yH less yL2, so low plus high gives back
    // that sum.
    high = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (yL, _mm_mul_ps (f.r2, yB)), yH), yL2);

    if constexpr (withKeep)
    {
        // Kept lanes take their old states, so a split outside its frame range is not moved on by
        // the zeros or leftover highs it was fed.
        f.s[0] = select (keep, f.s[0], s0);
        f.s[1] = select (keep, f.s[1], s1);
        f.s[2] = select (keep, f.s[2], s2);
        f.s[3] = select (keep, f.s[3], s3);
    }
    else
    {
        f.s[0] = s0;
        f.s[1] = s1;
        f.s[2] = s2;
        f.s[3] = s3;
    }
}

inline void storeHalf (float* frame, __m128 value, int half) noexcept
{
    // Half 1 writes lanes 2 and 3, the pair's second split, with _mm_storeh_pi; half 0 hands the
    // first split's lanes to storeFrame.
    if (half == 0)
        storeFrame (frame, value);
    else
        _mm_storeh_pi (reinterpret_cast<__m64*> (frame), value);
}

/** A wavefront through the cascade: at step i split t filters frame i - t, whose input split t - 1 made
    in step i - 1. The splits of one step are then independent, two share a register, and their
    recursions overlap instead of waiting on each other. */
template <int numSplits>
class Wavefront
{
public:
    Wavefront (std::array<CrossoverFilter, 5>& filtersToRun, int channels)
        : filters (filtersToRun), numChannels (channels)
    {
        for (int k = 0; k < numPairs; ++k)
        {
            // An odd count leaves a spare split with zero coefficients; its lanes are never stored.
            const auto hasB = 2 * k + 1 < numSplits;
            const auto& a = filters[(size_t) (2 * k)];
            const auto& b = filters[(size_t) (hasB ? 2 * k + 1 : 2 * k)];
            auto& pair = pairs[k];
            pair.g = lanes (a.g, hasB ? b.g : 0.0f);
            pair.r2 = lanes (a.r2, hasB ? b.r2 : 0.0f);
            pair.gPlusR2 = lanes (a.r2 + a.g, hasB ? b.r2 + b.g : 0.0f);
            pair.h = lanes (a.h, hasB ? b.h : 0.0f);
            // Both channel lanes are loaded even with one channel; storeStates writes back only
            // the channels in use.
            for (size_t j = 0; j < 4; ++j)
                pair.s[j] = hasB
                                ? _mm_setr_ps (a.states[j][0], a.states[j][1], b.states[j][0], b.states[j][1])
                                : _mm_setr_ps (a.states[j][0], a.states[j][1], 0.0f, 0.0f);
            // The highs start at zero, so in step 0 every split after the first receives zeros,
            // and its keep lanes discard the result.
            highs[k] = _mm_setzero_ps();
        }
    }

    /** Hands the states back to the filters; one lane pair per channel in use. */
    void storeStates()
    {
        // t / 2 picks the pair and 2 * (t % 2) the lane offset. Example: split 3's channel 1 comes
        // from pair 1, lane 3.
        for (int t = 0; t < numSplits; ++t)
            for (size_t j = 0; j < 4; ++j)
            {
                alignas (16) float values[4];
                _mm_store_ps (values, pairs[t / 2].s[j]);
                for (int channel = 0; channel < numChannels; ++channel)
                    filters[(size_t) t].states[j][(size_t) channel] = values[2 * (t % 2) + channel];
            }
    }

    void run (const float* input, const std::array<float*, 6>& bands, int numFrames) noexcept
    {
        // The first and last numSplits - 1 steps hold splits without a frame.
        const auto lastStep = numFrames + numSplits - 2;
        const auto fullFrom = numSplits - 1;
        const auto fullTo = numFrames - 1;

        for (int i = 0; i <= lastStep; ++i)
        {
            if (i >= fullFrom && i <= fullTo)
                step<false> (i, input, bands, numFrames);
            else
                step<true> (i, input, bands, numFrames);
        }
    }

private:
    // Rounded up, so an odd count gets a pair with a spare split.
    static constexpr int numPairs = (numSplits + 1) / 2;

    static __m128 lanes (float first, float second) { return _mm_setr_ps (first, first, second, second); }

    // At step i, split t works on frame i - t.
    static bool hasFrame (int i, int split, int numFrames) { return i - split >= 0 && i - split < numFrames; }

    template <bool atEdge>
    void step (int i, const float* input, const std::array<float*, 6>& bands, int numFrames) noexcept
    {
        __m128 inputs[(size_t) numPairs];
        // Past the last frame, split 0 receives zeros, and its keep lanes discard the result.
        const auto frame = ! atEdge || i < numFrames ? loadFrame (input + 2 * i) : _mm_setzero_ps();
        // Lanes 0 and 1 take the new frame for split 0; lanes 2 and 3 take split 0's previous
        // high, as split 1's input.
        inputs[0] = _mm_movelh_ps (frame, highs[0]);
        for (int k = 1; k < numPairs; ++k)
            inputs[k] = _mm_shuffle_ps (highs[k - 1], highs[k], _MM_SHUFFLE (1, 0, 3, 2));

        __m128 lows[(size_t) numPairs];
        for (int k = 0; k < numPairs; ++k)
        {
            __m128 keep = _mm_setzero_ps();
            if constexpr (atEdge)
            {
                // -1 sets every bit of the lane, so select keeps the old states for a split with
                // no frame.
                const auto keepA = hasFrame (i, 2 * k, numFrames) ? 0 : -1;
                const auto keepB = hasFrame (i, 2 * k + 1, numFrames) ? 0 : -1;
                keep = _mm_castsi128_ps (_mm_setr_epi32 (keepA, keepA, keepB, keepB));
            }
            splitStep<atEdge> (pairs[k], inputs[k], keep, lows[k], highs[k]);
        }

        // Band t takes split t's low output for frame i - t.
        for (int t = 0; t < numSplits; ++t)
            if (! atEdge || hasFrame (i, t, numFrames))
                storeHalf (bands[(size_t) t] + 2 * (i - t), lows[t / 2], t % 2);

        constexpr auto last = numSplits - 1;
        // Only the last split's high becomes a band, band numSplits; the other highs feed the next
        // split in the following step.
        if (! atEdge || hasFrame (i, last, numFrames))
            storeHalf (bands[(size_t) numSplits] + 2 * (i - last), highs[last / 2], last % 2);
    }

    std::array<CrossoverFilter, 5>& filters;
    const int numChannels;
    SplitPair pairs[(size_t) numPairs];
    __m128 highs[(size_t) numPairs];
};

template <int numSplits>
void splitCascade (std::array<CrossoverFilter, 5>& filters, int numChannels, const float* input,
                   const std::array<float*, 6>& bands, int numFrames) noexcept
{
    // The filters' own states are out of date from here until storeStates returns.
    Wavefront<numSplits> wavefront (filters, numChannels);
    wavefront.run (input, bands, numFrames);
    wavefront.storeStates();
}
} // namespace

void splitFrames (std::array<CrossoverFilter, 5>& filters, int numSplits, int numChannels, const float* input,
                  const std::array<float*, 6>& bands, int numFrames) noexcept
{
    // The count becomes a template argument, so the pair loops have a fixed length. A count
    // outside 1 to 5 only asserts and leaves the bands unwritten.
    switch (numSplits)
    {
    case 1:
        splitCascade<1> (filters, numChannels, input, bands, numFrames);
        break;
    case 2:
        splitCascade<2> (filters, numChannels, input, bands, numFrames);
        break;
    case 3:
        splitCascade<3> (filters, numChannels, input, bands, numFrames);
        break;
    case 4:
        splitCascade<4> (filters, numChannels, input, bands, numFrames);
        break;
    case 5:
        splitCascade<5> (filters, numChannels, input, bands, numFrames);
        break;
    default:
        jassertfalse;
        break;
    }
}
