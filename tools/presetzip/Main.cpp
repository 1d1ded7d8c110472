// Packs the factory preset files into the archive that the plug-in embeds.
// usage: zelmortix-presetzip OUTPUT.zip SOURCE_FOLDER RELATIVE_PATH...
// Every folder on the given paths gets its own entry, all folders first, then the files; both
// groups in ascending path order, so the archive unpacks parents before their contents.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iostream>

namespace
{
constexpr int deflateLevel = 9;
constexpr int storedLevel = 0;

// Entry dates carry no meaning; a fixed one keeps the archive the same from build to build.
const juce::Time entryTime{2026, 0, 1, 0, 0};

void sortByPath (juce::StringArray& paths)
{
    std::sort (paths.begin(), paths.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
}

juce::StringArray folderEntriesFor (const juce::StringArray& filePaths)
{
    juce::StringArray folders;

    for (const auto& path : filePaths)
        for (auto slash = path.indexOfChar ('/'); slash >= 0; slash = path.indexOfChar (slash + 1, '/'))
            folders.addIfNotAlreadyThere (path.substring (0, slash + 1));

    sortByPath (folders);
    return folders;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: zelmortix-presetzip OUTPUT.zip SOURCE_FOLDER RELATIVE_PATH...\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto output = cwd.getChildFile (juce::String (argv[1]));
    const auto source = cwd.getChildFile (juce::String (argv[2]));

    juce::StringArray files;
    for (int i = 3; i < argc; ++i)
        files.add (juce::String::fromUTF8 (argv[i]));
    sortByPath (files);

    juce::ZipFile::Builder builder;

    // The builder takes ownership of each stream it is handed.
    for (const auto& folder : folderEntriesFor (files))
        builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), storedLevel, folder, entryTime);

    for (const auto& path : files)
    {
        auto stream = source.getChildFile (path).createInputStream();
        if (stream == nullptr)
        {
            std::cerr << "cannot read " << path << "\n";
            return 1;
        }
        builder.addEntry (stream.release(), deflateLevel, path, entryTime);
    }

    juce::MemoryOutputStream archive;
    if (!builder.writeToStream (archive, nullptr) ||
        !output.replaceWithData (archive.getData(), archive.getDataSize()))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
