/*
 * Sets up the processor and its fixed host-facing answers. The constructor caches the raw atomic
 * value of every band, crossover, master and oversampling parameter, so later reads are plain
 * loads through bandValue and rawValueOr. prepareToPlay builds one oversampler per factor, sizes
 * the bypass delay to their largest latency, snaps the smoothers to the current values and readies
 * a DC high-pass at the host rate. Only the spectrum slope is listened to, and state-tree
 * properties go through stateLock.
 */
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include "SafeConversion.h"

namespace
{
// Tilts in dB per octave for the "Spectrum Slope" choices 0, +1.5, +3, +4.5 and +6, in the same
// order.
constexpr std::array<float, 5> slopeDbPerOctaveChoices { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
constexpr float dcBlockerCutoffHz = 1.5f;
// Hosts cache program lists, so the one program keeps this name whichever preset is loaded.
constexpr const char* programName = "Default";

using IdMaker = juce::String (*) (juce::uint64);

// The ID maker of each band kind, in BandKind order.
constexpr std::array<IdMaker, PluginProcessor::numBandKinds> idMakerOfKind {
    ParameterIds::bandInputID,     ParameterIds::bandTargetID,     ParameterIds::bandAsymmetryID,
    ParameterIds::bandEffectID,    ParameterIds::bandEffectActiveID, ParameterIds::bandCurveID,
    ParameterIds::bandClipID,      ParameterIds::bandAlgoID,       ParameterIds::bandEqActiveID,
    ParameterIds::bandEqTypeID,    ParameterIds::bandEqFreqID,     ParameterIds::bandEqGainID,
    ParameterIds::bandEqQualityID, ParameterIds::bandMixID,        ParameterIds::bandOutputID
};
} // namespace

// parameters is declared before presetManager, so the state tree exists when the preset manager
// receives it with stateLock.
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout()),
      presetManager (*this, parameters, stateLock)
{
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (ParameterIds::bypass));

    for (size_t k = 0; k < crossoverFreqValues.size(); ++k)
        crossoverFreqValues[k] = parameters.getRawParameterValue (ParameterIds::crossoverFreqID (k));

    // Entry kind × 6 + band: the third band's mix is 13 × 6 + 2 = 80, and entry 90, past the
    // bands, is master volume. idMakerOfKind must follow BandKind order or values land in the
    // wrong slots.
    for (int kind = 0; kind < numBandKinds; ++kind)
        for (int band = 0; band < ParameterIds::numBands; ++band)
            bandParameterValues[(size_t) (kind * ParameterIds::numBands + band)] =
                parameters.getRawParameterValue (idMakerOfKind[(size_t) kind] ((juce::uint64) band));

    bandParameterValues[masterVolumeValueIndex] = parameters.getRawParameterValue (ParameterIds::masterVolume);
    oversamplingValue = parameters.getRawParameterValue (ParameterIds::oversampling);

    parameters.addParameterListener (ParameterIds::spectrumSlope, this);
}

PluginProcessor::~PluginProcessor()
{
    parameters.removeParameterListener (ParameterIds::spectrumSlope, this);
    // Cancelling keeps a queued handleAsyncUpdate from running on a destroyed processor.
    cancelPendingUpdate();
}

const juce::String PluginProcessor::getName() const { return "Zelmortix"; }

void PluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // At least one sample, so that every block can be worked through in prepared-size pieces.
    const auto samplesPerBlock = juce::jmax (1, maximumBlockSize);

    // Hosts set these before preparing; doing it here keeps direct callers consistent too.
    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    // The output count serves both sides, since isBusesLayoutSupported accepts only inputs equal
    // to outputs.
    const auto numChannels = getTotalNumOutputChannels();
    preparedSpec = { sampleRate, (juce::uint32) samplesPerBlock, (juce::uint32) numChannels };

    spectrumAnalyzer.analyserSampleRate = sampleRate;

    oversamplers.clear();
    int largestLatency = 0;
    // Index i has i half-band stages, a factor of 2 to the power i; all five are built, and the
    // bypass delay is sized to the largest latency so it can match any of them.
    for (int i = 0; i <= maxOversamplingIndex; ++i)
    {
        auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) numChannels, (size_t) i, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        oversampler->initProcessing ((size_t) samplesPerBlock);
        // Latency can be fractional, so it is rounded to whole samples.
        largestLatency = juce::jmax (largestLatency, juce::roundToInt (oversampler->getLatencyInSamples()));
        oversamplers.push_back (std::move (oversampler));
    }

    for (int band = 0; band < ParameterIds::numBands; ++band)
    {
        const auto inputDb = bandValue (kindInput, band, 0.0f);
        const auto outputDb = bandValue (kindOutput, band, 0.0f);
        const auto masterDb = rawValueOr (bandParameterValues[masterVolumeValueIndex], 0.0f);

        // Setting current and target together starts each band at its values with no ramp from
        // earlier ones.
        inputGainSmoothers[(size_t) band].setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputDb));
        // Master volume is folded into each band's output gain: band output -6 dB with master +3
        // dB gives -3 dB, a gain of about 0.708.
        outputGainSmoothers[(size_t) band].setCurrentAndTargetValue (
            juce::Decibels::decibelsToGain (outputDb + masterDb));
        // Mix is a percentage, so 100 becomes a factor of 1.
        mixSmoothers[(size_t) band].setCurrentAndTargetValue (bandValue (kindMix, band, 100.0f) * 0.01f);
        makeupGainSmoothers[(size_t) band].setCurrentAndTargetValue (
            computeMakeupGain (inputDb, bandValue (kindTarget, band, 0.0f)));
    }

    bypassDelay.prepare (numChannels, largestLatency, samplesPerBlock);

    // The factor comes from the current oversampling value, and the stored latency is passed to
    // the host at once.
    setOversamplingFactor (chosenOversamplingIndex());
    setLatencySamples (oversamplingLatency.load());

    dcFilter.prepare (preparedSpec);
    dcFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    dcFilter.setCutoffFrequency (dcBlockerCutoffHz);
}

void PluginProcessor::releaseResources() {}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const { return bypassParameter; }
bool PluginProcessor::hasEditor() const { return true; }

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int index)
{
    // Only program 0 exists; any other index gets an empty name.
    return index == 0 ? programName : juce::String();
}
void PluginProcessor::changeProgramName (int, const juce::String&) {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    // Mono or stereo only, with the input matching the output exactly, so mono in with stereo out
    // is rejected.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != ParameterIds::spectrumSlope)
        return;

    // The value is the choice index; truncating within 0 to 4 keeps out-of-range values inside the
    // table, and NaN gives 0.
    const auto index =
        SafeConversion::truncatedWithin (newValue, 0, (int) slopeDbPerOctaveChoices.size() - 1);
    spectrumAnalyzer.slopeDbPerOctave = slopeDbPerOctaveChoices[(size_t) index];
}

juce::var PluginProcessor::getStateProperty (const juce::Identifier& name, const juce::var& defaultValue) const
{
    const juce::ScopedLock lock (stateLock);
    return parameters.state.getProperty (name, defaultValue);
}

void PluginProcessor::setStateProperty (const juce::Identifier& name, const juce::var& newValue)
{
    const juce::ScopedLock lock (stateLock);
    parameters.state.setProperty (name, newValue, nullptr);
}

int PluginProcessor::chosenOversamplingIndex() const
{
    // Rounds within 0 to 4, so 2.6 gives 3, the "8x" choice.
    return SafeConversion::roundedWithin (oversamplingValue->load(), 0, maxOversamplingIndex);
}

float PluginProcessor::rawValueOr (const std::atomic<float>* value, float fallback)
{
    return value != nullptr ? value->load() : fallback;
}

float PluginProcessor::bandValue (BandKind kind, int band, float fallback) const
{
    return rawValueOr (bandParameterValues[(size_t) (kind * ParameterIds::numBands + band)], fallback);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}
