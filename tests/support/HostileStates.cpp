#include "HostileStates.h"

#include <cstring>
#include <functional>

namespace
{
constexpr juce::uint32 blobMagic = 0x21324356;
// The magic, the length field and the zero byte after the text.
constexpr size_t blobOverhead = 9;

const char* const rootStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters preset_id=\"Default\" "
                              "editorWidth=\"1000\" editorHeight=\"600\"";
const juce::String rootBodyStart =
    "><PARAM id=\"band_input_1\" value=\"" + juce::String (HostileStates::bandInputDb, 1) + "\"/>";
const char* const rootEnd = "</Parameters>";

/** XML text written in one pass, since appending to a String piece by piece copies it each time. The
    budget bounds what the repeats add; the fixed pieces are counted against it by whoever sets it. */
class Text
{
public:
    explicit Text (size_t budgetBytes) : budget (budgetBytes) {}

    Text& operator<< (const juce::String& piece)
    {
        out << piece;
        return *this;
    }

    /** Appends unit (0), unit (1), ... while each still fits with `reserve` bytes to spare. */
    void repeat (const std::function<juce::String (int)>& unit, size_t reserve = 0)
    {
        for (int i = 0;; ++i)
        {
            const auto piece = unit (i);
            jassert (piece.isNotEmpty());
            if (piece.getNumBytesAsUTF8() + reserve > remaining())
                return;
            out << piece;
        }
    }

    void repeat (const char* unit, size_t reserve = 0)
    {
        repeat ([piece = juce::String (unit)] (int) { return piece; }, reserve);
    }

    /** As many opening tags as fit together with their closing ones, then all the closing ones. */
    void nest (const char* open, const char* close)
    {
        const auto levels = remaining() / (std::strlen (open) + std::strlen (close));
        for (size_t i = 0; i < levels; ++i)
            out << open;
        for (size_t i = 0; i < levels; ++i)
            out << close;
    }

    juce::String toString() const { return out.toUTF8(); }

private:
    size_t remaining() const { return budget - juce::jmin (budget, out.getDataSize()); }

    size_t budget;
    juce::MemoryOutputStream out;
};

/** prefix0suffix, prefix1suffix, ...: names no reader can merge. */
std::function<juce::String (int)> numbered (const char* prefix, const char* suffix)
{
    return [prefix, suffix] (int i) { return prefix + juce::String (i) + suffix; };
}

using Writer = void (*) (Text&);

struct Recipe
{
    const char* name;
    Writer rootAttributes; // after the root's own attributes
    Writer body;           // after the real parameter, before the root's end
};

const Recipe recipes[] = {
    { "deep-nesting", nullptr, [] (Text& t) { t.repeat ("<a>"); } },
    { "deep-nesting-closed", nullptr, [] (Text& t) { t.nest ("<a>", "</a>"); } },
    // The reader parses an entity's text again as markup, so the nesting hides behind it.
    { "nesting-behind-entity", nullptr, [] (Text& t)
      {
          t << "&<!--;";
          t.repeat ("<a>");
      } },
    { "many-root-attributes", [] (Text& t) { t.repeat (numbered (" a", "=\"\"")); }, nullptr },
    { "many-child-attributes", nullptr, [] (Text& t)
      {
          t << "<extra";
          t.repeat (numbered (" a", "=\"\""), std::strlen ("/>"));
          t << "/>";
      } },
    { "many-children", nullptr, [] (Text& t) { t.repeat (numbered ("<PARAM id=\"p", "\" value=\"1.0\"/>")); } },
    { "many-distinct-tags", nullptr, [] (Text& t) { t.repeat (numbered ("<t", "/>")); } },
    { "repeated-attributes", [] (Text& t) { t.repeat (" a=\"\""); }, nullptr },
    // 400 MB declared for the few bytes that follow.
    { "base64-declared-size", [] (Text& t)
      {
          t << " base64:x=\"400000000.";
          t.repeat ("QUJD", std::strlen ("\""));
          t << "\"";
      },
      nullptr },
    { "base64-minus-one", [] (Text& t)
      {
          t << " base64:x=\"-1.";
          t.repeat ("QUJD", std::strlen ("\""));
          t << "\"";
      },
      nullptr },
    { "base64-many", [] (Text& t) { t.repeat (numbered (" base64:b", "=\"3.QUJD\"")); }, nullptr },
    { "ampersands-in-text", nullptr, [] (Text& t) { t.repeat ("&"); } },
    { "ampersands-in-attribute", nullptr, [] (Text& t)
      {
          t << "<extra a=\"";
          t.repeat ("&", std::strlen ("\"/>"));
          t << "\"/>";
      } },
    { "ampersands-then-semicolon", nullptr, [] (Text& t)
      {
          t.repeat ("&", std::strlen (";"));
          t << ";";
      } },
    { "comments", nullptr, [] (Text& t) { t.repeat ("<!-- -->"); } },
    { "unterminated-comment-runs", nullptr, [] (Text& t) { t.repeat ("<!--"); } },
    { "cdata-runs", nullptr, [] (Text& t) { t.repeat ("<![CDATA["); } },
    { "close-tags-without-end", nullptr, [] (Text& t) { t.repeat ("</"); } },
    { "instructions-in-text", nullptr, [] (Text& t) { t.repeat ("<?p?>x"); } },
};

juce::String textOf (const Recipe& recipe, int approximateBytes)
{
    const auto fixedTail = blobOverhead + rootBodyStart.getNumBytesAsUTF8() + std::strlen (rootEnd);
    Text text ((size_t) juce::jmax (0, approximateBytes - (int) fixedTail));

    text << rootStart;
    if (recipe.rootAttributes != nullptr)
        recipe.rootAttributes (text);
    text << rootBodyStart;
    if (recipe.body != nullptr)
        recipe.body (text);
    text << rootEnd;
    return text.toString();
}
} // namespace

namespace HostileStates
{
juce::MemoryBlock wrapText (const juce::String& xmlText)
{
    const auto numBytes = xmlText.getNumBytesAsUTF8();
    juce::MemoryOutputStream blob (numBytes + blobOverhead);
    blob.writeInt ((int) blobMagic);
    blob.writeInt ((int) numBytes);
    blob.write (xmlText.toRawUTF8(), numBytes);
    blob.writeByte (0);
    return blob.getMemoryBlock();
}

std::vector<Shape> shapes (int approximateBytes)
{
    std::vector<Shape> result;
    for (const auto& recipe : recipes)
        result.push_back ({ recipe.name, wrapText (textOf (recipe, approximateBytes)) });
    return result;
}
} // namespace HostileStates
