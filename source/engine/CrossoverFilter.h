#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** A fourth-order Linkwitz-Riley split into low and high output, for one or two channels. Same arithmetic
    as juce::dsp::LinkwitzRileyFilter, with the states in plain arrays so that a cascade of splits can run
    both channels at once, sample by sample, in one pass over the block. */
class CrossoverFilter
{
public:
    static constexpr int maxChannels = 2;

    /** Takes the rate and clears the states. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    /** Recomputes the coefficients from the cutoff and the current rate; the states carry on. */
    void setCutoffFrequency (float newCutoffHz);
    float getCutoffFrequency() const noexcept { return cutoffHz; }

    /** The two cascaded second-order sections' coefficients and states; lanes are channels. */
    float g = 0.0f, r2 = 0.0f, h = 0.0f;
    std::array<std::array<float, maxChannels>, 4> states {};

private:
    void update();

    double sampleRate = 44100.0;
    float cutoffHz = 2000.0f;
};

/** Splits numFrames interleaved stereo frames through the first numSplits filters as a cascade: band t gets
    the low output of split t applied to the high output of split t - 1, band numSplits the last high output.
    With one channel, only the first lane's states move on. Audio thread. */
void splitFrames (std::array<CrossoverFilter, 5>& filters, int numSplits, int numChannels, const float* input,
                  const std::array<float*, 6>& bands, int numFrames) noexcept;
