#pragma once

#include "PluginLoader.h"

#include <utility>
#include <vector>

/** The bundles named on the command line as label=path/to/Zelmortix.vst3, in their order; without any,
    the one this build made, labelled "this". Call after benchmark::Initialize has taken its own flags. */
inline std::vector<std::pair<juce::String, juce::File>> bundlesFromArguments (int argc, char** argv)
{
    std::vector<std::pair<juce::String, juce::File>> bundles;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        bundles.push_back ({ argument.upToFirstOccurrenceOf ("=", false, false),
                             juce::File (argument.fromFirstOccurrenceOf ("=", false, false)) });
    }
    if (bundles.empty())
        bundles.push_back ({ "this", PluginLoader::defaultBundle() });
    return bundles;
}
