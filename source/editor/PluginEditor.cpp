/*
 * Builds the plugin window. It contains a preset bar, a bypass toggle, a logo that opens a menu,
 * the processor's spectrum analyser with a crossover overlay, band controls, a level meter, a
 * master knob and two choosers, with controls bound to parameters through attachments. The
 * constructor installs the shared look as the desktop default and sets the processor's editorOpen
 * flag. The destructor clears that flag and unhooks the preset callback, and the last editor
 * restores the framework default. resized writes the window size back into the processor, and the
 * constructor reads it back, clamped, for the next editor. paint draws only the background, the
 * title, the scales and the preset-bar backdrop; children draw everything else.
 */
#include "PluginEditor.h"

#include <BinaryData.h>

#include <array>
#include <cmath>

namespace
{
const juce::Colour backgroundColour{ 0xff0d1117 };
const juce::Colour titleAccentColour = juce::Colour (0xffdc143c).withAlpha (0.6f);
const juce::Colour scaleTextColour{ 0xff808080 };
const juce::Colour presetBarColour{ 0xff000000 };
const juce::Colour presetBarOutlineColour{ 0xff555555 };

constexpr float titleFontHeight = 26.0f;
constexpr float scaleFontHeight = 14.0f;
constexpr float chooserLabelFontHeight = 14.0f;
constexpr float masterLabelFontHeight = 16.0f;

const juce::Rectangle<float> presetBarBackdrop{ 250.0f, 10.0f, 300.0f, 30.0f };
constexpr float presetBarCornerSize = 15.0f;

constexpr int scaleLowDb = -96;
constexpr int scaleHighDb = 6;
constexpr int scaleStepDb = 6;
constexpr std::array<int, 8> scaleFrequencies{ 20, 50, 100, 500, 1000, 5000, 10000, 20000 };

// The fixed frequency whose position on the analyser's log axis sets the slope box's x.
constexpr float slopeBoxHz = 1750.0f;
constexpr int numBands = ParameterIds::numBands;

float log10Single (double value)
{
    return (float) std::log10 (value);
}

// Values below 1000 are printed as they are. Larger ones become whole thousands with "k", so 500
// gives "500" and 5000 gives "5k". Integer division turns 1500 into "1k".
juce::String frequencyText (int hz)
{
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}

// Falls back to a default bold font of the same height when the embedded face is missing.
juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height, juce::Font::bold);

    return juce::Font (typeface).withHeight (height);
}

void setImagesOf (juce::ImageButton& button, const juce::Image& image, float overOpacity,
                  juce::Colour overOverlay, float downOpacity, juce::Colour downOverlay)
{
    // The image rescales with the button and keeps its proportions. A hit-test alpha threshold of
    // 0 makes every pixel of the button clickable.
    button.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, overOpacity,
                      overOverlay, image, downOpacity, downOverlay, 0.0f);
}
} // namespace

PluginEditor::PluginEditor (PluginProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow), pluginProcessor (processorToShow),
      crossoverView (processorToShow), bandControlView (processorToShow.parameters),
      meter (&processorToShow.levelMeter)
{
    auto& parameters = pluginProcessor.parameters;

    // Fonts without a typeface of their own must be looked up again through the new default.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();

    // paint fills the whole window; the host's frame behind it need never be drawn.
    setOpaque (true);
    setResizable (true, true);

    // A transparent fill and outline let the button sit on the backdrop that paint draws at
    // 250..550 x 10..40.
    presetButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    presetButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    presetButton.setButtonText (pluginProcessor.presetManager.getPresetName());
    addAndMakeVisible (presetButton);
    presetButton.onClick = [this] { pluginProcessor.presetManager.showPresetMenu (presetButton); };

    // The destructor clears this callback so the processor's preset manager never calls into a
    // destroyed editor.
    pluginProcessor.presetManager.onPresetChanged = [this] { presetChanged(); };

    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);
    prevPresetButton.onClick = [this] { pluginProcessor.presetManager.previousPreset(); };
    nextPresetButton.onClick = [this] { pluginProcessor.presetManager.nextPreset(); };

    setImagesOf (savePresetButton,
                 juce::ImageCache::getFromMemory (BinaryData::FloppyDisk_png, BinaryData::FloppyDisk_pngSize),
                 1.0f, juce::Colours::white.withAlpha (0.2f), 1.0f, juce::Colours::black.withAlpha (0.3f));
    savePresetButton.onClick = [this] { savePresetClicked(); };
    addAndMakeVisible (savePresetButton);

    // This ID makes MyLookAndFeel paint the toggle's gradient.
    bypassButton.setComponentID ("Bypass");
    bypassButton.setButtonText ("Bypass");
    bypassButton.setToggleable (true);
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, ParameterIds::bypass, bypassButton);

    setImagesOf (logoButton,
                 juce::ImageCache::getFromMemory (BinaryData::Logo40x35_png, BinaryData::Logo40x35_pngSize),
                 0.7f, juce::Colours::transparentBlack, 0.5f, juce::Colours::transparentBlack);
    logoButton.onClick = [this] { showAboutMenu(); };
    addAndMakeVisible (logoButton);

    // Both fill every pixel they own, so the window behind them is not painted at every tick.
    pluginProcessor.spectrumAnalyzer.setOpaque (true);
    meter->setOpaque (true);
    addAndMakeVisible (pluginProcessor.spectrumAnalyzer);
    addAndMakeVisible (crossoverView);
    addAndMakeVisible (bandControlView);
    addAndMakeVisible (meter);

    // Matches the -96 to +6 dB scale that paintScales draws beside the analyser.
    meter->setRange (-96.0f, 6.0f);
    meter->repaint();

    crossoverView.onBandSelected = [this] (int band) { bandSelected (band); };

    // The stored band may be any var, so it is clamped to a valid index before the overlay and the
    // band controls use it.
    const auto band = toBandIndex (pluginProcessor.getStateProperty (ParameterIds::selectedBand, 0));
    crossoverView.selectedBand = band;
    crossoverView.repaint();
    bandControlView.setBand (band);

    // Item IDs start at 1. The attachment selects items by position, so this order is the order of
    // the parameter's choices.
    slopeBox.addItemList ({ "0", "+1.5", "+3", "+4.5", "+6" }, 1);
    addAndMakeVisible (slopeBox);
    slopeLabel.setFont (fontOf (lookAndFeel->regularTypeface, chooserLabelFontHeight));
    // Passing true places the label to the left of the box.
    slopeLabel.attachToComponent (&slopeBox, true);
    slopeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        parameters, ParameterIds::spectrumSlope, slopeBox);

    oversamplingBox.addItemList (ParameterIds::oversamplingChoices, 1);
    addAndMakeVisible (oversamplingBox);
    oversamplingLabel.setFont (boldFont (chooserLabelFontHeight));
    oversamplingLabel.attachToComponent (&oversamplingBox, true);
    oversamplingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        parameters, ParameterIds::oversampling, oversamplingBox);

    masterLabel.setText ("MASTER", juce::dontSendNotification);
    masterLabel.setFont (boldFont (masterLabelFontHeight));
    masterLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (masterLabel);

    // Same settings as setUpKnob, made inline. KnobAttachment lets the binding be made or dropped
    // while the knob is held.
    masterSlider.setLookAndFeel (&knobLookAndFeel);
    masterSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    masterSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 20);
    masterSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    masterSlider.setTextValueSuffix (" dB");
    addAndMakeVisible (masterSlider);
    masterAttachment =
        std::make_unique<KnobAttachment> (parameters, ParameterIds::masterVolume, masterSlider);

    // Clamped here rather than by the limits afterwards, so no layout ever runs at an absurd size.
    setSize (juce::jlimit (minWidth, maxWidth, pluginProcessor.editorWidth.load()),
             juce::jlimit (minHeight, maxHeight, pluginProcessor.editorHeight.load()));
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // The previous value returned by exchange is not used.
    pluginProcessor.editorOpen.exchange (true);
}

PluginEditor::~PluginEditor()
{
    pluginProcessor.editorOpen.exchange (false);
    // Done first so that no preset change during the rest of the teardown reaches this editor.
    pluginProcessor.presetManager.onPresetChanged = nullptr;

    // The last editor hands the default back to the framework before the shared look goes.
    if (lookAndFeel.getReferenceCount() == 1)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

// Non-finite values give 0, and other values are clamped to 0..numBands-1 and truncated. For
// example, 2.7 gives 2 and -3 gives 0.
int PluginEditor::toBandIndex (const juce::var& storedBand)
{
    const auto value = (double) storedBand;
    if (! std::isfinite (value))
        return 0;

    return (int) juce::jlimit (0.0, (double) (numBands - 1), value);
}

// Position on a log axis from 20 Hz to 20 kHz. log10(1750) = 3.243 gives (3.243 - 1.301) / 3 ≈
// 0.647, so an area at x 0 and 870 px wide gives x 563.
int PluginEditor::slopeBoxX (juce::Rectangle<int> area)
{
    const auto lowest = log10Single (20.0);
    const auto highest = log10Single (20000.0);
    const auto position = (std::log10 (slopeBoxHz) - lowest) / (highest - lowest);
    return (int) ((float) area.getX() + (float) area.getWidth() * position);
}

// Maps dB linearly, with -96 at the bottom of the area and +6 at the top. For example, with y 0
// and height 400, -48 dB gives y ≈ 211.8, so the 10-px label starts at 206, just right of the
// area.
juce::Rectangle<float> PluginEditor::dbLabelBounds (int db, juce::Rectangle<int> area)
{
    const auto top = (float) area.getY();
    const auto bottom = (float) area.getBottom();
    const auto y = bottom + (top - bottom) * (float) (db - scaleLowDb) / (float) (scaleHighDb - scaleLowDb);
    return { (float) area.getRight(), (float) ((int) y - 5), 30.0f, 10.0f };
}

// Uses a log axis from 20 Hz to 22 kHz and centres a 40-px label 10 px below the area. For
// example, 1 kHz in an 870-px area at x 0 gives x ≈ 486, so the label's left edge is 466.
juce::Rectangle<float> PluginEditor::frequencyLabelBounds (int hz, juce::Rectangle<int> area)
{
    const auto lowest = log10Single (20.0);
    const auto highest = log10Single (22000.0);
    const auto left = (float) area.getX();
    const auto right = (float) area.getRight();
    const auto x = left + (right - left) * (std::log10 ((float) hz) - lowest) / (highest - lowest);
    return { (float) ((int) x - 20), (float) (area.getBottom() + 10), 40.0f, 14.0f };
}

juce::Font PluginEditor::boldFont (float height) const
{
    return fontOf (lookAndFeel->boldTypeface, height);
}

void PluginEditor::paint (juce::Graphics& g)
{
    // The whole window is filled first because the editor is opaque and the host never draws
    // behind it.
    g.fillAll (backgroundColour);
    paintTitle (g);
    paintScales (g);
    paintPresetBarBackdrop (g);
}

void PluginEditor::paintTitle (juce::Graphics& g) const
{
    g.setFont (boldFont (titleFontHeight));
    g.setColour (titleAccentColour);
    g.drawFittedText ("ZELM", { 20, 10, 200, 30 }, juce::Justification::centredLeft, 1);
    g.setColour (scaleTextColour);
    g.drawFittedText ("ORTIX", { 75, 10, 200, 30 }, juce::Justification::centredLeft, 1);
}

void PluginEditor::paintScales (juce::Graphics& g) const
{
    g.setFont (boldFont (scaleFontHeight));
    g.setColour (scaleTextColour);

    // Draws 18 labels, from -96 to +6 dB in 6-dB steps.
    for (int db = scaleLowDb; db <= scaleHighDb; db += scaleStepDb)
        g.drawText (juce::String (db), dbLabelBounds (db, analyserArea), juce::Justification::right, true);

    for (auto hz : scaleFrequencies)
        g.drawText (frequencyText (hz), frequencyLabelBounds (hz, analyserArea), juce::Justification::centred,
                    true);
}

void PluginEditor::paintPresetBarBackdrop (juce::Graphics& g) const
{
    g.setColour (presetBarColour);
    g.fillRoundedRectangle (presetBarBackdrop, presetBarCornerSize);
    g.setColour (presetBarOutlineColour);
    g.drawRoundedRectangle (presetBarBackdrop, presetBarCornerSize, 1.0f);
}

void PluginEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Children are placed in the editor's own coordinates, wherever the host puts the editor.
    const auto right = w;

    // Stored back so the next editor opens at this size.
    pluginProcessor.editorWidth = w;
    pluginProcessor.editorHeight = h;

    // The top bar has fixed pixel positions and does not scale with the window.
    presetButton.setBounds (290, 10, 180, 30);
    prevPresetButton.setBounds (260, 18, 16, 16);
    nextPresetButton.setBounds (490, 18, 16, 16);
    savePresetButton.setBounds (520, 17, 16, 16);
    oversamplingBox.setBounds (680, 12, 100, 24);
    bypassButton.setBounds (810, 12, 80, 24);
    logoButton.setBounds (right - 60, 5, 40, 35);

    // Only the size changes here; the area's origin stays whatever the member already holds. The
    // crossover overlay gets the same bounds and, having been added later, draws above the
    // analyser.
    analyserArea.setSize (w - 130, h - 250);
    pluginProcessor.spectrumAnalyzer.setBounds (analyserArea);
    crossoverView.setBounds (analyserArea);

    bandControlView.setBounds (20, h - 160, w - 130, 140);
    meter->setBounds (right - 60, 50, 40, h - 250);
    masterLabel.setBounds (right - 75, h - 150, 70, 24);
    masterSlider.setBounds (right - 75, h - 100, 70, 70);
    // The x position comes from slopeBoxX, so the box stays under the same frequency as the
    // analyser widens.
    slopeBox.setBounds (slopeBoxX (analyserArea), h - 195, 70, 24);
}
