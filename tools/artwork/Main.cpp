// Draws the editor's pictures: the knob film strip and the two icons.
// usage: zelmortix-artwork OUTPUT_FOLDER
// Writes Knob.png (101 frames of 70 x 70 stacked vertically, frame 0 at the minimum),
// Logo40x35.png (Quorvandel's mark) and FloppyDisk.png (the save icon).

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
constexpr int knobFrameSize = 70;
constexpr int knobFrameCount = 101;
constexpr float knobStartAngle = juce::MathConstants<float>::pi * -0.75f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 0.75f;

const juce::Colour valueArcColour { 0xffffa500 };
const juce::Colour trackColour { 0xff2a2d33 };
const juce::Colour bodyLight { 0xff3a3e45 };
const juce::Colour bodyDark { 0xff15171a };
const juce::Colour pointerColour { 0xffe6e6e6 };
const juce::Colour crimson { 0xffdc143c };
const juce::Colour grey { 0xff808080 };

juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return p;
}

// One knob frame at position 0..1, drawn into a square of knobFrameSize at the graphics origin.
void drawKnobFrame (juce::Graphics& g, float position)
{
    const auto size = (float) knobFrameSize;
    const juce::Point<float> centre { size * 0.5f, size * 0.5f };
    const auto arcRadius = size * 0.5f - 5.0f;
    const auto arcThickness = 4.0f;
    const auto angle = knobStartAngle + position * (knobEndAngle - knobStartAngle);
    const juce::PathStrokeType arcStroke (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (trackColour);
    g.strokePath (arcPath (centre, arcRadius, knobStartAngle, knobEndAngle), arcStroke);

    if (position > 0.0f)
    {
        g.setColour (valueArcColour);
        g.strokePath (arcPath (centre, arcRadius, knobStartAngle, angle), arcStroke);
    }

    // Body: a soft drop shadow, then a disc lit from the top left, then a thin rim.
    const auto bodyRadius = arcRadius - 7.0f;
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (body.translated (0.0f, 1.5f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (bodyLight, body.getX(), body.getY(), bodyDark, body.getRight(),
                                             body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    // Pointer from near the centre to the rim.
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    g.setColour (pointerColour);
    g.drawLine (juce::Line<float> (centre + direction * (bodyRadius * 0.35f), centre + direction * (bodyRadius - 3.0f)),
                2.5f);
}

juce::Image makeKnobStrip()
{
    juce::Image strip (juce::Image::ARGB, knobFrameSize, knobFrameSize * knobFrameCount, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < knobFrameCount; ++frame)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (0, frame * knobFrameSize);
        g.reduceClipRegion (0, 0, knobFrameSize, knobFrameSize);
        drawKnobFrame (g, (float) frame / (float) (knobFrameCount - 1));
    }

    return strip;
}

// Quorvandel's mark: a ring broken at the lower right, where a wave leaves it as the letter's tail.
juce::Image makeLogo()
{
    juce::Image logo (juce::Image::ARGB, 40, 35, true);
    juce::Graphics g (logo);
    const juce::Point<float> centre { 18.0f, 16.5f };
    const auto radius = 12.5f;
    const juce::PathStrokeType stroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (grey);
    g.strokePath (arcPath (centre, radius, juce::MathConstants<float>::pi * 0.85f,
                           juce::MathConstants<float>::pi * 2.55f),
                  stroke);

    juce::Path tail;
    tail.startNewSubPath (centre.x + 2.0f, centre.y + 4.0f);
    tail.cubicTo (centre.x + 7.0f, centre.y + 1.0f, centre.x + 9.0f, centre.y + 16.0f, centre.x + 19.0f,
                  centre.y + 11.0f);
    g.setColour (crimson.withAlpha (0.9f));
    g.strokePath (tail, stroke);
    return logo;
}

// A floppy disk: body with a clipped corner, metal shutter at the top, label at the bottom.
juce::Image makeFloppyDisk()
{
    juce::Image icon (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (icon);

    juce::Path body;
    body.startNewSubPath (2.0f, 2.0f);
    body.lineTo (15.0f, 2.0f);
    body.lineTo (18.0f, 5.0f);
    body.lineTo (18.0f, 18.0f);
    body.lineTo (2.0f, 18.0f);
    body.closeSubPath();
    g.setColour (grey);
    g.fillPath (body);

    g.setColour (juce::Colour (0xff0d1117));
    g.fillRect (juce::Rectangle<float> (5.5f, 2.0f, 8.0f, 5.0f));
    g.setColour (grey);
    g.fillRect (juce::Rectangle<float> (10.5f, 3.0f, 2.0f, 3.0f));

    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillRoundedRectangle (juce::Rectangle<float> (4.5f, 10.0f, 11.0f, 6.5f), 1.0f);
    return icon;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zelmortix-artwork OUTPUT_FOLDER\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();

    const bool ok = writePng (makeKnobStrip(), folder.getChildFile ("Knob.png"))
                    && writePng (makeLogo(), folder.getChildFile ("Logo40x35.png"))
                    && writePng (makeFloppyDisk(), folder.getChildFile ("FloppyDisk.png"));

    if (!ok)
        std::cerr << "could not write the pictures into " << folder.getFullPathName() << "\n";

    return ok ? 0 : 1;
}
