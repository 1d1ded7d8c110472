#include "CrossoverView.h"

CrossoverView::CrossoverView (PluginProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
    // Clicks reach the analyser below until the lane handles any itself.
    setInterceptsMouseClicks (false, false);
}
