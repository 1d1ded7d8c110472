/*
 * Manages presets as files below a root folder. A scan builds the popup menu and the flat
 * presetFiles list in the same pass, so a menu item id is always a list position plus one. Loading
 * passes a file's bytes to the processor's state restore and then names the preset after the file,
 * while saving writes the processor's state blob to disk. The current name lives in the shared
 * parameter tree and is read and written under stateLock. A tree listener schedules an
 * asynchronous update that re-derives currentIndex and calls onPresetChanged.
 */
#include "Preset.h"
#include "FileReplacement.h"
#include "PresetFolders.h"

#include "engine/ParameterIds.h"
#include "engine/StateLimits.h"

namespace
{
// Negative so that presetMenuResult ignores it; the item is added disabled as well.
constexpr int noPresetsItemId = -1;
const char* const noPresetsText = "(keine Presets)";

int countItems (const juce::PopupMenu& menu)
{
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            ++count;
    return count;
}

// Upper-cased character by character, so an underscore sorts after every letter.
struct PathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    }
};
} // namespace

Preset::Preset (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parametersToUse,
                juce::CriticalSection& stateLockToUse)
    : processor (processorToUse), parameters (parametersToUse), stateLock (stateLockToUse)
{
    // Named before listening, so the constructor's own naming schedules no update.
    setPresetName (ParameterIds::defaultPresetName);
    parameters.state.addListener (this);

    // User seeding copies the default preset from the factory content and only runs once an
    // install has completed, so the install must come first; the scan then sees both.
    installFactoryPresets();
    createUserPresets();
    rescan();
}

Preset::~Preset()
{
    parameters.state.removeListener (this);
    // Cancelled while this object is still whole, so no queued update reaches handleAsyncUpdate
    // during destruction.
    cancelPendingUpdate();
}

//==============================================================================
juce::String Preset::getPresetName() const
{
    // The editor reads the name while a host may restore, and so replace the tree, on another thread.
    const juce::ScopedLock lock (stateLock);
    return parameters.state.getProperty (ParameterIds::presetId, ParameterIds::defaultPresetName).toString();
}

void Preset::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    parameters.state.setProperty (ParameterIds::presetId, name, nullptr);
}

void Preset::ensurePresetName()
{
    const juce::ScopedLock lock (stateLock);
    // setPresetName takes stateLock again, which a juce::CriticalSection allows on the same
    // thread.
    if (!parameters.state.hasProperty (ParameterIds::presetId))
        setPresetName (ParameterIds::defaultPresetName);
}

//==============================================================================
void Preset::rescan()
{
    scan();
}

juce::PopupMenu Preset::scan()
{
    // Cleared first because buildMenu only appends to presetFiles.
    presetFiles.clear();
    juce::PopupMenu menu;
    buildMenu (menu, getPresetsRoot());
    updateCurrentIndex();
    return menu;
}

void Preset::buildMenu (juce::PopupMenu& menu, const juce::File& folder)
{
    juce::Array<juce::uint64> openFolders;
    buildMenu (menu, folder, openFolders);
}

void Preset::buildMenu (juce::PopupMenu& menu, const juce::File& folder,
                        juce::Array<juce::uint64>& openFolders)
{
    // A link back to a folder that is being scanned would repeat the tree without end (and with
    // two such links, double it at every level): such a folder is left out.
    const auto folderId = folder.getFileIdentifier();
    // An identifier of 0 (unknown) is never treated as a loop, so such folders are always scanned.
    if (folderId != 0 && openFolders.contains (folderId))
        return;

    // Pushed here and popped at the end, so openFolders holds only the chain from the root; a
    // folder reached through two separate paths is still listed twice.
    openFolders.add (folderId);
    juce::Array<juce::File> folders, files;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (child.isDirectory())
            folders.add (child);
        else if (child.hasFileExtension (PresetFolders::presetExtension))
            files.add (child);
    }

    PathOrder order;
    folders.sort (order);
    files.sort (order);

    for (const auto& subFolder : folders)
    {
        juce::PopupMenu subMenu;
        buildMenu (subMenu, subFolder, openFolders);

        // A sub-folder appears only when something below it yields a preset, so empty folders
        // leave no entry.
        if (countItems (subMenu) > 0)
            menu.addSubMenu (subFolder.getFileName(), subMenu, true);
    }

    const auto currentName = getPresetName();

    for (const auto& file : files)
    {
        presetFiles.add (file);
        const auto name = file.getFileNameWithoutExtension();
        // The id is the list size after the add, i.e. position + 1. The tick compares file names
        // only, so same-named files in different folders are all ticked.
        menu.addItem (presetFiles.size(), name, true, name == currentName);
    }

    openFolders.removeLast();
}

void Preset::updateCurrentIndex()
{
    const auto name = getPresetName();

    // Keeping a still-matching index means that with duplicate names the loaded file stays current
    // instead of the first match.
    if (juce::isPositiveAndBelow (currentIndex, presetFiles.size()) &&
        presetFiles.getReference (currentIndex).getFileNameWithoutExtension() == name)
        return;

    currentIndex = -1;

    for (int i = 0; i < presetFiles.size(); ++i)
    {
        if (presetFiles.getReference (i).getFileNameWithoutExtension() == name)
        {
            currentIndex = i;
            return;
        }
    }
}

//==============================================================================
void Preset::loadPreset (int index)
{
    if (!juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    const auto file = presetFiles.getReference (index);
    if (!file.existsAsFile())
        return;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return;

    // One byte past the largest state is enough for the restore to refuse a larger file, which is
    // then never read whole. A read that ends elsewhere than the file's size has failed.
    constexpr auto maxBytesToRead = (juce::int64)StateLimits::maxStateBytes + 1;
    juce::MemoryBlock data;
    const auto bytesRead = (juce::int64)in.readIntoMemoryBlock (data, (ssize_t)maxBytesToRead);
    // A 300 KB file reads 262145 bytes, matches the limit and is then refused by the restore; a
    // 6000-byte file must yield exactly 6000 bytes.
    if (in.getStatus().failed() || bytesRead != juce::jmin (in.getTotalLength(), maxBytesToRead))
        return;

    // The restore ignores anything that is no state blob; the file still names the preset.
    processor.setStateInformation (data.getData(), (int)data.getSize());
    // Set after the restore, which replaces the tree and may give it the default name, so the
    // file's name wins.
    setPresetName (file.getFileNameWithoutExtension());
    // Set directly rather than searched, so the exact file loaded stays current even when another
    // file has the same name.
    currentIndex = index;
}

void Preset::nextPreset()
{
    // The rescan refreshes the list and the index from disk before stepping.
    rescan();

    if (!presetFiles.isEmpty())
        loadPreset ((currentIndex + 1) % presetFiles.size());
}

void Preset::previousPreset()
{
    rescan();

    if (!presetFiles.isEmpty())
        loadPreset ((currentIndex > 0 ? currentIndex : presetFiles.size()) - 1);
}

juce::PopupMenu Preset::createPresetMenu()
{
    auto menu = scan();

    if (countItems (menu) == 0)
        menu.addItem (noPresetsItemId, noPresetsText, false, false);

    return menu;
}

void Preset::showPresetMenu (juce::Component& target)
{
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                      [safeThis = juce::WeakReference<Preset> (this)] (int result)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->presetMenuResult (result);
                                      });
}

void Preset::presetMenuResult (int result)
{
    if (result > 0)
        loadPreset (result - 1);
}

bool Preset::savePreset (const juce::File& file)
{
    // "Bright" becomes "Bright.preset", and "Bright.txt" becomes "Bright.txt.preset".
    const auto target = file.hasFileExtension (PresetFolders::presetExtension)
                            ? file
                            : file.getParentDirectory().getChildFile (file.getFileName() + "." +
                                                                      PresetFolders::presetExtension);

    if (!target.getParentDirectory().createDirectory())
        return false;

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // An empty state is no preset: refuse it rather than leave an empty file.
    if (blob.isEmpty() || ! FileReplacement::replaceKeepingOldOnFailure (target, blob))
        return false;

    // Named before the rescan, so updateCurrentIndex finds the file just written.
    setPresetName (target.getFileNameWithoutExtension());
    rescan();
    return true;
}

//==============================================================================
void Preset::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property.toString() == ParameterIds::presetId)
        triggerAsyncUpdate();
}

void Preset::valueTreeRedirected (juce::ValueTree&)
{
    // A restore swaps in a new tree, whose name may differ, without a property-change callback.
    triggerAsyncUpdate();
}

void Preset::handleAsyncUpdate()
{
    // Several triggers before the message thread runs collapse into this one call.
    updateCurrentIndex();

    if (onPresetChanged != nullptr)
        onPresetChanged();
}
