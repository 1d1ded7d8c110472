#pragma once

#include "AlgoEditor.h"
#include "AlgoViews.h"
#include "FilmstripView.h"
#include "KnobAttachment.h"
#include "StepWheelSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The strip along the bottom of the editor: the controls of one band at a time (title, algorithm
    chooser and panel, input, equaliser, mix, output), each bound to the shown band's parameter.
    Keeps no parameter values. Message thread. */
class BandControlView : public juce::Component
{
public:
    explicit BandControlView (juce::AudioProcessorValueTreeState& parameters);
    ~BandControlView() override;

    /** Shows band (0-based; brought into 0 to 5): re-binds every control and builds a fresh panel,
        also for the band already shown. */
    void setBand (int band);
    /** Replaces the algorithm panel by one for this algorithm id (Soft Clip's for unknown ids). */
    void setAlgorithm (int algorithmId);
    /** GAIN only means something for the band and shelf types. */
    void updateEqControls();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    /** Destroys the old attachment before making the new one: while both live, the new one's first
        update of the control would reach the old one and be written to the previous band. */
    template <typename Attachment, typename Control>
    void rebind (std::unique_ptr<Attachment>& attachment, const juce::String& parameterID, Control& control);

    juce::AudioProcessorValueTreeState& parameters;
    int currentBand = 0;
    FilmstripView knobLookAndFeel;
    juce::Label titleLabel;
    AlgoEditor algoEditor;
    juce::Label inputLabel;
    StepWheelSlider inputSlider;
    std::unique_ptr<KnobAttachment> inputAttachment;
    juce::TextButton eqButton;
    juce::ComboBox eqTypeBox;
    juce::Label freqLabel, gainLabel, qLabel;
    StepWheelSlider freqSlider, gainSlider, qSlider;
    std::unique_ptr<ButtonAttachment> eqActiveAttachment;
    std::unique_ptr<ComboBoxAttachment> eqTypeAttachment;
    std::unique_ptr<KnobAttachment> freqAttachment, gainAttachment, qAttachment;
    juce::Label mixLabel;
    StepWheelSlider mixSlider;
    std::unique_ptr<KnobAttachment> mixAttachment;
    juce::Label outputLabel;
    StepWheelSlider outputSlider;
    std::unique_ptr<KnobAttachment> outputAttachment;
    std::unique_ptr<AlgoInterface> algoView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlView)
};
