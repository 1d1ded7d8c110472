/*
 * Shows a title strip for one band: construction starts it at band 0, and setBand stores the band
 * and relabels the title.
 */
#include "BandControlView.h"

BandControlView::BandControlView (juce::AudioProcessorValueTreeState& parametersToUse)
    : parameters (parametersToUse)
{
    juce::ignoreUnused (parameters);
    addAndMakeVisible (titleLabel);
    setBand (0);
}

void BandControlView::setBand (int band)
{
    currentBand = band;
    // The title counts from 1, so band 0 reads "BAND 1".
    titleLabel.setText ("BAND " + juce::String (currentBand + 1), juce::dontSendNotification);
}

void BandControlView::resized()
{
    titleLabel.setBounds (10, 10, 100, 24);
}
