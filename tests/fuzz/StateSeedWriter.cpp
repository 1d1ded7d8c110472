// Writes the fuzzer's seed corpus into the folder given as the only argument: valid state blobs
// (fresh, changed, and the unusual forms the restore accepts), truncated blobs, mutated blobs and the
// hostile shapes (deep nesting, thousands of attributes, base64 attributes, runs of ampersands).

#include "HostileStates.h"
#include "SeedFolder.h"
#include "engine/PluginProcessor.h"

namespace
{
// Bytes before the XML text; textOf skips them, and the length field sits in bytes 4 to 7.
constexpr int headerSize = 8;
constexpr int numRandomMutations = 12;
constexpr int bytesPerMutation = 6;
// Under the fuzzer's input limit.
constexpr int hostileStateBytes = 12000;

juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Drops the header and the final byte, so the blob must hold at least 9 bytes.
juce::String textOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + headerSize,
                                   (int) blob.getSize() - headerSize - 1);
}

juce::MemoryBlock wrap (const juce::String& text)
{
    return HostileStates::wrapText (text);
}

// Takes the blob by value, so the caller's copy keeps its real length. The length is stored least
// significant byte first into bytes 4 to 7.
juce::MemoryBlock withLengthField (juce::MemoryBlock blob, juce::uint32 length)
{
    for (size_t i = 0; i < 4; ++i)
        blob[4 + i] = (char) ((length >> (8 * i)) & 0xff);
    return blob;
}

void writeAll (SeedFolder& seeds)
{
    PluginProcessor processor;
    const auto fresh = saveState (processor);
    seeds.write ("fresh", fresh);

    juce::Random random (20261215);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    // These properties and the editor size put extra attributes into the changed state. The edits
    // below look for these values, such as editorWidth="1320"; the ampersand in the preset name
    // adds a character reference.
    processor.parameters.state.setProperty ("selectedBand", 2, nullptr);
    processor.parameters.state.setProperty ("activeCrossoversCount", 3, nullptr);
    processor.presetManager.setPresetName ("Glue & Crunch");
    processor.editorWidth = 1320;
    processor.editorHeight = 780;
    const auto changed = saveState (processor);
    seeds.write ("changed", changed);

    const auto text = textOf (changed);
    const auto firstChild = text.indexOf ("<PARAM");
    // Finds the first child starting at or after the middle of the text, so cutting there keeps
    // every earlier child whole before the root is closed.
    const auto middleChild = text.indexOf (text.length() / 2, "<PARAM");
    seeds.write ("lower-case-root", wrap (text.replace ("Parameters", "parameters")));
    // Replaces everything from the root's name up to its first child, so the root keeps no
    // attributes.
    seeds.write ("no-attributes",
                 wrap (text.replaceSection (text.indexOf ("<Parameters"),
                                            firstChild - text.indexOf ("<Parameters"), "<Parameters>")));
    seeds.write ("half-the-parameters", wrap (text.substring (0, middleChild) + "</Parameters>"));
    seeds.write ("no-values", wrap (text.replace (" value=\"", " was=\"")));
    seeds.write (
        "non-finite-values",
        wrap (text.replace ("value=\"0.0\"", "value=\"nan\"").replace ("value=\"1.0\"", "value=\"1e999\"")));
    // Prefixes every value, e.g. value="0.5" becomes value="-90.5".
    seeds.write ("out-of-range-values", wrap (text.replace ("value=\"", "value=\"-9")));
    seeds.write ("odd-editor-size", wrap (text.replace ("editorWidth=\"1320\"", "editorWidth=\"-2147483648\"")
                                              .replace ("editorHeight=\"780\"", "editorHeight=\"x\"")));
    seeds.write (
        "unknown-children",
        wrap (text.replace ("</Parameters>",
                            "<PARAM id=\"old_knob\" value=\"3\"><PARAM id=\"bypass\"/></PARAM><Other "
                            "id=\"master_volume\" value=\"5\"/>text</Parameters>")));
    // Adds a comment, CDATA and a processing instruction; each replace changes nothing if its
    // target text is absent.
    seeds.write (
        "comments-and-cdata",
        wrap (
            text.replace ("><PARAM", "><!-- <a> --><![CDATA[<b>]]><PARAM").replace ("?> <", "?><?pi x?> <")));
    seeds.write ("doctype",
                 wrap (text.replace ("?> <", "?> <!DOCTYPE Parameters [x y <!ENTITY a \"<a>&a;</a>\">]> <")));
    // Forty elements that are never closed, each with an attribute value that looks like a tag
    // end.
    seeds.write ("nested",
                 wrap (text.replace ("</Parameters>",
                                     juce::String::repeatedString ("<a b=\"/>\">", 40) + "</Parameters>")));
    seeds.write ("huge-exponents", wrap (text.replace ("value=\"1.0\"", "value=\"1e99999999999\"")
                                             .replace ("value=\"0.0\"", "value=\"-1e-99999999999\"")));

    // Character references that the end of the text cuts off: by the length field, and in an entity's text.
    const auto withReference = text.replace ("<PARAM id=\"bypass\"", "<PA&#x0;RAM id=\"bypass\"");
    // The length stops four characters into "&#x0;", so the text ends with "&#x0" and the
    // semicolon falls outside it.
    seeds.write ("reference-cut-by-length",
                 withLengthField (wrap (withReference), (juce::uint32) withReference.indexOf ("&#x0;") + 4));
    seeds.write ("reference-in-entity-text", wrap (text.replace ("</Parameters>", "&<a>&#x;</Parameters>")));

    // Cuts at the header alone, one byte past it, a fixed 47, just before the first child, half,
    // and all but the last byte.
    for (auto size : { headerSize, headerSize + 1, 47, firstChild + headerSize, (int) changed.getSize() / 2,
                       (int) changed.getSize() - 1 })
        seeds.write ("truncated-" + juce::String (size),
                     juce::MemoryBlock (changed.getData(), (size_t) size));

    // The true length field: total size minus 8 header bytes minus the final byte, the same span
    // textOf reads.
    const auto length = (juce::uint32) changed.getSize() - 9;
    seeds.write ("length-zero", withLengthField (changed, 0));
    // Keeps the true length but sets the top bit, so read as a signed 32-bit number it is
    // negative.
    seeds.write ("length-top-bit", withLengthField (changed, 0x80000000u | length));
    seeds.write ("length-beyond-data", withLengthField (changed, length + 1000));
    // Ends the text just before the first child, inside the root element.
    seeds.write ("length-inside-root", withLengthField (changed, (juce::uint32) firstChild));
    auto wrongMagic = changed;
    wrongMagic[0] = 'X';
    seeds.write ("wrong-magic", wrongMagic);

    for (const auto& shape : HostileStates::shapes (hostileStateBytes))
        seeds.write ("hostile-" + shape.name, shape.blob);

    for (int m = 0; m < numRandomMutations; ++m)
    {
        auto mutated = changed;
        // Positions may repeat or land in the header. The generator continues from the seeded one,
        // so the same seeds come out on every run while the parameter count stays the same.
        for (int b = 0; b < bytesPerMutation; ++b)
            mutated[(size_t) random.nextInt ((int) mutated.getSize())] = (char) random.nextInt (256);
        seeds.write ("mutated-" + juce::String (m), mutated);
    }
}
} // namespace

int main (int argc, char** argv)
{
    return writeSeeds (argc, argv, writeAll);
}
