#pragma once

/** Bounds on what a restore takes in. Saved states are about 6 KB; anything far beyond these comes from
    a damaged project or a stranger's file, and is refused as a whole rather than half-read. */
namespace StateLimits
{
/** The largest state blob (and preset file) that is read at all. */
constexpr int maxStateBytes = 256 * 1024;
} // namespace StateLimits
