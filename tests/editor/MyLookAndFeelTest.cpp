/*
 * Tests MyLookAndFeel by calling its drawing and font methods directly on cleared ARGB images and
 * sampling pixels. Most comparisons go through colourDistance within a small tolerance, because
 * drawn edges and gradients are anti-aliased. The fixture's buttonBackground and menuItem paint
 * one button background or one popup-menu item at a known size. Font substitution only takes
 * effect while the look is the Desktop default, which ScopedDefaultLook installs for one test.
 * Other cases cover the loaded Inter faces, the colour set, component-ID-specific button looks,
 * the combo box arrow, ticks, disabled items and separators.
 */
#include "editor/MyLookAndFeel.h"

#include "PaintTesting.h"

#include <gtest/gtest.h>

namespace
{
// This is the maximum colourDistance at which a sampled pixel still counts as the expected colour.
constexpr int tolerance = 3;

juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

/** Makes the look the framework's default for the test's duration, as an open editor does. */
struct ScopedDefaultLook
{
    explicit ScopedDefaultLook (juce::LookAndFeel& look)
    {
        // The typeface cache is cleared on entry and on exit. Fonts resolved under the previous
        // default look are therefore not reused, and default fonts are looked up again through the
        // current one.
        juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }
    ~ScopedDefaultLook()
    {
        // Passing nullptr returns the Desktop to the framework's built-in default look.
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

juce::Image textImage (const juce::Font& font)
{
    auto image = blankImage (200, 40);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText ("Hamburg 123", 0, 0, 200, 40, juce::Justification::centredLeft);
    return image;
}

// Loops over a's size only, so b must be at least as large. Both callers pass 200 x 40 images from
// textImage.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

int countPixelsNear (const juce::Image& image, juce::Colour colour, int maxDistance = tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= maxDistance)
                ++count;
    return count;
}

class MyLookAndFeelTest : public ::testing::Test
{
protected:
    /** Paints only the button's background, as the framework would before its text. */
    juce::Image buttonBackground (juce::TextButton& button, bool highlighted = false)
    {
        // The button is sized to match the 80 x 24 image, so whatever the look draws from the
        // button's bounds fills the image exactly.
        button.setSize (80, 24);
        auto image = blankImage (80, 24);
        juce::Graphics g (image);
        // The final false means the button is not drawn as pressed.
        look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId),
                                   highlighted, false);
        return image;
    }

    juce::Image menuItem (int width, int height, bool separator, bool active, bool highlighted, bool ticked,
                          const juce::Drawable* icon = nullptr)
    {
        auto image = blankImage (width, height);
        juce::Graphics g (image);
        // The arguments are: no submenu, empty text and shortcut, an optional icon, and no
        // override text colour. Only the separator, active, highlighted and ticked flags vary
        // between tests.
        look.drawPopupMenuItem (g, { 0, 0, width, height }, separator, active, highlighted, ticked, false, {},
                                {}, icon, nullptr);
        return image;
    }

    MyLookAndFeel look;
};
} // namespace

TEST_F (MyLookAndFeelTest, LoadsTheThreeInterFaces)
{
    ASSERT_NE (look.regularTypeface, nullptr);
    ASSERT_NE (look.boldTypeface, nullptr);
    ASSERT_NE (look.extraBoldTypeface, nullptr);
    EXPECT_EQ (look.regularTypeface->getName(), "Inter");
    EXPECT_EQ (look.regularTypeface->getStyle(), "Regular");
    EXPECT_EQ (look.boldTypeface->getStyle(), "Bold");
    EXPECT_EQ (look.extraBoldTypeface->getStyle(), "Extra Bold");
}

TEST_F (MyLookAndFeelTest, SetsTheDarkColourSet)
{
    const std::vector<std::pair<int, juce::uint32>> expected{
        { juce::Label::textColourId, 0xff808080 },
        { juce::ComboBox::outlineColourId, 0xff000000 },
        { juce::ComboBox::backgroundColourId, 0xff000000 },
        { juce::ComboBox::textColourId, 0xff808080 },
        { juce::PopupMenu::backgroundColourId, 0xff1e2023 },
        { juce::PopupMenu::textColourId, 0xff808080 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff32343a },
        { juce::PopupMenu::highlightedTextColourId, 0xff00ffff },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::TextButton::textColourOffId, 0xffd3d3d3 },
    };
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id).getARGB(), colour) << std::hex << id;
}

TEST_F (MyLookAndFeelTest, DrawsFontsWithoutATypefaceInInterBoldEvenWhenTheyAskForRegular)
{
    const ScopedDefaultLook asDefault (look);

    // This font names no typeface, so its face is resolved through the default look. sameImages
    // demands pixel-identical output, so the plain request must end up as exactly the bold face.
    const auto asked = textImage (juce::Font (20.0f, juce::Font::plain));
    EXPECT_TRUE (sameImages (asked, textImage (juce::Font (look.boldTypeface).withHeight (20.0f))));
    EXPECT_FALSE (sameImages (asked, textImage (juce::Font (look.regularTypeface).withHeight (20.0f))))
        << "only fonts made from the regular face itself are regular";
}

TEST_F (MyLookAndFeelTest, ComboBoxAndPopupMenuFontsAreSixteenPixelBold)
{
    // A 20-pixel and a 40-pixel box both expect 16, which shows the font does not follow the box
    // height.
    for (int height : { 20, 40 })
    {
        juce::ComboBox box;
        box.setSize (100, height);
        const auto font = look.getComboBoxFont (box);
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f) << height;
        EXPECT_EQ (font.getTypefacePtr(), look.boldTypeface) << height;
    }

    const auto menuFont = look.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 16.0f);
    EXPECT_EQ (menuFont.getTypefacePtr(), look.boldTypeface);
}

TEST_F (MyLookAndFeelTest, BypassIdGetsTheLitGradientWhateverTheBackground)
{
    struct Case
    {
        const char* id;
        bool on;
        bool enabled;
        bool highlighted;
        juce::uint32 gradientBase; // 0: no gradient, the plain background shows
    };
    // The ID match is exact and case-sensitive: "bypass" and "Bypass " with a trailing space get
    // the plain background. A lit Bypass uses the orange base whether or not it is enabled. When
    // off, highlighting lifts the base from 0xff202020 to 0xff343434.
    const std::vector<Case> cases{
        { "Bypass", true, true, false, 0xffffa500 },  { "Bypass", true, false, false, 0xffffa500 },
        { "Bypass", false, true, false, 0xff202020 }, { "Bypass", false, true, true, 0xff343434 },
        { "bypass", true, true, false, 0 },           { "Bypass ", true, true, false, 0 },
    };
    const juce::Colour background{ 0xff3050a0 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.on ? " on" : " off") + (c.enabled ? "" : " disabled"));
        juce::TextButton button;
        button.setComponentID (c.id);
        button.setClickingTogglesState (true);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // Both button colours are set to the same value, so the plain expectation does not depend
        // on the toggle state.
        button.setColour (juce::TextButton::buttonColourId, background);
        button.setColour (juce::TextButton::buttonOnColourId, background);
        const auto image = buttonBackground (button, c.highlighted);

        if (c.gradientBase == 0)
        {
            // For IDs that don't match, the centre pixel must equal the button colour with its
            // saturation scaled by 0.9.
            const auto plain = background.withMultipliedSaturation (0.9f);
            EXPECT_LE (colourDistance (image.getPixelAt (40, 12), plain), tolerance);
            continue;
        }

        const juce::Colour d{ c.gradientBase };
        // The gradient runs from the centre of the first row (y 0.5) to the centre of the last row
        // (y 23.5) of the 24-pixel-high button.
        const juce::ColourGradient gradient (d.brighter (0.3f), 0.0f, 0.5f, d.darker (0.5f), 0.0f, 23.5f,
                                             false);
        for (int y : { 3, 12, 20 })
        {
            // Converts a row to a gradient position. Row y's pixel centre is y + 0.5, less the
            // start 0.5, over the span of 23. For example, row 12 gives 12 / 23, about 0.52.
            const auto expected = gradient.getColourAtPosition (((double) y + 0.5 - 0.5) / 23.0);
            EXPECT_LE (colourDistance (image.getPixelAt (40, y), expected), tolerance) << "y " << y;
        }
    }
}

TEST_F (MyLookAndFeelTest, ButtonCornersAreThreeExceptForTheLedId)
{
    // Only the exact ID "LED" gets the 10-pixel corner; lowercase "led" keeps 3.
    for (const auto& [id, corner] :
         std::vector<std::pair<const char*, int>>{ { "", 3 }, { "LED", 10 }, { "led", 3 } })
    {
        juce::TextButton button;
        button.setComponentID (id);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        // The outline is white too, so border and fill both count as opaque.
        button.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
        const auto image = buttonBackground (button);

        // A point a little inside the corner along the diagonal is filled only for the small corner.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha() > 200, corner == 3) << id;
        // (10, 12) is mid-height near the left edge, which every corner size fills.
        EXPECT_GT (image.getPixelAt (10, 12).getAlpha(), 200) << id;
    }
}

TEST_F (MyLookAndFeelTest, ComboBoxArrowIsAFilledTriangleDimmedWhenDisabled)
{
    for (int height : { 24, 40 })
        for (bool enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (height) + (enabled ? " enabled" : " disabled"));
            juce::ComboBox box;
            box.setLookAndFeel (&look);
            box.setSize (100, height);
            box.setEnabled (enabled);
            box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);

            auto image = blankImage (100, height);
            {
                juce::Graphics g (image);
                // The Graphics is scoped so it is destroyed before the image is read.
                look.drawComboBox (g, 100, height, false, 0, 0, 100, height, box);
            }
            box.setLookAndFeel (nullptr);

            // The triangle spans x 80 .. 90 from cy - 1 down to its tip at cy + 4.
            const auto cy = height / 2;
            const auto inside = image.getPixelAt (85, cy + 1);
            // The white arrow is drawn at alpha 0.9 when enabled and 0.2 when disabled, over the
            // black box background. That gives grey roundToInt(229.5) = 230 or roundToInt(51) =
            // 51.
            const auto expectedGrey = (juce::uint8) juce::roundToInt (255.0f * (enabled ? 0.9f : 0.2f));
            EXPECT_LE (colourDistance (inside, juce::Colour (expectedGrey, expectedGrey, expectedGrey)), 4)
                << inside.toString();
            // Exact black here means only the box background shows at these points outside the
            // triangle.
            EXPECT_EQ (image.getPixelAt (85, cy - 3), juce::Colour (0xff000000))
                << "nothing above the triangle";
            EXPECT_EQ (image.getPixelAt (85, cy + 6), juce::Colour (0xff000000)) << "nothing below its tip";
            EXPECT_EQ (image.getPixelAt (75, cy + 1), juce::Colour (0xff000000)) << "nothing left of it";
        }
}

TEST_F (MyLookAndFeelTest, TickedMenuItemShowsADotInTheItemsTextColour)
{
    // 200 x 24: the icon area is 17 x 22 at (6, 1), so the dot, 6.8 across, is centred at (14.5, 12).
    for (bool highlighted : { false, true })
    {
        const auto image = menuItem (200, 24, false, true, highlighted, true);
        // A highlighted item uses highlightedTextColourId (cyan); otherwise it uses textColourId
        // (grey).
        const auto dotColour = highlighted ? juce::Colour (0xff00ffff) : juce::Colour (0xff808080);
        // The highlight fill is the menu's highlightedBackgroundColourId. An unhighlighted item
        // draws nothing behind the dot.
        const auto background = highlighted ? juce::Colour (0xff32343a) : juce::Colours::transparentBlack;

        EXPECT_LE (colourDistance (image.getPixelAt (14, 12), dotColour), tolerance) << highlighted;
        // These points lie 5 above, 5 below, 5.5 left and 5.5 right of the dot's centre, all
        // beyond its 3.4 radius.
        for (auto [x, y] : std::vector<std::pair<int, int>>{ { 14, 7 }, { 14, 17 }, { 9, 12 }, { 20, 12 } })
            EXPECT_LE (colourDistance (image.getPixelAt (x, y), background), tolerance)
                << highlighted << " at " << x << ", " << y << ": the dot is 0.4 of the icon area across";
    }

    const juce::Colour iconColour{ 0xffff0000 };
    juce::DrawableRectangle icon;
    // The icon is a small 4 x 4 red rectangle. Its colour is easy to tell from the grey tick dot.
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 4.0f, 4.0f)));
    icon.setFill (iconColour);
    const auto withIcon = menuItem (200, 24, false, true, false, true, &icon);
    // The text is empty, so any grey pixel could only come from a tick dot.
    EXPECT_EQ (countPixelsNear (withIcon, juce::Colour (0xff808080)), 0)
        << "a ticked item with an icon shows only it";
    EXPECT_GT (countPixelsNear (withIcon, iconColour), 0);
}

TEST_F (MyLookAndFeelTest, DisabledMenuItemIsNeverHighlighted)
{
    // The item is inactive but asked to be highlighted and ticked.
    const auto image = menuItem (200, 24, false, false, true, true);
    // (100, 3) lies away from the dot, where only a highlight fill could appear.
    EXPECT_EQ (image.getPixelAt (100, 3).getAlpha(), 0) << "no highlight fill";
    EXPECT_LE (
        colourDistance (image.getPixelAt (14, 12), juce::Colour (0xff808080).withMultipliedAlpha (0.5f)),
        tolerance)
        << "half the text colour's alpha";
}

TEST_F (MyLookAndFeelTest, SeparatorIsOneGreyLineFiveInFromBothSidesAtHalfHeight)
{
    const auto image = menuItem (200, 10, true, true, false, false);

    // Records each row that holds at least one non-transparent pixel. The break moves on after the
    // first such pixel in a row.
    std::vector<int> drawnRows;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                drawnRows.push_back (y);
                break;
            }

    ASSERT_EQ (drawnRows.size(), 1u);
    const auto y = drawnRows.front();
    // Half of 10 is 5. The one drawn row may land on either side of that midpoint.
    EXPECT_TRUE (y == 4 || y == 5) << y;

    // The expected line colour is grey at alpha 0x4c, which is 76 of 255.
    const auto line = juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x4c);
    // The line covers x 5 to 194 inclusive: 5 in from the left and ending 5 before the right edge
    // at 200.
    EXPECT_LE (colourDistance (image.getPixelAt (5, y), line), 2);
    EXPECT_LE (colourDistance (image.getPixelAt (194, y), line), 2);
    EXPECT_EQ (image.getPixelAt (4, y).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (195, y).getAlpha(), 0);
}
