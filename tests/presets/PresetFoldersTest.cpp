/*
 * Checks how the presets root is laid out on disk. Preset::installFactoryPresets unpacks the
 * factory archive under the root and then writes the version marker. Preset::createUserPresets
 * fills the User folder with copies of Factory/Default.preset. Every test starts from
 * clearPresetTree and compares files with archiveEntry byte for byte. Together the tests fix when
 * an unpack runs again, when seeding is skipped, and what is left on disk after a failed unpack or
 * a folder replaced by a symbolic link.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
// Relative to the presets root. The tests expect the marker to hold exactly the five bytes "1.0.1"
// after a successful unpack, and any other content to cause a new unpack.
const juce::String markerPath = "Factory/.version";

// Runs the steps in the same order as the processor. Seeding copies Factory/Default.preset, which
// exists only once the unpack has written it.
void installAndSeed()
{
    Preset::installFactoryPresets();
    Preset::createUserPresets();
}

juce::File userFolder()
{
    return root().getChildFile ("User");
}

juce::File marker()
{
    return root().getChildFile (markerPath);
}

// Lists direct children only, not recursively. Passing false to sort keeps it case-sensitive, so
// "." sorts before capitals: ".version" comes before "Bass". The expected lists in these tests are
// written in that order.
juce::StringArray childNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}
} // namespace

// Asking for the path alone must not create any folder, so the root is still missing right after
// clearPresetTree.
TEST (PresetFoldersTest, RootIsBelowTheDocumentsFolderAndIsNotCreated)
{
    clearPresetTree();
    EXPECT_EQ (Preset::getPresetsRoot(), documents().getChildFile ("Quorvandel").getChildFile ("Zelmortix"));
    EXPECT_FALSE (Preset::getPresetsRoot().exists());
}

TEST (PresetFoldersTest, FirstRunUnpacksTheArchiveWritesTheMarkerAndSeedsTheUserFolder)
{
    clearPresetTree();
    PluginProcessor processor; // its preset manager installs, then seeds, then scans

    // Every archive entry must match byte for byte, not just exist.
    for (const auto& path : factoryFiles())
        EXPECT_EQ (contentOf (root().getChildFile (path)), archiveEntry (path)) << path;

    // MemoryBlock equality also compares sizes, so a marker written with a trailing newline would
    // fail this check.
    EXPECT_EQ (contentOf (marker()), juce::MemoryBlock ("1.0.1", 5));
    // Nothing else appears at the root level: just the two folders.
    EXPECT_EQ (childNames (root()), (juce::StringArray{"Factory", "User"}));
    EXPECT_EQ (childNames (root().getChildFile ("Factory")),
               (juce::StringArray{".version", "Bass", "Creative", "Default.preset", "Drums", "Instruments",
                                  "Master", "Vocals"}));

    EXPECT_EQ (childNames (userFolder()),
               (juce::StringArray{"User1.preset", "User2.preset", "User3.preset"}));
    // Each seed is an exact copy of the factory default, not a fresh state.
    for (const auto* name : {"User1.preset", "User2.preset", "User3.preset"})
        EXPECT_EQ (contentOf (userFolder().getChildFile (name)), archiveEntry ("Factory/Default.preset"))
            << name;
}

// With an up-to-date marker, the second install must keep both the user's edit and the user's
// deletion inside Factory.
TEST (PresetFoldersTest, CurrentMarkerStopsUnpacking)
{
    clearPresetTree();
    installAndSeed();

    const auto changed = root().getChildFile ("Factory/Bass/Bass Growl.preset");
    const auto deleted = root().getChildFile ("Factory/Drums/Snare Crack.preset");
    ASSERT_TRUE (writeFile (changed, "mine"));
    ASSERT_TRUE (deleted.deleteFile());

    installAndSeed();

    EXPECT_EQ (changed.loadFileAsString(), "mine");
    EXPECT_FALSE (deleted.exists());
}

TEST (PresetFoldersTest, MarkerThatIsNotExactlyTheVersionUnpacksAgain)
{
    // Each text differs from the exact marker by a trailing LF, a trailing CRLF, a leading space,
    // another version, or no content at all. None is trimmed or parsed, so each one counts as out
    // of date.
    const char* markers[] = {"1.0.1\n", "1.0.1\r\n", " 1.0.1", "1.0.0", "2.0.0", ""};

    for (const auto* text : markers)
    {
        // Escapes CR and LF so the trace shows which marker text failed.
        SCOPED_TRACE (juce::String (text).replace ("\n", "\\n").replace ("\r", "\\r"));
        clearPresetTree();
        installAndSeed();

        const auto changed = root().getChildFile ("Factory/Bass/Bass Growl.preset");
        const auto deleted = root().getChildFile ("Factory/Drums/Snare Crack.preset");
        const auto ownFile = root().getChildFile ("Factory/Mine.preset");
        ASSERT_TRUE (writeFile (changed, "mine"));
        ASSERT_TRUE (deleted.deleteFile());
        ASSERT_TRUE (writeFile (ownFile, "mine"));
        ASSERT_TRUE (marker().replaceWithText (text));

        installAndSeed();

        // The new unpack overwrites the edited entry and brings back the deleted one.
        EXPECT_EQ (contentOf (changed), archiveEntry ("Factory/Bass/Bass Growl.preset"));
        EXPECT_EQ (contentOf (deleted), archiveEntry ("Factory/Drums/Snare Crack.preset"));
        EXPECT_EQ (ownFile.loadFileAsString(), "mine"); // unpacking removes nothing
        EXPECT_EQ (contentOf (marker()), juce::MemoryBlock ("1.0.1", 5));
    }
}

TEST (PresetFoldersTest, MissingMarkerOrFactoryFolderUnpacksAgain)
{
    // The empty name makes getChildFile return Factory itself, so the second pass removes the
    // whole folder, while the first removes only the marker.
    for (const auto* removed : {".version", ""})
    {
        SCOPED_TRACE (removed);
        clearPresetTree();
        installAndSeed();
        ASSERT_TRUE (root().getChildFile ("Factory").getChildFile (removed).deleteRecursively());

        installAndSeed();

        for (const auto& path : factoryFiles())
            EXPECT_EQ (contentOf (root().getChildFile (path)), archiveEntry (path)) << path;
        EXPECT_EQ (contentOf (marker()), juce::MemoryBlock ("1.0.1", 5));
    }
}

TEST (PresetFoldersTest, FailedUnpackLeavesTheMarkerAloneAndIsRetried)
{
    clearPresetTree();
    // A non-empty folder where the archive has a file: that entry cannot be written.
    const auto blocker = root().getChildFile ("Factory/Drums/Kick Weight.preset");
    ASSERT_TRUE (writeFile (blocker.getChildFile ("inside"), "x"));

    Preset::installFactoryPresets();

    // No marker is written after a failed entry, so the next run tries again.
    EXPECT_FALSE (marker().exists());
    EXPECT_TRUE (
        root().getChildFile ("Factory/Default.preset").existsAsFile()); // unpacked before the failure stays
    // Entries after the blocked one are not written: the unpack stops at the first failure instead
    // of skipping it.
    EXPECT_FALSE (root().getChildFile ("Factory/Vocals/Vocal Grit.preset").exists());

    // With the blocker gone, a plain retry completes every entry and writes the marker.
    ASSERT_TRUE (blocker.deleteRecursively());
    Preset::installFactoryPresets();

    for (const auto& path : factoryFiles())
        EXPECT_EQ (contentOf (root().getChildFile (path)), archiveEntry (path)) << path;
    EXPECT_EQ (contentOf (marker()), juce::MemoryBlock ("1.0.1", 5));
}

// Deleting one seed and installing again must not bring it back: an existing User folder is enough
// to stop seeding.
TEST (PresetFoldersTest, UserFolderIsSeededOnlyOnce)
{
    clearPresetTree();
    installAndSeed();
    ASSERT_TRUE (userFolder().getChildFile ("User2.preset").deleteFile());

    installAndSeed();

    EXPECT_EQ (childNames (userFolder()), (juce::StringArray{"User1.preset", "User3.preset"}));
}

TEST (PresetFoldersTest, EmptyUserFolderOrAFileNamedUserStopsSeeding)
{
    for (const bool asFile : {false, true})
    {
        SCOPED_TRACE (asFile ? "file" : "folder");
        clearPresetTree();
        // Sets up either an empty User directory or a plain file named User.
        ASSERT_TRUE (asFile ? writeFile (userFolder(), "x") : userFolder().createDirectory().wasOk());

        installAndSeed();

        EXPECT_EQ (userFolder().isDirectory(), !asFile);
        EXPECT_EQ (asFile ? userFolder().loadFileAsString() : juce::String(), asFile ? "x" : "");
        // A plain file has no children, so both cases expect an empty list: nothing was seeded and
        // the file was not replaced.
        EXPECT_TRUE (childNames (userFolder()).isEmpty());
    }
}

// Without Default.preset the User folder is still created, but left empty. Because it now exists,
// a later unpack that restores the default does not seed it.
TEST (PresetFoldersTest, MissingDefaultPresetLeavesUserEmptyForGood)
{
    clearPresetTree();
    Preset::installFactoryPresets();
    ASSERT_TRUE (root().getChildFile ("Factory/Default.preset").deleteFile());

    Preset::createUserPresets();
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_TRUE (childNames (userFolder()).isEmpty());

    ASSERT_TRUE (marker().deleteFile()); // brings Default.preset back
    installAndSeed();
    EXPECT_TRUE (root().getChildFile ("Factory/Default.preset").existsAsFile());
    EXPECT_TRUE (childNames (userFolder()).isEmpty());
}

TEST (PresetFoldersTest, UnpackOnAFullDiskLeavesNoShortFileNoMarkerAndNoSeedsThenRetries)
{
    clearPresetTree();
    {
        // Every preset file is larger than this, as on a disk that fills up during the unpack.
        const ScopedFileSizeLimit limit (1000);
        // Makes sure the size limit was really applied, so the failures below come from it.
        ASSERT_TRUE (limit.isActive());
        installAndSeed();
    }

    // A failed write leaves no shortened file at its final path, no marker, no User folder, and no
    // stray temporary file anywhere under the root.
    EXPECT_FALSE (marker().exists());
    for (const auto& path : factoryFiles())
        EXPECT_FALSE (root().getChildFile (path).exists()) << path;
    EXPECT_FALSE (userFolder().exists()) << "not seeded from a missing or broken default";
    EXPECT_TRUE (root().findChildFiles (juce::File::findFiles, true, "*").isEmpty())
        << "no temporary file left";

    // Once the limit's scope has ended, a plain second run unpacks everything and seeds the three
    // copies.
    installAndSeed();

    for (const auto& path : factoryFiles())
        EXPECT_EQ (contentOf (root().getChildFile (path)), archiveEntry (path)) << path;
    EXPECT_EQ (contentOf (marker()), juce::MemoryBlock ("1.0.1", 5));
    EXPECT_EQ (childNames (userFolder()),
               (juce::StringArray{ "User1.preset", "User2.preset", "User3.preset" }));
    for (const auto* name : { "User1.preset", "User2.preset", "User3.preset" })
        EXPECT_EQ (contentOf (userFolder().getChildFile (name)), archiveEntry ("Factory/Default.preset"))
            << name;
}

TEST (PresetFoldersTest, UnpackOnAFullDiskKeepsTheFilesItCouldNotReplace)
{
    clearPresetTree();
    installAndSeed();
    const auto changed = root().getChildFile ("Factory/Bass/Bass Growl.preset");
    ASSERT_TRUE (writeFile (changed, "mine"));
    // An old marker forces an unpack over an existing tree that contains one edited entry.
    ASSERT_TRUE (marker().replaceWithText ("1.0.0"));

    {
        const ScopedFileSizeLimit limit (1000);
        ASSERT_TRUE (limit.isActive());
        installAndSeed();
    }

    // The first entry fails whole, so nothing after it is touched and nothing is left short.
    EXPECT_EQ (changed.loadFileAsString(), "mine");
    // The other entries still hold archive content because they were never changed, not because
    // the failed unpack rewrote them.
    for (const auto& path : factoryFiles())
        if (root().getChildFile (path) != changed)
        {
            EXPECT_EQ (contentOf (root().getChildFile (path)), archiveEntry (path)) << path;
        }
    // The marker keeps its old text, so the next run unpacks again.
    EXPECT_EQ (marker().loadFileAsString(), "1.0.0");
}

// Each pass replaces either Factory itself or one category folder with a symbolic link into
// Documents/Elsewhere.
TEST (PresetFoldersTest, LinkedFactoryOrCategoryFolderFailsTheUnpackWithoutDeletingAnything)
{
    for (const juce::String linked : { "Factory", "Factory/Bass" })
    {
        SCOPED_TRACE (linked);
        clearPresetTree();
        const auto elsewhere = documents().getChildFile ("Elsewhere");
        elsewhere.deleteRecursively();

        // The link's target holds a file where the archive has one: the unpack must not delete it.
        const auto target = elsewhere.getChildFile (linked.fromLastOccurrenceOf ("/", false, false));
        // Either way, kept sits where the archive's Factory/Bass/808 Sustain.preset would be
        // written through the link.
        const auto kept = linked == "Factory" ? target.getChildFile ("Bass/808 Sustain.preset")
                                              : target.getChildFile ("808 Sustain.preset");
        ASSERT_TRUE (writeFile (kept, "mine"));
        const auto link = root().getChildFile (linked);
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_TRUE (juce::File::createSymbolicLink (link, target.getFullPathName(), false));
        // Recursive listing of the link target, taken before the unpack so any file added or
        // removed through the link shows up.
        const auto contentBefore = elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true, "*");

        // Two runs show that the failure repeats without creating a marker, and without replacing
        // or following the link.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            installAndSeed();

            EXPECT_EQ (kept.loadFileAsString(), "mine");
            EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true, "*"),
                       contentBefore)
                << "nothing written through the link";
            EXPECT_TRUE (link.isSymbolicLink());
            EXPECT_FALSE (marker().exists());
        }

        ASSERT_TRUE (link.deleteFile());
        elsewhere.deleteRecursively();
    }
}
