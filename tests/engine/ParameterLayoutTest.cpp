/*
 * Checks the processor's parameter list against a table built in the test: 99 parameters in a
 * fixed order, each with its id, display name, kind, range, step, default, unit label and host
 * flags. `expectedParameters` expands the fifteen per-band rows for six bands, puts a crossover
 * after each of the first five bands, and frames the list with bypass and three globals. `typeOf`
 * turns each live parameter back into a `Type` so that kinds can be compared. Further tests pin
 * the crossover positions, the choice texts, the single meta parameter, the skewed ranges, the id
 * makers and the fact that each processor holds its own values.
 */
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Parameter kind as the test compares it; `typeOf` derives it from the live parameter's class.
enum class Type
{
    boolean,
    integer,
    floating,
    choice
};

// One per-band parameter, with the range, step and default all in plain (unnormalised) units and
// the label as the host shows it.
struct BandRow
{
    // The number is appended directly, so "band_eq_type" without a trailing underscore gives
    // "band_eq_type4", while every other row gives ids such as "band_input_4".
    const char* prefix;
    const char* name;
    Type type;
    float start, end, step, defaultValue;
    const char* label;
};

// The fifteen band parameters in declaration order.
const BandRow bandRows[] = {
    { "band_algo_", "Algo", Type::integer, 1.0f, 3.0f, 1.0f, 1.0f, "" },
    { "band_input_", "Input", Type::floating, 0.0f, 36.0f, 0.1f, 0.0f, "dB" },
    { "band_target_", "Target", Type::floating, -48.0f, 12.0f, 0.1f, 0.0f, "dB" },
    { "band_asymmetry_", "Asymmetry", Type::floating, 0.8f, 2.0f, 0.1f, 1.4f, "" },
    { "band_effect_", "Effect", Type::floating, 0.0f, 100.0f, 1.0f, 0.0f, "%" },
    { "band_curve_", "Curve", Type::floating, -50.0f, 50.0f, 0.1f, 0.0f, "" },
    { "band_effect_active_", "Effect Active", Type::boolean, 0.0f, 1.0f, 1.0f, 1.0f, "" },
    { "band_clip_", "Clip", Type::boolean, 0.0f, 1.0f, 1.0f, 1.0f, "" },
    { "band_eq_active_", "EQ Active", Type::boolean, 0.0f, 1.0f, 1.0f, 0.0f, "" },
    { "band_eq_type", "EQ Type", Type::choice, 0.0f, 4.0f, 1.0f, 0.0f, "" },
    { "band_eq_freq_", "EQ Frequency", Type::floating, 20.0f, 20000.0f, 1.0f, 1000.0f, "Hz" },
    { "band_eq_gain_", "EQ Gain", Type::floating, -48.0f, 12.0f, 0.1f, 0.0f, "dB" },
    { "band_eq_quality_", "EQ Q", Type::floating, 0.1f, 18.0f, 0.01f, 0.71f, "" },
    { "band_mix_", "Mix", Type::floating, 0.0f, 100.0f, 1.0f, 100.0f, "%" },
    { "band_output_", "Output", Type::floating, -48.0f, 12.0f, 0.1f, 0.0f, "dB" },
};

// Full id and full display name for one list position, plus the row that holds the expected kind,
// range and default.
struct ExpectedParameter
{
    juce::String id, name;
    BandRow row;
};

// Built from the declared order independently of the layout code: bypass, bands with crossovers, globals.
std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> expected;
    // Position 1; the id and name fields of a row are unused outside bandRows, so they stay empty
    // here.
    expected.push_back ({ "bypass", "Bypass", { "", "", Type::boolean, 0, 1, 1, 0, "" } });

    // Each pass adds 15 band parameters and, for bands 1 to 5, one crossover, so the list reaches
    // 1 + 6 * 15 + 5 = 96 before the globals.
    for (int n = 1; n <= 6; ++n)
    {
        for (const auto& row : bandRows)
            expected.push_back ({ row.prefix + juce::String (n), "Band " + juce::String (n) + " " + row.name, row });

        // The crossover defaults to the top of its range, 22000 Hz.
        if (n < 6)
            expected.push_back ({ "crossover_freq_" + juce::String (n), "Crossover " + juce::String (n) + " Freq",
                                  { "", "", Type::floating, 20.0f, 22000.0f, 1.0f, 22000.0f, "Hz" } });
    }

    // Positions 97 to 99, closing the list at 99 entries.
    expected.push_back ({ "master_volume", "Master Volume", { "", "", Type::floating, -48, 12, 0.1f, 0, "dB" } });
    expected.push_back ({ "oversampling", "Oversampling", { "", "", Type::choice, 0, 4, 1, 0, "" } });
    expected.push_back ({ "spectrum_slope", "Spectrum Slope", { "", "", Type::choice, 0, 4, 1, 0, "" } });
    return expected;
}

// Bool, int and choice are tried in turn and anything else counts as floating, so a parameter of
// some other class would be reported as floating.
Type typeOf (juce::AudioProcessorParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return Type::boolean;
    if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
        return Type::integer;
    if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        return Type::choice;
    return Type::floating;
}
} // namespace

TEST (ParameterLayout, DeclaresNinetyNineParametersInOrderWithTheirRangesDefaultsAndLabels)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = expectedParameters();

    // Both counts are asserted before the loop because a different size would make the positional
    // comparison meaningless.
    ASSERT_EQ (parameters.size(), 99);
    ASSERT_EQ (expected.size(), 99u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE ("position " + std::to_string (i + 1));
        // Every parameter must be a ranged parameter, since the id, range and default are read
        // through that interface.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        const auto& want = expected[(size_t) i];
        const auto& range = parameter->getNormalisableRange();

        EXPECT_EQ (parameter->getParameterID(), want.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // A maximum length of 100 keeps names such as "Band 6 EQ Frequency" from being shortened.
        EXPECT_EQ (parameter->getName (100), want.name);
        EXPECT_EQ (parameter->getLabel(), juce::String (want.row.label));
        EXPECT_TRUE (typeOf (parameter) == want.row.type);
        EXPECT_FLOAT_EQ (range.start, want.row.start);
        EXPECT_FLOAT_EQ (range.end, want.row.end);
        EXPECT_FLOAT_EQ (range.interval, want.row.step);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is stored normalised; mapping it back through the range lets it be compared
        // in plain units, with 1e-3 covering float rounding on ranges as wide as 20 to 20000.
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), want.row.defaultValue, 1.0e-3f);
        // A newly built processor must also hold the default as its current plain value.
        EXPECT_NEAR (ProcessorHelpers::plain (processor, want.id), want.row.defaultValue, 1.0e-3f);
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (parameter->isOrientationInverted());
    }
}

TEST (ParameterLayout, CrossoversFollowBandsOneToFive)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();

    // The positions are one-based; with 16 entries per band and crossover, crossover n sits at 1 +
    // 16 * n, giving 17, 33, 49, 65 and 81.
    for (auto [position, id] : { std::pair { 17, "crossover_freq_1" }, { 33, "crossover_freq_2" },
                                 { 49, "crossover_freq_3" }, { 65, "crossover_freq_4" }, { 81, "crossover_freq_5" } })
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[position - 1])->getParameterID(), id);

    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[0])->getParameterID(), "bypass");
    // Index 98 is position 99, the last entry.
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[98])->getParameterID(), "spectrum_slope");
}

TEST (ParameterLayout, ChoiceTextsAreTheStoredOnes)
{
    PluginProcessor processor;
    auto choicesOf = [&] (const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id))->choices; };

    EXPECT_EQ (choicesOf ("oversampling"), juce::StringArray ({ "None", "2x", "4x", "8x", "16x" }));
    // The parameter's texts must equal the shared constant as well as the literal list.
    EXPECT_EQ (choicesOf ("oversampling"), ParameterIds::oversamplingChoices);
    EXPECT_EQ (choicesOf ("spectrum_slope"), juce::StringArray ({ "0", "+1.5", "+3", "+4.5", "+6" }));
    EXPECT_EQ (choicesOf ("band_eq_type4"),
               juce::StringArray ({ "Band", "Low Pass", "High Pass", "Low Shelf", "High Shelf" }));
}

TEST (ParameterLayout, OnlyTheSpectrumSlopeIsMetaAndNotAutomatable)
{
    PluginProcessor processor;

    // Every parameter other than spectrum_slope must be automatable and not meta; spectrum_slope
    // is the reverse.
    for (auto* parameter : processor.getParameters())
    {
        const auto isSlope = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID() == "spectrum_slope";
        EXPECT_EQ (parameter->isAutomatable(), ! isSlope);
        EXPECT_EQ (parameter->isMetaParameter(), isSlope);
    }
}

TEST (ParameterLayout, SkewedRangesPutTheirCentreAtMidRange)
{
    PluginProcessor processor;
    auto plainAtHalf = [&] (const char* id)
    { return processor.parameters.getParameter (id)->getNormalisableRange().convertFrom0to1 (0.5f); };

    // With skew 0.23 the mapping is 20 + 19980 * 0.5^(1/0.23), which is about 1001 Hz, placing
    // 1000 Hz at the middle of the control.
    EXPECT_NEAR (plainAtHalf ("band_eq_freq_1"), 1000.0f, 0.5f);
    EXPECT_NEAR (plainAtHalf ("band_eq_quality_6"), 0.71f, 0.005f);
    // The expected value follows the mapping start + span * 0.5^(1/skew): 20 + 21980 * 0.138 is
    // about 3053 Hz, rounded to match the 1 Hz step.
    EXPECT_NEAR (plainAtHalf ("crossover_freq_3"), std::round (20.0f + 21980.0f * std::pow (0.5f, 1.0f / 0.35f)), 0.5f);
    EXPECT_NEAR (processor.parameters.getParameter ("band_eq_freq_1")->getNormalisableRange().skew, 0.23f, 0.005f);
    EXPECT_NEAR (processor.parameters.getParameter ("band_eq_quality_1")->getNormalisableRange().skew, 0.205f, 0.005f);
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("crossover_freq_1")->getNormalisableRange().skew, 0.35f);
    // A skew of 1 means the input range maps linearly.
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("band_input_1")->getNormalisableRange().skew, 1.0f);
}

TEST (ParameterIds, MakersAppendTheOneBasedNumber)
{
    using namespace ParameterIds;
    // Makers take a zero-based index and append index + 1; bandInputID (9) shows that indices
    // beyond the six bands are not rejected.
    EXPECT_EQ (bandEqTypeID (0), "band_eq_type1");
    EXPECT_EQ (bandEqQualityID (5), "band_eq_quality_6");
    EXPECT_EQ (crossoverFreqID (4), "crossover_freq_5");
    EXPECT_EQ (bandInputID (9), "band_input_10");
    EXPECT_EQ (bandEffectActiveID (2), "band_effect_active_3");
}

TEST (ParameterIds, ProcessorsShareConstantsButOwnTheirParameters)
{
    PluginProcessor first, second;
    // Only the first processor is changed; the second must keep its 0 dB default, so parameter
    // values are held per instance.
    ProcessorHelpers::setPlain (first, "band_input_1", 12.0f);

    EXPECT_FLOAT_EQ (ProcessorHelpers::plain (first, "band_input_1"), 12.0f);
    EXPECT_FLOAT_EQ (ProcessorHelpers::plain (second, "band_input_1"), 0.0f);
    EXPECT_EQ (ParameterIds::presetId, "preset_id");
    EXPECT_EQ (ParameterIds::defaultPresetName, "Default");
}
