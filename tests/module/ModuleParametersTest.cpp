/*
 * Checks, through JUCE's VST3 hosting of the built module, what a host learns of the plug-in. That
 * covers its description, its exact parameter list with names, IDs, steps and flags, the bus
 * layouts it accepts, and the one program its unit interface names. The HostedPlugin fixture
 * supplies instance and the lookup of a parameter by ID. Only componentOf goes around the wrapper:
 * it reaches the plug-in's own IComponent through JUCE's extensions visitor.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

using ModuleParameters = HostedPlugin;

namespace
{
/** The plug-in's own VST3 component, which the host's wrapper talks to. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    // getExtensions calls visitVST3Client only for a VST3 instance; otherwise component stays null
    // and the caller's ASSERT_NE stops the test.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}
} // namespace

// Pins what a host's scan reports: the description fields, no MIDI either way, no tail, and an
// editor.
TEST_F (ModuleParameters, IdentifiesItselfAsZelmortixByQuorvandel)
{
    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Zelmortix");
    EXPECT_EQ (description.manufacturerName, "Quorvandel");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (ModuleParameters, PublishesExactlyItsNinetyNineParametersWithTheOwnBypass)
{
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 99) << "a host-added bypass or program parameter would show here";

    // Indices fix the published order, not just the names: bypass first, band 1's EQ type at 10,
    // crossover 1 at 16, then master, oversampling and spectrum slope last.
    EXPECT_EQ (parameters[0]->getName (64), "Bypass");
    EXPECT_EQ (parameters[16]->getName (64), "Crossover 1 Freq");
    EXPECT_EQ (parameters[10]->getName (64), "Band 1 EQ Type");
    EXPECT_EQ (parameters[95]->getName (64), "Band 6 Output");
    EXPECT_EQ (parameters[96]->getName (64), "Master Volume");
    EXPECT_EQ (parameters[97]->getName (64), "Oversampling");
    EXPECT_EQ (parameters[98]->getName (64), "Spectrum Slope");

    // The wrapper must take the plug-in's own parameter as the bypass, the same object as
    // parameters[0].
    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_EQ (instance->getBypassParameter()->getName (64), "Bypass");
    EXPECT_EQ (&parameter ("bypass"), parameters[0]);
}

TEST_F (ModuleParameters, HostSeesIdsStepsDefaultsLabelsAndFlags)
{
    // VST3 publishes a step count only for discrete parameters.
    const auto continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    // Each case gives the default value's text, the unit label, the step count and whether hosts
    // may automate the parameter; spectrum_slope is the one case not automatable.
    const struct
    {
        const char* id;
        const char* text;
        const char* label;
        int steps;
        bool automatable;
    } cases[] = {
        { "bypass", "Off", "", 2, true },
        { "band_algo_1", "1", "", continuous, true },
        { "band_eq_type1", "Band", "", 5, true },
        { "band_eq_freq_3", "1000", "Hz", continuous, true },
        { "band_asymmetry_6", "1.4", "", continuous, true },
        { "band_mix_2", "100", "%", continuous, true },
        { "crossover_freq_5", "22000", "Hz", continuous, true },
        { "master_volume", "0.0", "dB", continuous, true },
        { "oversampling", "None", "", 5, true },
        { "spectrum_slope", "0", "", 5, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getCurrentValueAsText(), c.text);
        EXPECT_EQ (p.getLabel(), c.label);
        EXPECT_EQ (p.getNumSteps(), c.steps);
        EXPECT_EQ (p.isAutomatable(), c.automatable);
        // Value and default are expected to match, so each text above is the text of the default.
        EXPECT_FLOAT_EQ (p.getDefaultValue(), p.getValue());
    }
}

TEST_F (ModuleParameters, RefusesMismatchedAndSurroundLayouts)
{
    using Set = juce::AudioChannelSet;
    // One input bus and one output bus, put to the hosted instance.
    auto supports = [this] (Set input, Set output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return instance->checkBusesLayoutSupported (layout);
    };

    // Only matching mono or stereo pairs pass; unequal channel counts and 5.1 are refused.
    EXPECT_TRUE (supports (Set::stereo(), Set::stereo()));
    EXPECT_TRUE (supports (Set::mono(), Set::mono()));
    EXPECT_FALSE (supports (Set::mono(), Set::stereo()));
    EXPECT_FALSE (supports (Set::stereo(), Set::mono()));
    EXPECT_FALSE (supports (Set::create5point1(), Set::create5point1()));
}

TEST_F (ModuleParameters, NamesItsOneProgramInTheProgramListAHostReads)
{
    // A VST3 host asks the plug-in's unit interface, not JUCE's wrapper, for the program names.
    auto* component = componentOf (*instance);
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // queryInterface hands back a counted reference, which release gives back at the end.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    // Zero-initialised, so the UTF-16 text read below is terminated within the array.
    Steinberg::Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (
                   reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
    units->release();
}
