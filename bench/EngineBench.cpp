// CPU cost of the engine for stereo 48 kHz audio in 512-sample blocks.
// The "cpu_per_audio_second" counter is the real-time factor: CPU seconds per second of audio (below 1 is
// faster than real time, on one core).

#include "BenchHome.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// These three constants match the processor's preparation to the audio fed in each iteration, and
// blockSize over sampleRate sets the audio duration counted per iteration.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// Converts a plain value such as 2000 Hz into the parameter's 0 to 1 range before writing it, so
// callers can use the units the parameter shows.
void setPlain (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void useSixBands (PluginProcessor& processor)
{
    // These are the five crossover frequencies, in ascending order, written to crossover 0 onward.
    const float crossoversHz[] = { 120.0f, 500.0f, 2000.0f, 6000.0f, 12000.0f };
    for (juce::uint64 k = 0; k < (juce::uint64) ParameterIds::numCrossovers; ++k)
        setPlain (processor, ParameterIds::crossoverFreqID (k), crossoversHz[k]);
}

void setOversampling (PluginProcessor& processor, int index)
{
    // The index is the plain value of the oversampling choice, passed as a float like every other
    // setting.
    setPlain (processor, ParameterIds::oversampling, (float) index);
}

void run (benchmark::State& state, const std::function<void (PluginProcessor&)>& configure)
{
    PluginProcessor processor;
    // The configure step runs before prepareToPlay, so the processor is prepared with the chosen
    // settings already in its parameters.
    configure (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    // Fresh pink-ish noise each block, so saturation never settles into a fixed pattern.
    juce::AudioBuffer<float> source (numChannels, blockSize * 64);
    juce::Random random (1);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;

    for (auto _ : state)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, source, channel, offset, blockSize);
        // The offset steps 0, 512, …, 32256 and then wraps to 0; because 32768 is a whole number
        // of blocks, copyFrom never reads past the end.
        offset = (offset + blockSize) % source.getNumSamples();

        processor.processBlock (buffer, midi);
        // Reading the output and clobbering memory keep the compiler from dropping processBlock as
        // unused work.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Each iteration stands for 512 / 48000 ≈ 0.0107 s of audio. The rate flag divides that by CPU
    // time, and the invert flag flips it, so 1.07 ms per block reads as 0.1.
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter ((double) blockSize / sampleRate,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void defaultsOneBand (benchmark::State& state)
{
    run (state, [] (PluginProcessor&) {});
}

void sixBands1x (benchmark::State& state)
{
    run (state, [] (PluginProcessor& p) { useSixBands (p); });
}

void sixBands4x (benchmark::State& state)
{
    run (state, [] (PluginProcessor& p)
         {
             useSixBands (p);
             setOversampling (p, 2);
         });
}

void sixBands16xEveryEqualiser (benchmark::State& state)
{
    run (state, [] (PluginProcessor& p)
         {
             useSixBands (p);
             setOversampling (p, 4);
             // Every band gets its equaliser switched on with 4 dB of gain, on top of six bands
             // and the higher oversampling choice.
             for (juce::uint64 band = 0; band < (juce::uint64) ParameterIds::numBands; ++band)
             {
                 setPlain (p, ParameterIds::bandEqActiveID (band), 1.0f);
                 setPlain (p, ParameterIds::bandEqGainID (band), 4.0f);
             }
         });
}

// Alternating Tube and Maximizer bands at 1x, half of them mixed with the dry signal.
void tubeAndMaximizerBands (benchmark::State& state)
{
    run (state, [] (PluginProcessor& p)
         {
             useSixBands (p);
             for (juce::uint64 band = 0; band < (juce::uint64) ParameterIds::numBands; ++band)
             {
                 // Even bands get algorithm 3 and odd bands get 2. Bands 0 to 2 mix at 60 and the
                 // rest at 100.
                 const auto tube = band % 2 == 0;
                 setPlain (p, ParameterIds::bandAlgoID (band), tube ? 3.0f : 2.0f);
                 setPlain (p, ParameterIds::bandInputID (band), 12.0f);
                 setPlain (p, ParameterIds::bandEffectID (band), 70.0f);
                 setPlain (p, ParameterIds::bandMixID (band), band < 3 ? 60.0f : 100.0f);
             }
         });
}
} // namespace

BENCHMARK (defaultsOneBand);
BENCHMARK (sixBands1x);
BENCHMARK (sixBands4x);
BENCHMARK (sixBands16xEveryEqualiser);
BENCHMARK (tubeAndMaximizerBands);
int main (int argc, char** argv)
{
    // HOME is redirected before any processor is built, so presets created during the run go to
    // the temporary folder.
    const ScopedBenchHome home;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
