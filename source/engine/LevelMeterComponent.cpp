#include "LevelMeterComponent.h"

LevelMeterComponent::LevelMeterComponent() { startTimer (33); }

void LevelMeterComponent::pushBuffer (const juce::AudioBuffer<float>&) noexcept {}

void LevelMeterComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0a0e14)); }
void LevelMeterComponent::resized() {}
void LevelMeterComponent::timerCallback() {}
