// Calls and values hosts and validators do send: processing before any prepare, and NaN or huge
// parameter values where the chain needs whole numbers.

#include "AllocationCounter.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProcessorHelpers;

namespace
{
// Rate and block size for every prepare in these tests.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

constexpr float infinity = std::numeric_limits<float>::infinity();
// NaN is the first entry of the hostile values, which each test writes straight into a parameter.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
// Far beyond int, at its edge, and beyond any id the table could carry.
const float hostileValues[] = { notANumber, infinity, -infinity, 1.0e30f, -1.0e30f, 3.0e9f, -3.0e9f, 2.0e7f };

// bandParameterValues is laid out kind by kind: kind k, band b sits at k * numBands + b. Writing
// the atomic directly skips the parameter's range, which is how hostile values reach the chain.
std::atomic<float>& bandRawValue (PluginProcessor& processor, PluginProcessor::BandKind kind, int band)
{
    return *processor.bandParameterValues[(size_t) (kind * ParameterIds::numBands + band)];
}

/** Band 1 of a fresh processor, prepared, after the crossover network ran once on the same noise. */
juce::AudioBuffer<float> bandOutput (const std::function<void (PluginProcessor&)>& configure)
{
    // Band 1 is driven 12 dB hotter and its equaliser gets 9 dB of gain, so the shaper and the
    // filter type both change the output.
    PluginProcessor processor;
    setPlain (processor, ParameterIds::bandInputID (0), 12.0f);
    setPlain (processor, ParameterIds::bandEqActiveID (0), 1.0f);
    setPlain (processor, ParameterIds::bandEqGainID (0), 9.0f);
    prepare (processor, rate, blockSize);
    // Runs after prepare, so the values it stores are in place when runCrossoverNetwork processes
    // the block.
    configure (processor);

    auto buffer = noise (2, blockSize, 0.8f);
    processor.runCrossoverNetwork (buffer);
    return buffer;
}

// Exact comparison per channel and sample. The ASSERT leaves only this helper at the first
// mismatch.
void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << "channel " << c << ", sample " << i;
}
} // namespace

// Before any prepare, processBlock must zero the block and, where counting works, allocate
// nothing, whether bypassed, released or neither, and for 256, 0 or 1 samples.
TEST (HostileInput, ProcessingBeforePrepareClearsTheBlockAndReturns)
{
    for (const bool bypassed : { false, true })
        for (const bool released : { false, true })
        {
            SCOPED_TRACE (juce::String (bypassed ? "bypassed" : "not bypassed") +
                          (released ? ", released" : ""));
            PluginProcessor processor;
            setPlain (processor, "bypass", bypassed ? 1.0f : 0.0f);
            setPlain (processor, "oversampling", 2.0f);
            processor.editorOpen = true;
            if (released)
                processor.releaseResources();

            juce::MidiBuffer midi;
            for (int length : { blockSize, 0, 1 })
            {
                auto buffer = noise (2, length, 0.5f);
                {
                    ScopedAllocationCounter counter;
                    processor.processBlock (buffer, midi);
                    // Allocation counting is not available on every build, so the count is only
                    // checked where it is.
                    if (ScopedAllocationCounter::isAvailable())
                    {
                        EXPECT_EQ (counter.count(), 0u) << length << " samples";
                    }
                }
                EXPECT_EQ (buffer.getMagnitude (0, length), 0.0f) << length << " samples";
            }

            // A later prepare still brings the processor up as usual.
            prepare (processor, rate, blockSize);
            // The oversampling value set before the hostile calls is still applied by the later
            // prepare.
            EXPECT_EQ (processor.oversamplingIndex, 2);
            auto buffer = noise (2, blockSize, 0.5f);
            processor.processBlock (buffer, midi);
            // A magnitude above 0.1 on 0.5-amplitude noise shows that processing has resumed.
            EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.1f);
        }
}

// The expected indices show the value is limited to 0 through 4 before rounding, with NaN and
// negative values going to 0 and large positive values to 4.
TEST (HostileInput, PrepareLimitsTheOversamplingValueBeforeRounding)
{
    const std::pair<float, int> cases[] = { { notANumber, 0 }, { infinity, 4 }, { -infinity, 0 },
                                            { 1.0e30f, 4 },    { -1.0e30f, 0 }, { 3.0e9f, 4 } };
    for (auto [value, index] : cases)
    {
        PluginProcessor processor;
        // Stored straight into the atomic, so the parameter's own range never limits it.
        processor.oversamplingValue->store (value);
        prepare (processor, rate, blockSize);
        EXPECT_EQ (processor.oversamplingIndex, index) << value;
    }
}

// Algorithm ids 1 and 3 are two table rows; hostile ids must shape exactly like id 1.
TEST (HostileInput, AlgorithmIdsNoRowCarriesShapeWithTheFirstRow)
{
    const auto softClip =
        bandOutput ([] (PluginProcessor& p) { bandRawValue (p, PluginProcessor::kindAlgo, 0) = 1.0f; });

    const auto tube =
        bandOutput ([] (PluginProcessor& p) { bandRawValue (p, PluginProcessor::kindAlgo, 0) = 3.0f; });
    // Makes sure the two rows differ on this input, so matching row 1 really shows the fallback.
    ASSERT_NE (softClip.getSample (0, 100), tube.getSample (0, 100)) << "the rows differ on this input";

    for (const auto value : hostileValues)
    {
        SCOPED_TRACE (value);
        expectSameSamples (bandOutput ([value] (PluginProcessor& p)
                                       { bandRawValue (p, PluginProcessor::kindAlgo, 0) = value; }),
                           softClip);
    }
}

// Type 0 is the peak filter and type 1 a different one; every hostile type must match type 0
// sample for sample.
TEST (HostileInput, EqualiserTypesOutsideTheChoicesArePeakFilters)
{
    const auto peak =
        bandOutput ([] (PluginProcessor& p) { bandRawValue (p, PluginProcessor::kindEqType, 0) = 0.0f; });
    const auto lowPass =
        bandOutput ([] (PluginProcessor& p) { bandRawValue (p, PluginProcessor::kindEqType, 0) = 1.0f; });
    ASSERT_NE (peak.getSample (0, 100), lowPass.getSample (0, 100)) << "the types differ on this input";

    for (const auto value : hostileValues)
    {
        SCOPED_TRACE (value);
        expectSameSamples (bandOutput ([value] (PluginProcessor& p)
                                       { bandRawValue (p, PluginProcessor::kindEqType, 0) = value; }),
                           peak);
    }
}
