#include "CrossoverFilter.h"

#include "StereoFrames.h"

void CrossoverFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0 && spec.numChannels <= (juce::uint32) maxChannels);
    sampleRate = spec.sampleRate;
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
    h = (float) (1.0 / (1.0 + r2 * g + g * g));
}

namespace
{
// One split's coefficients and states with the channels in the two low lanes.
struct SplitLanes
{
    __m128 g, r2, gPlusR2, h;
    __m128 s[4];
};

using StereoFrames::loadFrame;
using StereoFrames::storeFrame;

// The framework's processSample (channel, x, low, high), operation for operation, on both lanes.
inline __m128 splitStep (SplitLanes& f, __m128 x, float* lowFrame)
{
    auto& s = f.s;
    const auto yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (f.gPlusR2, s[0])), s[1]), f.h);
    const auto yB = _mm_add_ps (_mm_mul_ps (f.g, yH), s[0]);
    s[0] = _mm_add_ps (_mm_mul_ps (f.g, yH), yB);
    const auto yL = _mm_add_ps (_mm_mul_ps (f.g, yB), s[1]);
    s[1] = _mm_add_ps (_mm_mul_ps (f.g, yB), yL);

    const auto yH2 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (yL, _mm_mul_ps (f.gPlusR2, s[2])), s[3]), f.h);
    const auto yB2 = _mm_add_ps (_mm_mul_ps (f.g, yH2), s[2]);
    s[2] = _mm_add_ps (_mm_mul_ps (f.g, yH2), yB2);
    const auto yL2 = _mm_add_ps (_mm_mul_ps (f.g, yB2), s[3]);
    s[3] = _mm_add_ps (_mm_mul_ps (f.g, yB2), yL2);

    storeFrame (lowFrame, yL2);
    return _mm_sub_ps (_mm_add_ps (_mm_sub_ps (yL, _mm_mul_ps (f.r2, yB)), yH), yL2);
}

// The split count is a template argument so that the per-sample loop over the splits unrolls.
template <int numSplits>
void splitCascade (std::array<CrossoverFilter, 5>& filters, int numChannels, const float* input,
                   const std::array<float*, 6>& bands, int numFrames) noexcept
{
    std::array<SplitLanes, (size_t) numSplits> lanes;
    for (int t = 0; t < numSplits; ++t)
    {
        const auto& filter = filters[(size_t) t];
        auto& f = lanes[(size_t) t];
        f.g = _mm_set1_ps (filter.g);
        f.r2 = _mm_set1_ps (filter.r2);
        f.gPlusR2 = _mm_set1_ps (filter.r2 + filter.g);
        f.h = _mm_set1_ps (filter.h);
        for (size_t k = 0; k < 4; ++k)
            f.s[k] = _mm_setr_ps (filter.states[k][0], filter.states[k][1], 0.0f, 0.0f);
    }

    for (int i = 0; i < numFrames; ++i)
    {
        auto x = loadFrame (input + 2 * i);
        for (int t = 0; t < numSplits; ++t)
            x = splitStep (lanes[(size_t) t], x, bands[(size_t) t] + 2 * i);
        storeFrame (bands[(size_t) numSplits] + 2 * i, x);
    }

    for (int t = 0; t < numSplits; ++t)
        for (size_t k = 0; k < 4; ++k)
        {
            alignas (16) float values[4];
            _mm_store_ps (values, lanes[(size_t) t].s[k]);
            for (int channel = 0; channel < numChannels; ++channel)
                filters[(size_t) t].states[k][(size_t) channel] = values[channel];
        }
}
} // namespace

void splitFrames (std::array<CrossoverFilter, 5>& filters, int numSplits, int numChannels, const float* input,
                  const std::array<float*, 6>& bands, int numFrames) noexcept
{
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
