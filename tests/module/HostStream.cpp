/*
 * An in-memory IBStream through which tests hand a state to the plug-in or take one from it: read
 * and write move one shared position through the content block, and seek and setStreamSize move or
 * bound that position. The Size chosen at construction decides only whether queryInterface also
 * offers ISizeableStream, so one class can act as a host whose stream tells its size or as one
 * whose stream does not. Read returns as many bytes as remain and write grows the block.
 */
#include "HostStream.h"

using namespace Steinberg;

HostStream::HostStream (Size sizeToUse, juce::MemoryBlock initialContent)
    : size (sizeToUse), content (std::move (initialContent))
{
}

tresult PLUGIN_API HostStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Available can be negative once seek has put the position past the end; the count is clamped
    // to 0..numBytes, e.g. 10 bytes held, position 8, 5 asked gives 2.
    const auto available = (int64) content.getSize() - position;
    const auto count = (int32) juce::jmax ((int64) 0, juce::jmin ((int64) numBytes, available));

    if (count > 0)
        std::memcpy (buffer, content.begin() + position, (size_t) count);

    // Moves only by what was read, so a read at the end returns 0 bytes with kResultOk, which is
    // how a client reading to the end sees where it stops.
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;

    return kResultOk;
}

tresult PLUGIN_API HostStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    const auto end = (size_t) position + (size_t) numBytes;

    // A write past the current end enlarges the block to reach the new end before copying.
    if (end > content.getSize())
        content.setSize (end);

    content.copyFrom (buffer, (int) position, (size_t) numBytes);
    position = (int64) end;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API HostStream::seek (int64 pos, int32 mode, int64* result)
{
    // An unrecognised mode takes the end as origin here, but is rejected below before the position
    // changes.
    const auto origin = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) content.getSize();
    const auto target = origin + pos;

    if (mode < kIBSeekSet || mode > kIBSeekEnd || target < 0)
        return kInvalidArgument;

    position = target;

    if (result != nullptr)
        *result = position;

    return kResultOk;
}

tresult PLUGIN_API HostStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API HostStream::getStreamSize (int64& sizeInBytes)
{
    sizeInBytes = (int64) content.getSize();
    return kResultOk;
}

tresult PLUGIN_API HostStream::setStreamSize (int64 sizeInBytes)
{
    if (sizeInBytes < 0)
        return kInvalidArgument;

    content.setSize ((size_t) sizeInBytes, true);
    // Keeps the position no further than the new end after a shrink.
    position = juce::jmin (position, sizeInBytes);
    return kResultOk;
}

tresult PLUGIN_API HostStream::queryInterface (const TUID iid, void** obj)
{
    // The IBStream side answers for FUnknown too.
    if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *obj = static_cast<IBStream*> (this);
        return kResultTrue;
    }

    // A host whose stream does not tell its size answers no to this.
    if (size == Size::reported && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
    {
        *obj = static_cast<ISizeableStream*> (this);
        return kResultTrue;
    }

    *obj = nullptr;
    return kNoInterface;
}
