// CPU cost of the built module as a host sees it: the VST3 bundle loaded through JUCE's hosting, stereo
// 48 kHz audio in 512-sample blocks. "cpu_per_audio_second" is CPU seconds per second of audio on one core.
//
// usage: ModuleBench [benchmark flags] [label=path/to/Zelmortix.vst3 ...]
// Without bundles it measures the one this build made. Several bundles (say an older build beside this one)
// are measured in the same run, so their figures compare under the same machine load; add
// --benchmark_enable_random_interleaving=true to spread the repetitions over the run.

#include "BenchHome.h"
#include "BundleArguments.h"
#include "PluginLoader.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numBands = 6;
constexpr int settleBlocks = 8;

using Settings = std::vector<std::pair<juce::String, juce::String>>;

// Six bands split at 100, 300, 1000, 3000 and 8000 Hz, inputs at +12 dB, the three algorithms in turn.
Settings sixBands (const juce::String& oversampling)
{
    Settings settings { { "oversampling", oversampling } };
    const char* crossovers[] = { "100", "300", "1000", "3000", "8000" };
    const char* algorithms[] = { "1", "3", "2" };

    for (int k = 0; k < numBands - 1; ++k)
        settings.push_back ({ "crossover_freq_" + juce::String (k + 1), crossovers[k] });

    for (int b = 0; b < numBands; ++b)
    {
        const auto suffix = juce::String (b + 1);
        settings.push_back ({ "band_algo_" + suffix, algorithms[b % 3] });
        settings.push_back ({ "band_input_" + suffix, "12" });
        settings.push_back ({ "band_effect_" + suffix, "70" });
    }

    return settings;
}

// Every band's equaliser on, the five types in turn, 4 dB where the type has a gain.
Settings withEveryEqualiser (Settings settings)
{
    const char* types[] = { "Band", "Low Pass", "High Pass", "Low Shelf", "High Shelf" };
    const char* frequencies[] = { "60", "5000", "150", "2000", "6000", "12000" };

    for (int b = 0; b < numBands; ++b)
    {
        const auto suffix = juce::String (b + 1);
        settings.push_back ({ "band_eq_active_" + suffix, "1" });
        settings.push_back ({ "band_eq_type" + suffix, types[b % 5] });
        settings.push_back ({ "band_eq_freq_" + suffix, frequencies[b] });
        settings.push_back ({ "band_eq_gain_" + suffix, "4" });
    }

    return settings;
}

struct Case
{
    const char* name;
    Settings settings;
};

std::vector<Case> cases()
{
    return { { "sixBands16xEveryEqualiser", withEveryEqualiser (sixBands ("16x")) },
             { "sixBands4x", sixBands ("4x") },
             { "sixBands1x", sixBands ("None") },
             { "defaults", {} } };
}

juce::AudioBuffer<float> noiseSource()
{
    // Fresh noise each block, so saturation never settles into a fixed pattern.
    juce::AudioBuffer<float> source (numChannels, blockSize * 64);
    juce::Random random (1);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return source;
}

void run (benchmark::State& state, const juce::File& bundle, const Settings& settings)
{
    juce::String error;
    auto instance = PluginLoader::load (bundle, sampleRate, blockSize, error);
    if (instance == nullptr || ! PluginLoader::setChannelCount (*instance, numChannels))
    {
        state.SkipWithError (("cannot load " + bundle.getFullPathName() + ": " + error).toRawUTF8());
        return;
    }

    for (const auto& [id, text] : settings)
    {
        auto* parameter = PluginLoader::findParameter (*instance, id);
        if (parameter == nullptr)
        {
            state.SkipWithError (("no parameter " + id).toRawUTF8());
            return;
        }
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }

    instance->prepareToPlay (sampleRate, blockSize);

    const auto source = noiseSource();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;

    const auto processNextBlock = [&]
    {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, source, channel, offset, blockSize);
        offset = (offset + blockSize) % source.getNumSamples();
        instance->processBlock (buffer, midi);
    };

    // The host hands the parameter changes over with the first blocks; the factor switches there too.
    for (int block = 0; block < settleBlocks; ++block)
        processNextBlock();
    PluginLoader::pumpMessages (50);

    for (auto _ : state)
    {
        processNextBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["cpu_per_audio_second"] =
        benchmark::Counter ((double) blockSize / sampleRate,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    instance->releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    const ScopedBenchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    const auto bundles = bundlesFromArguments (argc, argv);
    for (const auto& c : cases())
        for (const auto& [label, bundle] : bundles)
            benchmark::RegisterBenchmark ((label + "/" + c.name).toRawUTF8(),
                                          [bundle = bundle, settings = c.settings] (benchmark::State& state)
                                          { run (state, bundle, settings); });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
