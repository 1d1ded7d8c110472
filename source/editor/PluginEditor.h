#pragma once

#include "BandControlView.h"
#include "CrossoverView.h"
#include "FilmstripView.h"
#include "KnobAttachment.h"
#include "MyLookAndFeel.h"
#include "StepWheelSlider.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The plug-in's window: preset bar, analyser with the crossover lane, band strip, meter, master knob,
    slope and oversampling choosers, bypass. It shows the processor's analyser and meter without owning
    them, and tells the audio thread through editorOpen that they are on screen. Message thread. */
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minWidth = 1000;
    static constexpr int minHeight = 600;
    static constexpr int maxWidth = 1920;
    static constexpr int maxHeight = 1200;

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    // The preset bar's, the logo's and the lane's handlers.
    void presetChanged();
    void savePresetClicked();
    void saveChooserResult (const juce::FileChooser& chooser);
    /** Saves to the file and shows a warning when that fails; true when saved. */
    bool savePresetOrWarn (const juce::File& file);
    /** The about menu as the logo shows it, built anew on every call. */
    static juce::PopupMenu createAboutMenu();
    void showAboutMenu();
    void aboutMenuResult (int result);
    void bandSelected (int band);

    /** A stored band as the band strip can show it: 0 ... 5, anything that is not a number 0. */
    static int toBandIndex (const juce::var& storedBand);

    /** Where the slope chooser sits: at 1750 Hz on a 20 Hz ... 20 kHz axis across the analyser. */
    static int slopeBoxX (juce::Rectangle<int> area);
    /** The dB scale's label rectangle for a level, right of the analyser area. */
    static juce::Rectangle<float> dbLabelBounds (int db, juce::Rectangle<int> area);
    /** The frequency scale's label rectangle for a frequency, under the analyser area. */
    static juce::Rectangle<float> frequencyLabelBounds (int hz, juce::Rectangle<int> area);

    //==============================================================================
    // One look for every open window of the plug-in: it lives while any editor does.
    juce::SharedResourcePointer<MyLookAndFeel> lookAndFeel;
    FilmstripView knobLookAndFeel;

    juce::TextButton presetButton;
    juce::ArrowButton prevPresetButton{ {}, 0.5f, juce::Colour (0xff808080) };
    juce::ArrowButton nextPresetButton{ {}, 0.0f, juce::Colour (0xff808080) };
    juce::ImageButton savePresetButton;
    juce::ImageButton logoButton;
    juce::TextButton bypassButton;

    juce::Rectangle<int> analyserArea{ 20, 50, 750, 350 };

    juce::Label slopeLabel{ {}, "Slope" };
    juce::ComboBox slopeBox;
    juce::Label oversamplingLabel{ {}, "Oversampling" };
    juce::ComboBox oversamplingBox;
    juce::Label masterLabel;
    StepWheelSlider masterSlider;

    PluginProcessor& pluginProcessor;
    CrossoverView crossoverView;
    BandControlView bandControlView;
    LevelMeterComponent* meter;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<KnobAttachment> masterAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> slopeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;
    std::unique_ptr<juce::FileChooser> presetChooser;

private:
    void paintTitle (juce::Graphics& g) const;
    void paintScales (juce::Graphics& g) const;
    void paintPresetBarBackdrop (juce::Graphics& g) const;
    juce::Font boldFont (float height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
