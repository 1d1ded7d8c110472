#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

/** Points HOME at a temporary folder for the run, so the plug-in's preset folder never lands in the
    user's Documents; removed again at the end. */
class ScopedBenchHome
{
public:
    ScopedBenchHome()
    {
        std::string path = "/tmp/zelmortix-bench-XXXXXX";
        if (mkdtemp (path.data()) != nullptr)
        {
            folder = juce::File (path);
            setenv ("HOME", path.c_str(), 1);
            unsetenv ("XDG_DOCUMENTS_DIR");
        }
    }
    ~ScopedBenchHome() { folder.deleteRecursively(); }

private:
    juce::File folder;
};
