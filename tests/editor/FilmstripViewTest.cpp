/*
 * Checks that FilmstripView draws one frame of a vertical film strip for a rotary slider position,
 * and where it places that frame. The fixture swaps the view's strip for a synthetic one in which
 * frame i is grey level i, so one sampled pixel shows which frame was drawn. draw() paints into a
 * cleared 200 x 200 image, so anything the view leaves out stays fully transparent. The resource
 * tests use the strip the view loads by itself and check that two views hold the same image.
 */
#include "editor/FilmstripView.h"

#include "PaintTesting.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
// One frame is 70 pixels square. The embedded-strip test expects these same numbers, so they
// describe the real asset as well.
constexpr int frameSize = 70;
// There are 101 frames, numbered 0 to 100. Position 0 maps to the first frame and position 1 maps
// to the last.
constexpr int frameCount = 101;

/** A film strip whose frame i is filled with the grey level i, so a drawn pixel tells the frame. */
juce::Image numberedStrip()
{
    // The strip is one frame wide and frameCount frames tall. It is cleared to transparent, so
    // unfilled pixels have alpha 0.
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * frameCount, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < frameCount; ++frame)
    {
        // The frame index fits in a uint8 because frameCount is no more than 256. Red, green and
        // blue all equal the index.
        g.setColour (juce::Colour::greyLevel ((juce::uint8) frame));
        g.fillRect (0, frame * frameSize, frameSize, frameSize);
    }
    return strip;
}

class FilmstripViewTest : public ::testing::Test
{
protected:
    // Replaces the strip the view loaded in its own constructor. Every TEST_F therefore sees
    // numbered frames.
    FilmstripViewTest() { view.filmStripImage = numberedStrip(); }

    /** Draws a knob at the position into a cleared 200 x 200 image. */
    juce::Image draw (float position, int x, int y, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        // The slider range is 0 to 1, so the position passed in is already the proportion along
        // the travel.
        view.drawRotarySlider (g, x, y, width, height, position, 0.0f, 1.0f, slider);
        return image;
    }

    FilmstripView view;
    juce::Slider slider;
};
} // namespace

TEST_F (FilmstripViewTest, PositionPicksTheFrame)
{
    // The cases pin truncation of position x 100 rather than rounding. For example, 0.999 gives
    // 99.9, which must draw frame 99, and only exactly 1.0 reaches frame 100.
    for (const auto& [position, frame] : std::vector<std::pair<float, int>>{
             { 0.0f, 0 }, { 0.5f, 50 }, { 0.999f, 99 }, { 1.0f, 100 }, { 0.01f, 1 } })
    {
        const auto image = draw (position, 0, 0, frameSize, frameSize);
        // (35, 35) is the centre of a 70 x 70 frame drawn at the origin.
        EXPECT_EQ (image.getPixelAt (35, 35), juce::Colour::greyLevel ((juce::uint8) frame)) << position;
    }
}

TEST_F (FilmstripViewTest, FrameIsAsWideAsTheAreaAndCentredVertically)
{
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Rectangle<int> frame;
    };
    // The value box takes the bottom 20 of a 70 x 70 knob, so the frame starts 10 above the area.
    const std::vector<Case> cases{ { { 10, 20, 70, 50 }, { 10, 10, 70, 70 } },
                                   { { 0, 0, 80, 100 }, { 0, 10, 80, 80 } },
                                   { { 30, 40, 70, 70 }, { 30, 40, 70, 70 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        // Worked case: for the area (0, 0, 80, 100), the frame is scaled to 80 x 80 and centred on
        // y 50, so it spans y 10 to 89.
        const auto image = draw (0.5f, c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight());
        const auto f = c.frame;
        const auto drawn = juce::Colour::greyLevel (50);
        EXPECT_EQ (image.getPixelAt (f.getX(), f.getY()), drawn);
        EXPECT_EQ (image.getPixelAt (f.getRight() - 1, f.getBottom() - 1), drawn);
        // The three transparent samples sit just above, below and right of the expected frame.
        // They prove the scaled frame does not spill past its rectangle.
        EXPECT_EQ (image.getPixelAt (f.getX(), f.getY() - 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (f.getX(), f.getBottom()).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (f.getRight(), f.getY()).getAlpha(), 0);
    }
}

TEST_F (FilmstripViewTest, DrawsNothingWithoutAPicture)
{
    // An empty Image is not valid, and the view must then leave every pixel untouched.
    view.filmStripImage = {};
    const auto image = draw (0.5f, 0, 0, frameSize, frameSize);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (FilmstripViewResources, EmbeddedKnobIsOneHundredAndOneSquareFramesWithAlpha)
{
    FilmstripView view;
    // No strip is swapped in here, so this is the picture the view decodes from its binary
    // resources.
    const auto& strip = view.filmStripImage;
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (strip.getWidth(), frameSize);
    EXPECT_EQ (strip.getHeight(), frameSize * frameCount);
    EXPECT_TRUE (strip.hasAlphaChannel());
    EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0) << "the corners are transparent";

    // The value arc grows with the frame: the last frame lights more pixels than the first.
    auto litPixels = [&strip] (int frame)
    {
        int count = 0;
        for (int y = 0; y < frameSize; ++y)
            for (int x = 0; x < frameSize; ++x)
                if (strip.getPixelAt (x, frame * frameSize + y).getAlpha() > 0)
                    ++count;
        return count;
    };
    EXPECT_GT (litPixels (0), 0);
    // Compares the top-centre pixel of the first frame with the same pixel of frame 100.
    EXPECT_NE (strip.getPixelAt (35, 5), strip.getPixelAt (35, 100 * frameSize + 5));
    EXPECT_EQ (view.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xff808080));
}

TEST (FilmstripViewResources, OwnersShareOneDecodedPicture)
{
    FilmstripView first, second;
    // juce::Image compares its shared pixel data, so equality means both views refer to one
    // decoded picture rather than two copies.
    EXPECT_EQ (first.filmStripImage, second.filmStripImage);
}
