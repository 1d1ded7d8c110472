// Checks the factory content as shipped (the embedded archive) against the preset table, with a
// reading of its own: the files are committed, so nothing here trusts the tool that wrote them.

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace PresetTestSupport;

namespace
{
// One table row: the folder under Factory/, the file name that is also the preset_id, and the
// settings in the notation below.
struct FactoryPreset
{
    const char* folder;
    const char* name;
    const char* settings;
};

// Only the listed settings differ from the defaults. Notation:
// crossovers from number 1 on, master in dB, oversampling as choice index, bN: kind value pairs.
const FactoryPreset factoryPresets[] = {
    {"Bass", "808 Sustain",
     "crossovers 120; master -1.5; oversampling 1; b1: input 12, target -6; b2: algo 3, input 7, mix 50, "
     "output -1"},
    {"Bass", "Bass Growl",
     "crossovers 90, 700; master -2; oversampling 2; b1: input 3, target -3; b2: algo 3, input 18, asymmetry "
     "1.8, output -3; b3: input 10, target -9, eq_active 1, eq_type 1, eq_freq 5500, output -3"},
    {"Bass", "Bass Warmth",
     "crossovers 160; oversampling 1; b1: input 3, target -4; b2: algo 3, input 9, asymmetry 1.5, eq_active "
     "1, eq_type 1, eq_freq 5000, mix 55, output -2"},
    {"Creative", "Four-Band Exciter",
     "crossovers 150, 1000, 6000; oversampling 1; b1: input 3, target -6; b2: algo 3, input 5, asymmetry "
     "1.3, mix 40; b3: algo 3, input 8, asymmetry 1.5, mix 35; b4: input 6, target -12, eq_active 1, eq_type "
     "4, eq_freq 12000, eq_gain 2, mix 30"},
    {"Creative", "Fuzz Wall",
     "crossovers 400; master -5; oversampling 2; b1: input 20, target -12, output -2; b2: algo 3, input 30, "
     "asymmetry 2, eq_active 1, eq_type 1, eq_freq 6000, output -3"},
    {"Creative", "Lo-Fi Crunch",
     "crossovers 250, 4000; master -2; b1: input 12, target -9, eq_active 1, eq_type 2, eq_freq 80; b2: algo "
     "3, input 18, asymmetry 1.5; b3: input 10, target -12, eq_active 1, eq_type 1, eq_freq 5000, eq_quality "
     "0.9"},
    {"Creative", "Six-Band Sculptor",
     "crossovers 80, 250, 800, 2500, 8000; master -0.5; oversampling 1; b1: input 3, target -4; b2: algo 3, "
     "input 6, asymmetry 1.3, mix 60; b3: input 4, target -9; b4: algo 2, effect 30, curve 10; b5: algo 3, "
     "input 5, mix 50; b6: input 3, target -12, eq_active 1, eq_type 4, eq_freq 12000, eq_gain 1.5, mix 50"},
    {"Creative", "Total Inflation",
     "crossovers 200, 2000; master -3; oversampling 2; b1: algo 2, input 6, effect 80, curve 25; b2: algo 2, "
     "input 6, effect 100, curve 35; b3: algo 2, input 6, effect 90, curve 30"},
    {"Drums", "Kick Weight",
     "crossovers 70, 300; master -1; oversampling 1; b1: input 3, target -3, output 1; b2: algo 3, input 8, "
     "eq_active 1, eq_freq 120, eq_gain 2, eq_quality 1.2; b3: algo 2, effect 40, curve 10, eq_active 1, "
     "eq_freq 3500, eq_gain 2, eq_quality 1.5"},
    {"Drums", "Overhead Glue",
     "crossovers 400, 6000; oversampling 1; b1: input 6, target -9, mix 60; b2: algo 3, input 6, asymmetry "
     "1.3, mix 60; b3: input 4, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -2"},
    {"Drums", "Parallel Smash",
     "crossovers 120, 3000; master -2; oversampling 2; b1: input 18, target -10, mix 35; b2: input 22, "
     "target -12, mix 45; b3: input 20, target -12, eq_active 1, eq_type 1, eq_freq 12000, mix 40"},
    {"Drums", "Punchy Drum Bus",
     "crossovers 100, 2500; master -1; oversampling 1; b1: input 5, target -4; b2: algo 2, input 3, effect "
     "45, curve 8; b3: input 6, target -9, eq_active 1, eq_type 4, eq_freq 8000, eq_gain 1.5"},
    {"Drums", "Snare Crack",
     "crossovers 700; master -1; oversampling 2; b1: algo 3, input 10, asymmetry 1.5, mix 70; b2: input 12, "
     "target -9, eq_active 1, eq_freq 5000, eq_gain 3, eq_quality 1"},
    {"Instruments", "Guitar Crunch",
     "crossovers 120, 3000; master -3; oversampling 2; b1: input 5, target -6; b2: algo 3, input 20, "
     "asymmetry 1.7, output -2; b3: input 8, target -9, eq_active 1, eq_type 1, eq_freq 7000"},
    {"Instruments", "Synth Fire",
     "crossovers 200, 2000; master -3; oversampling 2; b1: input 6, target -6; b2: algo 3, input 16, "
     "asymmetry 1.8, output -2; b3: algo 2, input 6, effect 50, curve 20"},
    {"Instruments", "Tape Keys",
     "crossovers 3000; oversampling 1; b1: input 5, target -8; b2: input 3, target -12, eq_active 1, eq_type "
     "4, eq_freq 8000, eq_gain -2.5"},
    {"Master", "Air Lift",
     "crossovers 5000; oversampling 1; b1: input 2, target -9; b2: algo 3, input 10, asymmetry 1.6, "
     "eq_active 1, eq_type 4, eq_freq 10000, eq_gain 3, mix 35, output -1"},
    {"Master", "Gentle Glue",
     "crossovers 180; oversampling 1; b1: input 3, target -9; b2: algo 2, input 1, effect 22, curve 5"},
    {"Master", "Loud & Dense",
     "crossovers 100, 800, 4000; master -1; oversampling 2; b1: input 5, target -6, output 0.5; b2: algo 2, "
     "input 2, effect 40, curve 10; b3: algo 2, input 2, effect 35, curve 15; b4: algo 2, input 1, effect "
     "25, curve 20, eq_active 1, eq_type 4, eq_freq 10000, eq_gain 1.5"},
    {"Master", "Vintage Console",
     "crossovers 250, 5000; oversampling 1; b1: input 4, target -6; b2: algo 3, input 5, asymmetry 1.3; b3: "
     "input 3, target -9, eq_active 1, eq_type 1, eq_freq 14000"},
    {"Master", "Warm Master",
     "crossovers 120, 3500; oversampling 1; b1: input 4, target -8; b2: algo 3, input 3, asymmetry 1.2, mix "
     "50; b3: input 2, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -1.5"},
    {"Vocals", "Radio Voice",
     "crossovers 300, 3400; oversampling 1; b1: input 2, target -9, output -20; b2: algo 3, input 12, "
     "asymmetry 1.3, eq_active 1, eq_freq 1500, eq_gain 3, eq_quality 1.2, output 2; b3: input 6, target "
     "-12, output -18"},
    {"Vocals", "Vocal Grit",
     "crossovers 300, 3500; master -1; oversampling 2; b1: input 3, target -9, mix 70; b2: algo 3, input 14, "
     "asymmetry 1.6, mix 50; b3: input 6, target -12, eq_active 1, eq_type 4, eq_freq 10000, eq_gain -3, mix "
     "30"},
    {"Vocals", "Vocal Presence",
     "crossovers 250, 4500; oversampling 1; b1: input 2, target -9; b2: algo 2, effect 30, curve 10; b3: "
     "input 4, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -2, mix 40"},
};

using Values = std::map<juce::String, juce::String>; // parameter ID -> value text as stored

// Every band ID puts an underscore before the band number except eq_type: bandId ("eq_type", 1)
// gives band_eq_type1, and bandId ("mix", 2) gives band_mix_2.
juce::String bandId (const juce::String& kind, int band)
{
    return "band_" + kind + (kind == "eq_type" ? "" : "_") + juce::String (band);
}

// The defaults in the short notation of the factory files.
Values defaultValues()
{
    // Stored texts of each band's defaults, placed under the IDs of all six bands.
    const std::pair<const char*, const char*> bandDefaults[] = {
        {"algo", "1.0"},        {"input", "0.0"},   {"target", "0.0"},        {"asymmetry", "1.4"},
        {"effect", "0.0"},      {"curve", "0.0"},   {"effect_active", "1.0"}, {"clip", "1.0"},
        {"eq_active", "0.0"},   {"eq_type", "0.0"}, {"eq_freq", "1000.0"},    {"eq_gain", "0.0"},
        {"eq_quality", "0.71"}, {"mix", "100.0"},   {"output", "0.0"}};

    // The map keeps IDs in ascending order. 15 kinds over 6 bands, plus 5 crossovers and 4
    // globals, give the 99 entries expectParams requires.
    Values values;
    for (int band = 1; band <= 6; ++band)
        for (const auto& [kind, text] : bandDefaults)
            values[bandId (kind, band)] = text;
    for (int number = 1; number <= 5; ++number)
        values["crossover_freq_" + juce::String (number)] = "22000.0";
    for (const auto* id : {"bypass", "master_volume", "oversampling", "spectrum_slope"})
        values[id] = "0.0";
    return values;
}

// "-6" is stored as "-6.0", "1.5" as it is.
juce::String storedText (juce::String number)
{
    // Texts are compared exactly, so whole numbers gain ".0". A number with a point is kept as
    // written, so the table must use the files' digits: "1.50" would not match "1.5".
    number = number.trim();
    return number.containsChar ('.') ? number : number + ".0";
}

Values expectedValues (const juce::String& settings)
{
    // Starting from the defaults means any setting the table omits is expected at its default.
    auto values = defaultValues();

    for (auto clause : juce::StringArray::fromTokens (settings, ";", ""))
    {
        clause = clause.trim();
        // For the clause "b2: algo 3, input 7", head is "b2:" and rest is "algo 3, input 7".
        const auto head = clause.upToFirstOccurrenceOf (" ", false, false);
        const auto rest = clause.fromFirstOccurrenceOf (" ", false, false);

        if (head == "crossovers")
        {
            // Numbers fill crossover_freq_1 onward in order; crossovers not listed stay at
            // 22000.0.
            auto numbers = juce::StringArray::fromTokens (rest, ",", "");
            for (int i = 0; i < numbers.size(); ++i)
                values["crossover_freq_" + juce::String (i + 1)] = storedText (numbers[i]);
        }
        else if (head == "master")
            values["master_volume"] = storedText (rest);
        else if (head == "oversampling")
            values["oversampling"] = storedText (rest);
        else
        {
            // substring drops the "b" and getIntValue stops at the colon, so "b2:" gives band 2.
            const auto band = head.substring (1).getIntValue();
            for (auto item : juce::StringArray::fromTokens (rest, ",", ""))
            {
                auto pair = juce::StringArray::fromTokens (item.trim(), " ", "");
                const auto id = bandId (pair[0], band);
                // A misspelt kind would otherwise add a new key without notice and break the count
                // of 99; this names the item.
                EXPECT_EQ (values.count (id), 1u) << "unknown setting " << item;
                values[id] = storedText (pair[1]);
            }
        }
    }
    return values;
}

// The parsed tree, null when the text is not XML, and the raw text for string checks.
struct ParsedBlob
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String text;
};

// Reads the state blob format by hand: magic, length = size - 9, single-line XML text, zero byte.
ParsedBlob parseBlob (const juce::MemoryBlock& blob)
{
    ParsedBlob parsed;
    // With 9 bytes or fewer, no text fits between the 8-byte header and the closing zero.
    if (blob.getSize() <= 9)
    {
        ADD_FAILURE() << "blob too short";
        return parsed;
    }

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // The first word must be the format's magic value. The second is the text length, which leaves
    // out the 8 header bytes and the final zero: a 109-byte blob holds 100 bytes of text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t)juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    parsed.text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int)blob.getSize() - 9);
    // The XML declaration and the root element must share one line, separated by a space.
    EXPECT_TRUE (parsed.text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_FALSE (parsed.text.containsAnyOf ("\r\n"));
    parsed.xml = juce::parseXML (parsed.text);
    return parsed;
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

void expectParams (const juce::XmlElement& root, const Values& expected, bool compareTexts)
{
    // Children are paired by position with the sorted expected keys, so the files must store
    // parameters in ascending ID order. compareTexts demands the exact stored text; otherwise the
    // values need only agree within 1e-6.
    ASSERT_EQ (root.getNumChildElements(), 99);
    auto want = expected.begin(); // std::map is in ascending ID order, as the files must be

    for (auto* param : root.getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        // Exactly these two attributes, in this order.
        EXPECT_EQ (attributeNames (*param), (juce::StringArray{"id", "value"}));
        EXPECT_EQ (param->getStringAttribute ("id"), want->first);

        const auto text = param->getStringAttribute ("value");
        if (compareTexts)
            EXPECT_EQ (text, want->second) << want->first;
        else
            EXPECT_NEAR (text.getDoubleValue(), want->second.getDoubleValue(), 1.0e-6) << want->first;
        // The count check above keeps this iterator inside the map.
        ++want;
    }
}
} // namespace

TEST (FactoryPresetsTest, TableListsTwentyFourPresetsOfTheShippedFiles)
{
    // Default.preset has no table row and is added by hand, so the 24 rows make 25 files.
    juce::StringArray fromTable{"Factory/Default.preset"};
    for (const auto& preset : factoryPresets)
        fromTable.add (juce::String ("Factory/") + preset.folder + "/" + preset.name + ".preset");
    // Sorted case-sensitively, so the table's own order does not matter, but factoryFiles must
    // return the files in this order.
    fromTable.sort (false);

    EXPECT_EQ (fromTable, factoryFiles());
}

TEST (FactoryPresetsTest, EveryFactoryPresetHoldsExactlyItsTableSettings)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto blob =
            archiveEntry (juce::String ("Factory/") + preset.folder + "/" + preset.name + ".preset");
        const auto parsed = parseBlob (blob);
        ASSERT_NE (parsed.xml, nullptr);

        EXPECT_EQ (parsed.xml->getTagName(), "Parameters");
        // Table presets carry only preset_id on the root, with no editor size.
        EXPECT_EQ (attributeNames (*parsed.xml), (juce::StringArray{"preset_id"}));
        EXPECT_EQ (parsed.xml->getStringAttribute ("preset_id"), preset.name);
        // Exact texts, because the files must spell each value as the notation implies.
        expectParams (*parsed.xml, expectedValues (preset.settings), true);
    }
}

TEST (FactoryPresetsTest, AmpersandInANameIsEscaped)
{
    const auto parsed = parseBlob (archiveEntry ("Factory/Master/Loud & Dense.preset"));
    // The name must appear with & escaped as XML requires and otherwise unchanged.
    EXPECT_TRUE (parsed.text.contains ("<Parameters preset_id=\"Loud &amp; Dense\">"));
}

TEST (FactoryPresetsTest, DefaultPresetIsWhatAFreshProcessorSaves)
{
    clearPresetTree();
    PluginProcessor processor;
    const auto shipped = archiveEntry ("Factory/Default.preset");

    // The shipped file must equal the fresh processor's saved state byte for byte.
    EXPECT_EQ (shipped, stateOf (processor));

    const auto parsed = parseBlob (shipped);
    ASSERT_NE (parsed.xml, nullptr);
    // Unlike the table presets, Default carries the editor size of 1000 by 600.
    EXPECT_EQ (attributeNames (*parsed.xml), (juce::StringArray{"preset_id", "editorWidth", "editorHeight"}));
    EXPECT_EQ (parsed.xml->getStringAttribute ("preset_id"), "Default");
    EXPECT_EQ (parsed.xml->getStringAttribute ("editorWidth"), "1000");
    EXPECT_EQ (parsed.xml->getStringAttribute ("editorHeight"), "600");
    // Compared numerically, since these texts come from the processor rather than from the table's
    // notation.
    expectParams (*parsed.xml, defaultValues(), false);
}

TEST (FactoryPresetsTest, LoadingAPresetSetsEveryParameterAndKeepsTheEditorSize)
{
    clearPresetTree();
    PluginProcessor processor;
    // Set away from the saved size, so the checks below show that loading a preset leaves it
    // alone.
    processor.editorWidth = 1234;
    processor.editorHeight = 777;

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        // Start away from the defaults, so every parameter the file carries must be set by it.
        processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
        processor.parameters.getParameter ("spectrum_slope")->setValueNotifyingHost (1.0f);

        const auto blob =
            archiveEntry (juce::String ("Factory/") + preset.folder + "/" + preset.name + ".preset");
        processor.setStateInformation (blob.getData(), (int)blob.getSize());

        for (const auto& [id, text] : expectedValues (preset.settings))
        {
            // Tolerance is 1e-4 relative, or absolute for values under 1: an expected 22000 allows
            // a difference of 2.2.
            const auto expected = text.getFloatValue();
            EXPECT_NEAR (plainValue (processor, id), expected,
                         1.0e-4f * juce::jmax (1.0f, std::abs (expected)))
                << id;
        }

        // Loading also takes the preset manager's name from preset_id.
        EXPECT_EQ (processor.presetManager.getPresetName(), preset.name);
        EXPECT_EQ (processor.editorWidth, 1234);
        EXPECT_EQ (processor.editorHeight, 777);
    }
}

//==============================================================================
namespace
{
// One central directory record: its path, its compression method, and its compressed and
// uncompressed sizes.
struct ArchiveEntry
{
    juce::String path;
    int method;
    juce::uint32 compressedSize, size;
};

// Walks the archive's central directory itself, to see the compression method of each entry.
std::vector<ArchiveEntry> centralDirectory (const juce::MemoryBlock& zip)
{
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto size = zip.getSize();
    std::vector<ArchiveEntry> entries;

    // The end record is at least 22 bytes and may be followed by a comment, so the search starts
    // 22 bytes before the end and walks back to the record's signature.
    size_t end = size - 22;
    while (end > 0 && juce::ByteOrder::littleEndianInt (bytes + end) != 0x06054b50)
        --end;

    // Offset 0 reached without the signature means there is no directory.
    if (juce::ByteOrder::littleEndianInt (bytes + end) != 0x06054b50)
        return entries;

    // The end record holds the total entry count at offset 10 and the directory's start offset at
    // 16.
    const auto count = juce::ByteOrder::littleEndianShort (bytes + end + 10);
    size_t pos = juce::ByteOrder::littleEndianInt (bytes + end + 16);

    // Stops at the declared count, at a record whose fixed 46 bytes would run past the data, or at
    // a wrong signature.
    for (int i = 0; i < count && pos + 46 <= size; ++i)
    {
        if (juce::ByteOrder::littleEndianInt (bytes + pos) != 0x02014b50)
            break;

        // In a central header the method sits at 10 and the sizes at 20 and 24, with the name,
        // extra and comment lengths at 28, 30 and 32; the name follows the fixed 46 bytes.
        const auto nameLength = juce::ByteOrder::littleEndianShort (bytes + pos + 28);
        const auto extraLength = juce::ByteOrder::littleEndianShort (bytes + pos + 30);
        const auto commentLength = juce::ByteOrder::littleEndianShort (bytes + pos + 32);
        entries.push_back (
            {juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + pos + 46), nameLength),
             juce::ByteOrder::littleEndianShort (bytes + pos + 10),
             juce::ByteOrder::littleEndianInt (bytes + pos + 20),
             juce::ByteOrder::littleEndianInt (bytes + pos + 24)});
        // The next record starts after the fixed part and the three variable fields.
        pos += 46u + nameLength + extraLength + commentLength;
    }
    return entries;
}
} // namespace

TEST (FactoryPresetsTest, ArchiveHoldsFolderEntriesFirstThenDeflatedFilesInPathOrder)
{
    constexpr int stored = 0, deflated = 8;
    const auto entries = centralDirectory (factoryArchive());
    // Seven folder entries plus the 25 preset files.
    ASSERT_EQ (entries.size(), 32u);

    const juce::StringArray folders{"Factory/",       "Factory/Bass/",        "Factory/Creative/",
                                    "Factory/Drums/", "Factory/Instruments/", "Factory/Master/",
                                    "Factory/Vocals/"};

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        SCOPED_TRACE (entry.path);
        EXPECT_TRUE (entry.path.startsWith ("Factory/"));

        // The first seven entries are the folders, in the listed order, stored with zero size.
        if (i < 7)
        {
            EXPECT_EQ (entry.path, folders[(int)i]);
            EXPECT_EQ (entry.method, stored);
            EXPECT_EQ (entry.size, 0u);
        }
        else
        {
            // The files follow in factoryFiles' order, and each must actually shrink under
            // deflate.
            EXPECT_EQ (entry.path, factoryFiles()[(int)i - 7]);
            EXPECT_EQ (entry.method, deflated);
            EXPECT_GT (entry.size, 0u);
            EXPECT_LT (entry.compressedSize, entry.size);
        }
    }
}
