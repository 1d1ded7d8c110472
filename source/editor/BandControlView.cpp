#include "BandControlView.h"

#include "KnobSetup.h"
#include "engine/ParameterIds.h"

namespace
{
constexpr float titleFontHeight = 16.0f;
const juce::Colour titleColour = juce::Colours::orange.withAlpha ((juce::uint8) 0xcc);
const juce::Colour backgroundColour { 0xff181a1d };
const juce::Colour outlineColour = juce::Colours::white.withAlpha ((juce::uint8) 0x12);
constexpr float cornerSize = 4.0f;
/** Between title and INPUT, chooser and panel, equaliser, MIX and OUTPUT. */
constexpr int separatorXs[] = { 120, 450, 700 };
constexpr float separatorInset = 16.0f;
/** GAIN's look while the equaliser type has no gain. */
constexpr float disabledAlpha = 0.35f;

enum EqTypeId
{
    eqBand = 1,
    eqLowPass,
    eqHighPass,
    eqLowShelf,
    eqHighShelf
};

enum AlgorithmId
{
    softClipId = 1,
    maximizerId = 2,
    tubeId = 3
};

const juce::Rectangle<int> titleBounds { 10, 10, 100, 24 };
const juce::Rectangle<int> algoEditorBounds { 150, 10, 120, 24 };
const juce::Rectangle<int> algoViewBounds { 150, 40, 250, 90 };
const juce::Rectangle<int> inputBounds { 20, 60, 70, 70 };
const juce::Rectangle<int> eqButtonBounds { 490, 10, 30, 24 };
const juce::Rectangle<int> eqTypeBounds { 540, 10, 120, 24 };
const juce::Rectangle<int> freqBounds { 470, 60, 70, 70 };
const juce::Rectangle<int> gainBounds { 540, 60, 70, 70 };
const juce::Rectangle<int> qBounds { 610, 60, 70, 70 };
const juce::Rectangle<int> mixBounds { 720, 60, 70, 70 };
const juce::Rectangle<int> outputBounds { 790, 60, 70, 70 };

/** The panel class is fixed by id; the algorithm table's order does not matter here. */
std::unique_ptr<AlgoInterface> makePanel (int algorithmId)
{
    switch (algorithmId)
    {
    case maximizerId:
        return std::make_unique<AlgoInflatorView>();
    case tubeId:
        return std::make_unique<AlgoTubeView>();
    case softClipId:
    default:
        return std::make_unique<AlgoTanhView>();
    }
}
} // namespace

BandControlView::BandControlView (juce::AudioProcessorValueTreeState& parametersToUse)
    : parameters (parametersToUse)
{
    titleLabel.setJustificationType (juce::Justification::left);
    titleLabel.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    addAndMakeVisible (titleLabel);

    addAndMakeVisible (algoEditor);
    algoEditor.onChange = [this] { setAlgorithm (algoEditor.getSelectedId()); };

    addCaptionedKnob (*this, inputLabel, "INPUT", inputSlider, knobLookAndFeel, " dB");

    eqButton.setButtonText ("EQ");
    eqButton.setComponentID ("Bypass");
    eqButton.setToggleable (true);
    eqButton.setClickingTogglesState (true);
    addAndMakeVisible (eqButton);

    eqTypeBox.addItemList (ParameterIds::eqTypeChoices, eqBand);
    addAndMakeVisible (eqTypeBox);
    eqTypeBox.onChange = [this] { updateEqControls(); };

    addCaptionedKnob (*this, freqLabel, "FREQ", freqSlider, knobLookAndFeel, " Hz");
    addCaptionedKnob (*this, gainLabel, "GAIN", gainSlider, knobLookAndFeel, " dB");
    addCaptionedKnob (*this, qLabel, "Q", qSlider, knobLookAndFeel, {});
    addCaptionedKnob (*this, mixLabel, "MIX", mixSlider, knobLookAndFeel, " %");
    addCaptionedKnob (*this, outputLabel, "OUTPUT", outputSlider, knobLookAndFeel, " dB");

    setBand (0);
}

BandControlView::~BandControlView()
{
    for (auto* knob : { &inputSlider, &freqSlider, &gainSlider, &qSlider, &mixSlider, &outputSlider })
        knob->setLookAndFeel (nullptr);
}

template <typename Attachment, typename Control>
void BandControlView::rebind (std::unique_ptr<Attachment>& attachment, const juce::String& parameterID,
                              Control& control)
{
    attachment.reset();
    attachment = std::make_unique<Attachment> (parameters, parameterID, control);
}

void BandControlView::setBand (int band)
{
    using namespace ParameterIds;

    // A stored "selectedBand" may be anything; the chooser needs an existing parameter.
    currentBand = juce::jlimit (0, numBands - 1, band);
    const auto b = (juce::uint64) currentBand;

    titleLabel.setText ("BAND " + juce::String (currentBand + 1), juce::dontSendNotification);

    if (auto* algorithm = parameters.getParameter (bandAlgoID (b)))
        algoEditor.attachToParameter (*algorithm);

    rebind (inputAttachment, bandInputID (b), inputSlider);

    eqActiveAttachment.reset();
    eqTypeAttachment.reset();
    freqAttachment.reset();
    gainAttachment.reset();
    qAttachment.reset();
    rebind (eqActiveAttachment, bandEqActiveID (b), eqButton);
    rebind (eqTypeAttachment, bandEqTypeID (b), eqTypeBox);
    rebind (freqAttachment, bandEqFreqID (b), freqSlider);
    rebind (gainAttachment, bandEqGainID (b), gainSlider);
    rebind (qAttachment, bandEqQualityID (b), qSlider);

    rebind (mixAttachment, bandMixID (b), mixSlider);
    rebind (outputAttachment, bandOutputID (b), outputSlider);

    setAlgorithm (algoEditor.getSelectedId());
    updateEqControls();
}

void BandControlView::setAlgorithm (int algorithmId)
{
    if (algoView != nullptr)
        removeChildComponent (algoView.get());

    // The old panel and its attachments go here, before the new one is bound.
    algoView = makePanel (algorithmId);
    algoView->attachToBand (parameters, currentBand);
    addAndMakeVisible (*algoView);
    resized();
}

void BandControlView::updateEqControls()
{
    const auto type = eqTypeBox.getSelectedId();
    const auto hasGain = type == eqBand || type == eqLowShelf || type == eqHighShelf;
    const auto alpha = hasGain ? 1.0f : disabledAlpha;

    gainSlider.setEnabled (hasGain);
    gainSlider.setAlpha (alpha);
    gainLabel.setAlpha (alpha);
}

void BandControlView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerSize,
                            1.0f);

    const auto bottom = h - separatorInset;
    if (bottom > separatorInset)
        for (auto x : separatorXs)
            g.drawVerticalLine (x, separatorInset, bottom);
}

void BandControlView::resized()
{
    if (algoView != nullptr)
        algoView->setBounds (algoViewBounds);

    titleLabel.setBounds (titleBounds);
    inputSlider.setBounds (inputBounds);
    algoEditor.setBounds (algoEditorBounds);
    eqButton.setBounds (eqButtonBounds);
    eqTypeBox.setBounds (eqTypeBounds);
    freqSlider.setBounds (freqBounds);
    gainSlider.setBounds (gainBounds);
    qSlider.setBounds (qBounds);
    mixSlider.setBounds (mixBounds);
    outputSlider.setBounds (outputBounds);
}
