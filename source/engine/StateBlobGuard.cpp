/*
 * Screens a saved-state blob before the framework's XML reader sees it. It locates the text the
 * reader would decode and refuses it when that text is not well-formed UTF-8 or contains a
 * document type declaration. isSafeToParse finds the text's bounds from the header and hands the
 * byte walk to isWellFormedUtf8, which checks one encoded character per step.
 */
#include "StateBlobGuard.h"

#include <algorithm>

namespace
{
/** Well-formed UTF-8 as the standard defines it: no overlong forms, surrogates or code points above
    U+10FFFF, which the framework decodes and encodes again differently, and no cut sequences. */
bool isWellFormedUtf8 (const char* text, const char* end)
{
    auto isContinuation = [] (juce::uint8 byte) { return (byte & 0xc0) == 0x80; };

    for (auto* p = reinterpret_cast<const juce::uint8*> (text);
         p < reinterpret_cast<const juce::uint8*> (end);)
    {
        const auto lead = *p;
        const auto remaining = reinterpret_cast<const juce::uint8*> (end) - p;
        int length = 1;
        juce::uint8 secondMin = 0x80, secondMax = 0xbf;

        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            // After E0 only A0..BF may follow (lower values would be overlong forms), and after ED
            // only 80..9F (higher values would encode surrogates).
            secondMin = lead == 0xe0 ? 0xa0 : 0x80;
            secondMax = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            // After F0 only 90..BF may follow (else overlong), and after F4 only 80..8F; F4 90 80
            // 80 would be U+110000 and is refused.
            secondMin = lead == 0xf0 ? 0x90 : 0x80;
            secondMax = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        // A sequence cut off by the end is refused, so the checks below never read past end.
        if (remaining < length)
            return false;

        // Both ranges lie within 80..BF, so this also proves the second byte is a continuation
        // byte.
        if (length > 1 && (p[1] < secondMin || p[1] > secondMax))
            return false;

        for (int i = 2; i < length; ++i)
            if (! isContinuation (p[i]))
                return false;

        p += length;
    }

    return true;
}
} // namespace

namespace StateBlobGuard
{
bool isSafeToParse (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;

    // Eight bytes or fewer leave no room for text after the header.
    if (sizeInBytes <= headerSize)
        return true;

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto fieldLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // Clamped to the bytes actually present: a field of 1000 in a 20-byte blob checks 12 bytes,
    // and a negative field checks none.
    const auto maxLength = juce::jlimit (0, sizeInBytes - headerSize, fieldLength);
    const auto* end = std::find (text, text + maxLength, 0);

    if (! isWellFormedUtf8 (text, end))
        return false;

    static constexpr char doctype[] = "<!DOCTYPE";
    // Any occurrence of the exact declaration text refuses the blob, wherever it appears in the
    // text.
    return std::search (text, end, doctype, doctype + sizeof (doctype) - 1) == end;
}
} // namespace StateBlobGuard
