// Writes the module fuzzer's seed corpus into the folder given as the only argument: what a host hands
// to IComponent::setState. Real states with the client's trailer, trailers that declare sizes the bytes
// cannot hold (too large, wrapping, cut short), hostile private data, and the hostile state shapes
// (deep nesting, thousands of attributes, base64 attributes, runs of ampersands) with trailers behind.

#include "HostileStates.h"
#include "SeedFolder.h"
#include "StateTrailer.h"
#include "engine/PluginProcessor.h"

#include <limits>

namespace
{
// Leaves room under the fuzzer's input limit for a trailer and its private data.
constexpr int hostileStateBytes = 12000;
constexpr int deepPrivateDataLevels = 800;

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

constexpr juce::uint64 wrapsBy (juce::uint64 bytes)
{
    return std::numeric_limits<juce::uint64>::max() - bytes + 1;
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
{
    return { bytes.getData(), juce::jmin (count, bytes.getSize()) };
}

/** The blob with a trailer that fits, and with ones whose declared sizes do not. */
void writeTrailed (SeedFolder& seeds, const juce::String& name, const juce::MemoryBlock& blob)
{
    seeds.write (name, StateTrailer::append (blob));
    seeds.write (name + "-size-beyond-data",
                 StateTrailer::append (blob, {}, blob.getSize() + StateTrailer::overhead + 1));
    seeds.write (name + "-size-wrapping", StateTrailer::append (blob, {}, wrapsBy (4096)));
}

void writeAll (SeedFolder& seeds)
{
    PluginProcessor processor;
    const auto fresh = saveState (processor);
    writeTrailed (seeds, "fresh", fresh);
    seeds.write ("fresh-without-trailer", fresh);

    juce::Random random (20261217);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    processor.presetManager.setPresetName ("Glue & Crunch");
    const auto changed = saveState (processor);
    writeTrailed (seeds, "changed", changed);

    const auto saved = StateTrailer::append (changed);
    seeds.write ("private-bypass", StateTrailer::append (changed, StateTrailer::bypassData (true)));
    seeds.write ("private-huge-counts", StateTrailer::append (changed, StateTrailer::hugeCountsData()));
    seeds.write ("private-deep",
                 StateTrailer::append (changed, StateTrailer::deepData (deepPrivateDataLevels)));
    seeds.write ("size-into-leading-word", StateTrailer::append (changed, {}, changed.getSize() + 4));
    seeds.write ("size-covering-blob", StateTrailer::append (changed, {}, changed.getSize() + 8));
    seeds.write ("size-largest",
                 StateTrailer::append (changed, {}, std::numeric_limits<juce::uint64>::max()));
    seeds.write ("trailer-alone", StateTrailer::append ({}));
    seeds.write ("identifier-alone", juce::MemoryBlock ("JUCEPrivateData", 15));
    for (const auto cut : { (size_t) 1, (size_t) 8, (size_t) 15, (size_t) 20, StateTrailer::overhead - 1 })
        seeds.write ("trailer-cut-" + juce::String ((int) cut), firstBytes (saved, saved.getSize() - cut));

    for (const auto& shape : HostileStates::shapes (hostileStateBytes))
        writeTrailed (seeds, "hostile-" + shape.name, shape.blob);
}
} // namespace

int main (int argc, char** argv)
{
    return writeSeeds (argc, argv, writeAll);
}
