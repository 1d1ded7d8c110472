#pragma once

#include <array>

/** Normalised second-order section coefficients, as juce::dsp::IIR::Coefficients stores them (a0 = 1). */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    /** The framework's normalisation of { b0, b1, b2, a0, a1, a2 }. */
    static BiquadCoefficients fromRaw (const std::array<float, 6>& raw) noexcept;
};

/** A band's equaliser state for up to two channels: the transposed direct form II of
    juce::dsp::IIR::Filter, operation for operation. The state survives the equaliser being off. */
struct BandEqualiser
{
    static constexpr int maxChannels = 2;
    std::array<std::array<float, maxChannels>, 2> states {};
};

/** One band's equaliser job over a chunk of interleaved stereo frames, in place. */
struct EqualiserJob
{
    BandEqualiser* equaliser;
    BiquadCoefficients coefficients;
    float* frames;
};

/** Runs up to six bands' equalisers over numFrames frames in one pass, two bands per register, so the
    bands' recursions overlap. With one channel, only the first lane's states move on. Audio thread. */
void equaliseFrames (const EqualiserJob* jobs, int numJobs, int numChannels, int numFrames) noexcept;
