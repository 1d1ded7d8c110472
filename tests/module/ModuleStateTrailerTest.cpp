// What a host hands to IComponent::setState: the plug-in's state blob, then the VST3 client's trailer of
// private data. A trailer whose declared size does not fit the bytes must send no reader outside them:
// the state then restores from its blob, or is ignored. Every case runs with a stream that reports its
// size (the client copies the state into a block of exactly that size, so AddressSanitizer sees a read
// past it) and with one that does not.

#include "LoadedComponent.h"
#include "StateTrailer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Steinberg;

static void PrintTo (HostStream::Size size, std::ostream* out)
{
    *out << (size == HostStream::Size::reported ? "sized stream" : "unsized stream");
}

namespace
{
/** A state saved with the bypass on and the master volume changed, and the plug-in's blob inside it. */
struct SavedState
{
    juce::MemoryBlock state, blob;
};

enum class Outcome
{
    restoresTheBlob,
    leavesTheStateAlone
};

struct TrailerCase
{
    const char* name;
    std::function<juce::MemoryBlock (const SavedState&)> bytes;
    Outcome outcome;
};

juce::MemoryBlock fromFile (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (ZELMORTIX_STATE_REGRESSIONS).getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

/** The blob's text without its zero byte, and a length field that lets it run on into what follows. */
juce::MemoryBlock unterminated (const juce::MemoryBlock& blob)
{
    juce::MemoryBlock text (blob.getData(), blob.getSize() - 1);
    constexpr juce::uint32 largest = 0x7fffffff;
    for (size_t i = 0; i < 4; ++i)
        text[4 + i] = (char) ((largest >> (8 * i)) & 0xff);
    return text;
}

/** The blob followed by just the trailer's declared size and identifier. */
juce::MemoryBlock sizeAndIdentifier (const juce::MemoryBlock& blob, juce::uint64 declaredSize)
{
    const auto trailed = StateTrailer::append (blob, {}, declaredSize);
    juce::MemoryBlock bytes (blob);
    bytes.append (trailed.begin() + blob.getSize() + 8, StateTrailer::overhead - 8);
    return bytes;
}

constexpr auto wrapsBy (juce::uint64 bytes)
{
    return std::numeric_limits<juce::uint64>::max() - bytes + 1;
}

const TrailerCase cases[] = {
    { "InputThatOnceReadPastTheState",
      [] (const SavedState&) { return fromFile ("state-with-oversized-private-data-trailer.bin"); },
      Outcome::leavesTheStateAlone },
    { "AsSaved", [] (const SavedState& saved) { return saved.state; }, Outcome::restoresTheBlob },
    { "PrivateDataOfAPluginWithoutItsOwnBypass",
      // The plug-in has its own bypass, so the blob's bypass holds and the client's is not read.
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, StateTrailer::bypassData (false)); },
      Outcome::restoresTheBlob },
    { "PrivateDataWithHugeCounts",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, StateTrailer::hugeCountsData()); },
      Outcome::restoresTheBlob },
    { "PrivateDataNestedDeep",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, StateTrailer::deepData (200000)); },
      Outcome::restoresTheBlob },
    // Declared sizes the bytes cannot hold: subtracted unchecked, they would leave the plug-in a negative
    // size (its blob ignored) or one beyond the data.
    { "SizeLargerThanAllTheBytes",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, {}, saved.state.getSize() + 1); },
      Outcome::restoresTheBlob },
    { "SizeReachingIntoTheLeadingWord",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, {}, saved.blob.getSize() + 4); },
      Outcome::restoresTheBlob },
    { "SizeCoveringTheBlobExactly",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, {}, saved.blob.getSize() + 8); },
      Outcome::restoresTheBlob },
    { "SizeOneByteTooLarge",
      [] (const SavedState& saved)
      { return StateTrailer::append (saved.blob, {}, saved.blob.getSize() + 9); },
      Outcome::restoresTheBlob },
    { "SizeWrappingToTheLargest",
      [] (const SavedState& saved) { return StateTrailer::append (saved.blob, {}, wrapsBy (1)); },
      Outcome::restoresTheBlob },
    { "SizeWrappingBeyondTheBytes",
      [] (const SavedState& saved) { return StateTrailer::append (saved.blob, {}, wrapsBy (4096)); },
      Outcome::restoresTheBlob },
    { "UnterminatedTextRunningIntoAWrappingSize",
      // As that input, but around a whole state: the text then ends in bytes that are not UTF-8.
      [] (const SavedState& saved) { return sizeAndIdentifier (unterminated (saved.blob), wrapsBy (4127)); },
      Outcome::leavesTheStateAlone },
    // Nothing of the plug-in's, or too few bytes for a trailer.
    { "TrailerAlone", [] (const SavedState&) { return StateTrailer::append ({}); },
      Outcome::leavesTheStateAlone },
    { "SizeAndIdentifierAlone", [] (const SavedState&) { return sizeAndIdentifier ({}, 0); },
      Outcome::leavesTheStateAlone },
};

void PrintTo (const TrailerCase& trailerCase, std::ostream* out)
{
    *out << trailerCase.name;
}

class ModuleStateTrailer : public ::testing::TestWithParam<std::tuple<TrailerCase, HostStream::Size>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.getError().isEmpty()) << plugin.getError();
        const auto fresh = plugin.getState();

        const auto bypass = plugin.findParameter ("Bypass");
        const auto master = plugin.findParameter ("Master Volume");
        ASSERT_TRUE (bypass >= 0 && master >= 0);
        ASSERT_TRUE (plugin.setNormalised ((Vst::ParamID) bypass, 1.0));
        ASSERT_TRUE (plugin.setNormalised ((Vst::ParamID) master, 0.25));
        saved.state = plugin.getState();
        saved.blob = StateTrailer::strip (saved.state);
        ASSERT_FALSE (saved.blob.isEmpty()) << "getState wrote no trailer";

        plugin.setState (fresh, HostStream::Size::reported);
        stateBefore = plugin.getState();
        ASSERT_EQ (plugin.bypass(), 0.0);
    }

    LoadedComponent plugin;
    SavedState saved;
    juce::MemoryBlock stateBefore;
};
} // namespace

TEST_P (ModuleStateTrailer, RestoresFromTheBlobOrLeavesTheStateAloneNeverReadingOutside)
{
    const auto& [trailerCase, streamSize] = GetParam();
    const auto bytes = trailerCase.bytes (saved);
    ASSERT_FALSE (bytes.isEmpty()) << trailerCase.name;

    plugin.setState (bytes, streamSize);

    const auto after = plugin.getState();
    if (trailerCase.outcome == Outcome::restoresTheBlob)
    {
        EXPECT_EQ (plugin.bypass(), 1.0) << "the blob was not restored";
        EXPECT_TRUE (after == saved.state)
            << "saves " << after.getSize() << " bytes, not the restored blob's";
    }
    else
    {
        EXPECT_EQ (plugin.bypass(), 0.0) << "the state changed";
        EXPECT_TRUE (after == stateBefore) << "saves " << after.getSize() << " bytes, not the state before";
    }

    for (const auto value : plugin.normalisedParameters())
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << value;

    // Whatever happened, the state saved now restores to itself.
    plugin.setState (after, streamSize);
    EXPECT_TRUE (plugin.getState() == after) << "the state saved after the case changes when restored";
}

INSTANTIATE_TEST_SUITE_P (Cases, ModuleStateTrailer,
                          ::testing::Combine (::testing::ValuesIn (cases),
                                              ::testing::Values (HostStream::Size::reported,
                                                                 HostStream::Size::unknown)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<0> (testInfo.param).name) +
                                     (std::get<1> (testInfo.param) == HostStream::Size::reported
                                          ? "_SizedStream"
                                          : "_UnsizedStream");
                          });
