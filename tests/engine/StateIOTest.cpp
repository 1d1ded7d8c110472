/*
 * Tests how the processor saves its state to a binary blob and restores it, covering the byte
 * layout, the XML text inside it, and how restore treats damaged, hostile or unusual input. The
 * helpers at the top build blobs by hand, read their text back out, and read or set parameters in
 * plain units. A blob is a four-byte magic, a four-byte little-endian text length, the UTF-8 text
 * and one trailing zero. Most tests restore a blob and then judge the result by what the next save
 * writes. expectIgnored checks that a rejected blob leaves a changed processor saving exactly as
 * before; expectSaneAfterRestoring checks that parameters stay in range and that the save restores
 * to itself.
 */
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "engine/StateLimits.h"
#include "HostileStates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Written least significant byte first, so a saved blob begins with the bytes 0x56 0x43 0x32 0x21,
// as the layout test checks.
constexpr juce::uint32 blobMagic = 0x21324356;
// Four bytes of magic plus four bytes of length field; the XML text starts at this offset.
constexpr size_t headerSize = 8;
// This declaration is 38 characters long, so in a saved blob the character after it sits at byte 8
// + 38 = 46.
const juce::String xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Blobs are compared with ==, so every test measures byte-for-byte identity of what the processor
// writes.
juce::MemoryBlock saveState (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void restore (PluginProcessor& processor, const juce::MemoryBlock& blob)
{
    // The size is cast to int, and a size is never negative here; the negative-size case calls
    // setStateInformation directly instead.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Written by hand rather than with the framework's wrapper, so the layout is checked independently.
juce::MemoryBlock makeBlob (const juce::String& xmlText, juce::uint32 magic = blobMagic)
{
    // Converted to std::string so that size() counts UTF-8 bytes rather than characters; for
    // example, "hello" gives a length of 5 and a 14-byte blob.
    const auto text = xmlText.toStdString();
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    // The terminating zero is not counted in the length, so a well-formed blob's length field
    // equals its size minus 9.
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock makeStateBlob (const juce::String& rootAttributes, const juce::String& children,
                                 const juce::String& tag = "Parameters")
{
    // A single space separates the declaration from the root tag, which is what a save writes. The
    // tag argument lets tests vary the root's spelling.
    return makeBlob (xmlDeclaration + " <" + tag + " " + rootAttributes + ">" + children + "</" + tag + ">");
}

juce::String param (const juce::String& id, const juce::String& value)
{
    // Both strings are inserted verbatim with no escaping, so callers can pass text that is not a
    // number.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

juce::String blobText (const juce::MemoryBlock& blob)
{
    // Skips the 8 header bytes and the trailing zero, so a blob of n bytes yields n - 9 bytes of
    // text. The length field is ignored, which lets tests read blobs whose field has been forged.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + headerSize,
                                   (int) blob.getSize() - (int) headerSize - 1);
}

std::unique_ptr<juce::XmlElement> parseBlob (const juce::MemoryBlock& blob)
{
    return juce::parseXML (blobText (blob));
}

juce::uint32 readUInt32 (const juce::MemoryBlock& blob, size_t offset)
{
    // Assembles the value little-endian: bytes 0x56 0x43 0x32 0x21 give 0x21324356. Each byte goes
    // through uint8 first so that high bytes are not sign-extended.
    juce::uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= (juce::uint32) (juce::uint8) blob[offset + i] << (8 * i);
    return value;
}

void writeUInt32 (juce::MemoryBlock& blob, size_t offset, juce::uint32 value)
{
    // The inverse of readUInt32; tests use it to forge a length field without touching the text.
    for (size_t i = 0; i < 4; ++i)
        blob[offset + i] = (char) ((value >> (8 * i)) & 0xff);
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    // Keeps the element's attribute order, which several tests compare exactly.
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

juce::StringArray childIds (const juce::XmlElement& root)
{
    juce::StringArray ids;
    // A child without an id adds an empty string, so the count still matches the number of
    // children.
    for (auto* child : root.getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    return ids;
}

const juce::XmlElement* childWithId (const juce::XmlElement& root, const juce::String& id)
{
    return root.getChildByAttribute ("id", id);
}

float plainValue (PluginProcessor& processor, const juce::String& id)
{
    // The lookup result is dereferenced unchecked, so id must name an existing parameter.
    return processor.parameters.getRawParameterValue (id)->load();
}

float defaultPlainValue (PluginProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    // Converts the normalised default into plain units so that it can be compared with plainValue.
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

void setPlainValue (PluginProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    // Goes through the host-notifying setter, the same path a host or the editor uses.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::StringArray allParameterIds (PluginProcessor& processor)
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID);
    return ids;
}

// A state that differs from the defaults in parameters, properties and editor size.
void changeEverything (PluginProcessor& processor)
{
    setPlainValue (processor, "band_input_1", 12.0f);
    setPlainValue (processor, "band_eq_freq_2", 440.0f);
    setPlainValue (processor, "crossover_freq_1", 1500.0f);
    setPlainValue (processor, ParameterIds::masterVolume, -6.0f);
    setPlainValue (processor, ParameterIds::oversampling, 2.0f);
    // selectedBand is a plain state property, not a parameter, and is set here as the int 3; after
    // a save and restore it reads back as the string "3".
    processor.parameters.state.setProperty ("selectedBand", 3, nullptr);
    processor.presetManager.setPresetName ("Glue");
    processor.editorWidth = 1234;
    processor.editorHeight = 567;
}
struct NamedBlob
{
    // Printed by gtest when an expectation for this case fails.
    const char* name;
    juce::MemoryBlock blob;
};

/** Each blob is ignored: a processor with changed settings saves exactly as before restoring it. */
void expectIgnored (const std::vector<NamedBlob>& cases)
{
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so a partial effect of one case cannot leak into the
        // next.
        PluginProcessor processor;
        changeEverything (processor);
        const auto before = saveState (processor);

        restore (processor, c.blob);

        // Whole-blob equality already covers parameters, properties and their order. The three
        // checks that follow name the likeliest casualties in the failure output.
        EXPECT_EQ (saveState (processor), before) << c.name;
        EXPECT_EQ (processor.editorWidth, 1234) << c.name;
        EXPECT_EQ (processor.presetManager.getPresetName(), "Glue") << c.name;
        EXPECT_EQ (plainValue (processor, "band_input_1"), 12.0f) << c.name;
    }
}
} // namespace

TEST (StateIOTest, SavedBlobHasTheFrameworkLayout)
{
    PluginProcessor processor;
    const auto blob = saveState (processor);

    // Guarantees that the fixed indices up to 47 below can be read.
    ASSERT_GT (blob.getSize(), 48u);
    EXPECT_EQ ((juce::uint8) blob[0], 0x56);
    EXPECT_EQ ((juce::uint8) blob[1], 0x43);
    EXPECT_EQ ((juce::uint8) blob[2], 0x32);
    EXPECT_EQ ((juce::uint8) blob[3], 0x21);
    // The length field equals the total size minus 8 header bytes and 1 trailing zero.
    EXPECT_EQ (readUInt32 (blob, 4), blob.getSize() - 9);
    // 8 header bytes plus the 38-character declaration put the separating space at byte 46 and the
    // root's '<' at byte 47.
    EXPECT_EQ (blob[46], ' ');
    EXPECT_EQ (blob[47], '<');
    EXPECT_EQ (blob[blob.getSize() - 1], 0);

    const auto text = blobText (blob);
    EXPECT_TRUE (text.startsWith (xmlDeclaration + " <Parameters "));
    // The text is written on one line with no line breaks, and it holds no zero before the
    // terminator.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.containsChar (0));
}

TEST (StateIOTest, FreshStateListsItsAttributesThenAllParametersSortedById)
{
    PluginProcessor processor;
    const auto xml = parseBlob (saveState (processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "Parameters");
    // On a fresh processor the root carries exactly these three attributes: the preset name first,
    // then the editor size.
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "preset_id", "editorWidth", "editorHeight" }));
    EXPECT_EQ (xml->getStringAttribute ("preset_id"), "Default");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1000");
    EXPECT_EQ (xml->getStringAttribute ("editorHeight"), "600");

    const auto ids = childIds (*xml);
    ASSERT_EQ (ids.size(), ParameterIds::numParameters);
    // Checked with a byte comparison and then against a case-sensitive sort of all ids, so both
    // orderings must agree.
    EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end(),
                                 [] (const juce::String& a, const juce::String& b)
                                 { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; }));
    auto expectedIds = allParameterIds (processor);
    expectedIds.sort (false);
    EXPECT_EQ (ids, expectedIds);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (attributeNames (*child), juce::StringArray ({ "id", "value" })) << child->toString();
    }

    EXPECT_EQ (ids[0], "band_algo_1");
    // band_algo_1 comes first in sorted order, and its default is written as "1.0".
    EXPECT_EQ (xml->getFirstChildElement()->getStringAttribute ("value"), "1.0");
    EXPECT_EQ (ids[ids.size() - 1], ParameterIds::spectrumSlope);
    EXPECT_EQ (xml->getChildElement (ids.size() - 1)->getStringAttribute ("value"), "0.0");
    EXPECT_EQ (childWithId (*xml, "band_mix_1")->getStringAttribute ("value"), "100.0");
    EXPECT_EQ (childWithId (*xml, "crossover_freq_3")->getStringAttribute ("value"), "22000.0");
    // A non-integral float widened to double: sixteen digits after the point, reading back exactly.
    const auto quality = childWithId (*xml, "band_eq_quality_1")->getStringAttribute ("value");
    EXPECT_EQ (quality.fromFirstOccurrenceOf (".", false, false).length(), 16) << quality;
    // Casting the written double back to float must give exactly the stored value, so the save
    // loses nothing.
    EXPECT_EQ ((float) quality.getDoubleValue(), plainValue (processor, "band_eq_quality_1"));
    EXPECT_NEAR (quality.getDoubleValue(), 0.71, 1.0e-6);
}

TEST (StateIOTest, SavingIntoAFilledBlockLeavesExactlyTheNewBlob)
{
    PluginProcessor processor;
    const auto expected = saveState (processor);

    // Three times the needed size and filled with 0xab, so any leftover bytes or a stale size
    // would fail the comparison.
    juce::MemoryBlock block (expected.getSize() * 3, false);
    block.fillWith (0xab);
    processor.getStateInformation (block);

    EXPECT_EQ (block, expected);
}

TEST (StateIOTest, RejectedBlobsChangeNothing)
{
    PluginProcessor other;
    // The source processor has its own distinct values, so a case that was wrongly accepted would
    // visibly change the target.
    setPlainValue (other, "band_input_1", 30.0f);
    other.presetManager.setPresetName ("Other");
    other.editorWidth = 700;
    const auto valid = saveState (other);
    const auto validText = blobText (valid);

    auto withLength = [&] (juce::uint32 length)
    {
        // Copies the valid blob and overwrites only the length field at offset 4.
        auto blob = valid;
        writeUInt32 (blob, 4, length);
        return blob;
    };
    // Keeps only the first size bytes; with 8 bytes, only the header remains.
    auto truncated = [&] (size_t size) { return juce::MemoryBlock (valid.getData(), size); };

    // "length with top bit" sets the top bit on the correct length, which makes the field negative
    // when read as a signed int. "length cuts the root element" sets the length to the offset of
    // the first PARAM, so the text ends inside the still-open root.
    const std::vector<NamedBlob> cases {
        { "empty", {} },
        { "header only, 8 bytes", truncated (8) },
        { "wrong magic", makeBlob (validText, 0x21324357) },
        { "length 0", withLength (0) },
        { "length with top bit", withLength (0x80000000u | (juce::uint32) (valid.getSize() - 9)) },
        { "length cuts the root element", withLength ((juce::uint32) validText.indexOf ("<PARAM")) },
        { "text cut short", truncated (valid.getSize() / 2) },
        { "empty text", makeBlob ({}) },
        { "not XML", makeBlob ("hello") },
        { "other root tag", makeBlob (validText.replace ("Parameters", "Settings")) },
        { "root tag with a prefix", makeBlob (validText.replace ("Parameters", "MyParameters")) },
    };

    expectIgnored (cases);

    PluginProcessor processor;
    const auto before = saveState (processor);
    // Called directly because restore never passes a negative size.
    processor.setStateInformation (valid.getData(), -1);
    EXPECT_EQ (saveState (processor), before) << "negative size";
}

TEST (StateIOTest, TextThatIsNotValidUtf8IsIgnored)
{
    const juce::String changes = param ("band_input_1", "30.0");
    // Replaces the single '@' placeholder in preset_id with raw bytes, then rewrites the length
    // field as the new size minus 9.
    auto withRawBytes = [&] (const char* bytes)
    {
        auto blob = makeStateBlob ("preset_id=\"@\"", changes);
        // indexOf counts characters, which match bytes here because everything before '@' is
        // ASCII. Adding headerSize turns the text index into a blob offset.
        const auto at = (size_t) blobText (blob).indexOf ("@") + headerSize;
        juce::MemoryBlock result (blob.getData(), at);
        result.append (bytes, std::strlen (bytes));
        // Copies from just after the '@' to the end, including the trailing zero.
        result.append (static_cast<const char*> (blob.getData()) + at + 1, blob.getSize() - at - 1);
        writeUInt32 (result, 4, (juce::uint32) result.getSize() - 9);
        return result;
    };

    const std::vector<NamedBlob> cases {
        { "lone continuation byte", withRawBytes ("\x80") },
        { "lead byte without continuation", withRawBytes ("\xc3x") },
        { "five-byte lead", withRawBytes ("\xf8\x88\x80\x80\x80") },
        { "invalid bytes", withRawBytes ("\xff\xff\xff") },
        { "overlong form", withRawBytes ("\xc1\xad") },
        { "overlong three-byte form", withRawBytes ("\xe0\x81\xad") },
        { "surrogate", withRawBytes ("\xed\xa0\x80") },
        { "beyond U+10FFFF", withRawBytes ("\xf4\x90\x80\x80") },
    };

    expectIgnored (cases);

    // A lead byte as the very last byte of the text, with no terminating zero after it.
    auto cutInSequence = withRawBytes ("\xe2\x82\xac");
    // Cuts the blob just after the lead byte of the three-byte sequence: its text offset + 8 + 1.
    // The length field still counts the full text, so it now claims more than the data holds.
    cutInSequence.setSize (
        (size_t) blobText (cutInSequence).indexOf (juce::CharPointer_UTF8 ("\xe2\x82\xac")) + headerSize + 1);
    PluginProcessor processor;
    const auto before = saveState (processor);
    restore (processor, cutInSequence);
    EXPECT_EQ (saveState (processor), before) << "sequence cut by the end of the data";

    const auto* wellFormed = "Gr\xc3\xb6\xc3\x9f\xe2\x82\xac \xf0\x9f\x8e\xb8 \xed\x9f\xbf \xf4\x8f\xbf\xbf";
    // Well-formed multi-byte text in the same place restores as the preset name byte for byte,
    // alongside the parameter change.
    restore (processor, withRawBytes (wellFormed));
    EXPECT_EQ (processor.presetManager.getPresetName(), juce::String (juce::CharPointer_UTF8 (wellFormed)));
    EXPECT_EQ (plainValue (processor, "band_input_1"), 30.0f);
}

TEST (StateIOTest, TextThatWouldTrapTheXmlReaderIsIgnored)
{
    // Built with a stream: appending to a String one piece at a time is quadratic.
    auto nested = [] (int levels)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < levels; ++i)
            text << "<Extra level=\"" << i << "\">";
        for (int i = 0; i < levels; ++i)
            text << "</Extra>";
        return text.toString();
    };
    auto attributes = [] (int count)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << " extra" << i << "=\"" << i << "\"";
        return text.toString();
    };
    const juce::String changes = param ("band_input_1", "30.0");
    // The total of elements and attributes one document may hold; the cases below count against
    // it.
    constexpr int maxNamesPerDocument = 8192;
    // Deep enough to run the stack out of any host thread if the reader recursed once per level.
    const auto unclosed = juce::String::repeatedString ("<a>", 60000);
    // Within the size limit, so that the reader rather than the limit has to turn each of them away.
    static_assert (3 * 60000 < StateLimits::maxStateBytes);

    // Root: 62 attributes plus the preset name and two editor sizes the save adds make 65. Child:
    // id plus 63 plus the value make 65. The element further down carries 65 directly. Each is one
    // over the 64 that the accepted restore below carries. Document total: root 1 + PARAM 1 + id
    // and value 2 + 8189 elements = 8193, one over the limit. Nesting of 32 inside the root is
    // rejected, while 31 is accepted below.
    const std::vector<NamedBlob> cases {
        { "entity that names itself",
          makeBlob (xmlDeclaration +
                    " <!DOCTYPE Parameters [x y <!ENTITY a \"<a>&a;</a>\">]> <Parameters "
                    "preset_id=\"&a;\">" +
                    changes + "</Parameters>") },
        { "harmless document type",
          makeBlob (xmlDeclaration + " <!DOCTYPE Parameters> <Parameters>" + changes + "</Parameters>") },
        { "deep nesting", makeStateBlob ({}, changes + nested (5000)) },
        { "one level too deep", makeStateBlob ({}, changes + nested (32)) },
        { "unclosed nesting", makeStateBlob ({}, changes + unclosed) },
        { "nesting behind an entity's name", makeStateBlob ({}, changes + "&<!--;" + unclosed) },
        { "nesting behind a comment's end", makeStateBlob ({}, changes + "<!-->" + unclosed) },
        { "nesting behind a comment in a tag", makeStateBlob ({}, changes + "<a <!-- /> </x> --> >" + unclosed) },
        { "instruction after a broken tag",
          makeStateBlob ({}, changes + "<PARAM id=\"bypass\" value=\"1.0\"/<?xml version=\"1.0\"?>9\"/>") },
        { "self-closing marks inside quotes",
          makeStateBlob ({}, changes + juce::String::repeatedString ("<a b=\"/>\">", 40)) },
        { "ampersand that starts no entity, in an attribute", makeStateBlob ("preset_id=\"A & B;\"", changes) },
        { "ampersand that starts no entity, in text", makeStateBlob ({}, changes + "& x;") },
        { "ampersands without a semicolon", makeStateBlob ({}, changes + juce::String::repeatedString ("&", 60000)) },
        // Counted as the next save writes them, with the preset name, the editor size and a value.
        { "too many attributes on the root", makeStateBlob (attributes (62), changes) },
        { "too many attributes on a child", makeStateBlob ({}, "<PARAM id=\"band_input_1\"" + attributes (63) + "/>") },
        { "too many attributes further down",
          makeStateBlob ({}, changes + "<Extra><Extra" + attributes (65) + "/></Extra>") },
        // The root, the parameter with its two attributes, and one element too many.
        { "more elements and attributes than a document may hold",
          makeStateBlob ({}, changes + juce::String::repeatedString ("<e/>", maxNamesPerDocument - 3)) },
        { "blob beyond the size limit",
          makeStateBlob ({}, changes + "<!--" + juce::String::repeatedString (" ", StateLimits::maxStateBytes) + "-->") },
    };

    expectIgnored (cases);

    // Nesting as deep as allowed, with comments, processing instructions and self-closing elements that
    // do not count, restores and is kept; so do as many attributes as an element may carry.
    PluginProcessor processor;
    // Fifty repeats of a comment, an empty element, a CDATA section, an instruction and text; none
    // of these add nesting depth.
    const auto siblings = juce::String::repeatedString ("<!-- <a> --><Empty/><![CDATA[<a>]]><?pi x?>text", 50);
    // 61 root attributes plus the preset name and the editor width and height that the save adds
    // come to 64, the most one element may carry.
    restore (processor, makeBlob ("<?pi before?><!-- --> " + xmlDeclaration + " <Parameters" + attributes (61) +
                                  ">" + changes + siblings + nested (31) + "</Parameters><?pi after?>"));
    EXPECT_EQ (plainValue (processor, "band_input_1"), 30.0f);
    // Unknown root attributes are kept as state properties holding their text; extra60 is the last
    // of the 61.
    EXPECT_EQ (processor.parameters.state.getProperty ("extra60").toString(), "60");
    const auto withMostAttributes = saveState (processor);
    // A save and restore at these maximums must reproduce the same blob, so nothing the save adds
    // pushes the state over a limit.
    restore (processor, withMostAttributes);
    EXPECT_EQ (saveState (processor), withMostAttributes);

    auto deepest = processor.parameters.state;
    int depth = 0;
    // Follows the first Extra child at each level; reaching a depth of 31 shows that the whole
    // accepted nesting survived.
    while (deepest.getChildWithName ("Extra").isValid())
    {
        deepest = deepest.getChildWithName ("Extra");
        ++depth;
    }
    EXPECT_EQ (depth, 31);
    EXPECT_EQ (processor.parameters.state.getChildWithName ("Empty").getNumProperties(), 0);

    restore (processor, makeStateBlob ({}, param ("band_input_1", "12.0") +
                                               juce::String::repeatedString ("<e/>", maxNamesPerDocument - 4)));
    EXPECT_EQ (plainValue (processor, "band_input_1"), 12.0f);

    // Just within the size limit is not beyond it.
    const auto padding = StateLimits::maxStateBytes - (int) makeStateBlob ({}, param ("band_input_1", "6.0") + "<!---->").getSize();
    restore (processor, makeStateBlob ({}, param ("band_input_1", "6.0") + "<!--" +
                                               juce::String::repeatedString (" ", padding) + "-->"));
    EXPECT_EQ (plainValue (processor, "band_input_1"), 6.0f);
}

TEST (StateIOTest, Base64AttributesTakeNoMoreMemoryThanTheirText)
{
    // The framework reads a "base64:" attribute as binary data of the size written before the dot.
    const auto real = juce::MemoryBlock ("abc", 3).toBase64Encoding();
    PluginProcessor processor;
    // "minus" has a negative size, and "huge" claims 400,000,000 bytes behind four characters of
    // text.
    restore (processor, makeStateBlob ("base64:minus=\"-1.\" base64:huge=\"400000000.AAAA\" base64:real=\"" + real + "\"",
                                       param ("band_input_1", "30.0")));

    const auto& state = processor.parameters.state;
    EXPECT_EQ (plainValue (processor, "band_input_1"), 30.0f);
    // Sizes that the text cannot hold leave the attribute as the text it is.
    EXPECT_EQ (state.getProperty ("base64:minus").toString(), "-1.");
    EXPECT_EQ (state.getProperty ("base64:huge").toString(), "400000000.AAAA");
    // The prefix-stripped name exists only when decoding succeeded.
    EXPECT_FALSE (state.hasProperty ("minus"));
    EXPECT_FALSE (state.hasProperty ("huge"));
    // A size that fits is read as before.
    ASSERT_TRUE (state.getProperty ("real").isBinaryData());
    EXPECT_EQ (*state.getProperty ("real").getBinaryData(), juce::MemoryBlock ("abc", 3));

    // Whatever was kept saves and restores as itself.
    const auto blob = saveState (processor);
    restore (processor, blob);
    EXPECT_EQ (saveState (processor), blob);
}

TEST (StateIOTest, CharacterReferencesCutOffByTheEndOfTheTextAreIgnored)
{
    const juce::String changes = param ("band_input_1", "30.0");
    const auto prefix = xmlDeclaration + " <Parameters>" + changes;

    // A valid state whose length field ends its text inside a reference, as a damaged blob can.
    PluginProcessor other;
    auto text = blobText (saveState (other));
    // Puts a character reference inside the bypass element's tag name, so the reference sits
    // within markup.
    text = text.replace ("<PARAM id=\"bypass\"", "<PA&#x0;RAM id=\"bypass\"");
    auto cutByLength = makeBlob (text);
    // The length is the reference's offset + 4, so the text ends after "&#x0", before the
    // semicolon. For example, an '&' at offset 500 gives a length of 504.
    writeUInt32 (cutByLength, 4, (juce::uint32) text.indexOf ("&#x0;") + 4);

    const std::vector<NamedBlob> cases {
        { "length field cuts the text after a digit", cutByLength },
        { "reference without digits at the end", makeBlob (prefix + "&#x") },
        { "reference with a digit at the end", makeBlob (prefix + "&#x0") },
        { "reference at the end of an attribute", makeBlob (xmlDeclaration + " <Parameters preset_id=\"&#x4") },
        // An unknown name is taken as the text of the entity, which the reader parses on its own.
        { "reference at the end of an entity's text", makeBlob (prefix + "&<a>&#x;</Parameters>") },
    };

    expectIgnored (cases);

    // References that end where they should restore as before, in attributes and between elements.
    PluginProcessor processor;
    // "&#x26;" and "&#38;" are ampersands and "&#X41;" is 'A', with hex digits after either x or
    // X. The references between the elements form text rather than an element, so band_input_2
    // still restores.
    restore (processor, makeStateBlob ("preset_id=\"Glue &#x26; Crunch &#X41;&#38;\"",
                                       changes + "&#x3c;&#x41;" + param ("band_input_2", "12.0")));
    EXPECT_EQ (processor.presetManager.getPresetName(), "Glue & Crunch A&");
    EXPECT_EQ (plainValue (processor, "band_input_1"), 30.0f);
    EXPECT_EQ (plainValue (processor, "band_input_2"), 12.0f);
}

namespace
{
/** Restores the input, then checks what any restore must leave: every parameter within its range,
    and a state whose save restores to itself, as long as the save is not beyond the size limit (a
    restore keeps what it does not know, and the save writes every value at full length). */
void expectSaneAfterRestoring (const juce::MemoryBlock& input, const juce::String& name)
{
    PluginProcessor processor;
    restore (processor, input);

    for (auto* parameter : processor.getParameters())
    {
        // Every parameter must be a ranged one; the assertion stops the check at the first
        // parameter that is not.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto plain = plainValue (processor, ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (plain) && plain >= range.start && plain <= range.end)
            << name << ": " << ranged->paramID << " = " << plain;
    }

    const auto saved = saveState (processor);
    // Oversized saves are skipped because the second restore would reject them, for the reason
    // given above.
    if (saved.getSize() > (size_t) StateLimits::maxStateBytes)
        return;

    // A second fresh processor, so the round trip cannot lean on state the first one kept.
    PluginProcessor again;
    restore (again, saved);
    EXPECT_EQ (saveState (again), saved) << name;
}
} // namespace

TEST (StateIOTest, InputsThatOnceCrashedTheRestoreLeaveAStateThatSavesAndRestores)
{
    // The directory comes from a build definition; only files directly in it are read, not files
    // in subdirectories.
    const auto inputs = juce::File (ZELMORTIX_STATE_REGRESSIONS).findChildFiles (juce::File::findFiles, false);
    // An empty directory would let the test pass without checking anything.
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& input : inputs)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (input.loadFileAsData (blob)) << input.getFileName();
        expectSaneAfterRestoring (blob, input.getFileName());
    }
}

TEST (StateIOTest, HostileShapesUpToTheSizeLimitLeaveAStateThatSavesAndRestores)
{
    // Every shape is built at a quarter of the limit and at the limit itself.
    for (const auto size : { StateLimits::maxStateBytes / 4, StateLimits::maxStateBytes })
        for (const auto& shape : HostileStates::shapes (size))
            expectSaneAfterRestoring (shape.blob, shape.name + " at " + juce::String (size) + " bytes");
}

TEST (StateIOTest, LengthFieldBeyondTheDataIsTolerated)
{
    PluginProcessor other;
    setPlainValue (other, "band_input_1", 30.0f);
    auto blob = saveState (other);
    // The length field claims 1000 bytes more than the whole blob holds; the restore still reads
    // the text that is present.
    writeUInt32 (blob, 4, (juce::uint32) blob.getSize() + 1000);

    PluginProcessor processor;
    restore (processor, blob);

    EXPECT_EQ (plainValue (processor, "band_input_1"), 30.0f);
}

TEST (StateIOTest, RootTagInAnyLetterCaseIsAcceptedAndKept)
{
    // Spellings other than "Parameters"; the save must write back whichever spelling was restored.
    for (const juce::String tag : { "parameters", "PARAMETERS", "pArAmEtErS" })
    {
        PluginProcessor processor;
        restore (processor, makeStateBlob ("preset_id=\"Glue\"", param ("band_input_1", "18.0"), tag));

        EXPECT_EQ (plainValue (processor, "band_input_1"), 18.0f) << tag;
        EXPECT_EQ (processor.presetManager.getPresetName(), "Glue") << tag;

        const auto xml = parseBlob (saveState (processor));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), tag);

        // The state keeps accepting the usual spelling too.
        restore (processor, makeStateBlob ({}, param ("band_input_1", "6.0")));
        EXPECT_EQ (plainValue (processor, "band_input_1"), 6.0f) << tag;
    }
}

TEST (StateIOTest, EditorSizeIsReadWithTheCurrentSizeAsDefault)
{
    struct Case
    {
        const char* attributes;
        int width, height;
    };
    // A missing attribute keeps the current 1234 x 567. Values are read as integers that stop at
    // the first non-digit after leading spaces: "42.9px" gives 42, "1e3" gives 1, and empty or
    // digit-free text gives 0. No range is applied, so -17 and 99999 are kept. Attribute names
    // must match case exactly, so "EditorWidth" is ignored.
    const Case cases[] {
        { "", 1234, 567 },
        { "editorWidth=\"800\"", 800, 567 },
        { "editorHeight=\"450\"", 1234, 450 },
        { "editorWidth=\"1500\" editorHeight=\"900\"", 1500, 900 },
        { "editorWidth=\"abc\"", 0, 567 },
        { "editorWidth=\"\"", 0, 567 },
        { "editorWidth=\"  42.9px\"", 42, 567 },
        { "editorWidth=\"-17\" editorHeight=\"1e3\"", -17, 1 },
        { "editorWidth=\"99999\"", 99999, 567 },
        { "EditorWidth=\"800\"", 1234, 567 },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        // Set before the restore so that a missing attribute shows the current size being kept.
        processor.editorWidth = 1234;
        processor.editorHeight = 567;

        restore (processor, makeStateBlob (c.attributes, {}));

        EXPECT_EQ (processor.editorWidth, c.width) << c.attributes;
        EXPECT_EQ (processor.editorHeight, c.height) << c.attributes;
    }
}

TEST (StateIOTest, RestoredAttributesKeepTheirOrderAndSizesAreRewrittenInPlace)
{
    PluginProcessor processor;
    // Five attributes in a different order from a fresh save's.
    restore (processor, makeStateBlob ("editorHeight=\"300\" activeCrossoversCount=\"2\" preset_id=\"Glue\" "
                                       "editorWidth=\"700\" selectedBand=\"4\"",
                                       {}));
    EXPECT_EQ (processor.parameters.state.getNumProperties(), 5);
    // selectedBand comes back as the string "4", since restored attributes arrive as text.
    EXPECT_EQ (processor.parameters.state.getProperty ("selectedBand"), juce::var ("4"));

    // Changing the width after the restore must update its value in fourth place, not move the
    // attribute to the end.
    processor.editorWidth = 900;
    const auto xml = parseBlob (saveState (processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "editorHeight", "activeCrossoversCount",
                                                           "preset_id", "editorWidth", "selectedBand" }));
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "900");
    EXPECT_EQ (xml->getStringAttribute ("editorHeight"), "300");
}

TEST (StateIOTest, RestoredPropertiesReplaceTheOldOnes)
{
    PluginProcessor processor;
    changeEverything (processor);
    // The restored properties replace the whole set, so the selectedBand from changeEverything
    // disappears. editorWidth keeps the current 1234 because the blob has no width.
    restore (processor, makeStateBlob ("preset_id=\"Warm\"", {}));

    EXPECT_FALSE (processor.parameters.state.hasProperty ("selectedBand"));
    const auto xml = parseBlob (saveState (processor));
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "preset_id", "editorWidth", "editorHeight" }));
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1234");
}

TEST (StateIOTest, PresetNameIsRestoredOrBecomesDefault)
{
    PluginProcessor processor;
    // "&amp;" becomes '&' on restore and is escaped again on save.
    restore (processor, makeStateBlob ("preset_id=\"Glue &amp; Crunch\"", {}));
    EXPECT_EQ (processor.presetManager.getPresetName(), "Glue & Crunch");
    EXPECT_TRUE (blobText (saveState (processor)).contains ("preset_id=\"Glue &amp; Crunch\""));

    // Without a preset_id the name becomes "Default", and the save adds it after the restored
    // selectedBand, followed by the editor size.
    restore (processor, makeStateBlob ("selectedBand=\"1\"", param ("band_input_1", "9.0")));
    EXPECT_EQ (plainValue (processor, "band_input_1"), 9.0f);
    EXPECT_EQ (processor.parameters.state.getProperty (ParameterIds::presetId), juce::var ("Default"));

    const auto xml = parseBlob (saveState (processor));
    EXPECT_EQ (attributeNames (*xml),
               juce::StringArray ({ "selectedBand", "preset_id", "editorWidth", "editorHeight" }));
}

TEST (StateIOTest, MissingParametersKeepTheirValuesAndAreAppendedInIdOrder)
{
    PluginProcessor processor;
    // Set before the restore so that keeping a missing parameter's current value, rather than its
    // default, would show.
    setPlainValue (processor, "band_input_1", 12.0f);
    setPlainValue (processor, ParameterIds::masterVolume, -6.0f);
    setPlainValue (processor, "bypass", 1.0f);

    // retired_knob_1 names no parameter; it is kept with its text "3" and saved in its original
    // place.
    restore (processor, makeStateBlob ("preset_id=\"Part\"", param ("crossover_freq_1", "1000.0") +
                                                                 param ("retired_knob_1", "3") +
                                                                 param ("band_mix_1", "50.0")));

    EXPECT_EQ (plainValue (processor, "crossover_freq_1"), 1000.0f);
    EXPECT_EQ (plainValue (processor, "band_mix_1"), 50.0f);
    EXPECT_EQ (plainValue (processor, "band_input_1"), 12.0f);
    EXPECT_EQ (plainValue (processor, ParameterIds::masterVolume), -6.0f);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ (plainValue (processor, "band_algo_1"), 1.0f);

    const auto xml = parseBlob (saveState (processor));
    ASSERT_NE (xml, nullptr);
    const auto ids = childIds (*xml);
    // Every defined parameter plus the unknown one.
    ASSERT_EQ (ids.size(), ParameterIds::numParameters + 1);
    EXPECT_EQ (ids[0], "crossover_freq_1");
    EXPECT_EQ (ids[1], "retired_knob_1");
    EXPECT_EQ (ids[2], "band_mix_1");

    // The parameters absent from the blob, sorted case-sensitively, must follow the three restored
    // children.
    auto appended = allParameterIds (processor);
    appended.removeString ("crossover_freq_1");
    appended.removeString ("band_mix_1");
    appended.sort (false);
    EXPECT_EQ (juce::StringArray (ids.strings.begin() + 3, ids.size() - 3), appended);

    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->toString();

    EXPECT_EQ (childWithId (*xml, "retired_knob_1")->getStringAttribute ("value"), "3");
    EXPECT_EQ (childWithId (*xml, "band_input_1")->getStringAttribute ("value"), "12.0");
    EXPECT_EQ (childWithId (*xml, ParameterIds::masterVolume)->getStringAttribute ("value"), "-6.0");
    EXPECT_EQ (childWithId (*xml, "bypass")->getStringAttribute ("value"), "1.0");
}

TEST (StateIOTest, RepeatedAttributesCountOnlyTheirFirstOccurrence)
{
    PluginProcessor processor;
    // Two preset_id and two editorWidth attributes on the root, two values on one child and two
    // ids on another.
    restore (processor, makeStateBlob ("preset_id=\"First\" editorWidth=\"800\" preset_id=\"Second\" "
                                       "editorWidth=\"900\"",
                                       "<PARAM id=\"band_input_1\" value=\"6.0\" value=\"30.0\"/>"
                                       "<PARAM id=\"band_mix_1\" id=\"bypass\" value=\"40.0\"/>"));

    EXPECT_EQ (plainValue (processor, "band_input_1"), 6.0f);
    EXPECT_EQ (plainValue (processor, "band_mix_1"), 40.0f);
    // The second id is ignored, so band_mix_1 takes the 40 and bypass stays untouched at 0.
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
    EXPECT_EQ (processor.presetManager.getPresetName(), "First");
    EXPECT_EQ (processor.editorWidth, 800);

    const auto blob = saveState (processor);
    const auto xml = parseBlob (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "preset_id", "editorWidth", "editorHeight" }));
    EXPECT_EQ (xml->getStringAttribute ("preset_id"), "First");
    // The save writes only one id and one value per child, so the duplicates do not survive.
    EXPECT_EQ (attributeNames (*xml->getFirstChildElement()), juce::StringArray ({ "id", "value" }));
    EXPECT_EQ (childWithId (*xml, "band_input_1")->getStringAttribute ("value"), "6.0");

    // Saving and restoring again changes nothing.
    restore (processor, blob);
    EXPECT_EQ (saveState (processor), blob);
}

TEST (StateIOTest, ParameterWithoutValueTakesItsDefaultAndIsSavedWithIt)
{
    PluginProcessor processor;
    setPlainValue (processor, "band_input_1", 12.0f);
    setPlainValue (processor, "band_mix_1", 50.0f);

    // bypass is already at its default: the framework would not write its value back.
    restore (processor, makeStateBlob ({}, "<PARAM id=\"band_input_1\"/><PARAM id=\"band_mix_1\"/>"
                                           "<PARAM id=\"bypass\"/>"));

    // Each value-less parameter takes its default, 0 for band_input_1 and 100 for band_mix_1,
    // rather than the 12 and 50 set before.
    EXPECT_EQ (plainValue (processor, "band_input_1"), 0.0f);
    EXPECT_EQ (plainValue (processor, "band_mix_1"), 100.0f);
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);

    const auto xml = parseBlob (saveState (processor));
    ASSERT_NE (xml, nullptr);
    // The save writes the default values explicitly rather than leaving the value attribute out.
    EXPECT_EQ (childWithId (*xml, "band_input_1")->getStringAttribute ("value"), "0.0");
    EXPECT_EQ (childWithId (*xml, "band_mix_1")->getStringAttribute ("value"), "100.0");
    EXPECT_EQ (childWithId (*xml, "bypass")->getStringAttribute ("value"), "0.0");
}

TEST (StateIOTest, NonFiniteValuesGiveDefaultsAndFiniteOnesAreClamped)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // NaN: the parameter's default
    };
    const auto useDefault = std::numeric_limits<float>::quiet_NaN();
    // Finite values outside a range are clamped to its nearest end. band_input_1 spans 0 to 36, so
    // 1000 gives 36 and -5 gives 0. master_volume tops out at 12, so 1e30 and the padded
    // "+1E+...3" (1000) give 12. oversampling tops out at 4 and band_algo_1 at 3. "25e-...1" reads
    // as 2.5, and "1e-99999999999" underflows to 0.
    const Case cases[] {
        { "band_input_1", "nan", useDefault },
        { "band_input_1", "NaN", useDefault },
        { "band_input_1", "-nan", useDefault },
        { "master_volume", "inf", useDefault },
        { "master_volume", "-inf", useDefault },
        { "master_volume", "1e999", useDefault },
        { "master_volume", "-1e999", useDefault },
        { "master_volume", "1e39", useDefault }, // finite as a double, infinite as the float it is read as
        { "band_eq_freq_1", "Infinity", useDefault },
        { "band_eq_quality_1", "nan", useDefault },
        { "crossover_freq_2", "nan", useDefault },
        { "oversampling", "inf", useDefault },
        { "spectrum_slope", "nan", useDefault },
        { "bypass", "nan", useDefault },
        { "band_algo_1", "-inf", useDefault },
        { "master_volume", "1e99999999999", useDefault }, // an exponent beyond any int
        { "master_volume", "  +1E+0000000000000000000003", 12.0f },
        { "band_input_1", "1e-99999999999", 0.0f },
        { "band_input_1", "25e-0000000000001", 2.5f },
        { "band_input_1", "1000", 36.0f },
        { "band_input_1", "-5", 0.0f },
        { "master_volume", "1e30", 12.0f },
        { "oversampling", "7", 4.0f },
        { "band_algo_1", "7", 3.0f },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        auto* parameter = processor.parameters.getParameter (c.id);
        // Start away from the default so that keeping the old value would show.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.25f : 0.75f);

        restore (processor, makeStateBlob ({}, param (c.id, c.text)));

        const auto expected = std::isnan (c.expected) ? defaultPlainValue (processor, c.id) : c.expected;
        const auto value = plainValue (processor, c.id);
        EXPECT_TRUE (std::isfinite (value)) << c.id << " = " << c.text;
        EXPECT_FLOAT_EQ (value, expected) << c.id << " = " << c.text;
        // The normalised value must be finite as well, not only the plain one.
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.id << " = " << c.text;

        const auto xml = parseBlob (saveState (processor));
        // The saved text must read back as the same clamped or default value.
        const auto saved = childWithId (*xml, c.id)->getDoubleAttribute ("value");
        EXPECT_FLOAT_EQ ((float) saved, expected) << c.id << " = " << c.text;
    }
}

TEST (StateIOTest, NonFiniteValuesNeverReachTheAudio)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 8;

    PluginProcessor reference;
    PluginProcessor restored;
    for (const auto& id : allParameterIds (restored))
        setPlainValue (restored, id, defaultPlainValue (restored, id) == 0.0f ? 1.0f : 0.0f);

    juce::String children;
    for (const auto& id : allParameterIds (restored))
        children += param (id, "nan");
    restore (restored, makeStateBlob ({}, children));

    for (auto* processor : { &reference, &restored })
        processor->prepareToPlay (sampleRate, blockSize);

    // The prepare step snaps the band gains from the restored values.
    for (size_t band = 0; band < (size_t) ParameterIds::numBands; ++band)
    {
        EXPECT_EQ (restored.inputGainSmoothers[band].getCurrentValue(),
                   reference.inputGainSmoothers[band].getCurrentValue());
        EXPECT_EQ (restored.outputGainSmoothers[band].getCurrentValue(),
                   reference.outputGainSmoothers[band].getCurrentValue());
        EXPECT_EQ (restored.makeupGainSmoothers[band].getCurrentValue(),
                   reference.makeupGainSmoothers[band].getCurrentValue());
        EXPECT_EQ (restored.mixSmoothers[band].getCurrentValue(),
                   reference.mixSmoothers[band].getCurrentValue());
    }

    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> expected (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                expected.setSample (
                    channel, i, 0.5f * std::sin ((float) (block * blockSize + i) * 0.05f + (float) channel));
        // The restored processor gets an identical copy of the input.
        auto actual = expected;

        reference.processBlock (expected, midi);
        restored.processBlock (actual, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (actual.getSample (channel, i)))
                    << "block " << block << " sample " << i;
                // The restored processor must match the default one to within 1e-6 per sample.
                ASSERT_NEAR (actual.getSample (channel, i), expected.getSample (channel, i), 1.0e-6f);
                energy += actual.getSample (channel, i) * actual.getSample (channel, i);
            }
    }
    // Guards against both processors going silent, which would let the comparisons above pass
    // trivially.
    EXPECT_GT (energy, 1.0);
}

TEST (StateIOTest, RoundTripRestoresEverything)
{
    PluginProcessor original;
    changeEverything (original);
    int index = 0;
    // Normalised values of 0.05 + k/7 for k cycling through 0 to 6, all inside 0 to 1 and varied
    // across parameters. These override the parameter values changeEverything set.
    for (auto* parameter : original.getParameters())
        parameter->setValueNotifyingHost ((float) (index++ % 7) / 7.0f + 0.05f);
    const auto blob = saveState (original);

    PluginProcessor copy;
    restore (copy, blob);

    for (const auto& id : allParameterIds (original))
        EXPECT_EQ (plainValue (copy, id), plainValue (original, id)) << id;
    EXPECT_EQ (copy.editorWidth, 1234);
    EXPECT_EQ (copy.editorHeight, 567);
    EXPECT_EQ (copy.presetManager.getPresetName(), "Glue");
    // The int 3 set by changeEverything comes back as the string "3".
    EXPECT_EQ (copy.parameters.state.getProperty ("selectedBand"), juce::var ("3"));
    // The copy must save to the identical blob, so nothing is lost or reordered in a round trip.
    EXPECT_EQ (saveState (copy), blob);
}
