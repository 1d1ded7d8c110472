// Feeds arbitrary bytes to the built module's IComponent::setState as a host does, through a stream that
// reports its size: the VST3 client then copies them into a block of exactly that size and looks for its
// private-data trailer before the plug-in's restore runs, so a read past the data is a sanitizer report.
// After every input each parameter the controller shows must be a finite normalised value, and the
// state the component saves must restore to exactly itself; anything else aborts, which libFuzzer
// reports as a crash.

#include "LoadedComponent.h"
#include "TemporaryHome.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "ModuleStateFuzzer: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

struct FuzzHost
{
    FuzzHost()
    {
        if (plugin.getError().isNotEmpty())
            fail ("cannot load the module:", plugin.getError());

        freshState = plugin.getState();
        if (freshState.isEmpty())
            fail ("a fresh component saves no state");
    }

    // Declared first: HOME must point at the temporary folder before the plug-in exists.
    TemporaryHome home;
    LoadedComponent plugin;
    juce::MemoryBlock freshState;
};

FuzzHost& fuzzHost()
{
    static FuzzHost host;
    return host;
}

void checkParameters (LoadedComponent& plugin)
{
    const auto values = plugin.normalisedParameters();
    for (size_t i = 0; i < values.size(); ++i)
        if (! std::isfinite (values[i]) || values[i] < 0.0 || values[i] > 1.0)
            fail ("parameter out of range:", juce::String ((int) i) + " = " + juce::String (values[i]));
}

void checkSaveRestoresItself (LoadedComponent& plugin)
{
    const auto saved = plugin.getState();
    if (saved.isEmpty())
        fail ("getState fails");

    if (plugin.setState (saved, HostStream::Size::reported) != Steinberg::kResultOk)
        fail ("the saved state is refused");

    if (plugin.getState() != saved)
        fail ("the saved state changes when restored");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& host = fuzzHost();

    // Every input starts from the same state, so a crash replays from its input alone.
    host.plugin.setState (host.freshState, HostStream::Size::reported);
    host.plugin.setState (juce::MemoryBlock (data, size), HostStream::Size::reported);

    checkParameters (host.plugin);
    checkSaveRestoresItself (host.plugin);
    return 0;
}
