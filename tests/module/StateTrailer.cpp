/*
 * Builds and takes apart the trailer layout that the header describes, for tests that feed a
 * component malformed states. append lays out the blob, a zero word, the private data, a declared
 * size and the identifier, with any declared size the caller chooses. strip recovers the blob only
 * when that size fits. The three generators make private data that stresses the client's reader.
 */
#include "StateTrailer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>
#include <limits>

namespace
{
const char* const identifier = "JUCEPrivateData";
// Written without a terminating zero, matching the 15 bytes counted in overhead.
constexpr size_t identifierSize = 15;

// The framework's tag bytes for a value in a stream (juce_Variant.cpp).
constexpr int arrayMarker = 7;
} // namespace

namespace StateTrailer
{
juce::MemoryBlock append (const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData,
                          juce::uint64 declaredSize)
{
    juce::MemoryOutputStream out (blob.getSize() + privateData.getSize() + overhead);
    out << blob;
    out.writeInt64 (0);
    out << privateData;
    // Written as given, so callers can make it disagree with the real size of privateData.
    out.writeInt64 ((juce::int64) declaredSize);
    out.write (identifier, identifierSize);
    return out.getMemoryBlock();
}

juce::MemoryBlock append (const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData)
{
    // Declares the true size, giving a well-formed trailer.
    return append (blob, privateData, privateData.getSize());
}

juce::MemoryBlock strip (const juce::MemoryBlock& saved)
{
    const auto size = saved.getSize();

    // Fewer bytes than the overhead, or no identifier at the end, means there is no trailer.
    if (size < overhead ||
        std::memcmp (saved.begin() + size - identifierSize, identifier, identifierSize) != 0)
        return {};

    const auto declared =
        (juce::uint64) juce::ByteOrder::littleEndianInt64 (saved.begin() + size - identifierSize - 8);

    // Compared with the room left instead of adding to the overhead, so a wrapping value cannot
    // overflow. A 100-byte state leaves 69 bytes: a declared size of 70 is refused, and 69 leaves
    // an empty blob.
    if (declared > size - overhead)
        return {};

    return { saved.getData(), (size_t) (size - overhead - declared) };
}

juce::MemoryBlock bypassData (bool bypassed)
{
    juce::ValueTree privateData (identifier);
    privateData.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    privateData.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock hugeCountsData()
{
    // Both counts are the largest int, yet the bytes end right after them.
    constexpr int most = std::numeric_limits<int>::max();
    juce::MemoryOutputStream out;
    out.writeString (identifier);
    out.writeCompressedInt (most);
    out.writeString ("Bypass");
    out.writeCompressedInt (1 + 4 + 1);
    out.writeByte (arrayMarker);
    out.writeCompressedInt (most);
    return out.getMemoryBlock();
}

juce::MemoryBlock deepData (int levels)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < levels; ++i)
    {
        // Each level holds a name, zero properties and one child, so the next level starts
        // immediately.
        out.writeString (i == 0 ? identifier : "a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }
    return out.getMemoryBlock();
}
} // namespace StateTrailer
