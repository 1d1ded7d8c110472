#pragma once

#include <juce_core/juce_core.h>

namespace FileReplacement
{
/** Like File::replaceWithData (a hidden temporary file beside the target, then moved over it), but the
    temporary file must hold every byte first: replaceWithData also moves a short write (a full disk,
    a size limit) over the target, which loses the old file and leaves a truncated one. */
inline bool replaceKeepingOldOnFailure (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! stream.write (data.getData(), data.getSize()))
            return false;

        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    return temporary.getFile().getSize() == (juce::int64) data.getSize() &&
           temporary.overwriteTargetFileWithTemporary();
}
} // namespace FileReplacement
