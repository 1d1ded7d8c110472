#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <emmintrin.h>

/** The oversampled chain works through each block in chunks of interleaved stereo frames (left, right),
    small enough that a chunk's bands stay in the first-level cache. A mono block leaves the right lane 0. */
namespace StereoFrames
{
constexpr int framesPerChunk = 128;
constexpr int floatsPerChunk = 2 * framesPerChunk;

using Chunk = std::array<float, floatsPerChunk>;

inline __m128 loadFrame (const float* frame) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (frame)));
}

inline void storeFrame (float* frame, __m128 value) noexcept
{
    _mm_store_sd (reinterpret_cast<double*> (frame), _mm_castps_pd (value));
}

/** Frames [start, start + numFrames) of the first numChannels (1 or 2) channels into interleaved frames. */
inline void interleave (const juce::AudioBuffer<float>& source, int numChannels, int start, int numFrames,
                        float* frames) noexcept
{
    const auto* left = source.getReadPointer (0, start);
    const auto* right = numChannels > 1 ? source.getReadPointer (1, start) : nullptr;

    int i = 0;
    for (; i + 4 <= numFrames; i += 4)
    {
        const auto l = _mm_loadu_ps (left + i);
        const auto r = right != nullptr ? _mm_loadu_ps (right + i) : _mm_setzero_ps();
        _mm_storeu_ps (frames + 2 * i, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (frames + 2 * i + 4, _mm_unpackhi_ps (l, r));
    }

    for (; i < numFrames; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right != nullptr ? right[i] : 0.0f;
    }
}

inline void deinterleave (const float* frames, int numFrames, juce::AudioBuffer<float>& destination,
                          int numChannels, int start) noexcept
{
    auto* left = destination.getWritePointer (0, start);
    auto* right = numChannels > 1 ? destination.getWritePointer (1, start) : nullptr;

    int i = 0;
    for (; i + 4 <= numFrames; i += 4)
    {
        const auto a = _mm_loadu_ps (frames + 2 * i);
        const auto b = _mm_loadu_ps (frames + 2 * i + 4);
        _mm_storeu_ps (left + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        if (right != nullptr)
            _mm_storeu_ps (right + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    for (; i < numFrames; ++i)
    {
        left[i] = frames[2 * i];
        if (right != nullptr)
            right[i] = frames[2 * i + 1];
    }
}
} // namespace StereoFrames
