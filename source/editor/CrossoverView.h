#pragma once

#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The lane over the analyser where crossovers are edited and bands are picked. For now it only
    carries the selection; it draws nothing, so the analyser below shows through. Message thread. */
class CrossoverView : public juce::Component
{
public:
    explicit CrossoverView (PluginProcessor& processor);

    /** Called with the 0-based band the user picks. */
    std::function<void (int)> onBandSelected;
    /** The band shown as selected, 0-based. */
    int selectedBand = 0;

private:
    PluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverView)
};
