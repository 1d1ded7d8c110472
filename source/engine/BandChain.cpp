#include "PluginProcessor.h"

void PluginProcessor::processBand (juce::AudioBuffer<float>&, int, int, int) {}

void PluginProcessor::applyShaper (juce::AudioBuffer<float>&, int, int, const ShaperSettings&, int) {}

float PluginProcessor::computeMakeupGain (float inputDb, float targetDb)
{
    const auto inputGain = juce::Decibels::decibelsToGain (inputDb);
    const auto targetGain = juce::Decibels::decibelsToGain (targetDb);
    return targetGain / std::tanh (juce::jmax (1.0e-6f, targetGain * inputGain));
}
