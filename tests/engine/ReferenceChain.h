/*
 * Recomputes the processor's audio in a plain per-sample form: oversample, split into bands at the
 * active crossovers, shape, equalise, blend and gain each band, sum, downsample and optionally
 * remove DC. `prepare` must run before `process`: it builds one oversampler per factor from 1x to
 * 16x, snaps every band smoother to the current parameters and selects the factor. `process`
 * switches the factor when the choice changes and cuts the buffer into prepared-size pieces. Each
 * piece then reads every band's settings through `beginBand` before the sample loop. The
 * `dcFilterNeeded` flag is raised by `beginBand` when a band's algorithm asks for it and is
 * cleared after each piece.
 */
#pragma once

#include "engine/Algorithms.h"
#include "engine/FilterFrequency.h"
#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

/** The block function of the processor written out plainly, one sample at a time, with the framework's own
    filters, smoothers and the table's scalar curves: what the chunked chain must reproduce. It reads the
    parameters of the processor it is given, so both see the same values. Bypass is not modelled. */
class ReferenceChain
{
public:
    static constexpr int numBands = ParameterIds::numBands;
    static constexpr int numCrossovers = ParameterIds::numCrossovers;

    // The parameter state is held by reference, so it must outlive the chain; the channel count is
    // fixed here and every buffer passed in must have at least that many channels.
    ReferenceChain (juce::AudioProcessorValueTreeState& parametersToRead, int channels)
        : parameters (parametersToRead), numChannels (channels)
    {
    }

    void prepare (double rate, int maximumBlockSize)
    {
        hostRate = rate;
        preparedSamples = maximumBlockSize;

        oversamplers.clear();
        for (size_t i = 0; i <= 4; ++i)
        {
            // Order i gives a factor of 2^i; the two true flags request maximum quality and
            // integer latency.
            oversamplers.push_back (std::make_unique<juce::dsp::Oversampling<float>> (
                (size_t) numChannels, i, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                true));
            oversamplers.back()->initProcessing ((size_t) maximumBlockSize);
        }

        for (int b = 0; b < numBands; ++b)
        {
            const auto inputDb = value (ParameterIds::bandInputID, b);
            band (b).input.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputDb));
            // The output smoother holds band output plus master volume, both in dB, as one gain.
            band (b).output.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (
                value (ParameterIds::bandOutputID, b) + plain (ParameterIds::masterVolume)));
            band (b).mix.setCurrentAndTargetValue (value (ParameterIds::bandMixID, b) * 0.01f);
            band (b).makeup.setCurrentAndTargetValue (
                makeupGain (inputDb, value (ParameterIds::bandTargetID, b)));
        }

        // Rebuilt oversamplers and snapped smoothers need the chosen factor's rate, so this runs
        // after both.
        setFactor (oversamplingChoice());

        // The DC filter runs after downsampling, so it is prepared at the host rate, not the
        // oversampled one.
        dcFilter.prepare ({ rate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels });
        dcFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        dcFilter.setCutoffFrequency (1.5f);
    }

    /** Longer blocks go through in prepared-size pieces, each a block of its own. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;

        // A factor change between blocks resets that oversampler and re-rates the smoothers before
        // any audio passes.
        if (oversamplingChoice() != factorIndex)
            setFactor (oversamplingChoice());

        // The do-while runs once even for an empty buffer. For 1300 samples with 512 prepared, the
        // pieces are 512, 512 and 276, each written in place through pointers into the caller's
        // buffer.
        int start = 0;
        do
        {
            const auto length = juce::jmin (preparedSamples, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
            processPiece (piece);
            start += length;
        } while (start < buffer.getNumSamples());
    }

private:
    using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // Live per-band state that persists across pieces: the gain and mix smoothers plus one
    // equaliser per channel.
    struct Band
    {
        Multiplicative input, output, makeup;
        Linear mix;
        std::array<juce::dsp::IIR::Filter<float>, 2> equalisers;
    };

    // One band's reading of its parameters for a block.
    struct BandSettings
    {
        ShaperSettings shaper;
        const AlgorithmInfo* algorithm = nullptr;
        // needsDry selects the dry/wet blend; each Ramps flag selects per-sample smoothed values
        // over the steady target for that stage.
        bool needsDry = false, inputRamps = false, outputRamps = false, makeupRamps = false, mixRamps = false;
        // Copies advanced in the sample loop, while the live smoothers are moved forward
        // afterwards with skip.
        Multiplicative makeupCopy;
        Linear mixCopy;
    };

    Band& band (int b) { return bands[(size_t) b]; }

    float plain (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }
    // Takes a zero-based band or crossover index and builds the id with the given maker.
    float value (juce::String (*idFor) (juce::uint64), int b) const
    {
        return plain (idFor ((juce::uint64) b));
    }

    // Rounded and limited to 0..4, so the result is always a valid oversampler index.
    int oversamplingChoice() const
    {
        return juce::jlimit (0, 4, juce::roundToInt (plain (ParameterIds::oversampling)));
    }

    // For example, 48000 Hz at index 3 runs at 384000 Hz.
    double oversampledRate() const { return hostRate * (double) (1 << factorIndex); }

    static float makeupGain (float inputDb, float targetDb)
    {
        const auto i = juce::Decibels::decibelsToGain (inputDb);
        const auto t = juce::Decibels::decibelsToGain (targetDb);
        // The jmax keeps the divisor away from tanh(0); a target of -100 dB or lower converts to
        // zero gain, which makes the result zero.
        return t / std::tanh (juce::jmax (1.0e-6f, t * i));
    }

    void setFactor (int index)
    {
        factorIndex = index;
        // Only the newly chosen oversampler's state is cleared; the others keep theirs until
        // selected.
        oversamplers[(size_t) index]->reset();
        for (auto& b : bands)
        {
            // Resetting re-rates each 20 ms ramp for the new sample rate and also ends any ramp in
            // progress at its target.
            b.input.reset (oversampledRate(), 0.02);
            b.output.reset (oversampledRate(), 0.02);
            b.makeup.reset (oversampledRate(), 0.02);
            b.mix.reset (oversampledRate(), 0.02);
        }
        for (auto& filter : crossovers)
            filter.prepare (
                { oversampledRate(), (juce::uint32) (16 * preparedSamples), (juce::uint32) numChannels });
    }

    // A steady gain acts as AudioBuffer::applyGain: 1 leaves the sample, 0 clears it.
    static float applySteady (float sample, float gain)
    {
        // Exact 1 and 0 are special-cased so the steady path matches the buffer gain call sample
        // for sample.
        if (gain == 1.0f)
            return sample;
        return gain == 0.0f ? 0.0f : sample * gain;
    }

    // Reads band b's parameters once per piece, sets new targets on the live smoothers and records
    // whether each stage ramps; the returned copies capture the smoothers' state before the sample
    // loop.
    BandSettings beginBand (int b, int numSamples)
    {
        using namespace ParameterIds;
        BandSettings s;
        auto& shaper = s.shaper;
        shaper.algorithmId = juce::roundToInt (value (bandAlgoID, b));
        shaper.clip = value (bandClipID, b);
        shaper.inputDb = value (bandInputID, b);
        shaper.inputGain = juce::Decibels::decibelsToGain (shaper.inputDb);
        shaper.targetDb = value (bandTargetID, b);
        shaper.asymmetry = value (bandAsymmetryID, b);
        shaper.effectActive = value (bandEffectActiveID, b);
        shaper.effectPercent = value (bandEffectID, b);
        shaper.curve = value (bandCurveID, b);
        shaper.outputDb = value (bandOutputID, b);
        shaper.masterDb = plain (masterVolume);
        shaper.eqActive = value (bandEqActiveID, b) > 0.5f;
        shaper.makeupGain = makeupGain (shaper.inputDb, shaper.targetDb);

        auto& chain = band (b);
        // Mix percent becomes a 0..1 weight, limited even if the parameter holds something outside
        // that range.
        const auto mixTarget = juce::jlimit (0.0f, 1.0f, value (bandMixID, b) * 0.01f);
        chain.mix.setTargetValue (mixTarget);
        // Fully wet with no ramp skips the blend; an empty piece never needs it.
        s.needsDry = (mixTarget < 1.0f || chain.mix.isSmoothing()) && numSamples > 0;
        s.mixCopy = chain.mix;
        s.mixRamps = chain.mix.isSmoothing();

        chain.input.setTargetValue (shaper.inputGain);
        s.inputRamps = chain.input.isSmoothing();

        // An unknown algorithm id falls back to the default algorithm instead of leaving the
        // pointer null.
        s.algorithm = &findAlgorithmOrDefault (shaper.algorithmId);
        // Any band whose algorithm needs it turns on the DC filter for the whole piece.
        if (s.algorithm->needsDcFilter)
            dcFilterNeeded = true;

        chain.makeup.setTargetValue (shaper.makeupGain);
        s.makeupCopy = chain.makeup;
        s.makeupRamps = chain.makeup.isSmoothing();

        if (shaper.eqActive)
        {
            using Coefficients = juce::dsp::IIR::Coefficients<float>;
            // Coefficients use the oversampled rate, since the filters run inside the oversampled
            // loop.
            const auto fs = oversampledRate();
            const auto f = FilterFrequency::limitForRate (value (bandEqFreqID, b), fs);
            const auto q = juce::jmax (value (bandEqQualityID, b), 0.1f);
            const auto g = juce::Decibels::decibelsToGain (value (bandEqGainID, b));
            Coefficients::Ptr made;
            // 1 to 4 select low pass, high pass, low shelf and high shelf; 0 and any other value
            // fall to the peak filter.
            switch (juce::roundToInt (value (bandEqTypeID, b)))
            {
            case 1:
                made = Coefficients::makeLowPass (fs, f, q);
                break;
            case 2:
                made = Coefficients::makeHighPass (fs, f, q);
                break;
            case 3:
                made = Coefficients::makeLowShelf (fs, f, q, g);
                break;
            case 4:
                made = Coefficients::makeHighShelf (fs, f, q, g);
                break;
            default:
                made = Coefficients::makePeakFilter (fs, f, q, g);
                break;
            }
            // Both channels share one coefficient set but keep separate filter state.
            for (auto& filter : chain.equalisers)
                filter.coefficients = made;
        }

        chain.output.setTargetValue (juce::Decibels::decibelsToGain (shaper.masterDb + shaper.outputDb));
        s.outputRamps = chain.output.isSmoothing();
        return s;
    }

    void processPiece (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto& oversampler = *oversamplers[(size_t) factorIndex];
        auto up = oversampler.processSamplesUp (block);
        const auto numSamples = (int) up.getNumSamples();

        std::vector<float> active;
        for (int k = 0; k < numCrossovers; ++k)
            if (const auto hz = value (ParameterIds::crossoverFreqID, k);
                hz < ParameterIds::crossoverActiveBelowHz)
                active.push_back (hz);
        // Filters are assigned by sorted position, not by parameter number: active crossovers at
        // 800 Hz and 200 Hz give band 0 below 200 Hz, band 1 from 200 to 800 Hz and band 2 above
        // 800 Hz.
        std::stable_sort (active.begin(), active.end());
        const auto numSplits = (int) active.size();
        for (int i = 0; i < numSplits; ++i)
            crossovers[(size_t) i].setCutoffFrequency (
                FilterFrequency::limitForRate (active[(size_t) i], oversampledRate()));

        std::vector<BandSettings> settings;
        // Only numSplits + 1 bands take part; bands above that are neither read nor advanced in
        // this piece.
        for (int b = 0; b <= numSplits; ++b)
            settings.push_back (beginBand (b, numSamples));

        for (int k = 0; k < numSamples; ++k)
        {
            // Every band's gains for this sample index, the same for both channels.
            std::array<float, numBands> inputGain {}, outputGain {}, makeup {}, weight {};
            // Gains are drawn once per sample index, before the channel loop, so each smoother
            // advances once per sample whatever the channel count.
            for (int b = 0; b <= numSplits; ++b)
            {
                auto& s = settings[(size_t) b];
                inputGain[(size_t) b] =
                    s.inputRamps ? band (b).input.getNextValue() : band (b).input.getTargetValue();
                makeup[(size_t) b] =
                    s.makeupRamps ? s.makeupCopy.getNextValue() : s.makeupCopy.getTargetValue();
                weight[(size_t) b] = s.mixRamps ? s.mixCopy.getNextValue() : s.mixCopy.getTargetValue();
                outputGain[(size_t) b] =
                    s.outputRamps ? band (b).output.getNextValue() : band (b).output.getTargetValue();
            }

            for (int c = 0; c < numChannels; ++c)
            {
                std::array<float, numBands> bandSamples {};
                auto x = up.getSample (c, k);
                // Each split sends its low output to band t and passes the high output to the next
                // split; whatever remains after the last split is the top band.
                for (int t = 0; t < numSplits; ++t)
                {
                    float low = 0.0f, high = 0.0f;
                    crossovers[(size_t) t].processSample (c, x, low, high);
                    bandSamples[(size_t) t] = low;
                    x = high;
                }
                bandSamples[(size_t) numSplits] = x;

                auto sum = 0.0f;
                for (int b = 0; b <= numSplits; ++b)
                {
                    const auto& s = settings[(size_t) b];
                    const auto dry = bandSamples[(size_t) b];
                    auto y =
                        s.inputRamps ? dry * inputGain[(size_t) b] : applySteady (dry, inputGain[(size_t) b]);
                    // A per-sample copy of the settings carries the smoothed makeup gain into the
                    // shaper, leaving the block's settings unchanged.
                    auto shaper = s.shaper;
                    shaper.makeupGain = makeup[(size_t) b];
                    y = s.algorithm->shape (y, shaper);
                    if (s.shaper.eqActive)
                        y = band (b).equalisers[(size_t) c].processSample (y);
                    // The blend is dry + weight * (wet - dry), so weight 0 returns the band's
                    // split signal unchanged.
                    if (s.needsDry)
                        y = (y - dry) * weight[(size_t) b] + dry;
                    y = s.outputRamps ? y * outputGain[(size_t) b] : applySteady (y, outputGain[(size_t) b]);
                    // The first band assigns, and later bands add.
                    sum = b == 0 ? y : sum + y;
                }
                up.setSample (c, k, sum);
            }
        }

        for (int b = 0; b <= numSplits; ++b)
        {
            // The live makeup and mix smoothers were not stepped in the loop, so they are moved
            // forward by the piece length here to stay in step with the copies; input and output
            // smoothers were stepped directly.
            band (b).makeup.skip (numSamples);
            if (settings[(size_t) b].needsDry)
                band (b).mix.skip (numSamples);
        }

        // Downsampling writes back into the original piece's samples.
        oversampler.processSamplesDown (block);
        if (dcFilterNeeded)
            dcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
        // Cleared so the next piece decides afresh from its own bands.
        dcFilterNeeded = false;
    }

    juce::AudioProcessorValueTreeState& parameters;
    const int numChannels;
    double hostRate = 48000.0;
    // Zero until prepare sets the largest piece length.
    int preparedSamples = 0;
    // Index of the active oversampler, also the power of two used for the oversampled rate.
    int factorIndex = 0;
    std::vector<std::unique_ptr<juce::dsp::Oversampling<float>>> oversamplers;
    std::array<juce::dsp::LinkwitzRileyFilter<float>, numCrossovers> crossovers;
    std::array<Band, numBands> bands;
    juce::dsp::StateVariableTPTFilter<float> dcFilter;
    bool dcFilterNeeded = false;
};
