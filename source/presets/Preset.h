#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset manager: keeps the current preset's name in the parameter state ("preset_id"),
    lists the preset files below the preset root, loads and saves them through the processor's
    state blob and reports, asynchronously on the message thread, when the current preset may
    have changed. All operations except the listener callbacks run on the message thread. */
class Preset : public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    /** stateLock guards every read and write of the state tree's properties against a concurrent state
        save or restore on another thread. */
    Preset (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
            juce::CriticalSection& stateLock);
    ~Preset() override;

    //==============================================================================
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    /** Names the preset "Default" when the state carries no name. */
    void ensurePresetName();

    //==============================================================================
    /** Rebuilds presetFiles and currentIndex from the folder tree. */
    void rescan();
    /** Adds one folder's presets to the menu (sub-folders first) and appends their files to presetFiles. */
    void buildMenu (juce::PopupMenu& menu, const juce::File& folder);
    /** Re-derives currentIndex from the current name. */
    void updateCurrentIndex();

    /** Loads the file at that position of presetFiles; out of range or unreadable does nothing. */
    void loadPreset (int index);
    void nextPreset();
    void previousPreset();
    /** Rescans and returns the full preset menu, with "(keine Presets)" when nothing is listed. */
    juce::PopupMenu createPresetMenu();
    /** Rescans and shows the preset menu at the target; a choice loads that preset. Returns at once. */
    void showPresetMenu (juce::Component& target);
    /** Saves the current state; a name without ".preset" gets it appended. True on success. */
    bool savePreset (const juce::File& file);

    //==============================================================================
    /** Documents/Quorvandel/Zelmortix. Creates nothing. */
    static juce::File getPresetsRoot();
    /** Unpacks the embedded factory archive unless its version marker is current. */
    static void installFactoryPresets();
    /** Seeds "User" with three copies of the default preset, once: only while "User" does not exist. */
    static void createUserPresets();

    //==============================================================================
    /** Called at the end of every asynchronous update, on the message thread. */
    std::function<void()> onPresetChanged;
    /** Position of the current preset in presetFiles, -1 when its name matches no listed file. */
    int currentIndex = -1;
    /** Every preset file of the last scan, in menu order: position i is menu item id i + 1. */
    juce::Array<juce::File> presetFiles;

    /** The menu's result: an item id loads position id - 1; 0 (dismissed) and -1 do nothing. */
    void presetMenuResult (int result);

private:
    /** Rebuilds presetFiles and currentIndex and returns the menu built on the way. */
    juce::PopupMenu scan();
    /** openFolders: identifiers of the folders being scanned, from the root down to this one. */
    void buildMenu (juce::PopupMenu& menu, const juce::File& folder, juce::Array<juce::uint64>& openFolders);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection& stateLock;

    // The menu's callback can outlive this object (a host may delete the plug-in with the menu open).
    JUCE_DECLARE_WEAK_REFERENCEABLE (Preset)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};
