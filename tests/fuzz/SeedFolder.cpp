/*
 * Creates the seed folder named by the single argument and writes seed files into it. A failed
 * write is recorded rather than stopping the run, so every other seed is still written. writeSeeds
 * creates the folder, then points HOME at a temporary folder and sets up JUCE, then runs the
 * writer. It exits with 1 if the arguments or folder are bad or any write failed.
 */
#include "SeedFolder.h"
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdio>

std::optional<SeedFolder> SeedFolder::fromArguments (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return std::nullopt;
    }

    // A relative argument is resolved against the working directory the writer was started from.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return std::nullopt;
    }

    return SeedFolder (folder);
}

void SeedFolder::write (const juce::String& name, const juce::MemoryBlock& bytes)
{
    if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
    {
        std::fprintf (stderr, "cannot write seed %s\n", name.toRawUTF8());
        // Writing continues so one failure does not hide others; allWritten turns it into the exit
        // code.
        ok = false;
    }
}

int writeSeeds (int argc, char** argv, const std::function<void (SeedFolder&)>& writeAll)
{
    auto seeds = SeedFolder::fromArguments (argc, argv);
    if (! seeds)
        return 1;

    // Declared first: HOME must point at the temporary folder before any processor exists.
    TemporaryHome home;
    // Declared after home, so JUCE shuts down before the temporary HOME folder is deleted.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    writeAll (*seeds);
    return seeds->allWritten() ? 0 : 1;
}
