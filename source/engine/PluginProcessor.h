#pragma once

#include "BandBlock.h"
#include "BypassDelay.h"
#include "CrossoverFilter.h"
#include "LevelMeterComponent.h"
#include "MessageThreadRelay.h"
#include "ParameterIds.h"
#include "SpectrumAnalyzer.h"
#include "StereoFrames.h"
#include "presets/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's audio processor: parameters, multiband saturation chain, state and latency report.
    Members are public because the editor and the preset manager reach them directly. */
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::AsyncUpdater
{
public:
    /** Position of each band parameter kind in bandParameterValues (entry = 6 * kind + band). */
    enum BandKind
    {
        kindInput = 0,
        kindTarget,
        kindAsymmetry,
        kindEffect,
        kindEffectActive,
        kindCurve,
        kindClip,
        kindAlgo,
        kindEqActive,
        kindEqType,
        kindEqFreq,
        kindEqGain,
        kindEqQuality,
        kindMix,
        kindOutput,
        numBandKinds
    };

    static constexpr int masterVolumeValueIndex = numBandKinds * ParameterIds::numBands;
    static constexpr int maxOversamplingIndex = 4;
    /** The smoothed gains ramp over this long at the oversampled rate. */
    static constexpr double smoothingSeconds = 0.02;
    static constexpr int latencyPollIntervalMs = 10;
    /** Type of the parameter state's tree: the root tag of every state blob. */
    static constexpr const char* stateType = "Parameters";

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Only "spectrum_slope" is handled: it sets the analyser tilt. Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    /** Reports the latency of the oversampler in use to the host. Message thread. */
    void handleAsyncUpdate() override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Selects oversampler index (0..4), re-times smoothers and crossovers, schedules the latency report. */
    void setOversamplingFactor (int index);
    /** The block function's work on a block that fits the prepared size and layout. Audio thread. */
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    /** The oversampler index that the "oversampling" value asks for, 0 to 4. */
    int chosenOversamplingIndex() const;
    /** Host rate times the factor in use. */
    double oversampledRate() const;
    /** Feeds analyser and meter while an editor is open. Audio thread. */
    void pushToAnalysers (const juce::AudioBuffer<float>& buffer);

    /** Returns the number of active crossovers and retunes their filters. Audio thread. */
    int updateCrossovers();
    /** Split, band chains and sum over the oversampled block, in place, chunk by chunk. Audio thread. */
    void runCrossoverNetwork (juce::AudioBuffer<float>& upsampled);
    /** The chunk's input frames through the first numActiveCrossovers splits into the bands' frames. */
    void splitBands (int numActiveCrossovers, int numChannels, int numFrames);
    /** Overwrites the chunk's input frames with the plain sum of the first numBandsToSum bands' frames. */
    void sumBands (int numBandsToSum, int numFrames);

    /** Reads the band's parameters for the block, sets its targets and raises the DC-filter request. */
    BandBlock beginBand (int band, int numSamples);
    /** Each band's chain over one chunk, in place in its frames: dry copy, input gain and shaper band by
        band, then every band's equaliser in one pass, then crossfade and output gain band by band. */
    void processBands (std::array<BandBlock, ParameterIds::numBands>& blocks, int numBands, int numChannels,
                       const std::array<float*, ParameterIds::numBands>& frames, int numFrames);
    /** Moves the makeup and mix ramps on by the block. */
    void finishBand (const BandBlock& block, int band, int numSamples);

    /** Soft Clip makeup: target gain / tanh (target gain * input gain), both from dB. */
    static float computeMakeupGain (float inputDb, float targetDb);
    static float rawValueOr (const std::atomic<float>* value, float fallback);

    float bandValue (BandKind kind, int band, float fallback) const;

    //==============================================================================
    // Atomic because hosts may save the state from another thread while the editor resizes.
    std::atomic<int> editorWidth { 1000 };
    std::atomic<int> editorHeight { 600 };
    std::atomic<bool> editorOpen { false };
    /** Guards the state tree's own properties, so a host saving from another thread never reads
        them half-written. Never taken on the audio thread. */
    juce::CriticalSection stateLock;

    /** The state tree's own properties ("selectedBand", "activeCrossoversCount", "preset_id"), read
        and written under stateLock. The editor reaches them only through these. Message thread. */
    juce::var getStateProperty (const juce::Identifier& name, const juce::var& defaultValue = {}) const;
    void setStateProperty (const juce::Identifier& name, const juce::var& newValue);

    juce::AudioProcessorValueTreeState parameters;
    SpectrumAnalyzer spectrumAnalyzer;
    LevelMeterComponent levelMeter;
    Preset presetManager;

    juce::AudioParameterBool* bypassParameter = nullptr;
    std::array<CrossoverFilter, ParameterIds::numCrossovers> crossoverFilters;
    std::array<std::atomic<float>*, ParameterIds::numCrossovers> crossoverFreqValues {};
    std::array<std::atomic<float>*, masterVolumeValueIndex + 1> bandParameterValues {};
    int oversamplingIndex = 0;
    std::atomic<int> oversamplingLatency { 0 };
    std::atomic<float>* oversamplingValue = nullptr;
    std::vector<std::unique_ptr<juce::dsp::Oversampling<float>>> oversamplers;
    /** Host rate, block size and output channel count of the last prepare. */
    juce::dsp::ProcessSpec preparedSpec {};

    using MultiplicativeSmoother = BandBlock::MultiplicativeSmoother;
    using LinearSmoother = BandBlock::LinearSmoother;
    std::array<MultiplicativeSmoother, ParameterIds::numBands> inputGainSmoothers;
    std::array<MultiplicativeSmoother, ParameterIds::numBands> outputGainSmoothers;
    std::array<MultiplicativeSmoother, ParameterIds::numBands> makeupGainSmoothers;
    std::array<LinearSmoother, ParameterIds::numBands> mixSmoothers;
    bool dcFilterNeeded = false;
    juce::dsp::StateVariableTPTFilter<float> dcFilter;
    std::array<BandEqualiser, ParameterIds::numBands> eqFilters;

    /** The interleaved frames of one chunk: input (and sum), bands, dry copies, one gain ramp. */
    struct ChunkScratch
    {
        StereoFrames::Chunk input {};
        std::array<StereoFrames::Chunk, ParameterIds::numBands> bands {};
        std::array<StereoFrames::Chunk, ParameterIds::numBands> dry {};
        std::array<float, StereoFrames::framesPerChunk> gains {};

        std::array<float*, ParameterIds::numBands> bandPointers()
        {
            std::array<float*, ParameterIds::numBands> pointers {};
            for (size_t band = 0; band < pointers.size(); ++band)
                pointers[band] = bands[band].data();
            return pointers;
        }
    };
    ChunkScratch chunkScratch;

    /** Delays bypassed audio by the reported latency, so host delay compensation stays aligned. */
    BypassDelay bypassDelay;
    /** Carries the audio thread's latency-report request to the message thread. */
    MessageThreadRelay latencyReportRelay { [this] { triggerAsyncUpdate(); }, latencyPollIntervalMs };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
