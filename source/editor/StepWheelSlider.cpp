#include "StepWheelSlider.h"

namespace
{
// Far below any parameter's step, so the slider's "at least one interval" rule decides the move.
constexpr float tinyWheelDelta = 0.000001f;
} // namespace

void StepWheelSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Horizontal movement dominates only when strictly larger; it is negated like a scroll to the left.
    const auto v = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    auto oneStep = wheel;
    oneStep.deltaX = 0.0f;
    oneStep.deltaY = v > 0.0f ? tinyWheelDelta : (v < 0.0f ? -tinyWheelDelta : 0.0f);

    juce::Slider::mouseWheelMove (event, oneStep);
}
