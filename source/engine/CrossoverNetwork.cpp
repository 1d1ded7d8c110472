#include "PluginProcessor.h"

int PluginProcessor::updateCrossovers()
{
    return 0;
}

void PluginProcessor::splitBands (const juce::AudioBuffer<float>&, int) {}

void PluginProcessor::sumBands (juce::AudioBuffer<float>&, int) {}
