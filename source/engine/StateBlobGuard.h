#pragma once

#include <juce_core/juce_core.h>

namespace StateBlobGuard
{
/** Guards the framework's XML reader against text that would take the host down with it. Saved
    states never hold such text, so it is ignored like text that does not parse:
    - bytes that are not valid UTF-8: the reader steps by lead bytes and can run past the end;
    - a document type declaration: the reader expands its entities recursively, also one that names
      itself, without end;
    - elements nested deeper than any state: the reader recurses once per level;
    - a processing instruction after the first element: followed by text it loops for ever.
    The text checked is what the framework decodes: after the header, at most the length field's bytes,
    up to the first zero byte. Data too short to hold text passes; the framework ignores it anyway. */
bool isSafeToParse (const void* data, int sizeInBytes);
} // namespace StateBlobGuard
