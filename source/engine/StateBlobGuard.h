#pragma once

#include <juce_core/juce_core.h>

namespace StateBlobGuard
{
/** Turns away text that the framework cannot be handed safely at all. Saved states never hold such
    text, so it is ignored like text that does not parse:
    - bytes that are not valid UTF-8: the framework's decoder steps by lead bytes and can run past
      the end;
    - a document type declaration: the reader expands its entities recursively, also one that names
      itself, without end.
    What the XML grammar decides (nesting, entities, how many names) is bounded in the reader itself.
    The text checked is what the framework decodes: after the header, at most the length field's bytes,
    up to the first zero byte. Data too short to hold text passes; the framework ignores it anyway. */
bool isSafeToParse (const void* data, int sizeInBytes);
} // namespace StateBlobGuard
