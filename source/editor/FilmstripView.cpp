/*
 * Draws a rotary slider as one square frame picked from a vertically stacked knob image, chosen by
 * the slider's position and scaled into its box.
 */
#include "FilmstripView.h"

#include <BinaryData.h>

namespace
{
const juce::Colour valueTextColour{ 0xff808080 };
} // namespace

FilmstripView::FilmstripView()
    : filmStripImage (juce::ImageCache::getFromMemory (BinaryData::Knob_png, BinaryData::Knob_pngSize))
{
    setColour (juce::Slider::textBoxTextColourId, valueTextColour);
}

void FilmstripView::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float, float, juce::Slider&)
{
    if (filmStripImage.isNull())
        return;

    const auto frameSize = filmStripImage.getWidth();
    const auto frameCount = filmStripImage.getHeight() / frameSize;
    // Frame 0 is at the minimum. For example, a strip 100 px wide and 6400 px tall has 64 frames:
    // sliderPos 0.5 gives floor(63 * 0.5) = 31, and sliderPos 1 gives 63.
    const auto index = (int) std::floor ((float) (frameCount - 1) * sliderPos);

    // Draws a square with sides equal to the width, shifted by half the height surplus so it sits
    // centred vertically.
    g.drawImage (filmStripImage, x, y + (height - width) / 2, width, width, 0, index * frameSize, frameSize,
                 frameSize, false);
}
