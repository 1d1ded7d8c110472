#include "HostWindow.h"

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
