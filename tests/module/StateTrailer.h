#pragma once

#include <juce_core/juce_core.h>

/** What the VST3 client appends to the plug-in's own state blob when it saves, and looks for when it
    restores: a zero 64-bit word, the private data, the private data's size as a 64-bit little-endian
    number, then the 15 bytes "JUCEPrivateData". */
namespace StateTrailer
{
/** The bytes a trailer adds besides its private data. */
constexpr size_t overhead = 8 + 8 + 15;

/** The blob followed by a trailer around the private data that declares the given size. */
juce::MemoryBlock append (const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData,
                          juce::uint64 declaredSize);

/** The blob followed by a well-formed trailer around the private data. */
juce::MemoryBlock append (const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData = {});

/** The plug-in's own blob from a saved state; empty if the state does not end in a trailer that fits. */
juce::MemoryBlock strip (const juce::MemoryBlock& saved);

/** Private data as the client writes it for a plug-in without a bypass parameter of its own. */
juce::MemoryBlock bypassData (bool bypassed);

/** Private data whose declared counts ask the framework's reader for far more than it holds: a tree
    of 2^31 - 1 properties, the first an array of 2^31 - 1 elements, in a few bytes. */
juce::MemoryBlock hugeCountsData();

/** Private data nested the given number of levels deep, one child per level. */
juce::MemoryBlock deepData (int levels);
} // namespace StateTrailer
