#pragma once

#include "FilmstripView.h"
#include "KnobAttachment.h"
#include "StepWheelSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The controls of one shaping algorithm. The band strip makes a fresh panel whenever the band
    or its algorithm changes and binds it once. Message thread. */
class AlgoInterface : public juce::Component
{
public:
    /** Binds the controls to the parameters of band (0-based). Called once, right after construction. */
    virtual void attachToBand (juce::AudioProcessorValueTreeState& parameters, int band) = 0;
};

/** "Soft Clip": the TARGET knob. */
class AlgoTanhView : public AlgoInterface
{
public:
    AlgoTanhView();
    ~AlgoTanhView() override;

    void resized() override;
    void attachToBand (juce::AudioProcessorValueTreeState& parameters, int band) override;

private:
    FilmstripView knobLookAndFeel;
    juce::Label targetLabel;
    StepWheelSlider targetSlider;
    std::unique_ptr<KnobAttachment> targetAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgoTanhView)
};

/** "Tube": the ASYM knob. */
class AlgoTubeView : public AlgoInterface
{
public:
    AlgoTubeView();
    ~AlgoTubeView() override;

    void resized() override;
    void attachToBand (juce::AudioProcessorValueTreeState& parameters, int band) override;

private:
    FilmstripView knobLookAndFeel;
    juce::Label asymmetryLabel;
    StepWheelSlider asymmetrySlider;
    std::unique_ptr<KnobAttachment> asymmetryAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgoTubeView)
};

/** "Maximizer": the EFFECT and CURVE knobs with the "Effect" and "Clip" switches. */
class AlgoInflatorView : public AlgoInterface
{
public:
    AlgoInflatorView();
    ~AlgoInflatorView() override;

    void resized() override;
    void attachToBand (juce::AudioProcessorValueTreeState& parameters, int band) override;

private:
    FilmstripView knobLookAndFeel;
    juce::Label effectLabel;
    juce::Label curveLabel;
    StepWheelSlider effectSlider;
    juce::TextButton effectButton;
    StepWheelSlider curveSlider;
    juce::TextButton clipButton;
    std::unique_ptr<KnobAttachment> effectAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> effectActiveAttachment;
    std::unique_ptr<KnobAttachment> curveAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> clipAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgoInflatorView)
};
