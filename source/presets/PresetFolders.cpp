#include "PresetFolders.h"
#include "FileReplacement.h"
#include "Preset.h"

#include <BinaryData.h>

namespace
{
// The factory content belongs to this release: a marker with any other text unpacks it again.
const juce::String factoryContentVersion{JucePlugin_VersionString};

bool factoryContentIsCurrent (const juce::File& root)
{
    return root.getChildFile (PresetFolders::versionMarker).loadFileAsString() == factoryContentVersion;
}

// True when a folder below the root, down to and including this one, is a link.
bool leadsThroughLink (const juce::File& root, juce::File folder)
{
    for (; folder.isAChildOf (root); folder = folder.getParentDirectory())
        if (folder.isSymbolicLink())
            return true;

    return false;
}

// ZipFile::uncompressTo neither checks that a file was written whole nor refuses a linked folder
// before it has deleted the file it then does not replace. Here a file is written whole beside its
// target first and only then moved over it, so a failed entry leaves the old file (or none).
bool unpackEntry (juce::ZipFile& archive, int index, const juce::File& root)
{
    const auto& entry = *archive.getEntry (index);
    const auto path = entry.filename.replaceCharacter ('\\', '/');
    if (path.isEmpty())
        return true;

    const auto target = root.getChildFile (path);
    if (! target.isAChildOf (root))
        return false;

    const auto isFolder = path.endsWithChar ('/');
    const auto folder = isFolder ? target : target.getParentDirectory();
    if (leadsThroughLink (root, folder) || ! folder.createDirectory())
        return false;

    if (isFolder)
        return true;

    const std::unique_ptr<juce::InputStream> stream{ archive.createStreamForEntry (index) };
    juce::MemoryBlock content;
    if (stream == nullptr || (juce::int64) stream->readIntoMemoryBlock (content) != entry.uncompressedSize ||
        ! FileReplacement::replaceKeepingOldOnFailure (target, content))
        return false;

    target.setLastModificationTime (entry.fileTime);
    return true;
}
} // namespace

juce::File Preset::getPresetsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (PresetFolders::companyFolder)
        .getChildFile (PresetFolders::productFolder);
}

void Preset::installFactoryPresets()
{
    const auto root = getPresetsRoot();

    if (factoryContentIsCurrent (root))
        return;

    // Read in place from the module's memory; the archive does not own the stream.
    juce::MemoryInputStream archiveData (BinaryData::FactoryPresets_zip,
                                         (size_t)BinaryData::FactoryPresets_zipSize, false);
    juce::ZipFile archive (archiveData);

    // A partial unpack leaves the marker alone, so the next construction tries again.
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (! unpackEntry (archive, i, root))
            return;

    root.getChildFile (PresetFolders::versionMarker).replaceWithText (factoryContentVersion);
}

void Preset::createUserPresets()
{
    const auto root = getPresetsRoot();
    const auto user = root.getChildFile (PresetFolders::userFolder);

    // Seed once: anything at that path, even an empty folder or a file, means the user has been here.
    if (user.exists())
        return;

    // After a failed first unpack there is no default preset to copy: seed once an unpack went through
    // whole, rather than leave "User" empty for good.
    if (! factoryContentIsCurrent (root))
        return;

    user.createDirectory();
    juce::MemoryBlock source;
    if (! root.getChildFile (PresetFolders::defaultPresetFile).loadFileAsData (source))
        return;

    for (const auto* name : PresetFolders::seededUserPresets)
        FileReplacement::replaceKeepingOldOnFailure (
            user.getChildFile (juce::String (name) + "." + PresetFolders::presetExtension), source);
}
