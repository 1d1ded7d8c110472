// CPU time of the message thread while the plug-in's real window is open and at rest (nobody touches
// it) and audio flows, so the analyser and meter keep redrawing; and, for reference, with the window
// closed (the host's own loop, which polls every millisecond, and the plug-in's timers). The host and the plug-in share that
// thread, as in a DAW. Needs an X display big enough for the largest window:
//
// usage: xvfb-run -a -s "-screen 0 2560x1600x24" WindowBench [benchmark flags] [label=path/to/Zelmortix.vst3 ...]
// Without bundles it measures the one this build made. Several bundles (say an older build beside this one)
// are measured in the same run, so their figures compare under the same machine load; add
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true to spread them over the run.

#include "AudioFeeder.h"
#include "BenchHome.h"
#include "BundleArguments.h"
#include "HostWindow.h"
#include "PluginLoader.h"
#include "X11Session.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int measuredSeconds = 10;

double threadCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec +
           1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void messageThreadAtRest (benchmark::State& state, const juce::File& bundle, int width, int height)
{
    if (! X11Session::hasDisplay())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    juce::String error;
    auto instance = PluginLoader::load (bundle, sampleRate, blockSize, error);
    if (instance == nullptr || ! PluginLoader::setChannelCount (*instance, 2))
    {
        state.SkipWithError (("cannot load " + bundle.getFullPathName() + ": " + error).toRawUTF8());
        return;
    }
    instance->prepareToPlay (sampleRate, blockSize);
    AudioFeeder feeder (*instance, sampleRate, blockSize);
    feeder.start();

    {
        // Without a size the window stays closed: what the host's loop and the plug-in cost without it.
        std::optional<HostWindow> window;
        if (width > 0)
        {
            window.emplace (*instance);
            window->resizeFromHost (width, height);
        }
        PluginLoader::pumpMessages (1000);

        for (auto _ : state)
        {
            const auto cpuStart = threadCpuSeconds();
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            PluginLoader::pumpMessages (measuredSeconds * 1000);
            const auto wallSeconds = 0.001 * (juce::Time::getMillisecondCounterHiRes() - wallStart);
            state.counters["message_thread_cpu_percent"] =
                100.0 * (threadCpuSeconds() - cpuStart) / wallSeconds;
        }
    }

    feeder.stop();
    instance->releaseResources();
}

struct WindowSize
{
    int width, height;
};
constexpr WindowSize sizes[] { { 0, 0 }, { 1000, 600 }, { 1920, 1200 } };

juce::String nameOf (WindowSize size)
{
    return size.width > 0 ? juce::String (size.width) + "x" + juce::String (size.height) : juce::String ("closed");
}
} // namespace

int main (int argc, char** argv)
{
    X11Session::prepareProcess();
    const ScopedBenchHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    for (const auto size : sizes)
        for (const auto& [label, bundle] : bundlesFromArguments (argc, argv))
            benchmark::RegisterBenchmark (
                (label + "/" + nameOf (size)).toRawUTF8(),
                [bundle = bundle, size] (benchmark::State& state)
                { messageThreadAtRest (state, bundle, size.width, size.height); })
                ->Iterations (1)
                ->Unit (benchmark::kSecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
