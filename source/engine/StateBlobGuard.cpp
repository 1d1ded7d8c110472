#include "StateBlobGuard.h"

#include <algorithm>
#include <cstring>

namespace
{
/** Checks the text's shape against the reader's recursion and its endless loop. Nesting is counted
    so that it never comes out lower than the reader's: every '<' opens, except comments, CDATA and
    processing instructions, and only "</" and a "/>" outside quotes close. Processing instructions
    are allowed before the first element only. */
bool xmlShapeIsSafe (const char* text, const char* end, int maxElementNesting)
{
    auto startsWith = [end] (const char* p, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    };
    // Returns the last character of the terminator, or of the text when there is none.
    auto skipPast = [end] (const char* p, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        const auto* found = std::search (p, end, terminator, terminator + length);
        return found == end ? end - 1 : found + length - 1;
    };

    int depth = 0;
    bool anyElement = false, inTag = false;
    char quote = 0;
    auto open = [&]
    {
        anyElement = true;
        return ++depth <= maxElementNesting;
    };

    for (auto* p = text; p < end; ++p)
    {
        // Also inside tags and quotes: after a broken tag the reader takes what follows as text.
        if (anyElement && startsWith (p, "<?"))
            return false;

        if (! inTag)
        {
            if (*p != '<')
                continue;

            if (startsWith (p, "<!--"))
                p = skipPast (p, "-->");
            else if (startsWith (p, "<![CDATA["))
                p = skipPast (p, "]]>");
            else if (startsWith (p, "<?"))
                p = skipPast (p, "?>");
            else if (startsWith (p, "</"))
                depth = juce::jmax (0, depth - 1);
            else
            {
                inTag = true;
                if (! open())
                    return false;
            }
        }
        else if (*p == '<')
        {
            if (! open())
                return false;
        }
        else if (quote != 0)
        {
            if (*p == quote)
                quote = 0;
        }
        else if (*p == '"' || *p == '\'')
        {
            quote = *p;
        }
        else if (startsWith (p, "/>"))
        {
            depth = juce::jmax (0, depth - 1);
            inTag = false;
            ++p;
        }
        else if (*p == '>')
        {
            inTag = false;
        }
    }

    return true;
}
} // namespace

namespace StateBlobGuard
{
bool isSafeToParse (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;
    constexpr int maxElementNesting = 32;

    if (sizeInBytes <= headerSize)
        return true;

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto fieldLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto maxLength = juce::jlimit (0, sizeInBytes - headerSize, fieldLength);
    const auto* end = std::find (text, text + maxLength, 0);

    if (! juce::CharPointer_UTF8::isValidString (text, maxLength))
        return false;

    static constexpr char doctype[] = "<!DOCTYPE";
    if (std::search (text, end, doctype, doctype + sizeof (doctype) - 1) != end)
        return false;

    return xmlShapeIsSafe (text, end, maxElementNesting);
}
} // namespace StateBlobGuard
