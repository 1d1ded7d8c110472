#pragma once

// Editor-level helpers: the stored editor size in the saved state, and what the band strip shows.

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <memory>

/** The stored editor size of a processor, as the saved state carries it. */
inline std::pair<int, int> savedEditorSize (PluginProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return { xml->getIntAttribute ("editorWidth", -1), xml->getIntAttribute ("editorHeight", -1) };
}

/** Restores the processor's own state with the two size attributes replaced by these texts. */
inline void restoreWithEditorSize (PluginProcessor& processor, const juce::String& width,
                                   const juce::String& height)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute ("editorWidth", width);
    xml->setAttribute ("editorHeight", height);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    processor.setStateInformation (changed.getData(), (int) changed.getSize());
}

/** The text of the band strip's title, which names the band it shows. */
inline juce::String bandStripTitle (juce::Component& strip)
{
    for (auto* child : strip.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText().startsWith ("BAND "))
                return label->getText();
    return {};
}
