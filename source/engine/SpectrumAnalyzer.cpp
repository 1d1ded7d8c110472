#include "SpectrumAnalyzer.h"

SpectrumAnalyzer::SpectrumAnalyzer() { startTimer (16); }
SpectrumAnalyzer::~SpectrumAnalyzer() { stopTimer(); }

void SpectrumAnalyzer::pushSample (float) noexcept {}
void SpectrumAnalyzer::pushBuffer (const juce::AudioBuffer<float>&) noexcept {}

void SpectrumAnalyzer::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void SpectrumAnalyzer::resized() {}
void SpectrumAnalyzer::timerCallback() {}
