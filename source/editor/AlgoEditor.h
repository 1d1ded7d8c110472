#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Drop-down list of the shaping algorithms, one section per category; item ids are algorithm ids
    (not consecutive, not in menu order). Follows one band's algorithm parameter and writes the
    user's choice to it as one gesture. Message thread. */
class AlgoEditor : public juce::ComboBox, public juce::ComboBox::Listener
{
public:
    AlgoEditor();
    ~AlgoEditor() override;

    /** Rebuilds the menu from the algorithm table. */
    void populateItems();

    /** Follows this parameter from now on (the previous one no longer) and shows its value
        without notifying anyone. */
    void attachToParameter (juce::RangedAudioParameter& parameter);

    /** Selects the item for a plain parameter value, truncated; a value naming no algorithm
        selects the table's first row. Never writes to the parameter. */
    void selectAlgorithmForValue (float value, juce::NotificationType notification);

    void comboBoxChanged (juce::ComboBox* comboBox) override;

private:
    std::unique_ptr<juce::ParameterAttachment> attachment;
    /** Set while the selection follows the parameter, so the change is not written back. */
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgoEditor)
};
