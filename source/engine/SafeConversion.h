#pragma once

#include <juce_core/juce_core.h>

/** Whole numbers from float values that hosts, automation and restored states deliver. Converting NaN or
    a value beyond int is undefined behaviour, so every value is limited as a float first. */
namespace SafeConversion
{
/** Beyond this a float no longer holds every whole number; ids and indices stay far below it. */
constexpr int largestExactWhole = 1 << 24;

/** The value within [lowest, highest]; NaN gives lowest. The ends must be floats exactly. */
inline float limited (float value, int lowest, int highest) noexcept
{
    if (! (value > (float) lowest)) // also true for NaN
        return (float) lowest;

    return juce::jmin (value, (float) highest);
}

/** The nearest whole number within [lowest, highest], halves to even (as juce::roundToInt). */
inline int roundedWithin (float value, int lowest, int highest) noexcept
{
    return juce::roundToInt (limited (value, lowest, highest));
}

/** The whole part of the value within [lowest, highest]. */
inline int truncatedWithin (float value, int lowest, int highest) noexcept
{
    return (int) limited (value, lowest, highest);
}

/** The nearest whole number for an id or a choice that has no range of its own here: far-off values
    and NaN stay far off, so they match no id or choice either. */
inline int rounded (float value) noexcept
{
    return roundedWithin (value, -largestExactWhole, largestExactWhole);
}
} // namespace SafeConversion
