#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** The folder a seed writer fills, named by the writer's only argument. A seed that cannot be written
    is reported, and makes the writer fail in the end. */
class SeedFolder
{
public:
    /** The folder, created; nothing (after saying why) when the arguments name none or it cannot be made. */
    static std::optional<SeedFolder> fromArguments (int argc, char** argv);

    void write (const juce::String& name, const juce::MemoryBlock& bytes);

    bool allWritten() const { return ok; }

private:
    explicit SeedFolder (const juce::File& folderToUse) : folder (folderToUse) {}

    juce::File folder;
    bool ok = true;
};

/** A seed writer's main: the folder named by the arguments, with HOME pointed at a temporary folder and
    the framework set up while the seeds are written. Returns the process's exit code. */
int writeSeeds (int argc, char** argv, const std::function<void (SeedFolder&)>& writeAll);
