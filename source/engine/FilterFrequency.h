#pragma once

#include <juce_core/juce_core.h>

namespace FilterFrequency
{
/** Crossover and equaliser frequencies stay at or below this share of the rate they run at: the parameter
    ranges reach 20 kHz, which is at or past Nyquist for hosts at 40 kHz and below without oversampling. */
constexpr double maxShareOfSampleRate = 0.49;

/** The frequency held below Nyquist for a filter running at sampleRate. */
inline float limitForRate (float frequencyHz, double sampleRate)
{
    return juce::jmin (frequencyHz, (float) (maxShareOfSampleRate * sampleRate));
}
} // namespace FilterFrequency
