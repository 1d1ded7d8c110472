#include "HostWindow.h"

namespace juce
{
// Defined by juce_events for Linux; runs one queued message without needing a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int maxMessagesToDrain = 10000;

/** JUCE's XEmbed host posts callbacks that point at the embedding component when the plug-in's
    window changes size, and does not withdraw them when the component goes; run them first. */
void runPendingMessages()
{
    for (int i = 0; i < maxMessagesToDrain && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace

HostWindow::HostWindow (juce::AudioPluginInstance& instanceToShow) : instance (instanceToShow)
{
    editor.reset (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
    editor->addComponentListener (this);

    setTopLeftPosition (0, 0);
    addToDesktop (0);
    setVisible (true);
}

HostWindow::~HostWindow()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        runPendingMessages();
        instance.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

void HostWindow::resizeFromHost (int width, int height)
{
    if (editor != nullptr)
        editor->setSize (width, height);
}

void HostWindow::resized()
{
    if (editor != nullptr && ! followingEditor)
        editor->setBounds (getLocalBounds());
}

void HostWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> following (followingEditor, true);
    setSize (editor->getWidth(), editor->getHeight());
}
