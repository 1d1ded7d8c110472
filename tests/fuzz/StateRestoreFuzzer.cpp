// Feeds arbitrary bytes to the state restore. After every input each parameter must hold a finite
// value inside its range, the state must still save to a blob that restores to the same state, and
// one block of audio must come out finite; anything else aborts, which libFuzzer reports as a crash.

#include "TemporaryHome.h"
#include "engine/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "StateRestoreFuzzer: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

juce::String textOf (const juce::MemoryBlock& blob)
{
    constexpr int headerSize = 8;
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + headerSize,
                                   (int) blob.getSize() - headerSize - 1);
}

void checkParameters (PluginProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            fail ("parameter without a range", parameter->getName (64));

        const auto plain = processor.parameters.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            fail ("plain value out of range", ranged->paramID + " = " + juce::String (plain));

        const auto normalised = ranged->getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("normalised value out of range", ranged->paramID + " = " + juce::String (normalised));
    }
}

/** Whatever was restored, our own save must restore to exactly the same state. */
void checkSaveRestoresItself (PluginProcessor& processor)
{
    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        fail ("saved state does not parse", textOf (saved));

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto savedAgain = saveState (processor);
    if (savedAgain != saved)
    {
        const auto first = textOf (saved), second = textOf (savedAgain);
        int at = 0;
        while (at < first.length() && first[at] == second[at])
            ++at;
        const auto from = juce::jmax (0, at - 80);
        fail ("saved state changes when restored", "\n  first:  " + first.substring (from, at + 80) +
                                                       "\n  second: " + second.substring (from, at + 80));
    }
}

void checkAudio (PluginProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.8f * std::sin (0.03f * (float) i + (float) channel));

    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                fail ("non-finite output",
                      "channel " + juce::String (channel) + " sample " + juce::String (i));
}

struct FuzzHost
{
    FuzzHost()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        processor.getStateInformation (freshState);
    }

    // Declared first: HOME must point at the temporary folder before the processor exists.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PluginProcessor processor;
    juce::MemoryBlock freshState;
    juce::AudioBuffer<float> buffer { numChannels, blockSize };
    juce::MidiBuffer midi;
};

FuzzHost& fuzzHost()
{
    static FuzzHost host;
    return host;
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
    auto& processor = host.processor;

    // Every input starts from the same state, so a crash replays from its input alone.
    processor.setStateInformation (host.freshState.getData(), (int) host.freshState.getSize());

    const auto sizeInBytes = (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max());
    processor.setStateInformation (data, sizeInBytes);

    checkParameters (processor);
    checkSaveRestoresItself (processor);
    checkAudio (processor, host.buffer, host.midi);
    return 0;
}
