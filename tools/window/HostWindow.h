#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A host's plug-in window: a plain desktop window at the screen's top left holding the hosted
    plug-in's editor, following the size the plug-in asks for. Message thread. */
class HostWindow : public juce::Component, private juce::ComponentListener
{
public:
    explicit HostWindow (juce::AudioPluginInstance& instance);
    /** Closes the plug-in's editor as a host closing the window does. */
    ~HostWindow() override;

    /** The host side of the plug-in's editor; null when the plug-in has none. */
    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    /** Resizes the window as a host's frame does; the plug-in may constrain the size. */
    void resizeFromHost (int width, int height);

    void resized() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool followingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};
