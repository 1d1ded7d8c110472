#include "PresetFolders.h"
#include "Preset.h"

#include <BinaryData.h>

namespace
{
// The factory content belongs to this release: a marker with any other text unpacks it again.
const juce::String factoryContentVersion{JucePlugin_VersionString};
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
    const auto marker = root.getChildFile (PresetFolders::versionMarker);

    if (marker.loadFileAsString() == factoryContentVersion)
        return;

    // Read in place from the module's memory; the archive does not own the stream.
    juce::MemoryInputStream archiveData (BinaryData::FactoryPresets_zip,
                                         (size_t)BinaryData::FactoryPresets_zipSize, false);
    juce::ZipFile archive (archiveData);

    // A partial unpack leaves the marker alone, so the next construction tries again.
    if (archive.uncompressTo (root, true).wasOk())
        marker.replaceWithText (factoryContentVersion);
}

void Preset::createUserPresets()
{
    const auto root = getPresetsRoot();
    const auto user = root.getChildFile (PresetFolders::userFolder);

    // Seed once: anything at that path, even an empty folder or a file, means the user has been here.
    if (user.exists())
        return;

    user.createDirectory();
    const auto source = root.getChildFile (PresetFolders::defaultPresetFile);

    for (const auto* name : PresetFolders::seededUserPresets)
        source.copyFileTo (user.getChildFile (juce::String (name) + "." + PresetFolders::presetExtension));
}
