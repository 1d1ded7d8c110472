// Cost of one full repaint of the editor window with the software renderer, at the smallest and the
// largest window size, with the analyser showing a live spectrum and the meter a level.

#include "BenchHome.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Enough audio through the processor that the analyser and meter have something to draw. */
void feedAudio (PluginProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int block = 0; block < 32; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i,
                                  0.3f * (float) std::sin (0.05 * (block * blockSize + i)) +
                                      0.05f * (2.0f * random.nextFloat() - 1.0f));
        processor.processBlock (buffer, midi);
        processor.spectrumAnalyzer.timerCallback();
        processor.levelMeter.timerCallback();
    }
}

void fullRepaint (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = (int) state.range (1);

    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    PluginEditor editor (processor);
    editor.setSize (width, height);
    feedAudio (processor);

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
    state.SetLabel (juce::String (width).toStdString() + " x " + juce::String (height).toStdString());
}
} // namespace

BENCHMARK (fullRepaint)->Args ({ 1000, 600 })->Args ({ 1920, 1200 })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const ScopedBenchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
