#include "StepWheelSlider.h"

namespace
{
// The framework's slider moves a wheel delta of 1 by this share of the knob's travel.
constexpr double frameworkWheelShare = 0.15;
} // namespace

void StepWheelSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Horizontal movement dominates only when strictly larger; it is negated like a scroll to the left.
    const auto v = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    // No turn (or not a number) moves nothing. The framework's slider would take the rounding error of
    // its value's round trip through the knob's position for a turn, and make it a whole step.
    if (! (v > 0.0f || v < 0.0f))
        return;

    const auto direction = v > 0.0f ? 1.0 : -1.0;

    auto oneStep = wheel;
    oneStep.deltaX = 0.0f;
    oneStep.deltaY = (float) (direction * halfStepWheelDelta (wheel.isReversed ? -direction : direction));

    juce::Slider::mouseWheelMove (event, oneStep);
}

double StepWheelSlider::halfStepWheelDelta (double direction)
{
    // Asking for half a step lets the framework's "at least one interval" rule make it exactly one;
    // a fixed tiny delta vanishes in single precision at the flat end of a skewed range.
    const auto value = getValue();
    const auto target = juce::jlimit (getMinimum(), getMaximum(), value + direction * 0.5 * getInterval());
    return std::abs (valueToProportionOfLength (target) - valueToProportionOfLength (value)) /
           frameworkWheelShare;
}
