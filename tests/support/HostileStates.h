#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** State blobs shaped to hurt the framework's XML reader and the restore behind it: deep nesting,
    huge attribute and child counts, declared sizes far beyond the data, long runs of markup that
    never ends. Each starts like a real saved state and sets one real parameter, so a restore that
    gets through changes something. */
namespace HostileStates
{
/** What every shape sets band 1's input to, in dB. */
constexpr float bandInputDb = 30.0f;

/** A state blob around the given XML text: magic, length field, the text as UTF-8, a zero byte. */
juce::MemoryBlock wrapText (const juce::String& xmlText);

struct Shape
{
    juce::String name;
    juce::MemoryBlock blob;
};

/** Each hostile shape, grown to about the given number of bytes (never more). */
std::vector<Shape> shapes (int approximateBytes);
} // namespace HostileStates
