/*
 * Tests PluginEditor's geometry, painting and parameter binding against a real PluginProcessor.
 * The fixture owns the processor, and open() builds a fresh editor for it. The spectrumAnalyzer
 * and levelMeter are owned by the processor but laid out by the editor, so their bounds are read
 * from the processor. The tests cover the default 1000 x 600 layout, how resizes move controls and
 * are stored back into the processor, how stored sizes are clamped on opening, the resize limits,
 * the static scale-label rectangle helpers, the painted title and labels, and parameter
 * attachments.
 */
#include "EditorStateHelpers.h"
#include "PaintTesting.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The colour of the editor's painted backdrop.
const juce::Colour background{ 0xff0d1117 };
const juce::Colour grey{ 0xff808080 };

class PluginEditorLayoutTest : public ::testing::Test
{
protected:
    std::unique_ptr<PluginEditor> open() { return std::make_unique<PluginEditor> (processor); }

    PluginProcessor processor;
};

/** Pixels in the rectangle whose colour is within the tolerance of the given one. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

/** Pixels in the rectangle clearly brighter than the backdrop: drawn text. */
int textPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.25f)
                ++count;
    return count;
}
} // namespace

TEST_F (PluginEditorLayoutTest, NewProcessorOpensAtTheDefaultSizeAndLayout)
{
    const auto editor = open();
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 600);

    // The analyser area's width is 1000 - 130 = 870 and its height is 600 - 250 = 350, the same
    // offsets the resize test checks at other sizes.
    EXPECT_EQ (editor->analyserArea, juce::Rectangle<int> (20, 50, 870, 350));
    EXPECT_EQ (processor.spectrumAnalyzer.getBounds(), editor->analyserArea);
    EXPECT_EQ (editor->crossoverView.getBounds(), editor->analyserArea);
    EXPECT_EQ (editor->bandControlView.getBounds(), juce::Rectangle<int> (20, 440, 870, 140));
    // At the default width, the slope chooser starts 563 into the analyser area.
    EXPECT_EQ (editor->slopeBox.getBounds(), juce::Rectangle<int> (583, 405, 70, 24));
    EXPECT_EQ (processor.levelMeter.getBounds(), juce::Rectangle<int> (940, 50, 40, 350));
    EXPECT_EQ (editor->masterLabel.getBounds(), juce::Rectangle<int> (925, 450, 70, 24));
    EXPECT_EQ (editor->masterSlider.getBounds(), juce::Rectangle<int> (925, 500, 70, 70));
    EXPECT_EQ (editor->logoButton.getBounds(), juce::Rectangle<int> (940, 5, 40, 35));
    EXPECT_EQ (editor->presetButton.getBounds(), juce::Rectangle<int> (290, 10, 180, 30));
    EXPECT_EQ (editor->prevPresetButton.getBounds(), juce::Rectangle<int> (260, 18, 16, 16));
    EXPECT_EQ (editor->nextPresetButton.getBounds(), juce::Rectangle<int> (490, 18, 16, 16));
    EXPECT_EQ (editor->savePresetButton.getBounds(), juce::Rectangle<int> (520, 17, 16, 16));
    EXPECT_EQ (editor->oversamplingBox.getBounds(), juce::Rectangle<int> (680, 12, 100, 24));
    EXPECT_EQ (editor->bypassButton.getBounds(), juce::Rectangle<int> (810, 12, 80, 24));

    // Attached labels sit just left of their boxes, as high as the box.
    EXPECT_EQ (editor->slopeLabel.getRight(), editor->slopeBox.getX());
    EXPECT_EQ (editor->slopeLabel.getBounds().getY(), 405);
    EXPECT_EQ (editor->oversamplingLabel.getRight(), editor->oversamplingBox.getX());
}

TEST_F (PluginEditorLayoutTest, ResizingMovesTheRightHandColumnAndTheSlopeChooser)
{
    const auto editor = open();
    struct Case
    {
        int width, height, slopeX;
    };
    // slopeX keeps about the same fraction of the analyser width. It is 20 + 563 at width 870 and
    // 20 + 692 at width 1070 (editor width 1200). The last case returns to the default size, so
    // layout is recomputed when shrinking too.
    for (const auto& c : std::vector<Case>{ { 1200, 600, 712 }, { 1920, 1200, 1178 }, { 1000, 600, 583 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor->setSize (c.width, c.height);
        EXPECT_EQ (editor->slopeBox.getX(), c.slopeX);
        // The slope chooser sits 195 above the bottom. At height 600 that is y 405, just under the
        // analyser's bottom edge at 400.
        EXPECT_EQ (editor->slopeBox.getY(), c.height - 195);
        EXPECT_EQ (editor->analyserArea, juce::Rectangle<int> (20, 50, c.width - 130, c.height - 250));
        EXPECT_EQ (processor.levelMeter.getBounds(),
                   juce::Rectangle<int> (c.width - 60, 50, 40, c.height - 250));
        EXPECT_EQ (editor->logoButton.getX(), c.width - 60);
        EXPECT_EQ (editor->masterSlider.getBounds(),
                   juce::Rectangle<int> (c.width - 75, c.height - 100, 70, 70));
        // Every resize must reach both the processor's atomics and the state that savedEditorSize
        // reads back.
        EXPECT_EQ (processor.editorWidth.load(), c.width);
        EXPECT_EQ (processor.editorHeight.load(), c.height);
        EXPECT_EQ (savedEditorSize (processor), std::make_pair (c.width, c.height));
    }
}

TEST_F (PluginEditorLayoutTest, LayoutIsInTheEditorsOwnCoordinatesWhereverItSits)
{
    juce::Component host;
    host.setSize (1200, 700);
    // The editor is placed at (50, 30) inside a host. At width 1100, the meter must sit at 1100 -
    // 60 = 1040 in the editor's own coordinates, not at 1090.
    const auto editor = open();
    host.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (50, 30);
    editor->setSize (1100, 650);

    EXPECT_EQ (processor.levelMeter.getX(), 1040);
    EXPECT_EQ (editor->logoButton.getX(), 1040);
    EXPECT_EQ (editor->masterSlider.getX(), 1025);
}

TEST_F (PluginEditorLayoutTest, StoredSizesOpenWithinTheLimits)
{
    struct Case
    {
        juce::String width, height;
        int expectedWidth, expectedHeight;
    };
    // Widths clamp to 1000..1920 and heights to 600..1200, each dimension on its own. Negative,
    // zero, unparsable or empty strings open at the minimum. "1e9" also opens at 600, not at the
    // maximum. The largest int is clamped without overflowing.
    const std::vector<Case> cases{
        { "800", "500", 1000, 600 },  { "2500", "1500", 1920, 1200 },
        { "1500", "900", 1500, 900 }, { "-20", "-1", 1000, 600 },
        { "0", "0", 1000, 600 },      { "2147483647", "2147483647", 1920, 1200 },
        { "abc", "1e9", 1000, 600 },  { "1200", "", 1200, 600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width + " x " + c.height);
        // Restores the size strings before each editor opens. The same processor is reused across
        // cases.
        restoreWithEditorSize (processor, c.width, c.height);
        const auto editor = open();
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        EXPECT_EQ (savedEditorSize (processor), std::make_pair (c.expectedWidth, c.expectedHeight))
            << "the processor holds the size the window opened at";
    }
}

TEST_F (PluginEditorLayoutTest, HostResizesAreKeptWithinTheLimits)
{
    const auto editor = open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1000);
    EXPECT_EQ (constrainer->getMinimumHeight(), 600);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    // The limits come from the constrainer. The editor also has to report itself as resizable.
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (PluginEditorLayoutTest, ScaleLabelRectanglesFollowTheAnalyserArea)
{
    const juce::Rectangle<int> area{ 20, 50, 870, 350 };
    // dB labels are 30 x 10 at the analyser's right edge (20 + 870). +6 dB sits 5 above the top
    // edge (50) and -96 dB sits 5 above the bottom edge (400).
    for (const auto& [db, y] :
         std::vector<std::pair<int, float>>{ { -96, 395 }, { -90, 374 }, { 0, 65 }, { 6, 45 } })
        EXPECT_EQ (PluginEditor::dbLabelBounds (db, area), juce::Rectangle<float> (890.0f, y, 30.0f, 10.0f))
            << db;

    // Frequency labels are 40 x 14 at y 410, 10 below the analyser. Each decade spans about 286
    // pixels (199 to 485 to 772), so x follows the logarithm of frequency.
    const std::vector<std::pair<int, float>> frequencies{ { 20, 0 },      { 50, 113 },   { 100, 199 },
                                                          { 500, 399 },   { 1000, 485 }, { 5000, 685 },
                                                          { 10000, 772 }, { 20000, 858 } };
    for (const auto& [hz, x] : frequencies)
        EXPECT_EQ (PluginEditor::frequencyLabelBounds (hz, area),
                   juce::Rectangle<float> (x, 410.0f, 40.0f, 14.0f))
            << hz;
}

TEST_F (PluginEditorLayoutTest, PaintsTitleScalesAndPresetBarBackdrop)
{
    const auto editor = open();
    const auto image = paintToImage (*editor);

    EXPECT_EQ (image.getPixelAt (5, 300), background);
    EXPECT_EQ (image.getPixelAt (255, 25), juce::Colour (0xff000000)) << "the preset bar's backdrop";
    // At x 400, y 10, the pixel must be brighter than the backdrop, which shows the preset bar's
    // outline is drawn there.
    EXPECT_GT (image.getPixelAt (400, 10).getRed(), background.getRed() + 10) << "its grey outline";

    // "ZELM" in crimson at alpha 0.6 over the backdrop, "ORTIX" in grey from x 75.
    const auto crimsonOnBackground = background.interpolatedWith (juce::Colour (0xffdc143c), 0.6f);
    EXPECT_GT (pixelsNear (image, { 20, 10, 55, 30 }, crimsonOnBackground), 30);
    EXPECT_EQ (pixelsNear (image, { 20, 10, 55, 30 }, grey), 0);
    EXPECT_EQ (pixelsNear (image, { 85, 10, 120, 30 }, crimsonOnBackground), 0);
    EXPECT_GT (pixelsNear (image, { 85, 10, 120, 30 }, grey), 30);

    // Checks every 6 dB step from -96 to +6, the same steps the label bounds are computed for.
    for (int db = -96; db <= 6; db += 6)
        EXPECT_GT (textPixels (image, PluginEditor::dbLabelBounds (db, editor->analyserArea).toNearestInt()),
                   3)
            << db << " dB";
    for (int hz : { 20, 50, 100, 500, 1000, 5000, 10000, 20000 })
        EXPECT_GT (
            textPixels (image, PluginEditor::frequencyLabelBounds (hz, editor->analyserArea).toNearestInt()),
            3)
            << hz << " Hz";
    // This area lies below the -96 dB label, which ends at y 405.
    EXPECT_EQ (textPixels (image, { 900, 420, 30, 10 }), 0) << "nothing below the lowest dB label";
}

TEST_F (PluginEditorLayoutTest, ControlsAreBoundToTheirParameters)
{
    // The values are set before the editor opens, so its attachments must pick them up on
    // construction.
    ProcessorHelpers::setPlain (processor, "bypass", 1.0f);
    ProcessorHelpers::setPlain (processor, ParameterIds::oversampling, 3.0f);
    ProcessorHelpers::setPlain (processor, ParameterIds::spectrumSlope, 2.0f);
    ProcessorHelpers::setPlain (processor, ParameterIds::masterVolume, -6.5f);

    const auto editor = open();
    EXPECT_TRUE (editor->bypassButton.getToggleState());
    // Plain value 3 is shown as the "8x" entry.
    EXPECT_EQ (editor->oversamplingBox.getText(), "8x");
    EXPECT_EQ (editor->slopeBox.getText(), "+3");
    EXPECT_NEAR (editor->masterSlider.getValue(), -6.5, 1.0e-4);
    EXPECT_EQ (editor->masterSlider.getTextFromValue (editor->masterSlider.getValue()), "-6.5 dB");
    EXPECT_EQ (editor->presetButton.getButtonText(), "Default");

    // Combo IDs are the choice index plus one, so ID 2 stores plain 1. The synchronous
    // notification makes the parameter change before the check.
    editor->oversamplingBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (ProcessorHelpers::plain (processor, ParameterIds::oversampling), 1.0f);
}
