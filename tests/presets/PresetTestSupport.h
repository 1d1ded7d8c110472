#pragma once

#include "engine/PluginProcessor.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

/** Helpers shared by the preset tests. Every test process has its own HOME, so these touch only
    the test's own Documents folder. */
namespace PresetTestSupport
{
inline juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

inline juce::File root()
{
    return documents().getChildFile ("Quorvandel/Zelmortix");
}

/** Removes the whole preset tree, so the next processor construction is a first run. */
inline void clearPresetTree()
{
    documents().getChildFile ("Quorvandel").deleteRecursively();
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline bool writeFile (const juce::File& file, const juce::String& text)
{
    return file.getParentDirectory().createDirectory() && file.replaceWithText (text);
}

/** The embedded archive's bytes. */
inline juce::MemoryBlock factoryArchive()
{
    return {BinaryData::FactoryPresets_zip, (size_t)BinaryData::FactoryPresets_zipSize};
}

/** One file of the embedded archive, by its stored path. */
inline juce::MemoryBlock archiveEntry (const juce::String& path)
{
    juce::MemoryInputStream stream (BinaryData::FactoryPresets_zip,
                                    (size_t)BinaryData::FactoryPresets_zipSize, false);
    juce::ZipFile zip (stream);
    juce::MemoryBlock block;

    if (auto index = zip.getIndexOfFileName (path); index >= 0)
        if (std::unique_ptr<juce::InputStream> entry{zip.createStreamForEntry (index)})
            entry->readIntoMemoryBlock (block);

    return block;
}

/** While alive, files of this process cannot grow beyond the given size: writes past it fail, as on a
    full disk (SIGXFSZ is ignored meanwhile, so the process is not killed). */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = maxBytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const { return active; }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};

inline float plainValue (PluginProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue())
                                : std::numeric_limits<float>::quiet_NaN();
}

/** The 25 files of the factory content, by path below the preset root, in ascending path order. */
inline const juce::StringArray& factoryFiles()
{
    static const juce::StringArray files{"Factory/Bass/808 Sustain.preset",
                                         "Factory/Bass/Bass Growl.preset",
                                         "Factory/Bass/Bass Warmth.preset",
                                         "Factory/Creative/Four-Band Exciter.preset",
                                         "Factory/Creative/Fuzz Wall.preset",
                                         "Factory/Creative/Lo-Fi Crunch.preset",
                                         "Factory/Creative/Six-Band Sculptor.preset",
                                         "Factory/Creative/Total Inflation.preset",
                                         "Factory/Default.preset",
                                         "Factory/Drums/Kick Weight.preset",
                                         "Factory/Drums/Overhead Glue.preset",
                                         "Factory/Drums/Parallel Smash.preset",
                                         "Factory/Drums/Punchy Drum Bus.preset",
                                         "Factory/Drums/Snare Crack.preset",
                                         "Factory/Instruments/Guitar Crunch.preset",
                                         "Factory/Instruments/Synth Fire.preset",
                                         "Factory/Instruments/Tape Keys.preset",
                                         "Factory/Master/Air Lift.preset",
                                         "Factory/Master/Gentle Glue.preset",
                                         "Factory/Master/Loud & Dense.preset",
                                         "Factory/Master/Vintage Console.preset",
                                         "Factory/Master/Warm Master.preset",
                                         "Factory/Vocals/Radio Voice.preset",
                                         "Factory/Vocals/Vocal Grit.preset",
                                         "Factory/Vocals/Vocal Presence.preset"};
    return files;
}
} // namespace PresetTestSupport
