/*
 * Gives the editor its dark look. The constructor loads three embedded font files as typefaces and
 * sets colour defaults. Every font request is then answered with the bold face. Button,
 * popup-menu-item and combo-box drawing are overridden. Buttons choose their corner radius, and
 * whether they get an extra gradient, by matching their component ID against fixed strings, so
 * callers pick a style by setting the ID. The menu and combo fonts fall back to the base look's
 * fonts when the bold face is missing.
 */
#include "MyLookAndFeel.h"

#include <BinaryData.h>

namespace
{
constexpr float menuAndComboFontHeight = 16.0f;
constexpr float buttonCornerSize = 3.0f;
constexpr float ledButtonCornerSize = 10.0f;
constexpr float comboCornerSize = 3.0f;

// Compared with Button::getComponentID. The editor gives its bypass toggle the "Bypass" ID, which
// selects the gradient below.
const juce::String ledButtonId{ "LED" };
const juce::String bypassButtonId{ "Bypass" };

const juce::Colour bypassOnColour{ 0xffffa500 };
const juce::Colour bypassHighlightedColour{ 0xff343434 };
const juce::Colour bypassOffColour{ 0xff202020 };

// The result may be null. The menu and combo font getters check for that before they use the bold
// face.
juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Insets by half a pixel so a 1-px stroke falls on pixel centres inside the component. For
// example, 80 x 24 gives (0.5, 0.5, 79, 23). jmax stops the size going negative for components
// smaller than one pixel.
juce::Rectangle<float> outlineBounds (float width, float height)
{
    return { 0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f) };
}
} // namespace

MyLookAndFeel::MyLookAndFeel()
    : regularTypeface (loadTypeface (BinaryData::Font_ttf, BinaryData::Font_ttfSize)),
      boldTypeface (loadTypeface (BinaryData::FontBold_ttf, BinaryData::FontBold_ttfSize)),
      extraBoldTypeface (loadTypeface (BinaryData::FontBoldExtra_ttf, BinaryData::FontBoldExtra_ttfSize))
{
    setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    // The combo-box outline colour also serves as the border colour of every button drawn by
    // drawButtonBackground.
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff808080));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1e2023));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff808080));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff32343a));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff00ffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd3d3d3));
}

MyLookAndFeel::~MyLookAndFeel()
{
    // Each typeface is freed only when its last holder releases it, so these resets do not free a
    // face that another holder still references.
    extraBoldTypeface = nullptr;
    boldTypeface = nullptr;
    regularTypeface = nullptr;
}

// Regular and extra-bold requests also map to the bold face, whatever the font's name or style. If
// the bold face failed to load, this returns a null pointer.
juce::Typeface::Ptr MyLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return boldTypeface;
}

void MyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                          const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Buttons with the LED ID get 10-px corners. All other buttons get 3-px corners.
    const auto cornerSize = button.getComponentID() == ledButtonId ? ledButtonCornerSize : buttonCornerSize;
    const auto bounds = outlineBounds ((float) button.getWidth(), (float) button.getHeight());

    // Saturation is multiplied by 1.3 when the button or a child has focus, and by 0.9 otherwise.
    // Alpha is halved while the button is disabled.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // A pressed button shifts 0.2 toward its contrasting colour and a hovered one 0.05. When both
    // flags are set, pressed wins.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (baseColour);

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();
    const auto flatOnTop = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        juce::Path path;
        // A corner stays rounded only when neither of its two edges is connected. For example,
        // connected on the left gives square top-left and bottom-left corners, while the
        // right-hand corners stay rounded.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize, ! (flatOnLeft || flatOnTop),
                                  ! (flatOnRight || flatOnTop), ! (flatOnLeft || flatOnBottom),
                                  ! (flatOnRight || flatOnBottom));
        g.fillPath (path);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    }

    // Toggle buttons with this ID get a lit gradient of their own, whatever their background colour.
    if (button.getComponentID() == bypassButtonId)
    {
        // When toggled on, the button uses the on colour whether or not it is hovered. When off,
        // it uses the hover shade only while highlighted.
        const auto d = button.getToggleState()
                           ? bypassOnColour
                           : (shouldDrawButtonAsHighlighted ? bypassHighlightedColour : bypassOffColour);
        // The gradient varies only in y: a brightened shade at 0.5 runs to a darkened shade at the
        // bottom of the bounds. Both x coordinates are 0.
        g.setGradientFill (juce::ColourGradient (d.brighter (0.3f), 0.0f, 0.5f, d.darker (0.5f), 0.0f,
                                                 bounds.getBottom(), false));
        // Uses the same bounds as the base fill, so it covers the fill and the inner half of the
        // outline drawn above.
        g.fillRoundedRectangle (bounds, cornerSize);
    }
}

void MyLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    // The separator is a 1-px line through the middle of the row, 5 px in from each side. For
    // example, a 9-px row removes 4.5 - 0.5 = 4 rows, so the line lands on row 4.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour supplied by the caller overrides the menu's text colour.
    const auto textColour =
        textColourToUse == nullptr ? findColour (juce::PopupMenu::textColourId) : *textColourToUse;
    auto r = area.reduced (1);

    // Only active items get the highlight. An inactive item draws at half alpha even when it is
    // hovered.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side padding is 5 px, or a twentieth of the width for items narrower than 100 px. For
    // example, width 60 gives 3 px.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font may be at most the row height divided by 1.3. For example, a 20-px row allows about
    // 15.4 px, so the 16-px menu font shrinks.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is removed from every item, so labels line up whether or not an item has an icon
    // or a dot.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        // Only icons get this extra gap. Ticked items without an icon do not.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        // A dot rather than a tick: it reads better at the menu's small sizes.
        const auto s = iconArea.getWidth() * 0.4f;
        // The dot's diameter is 40% of the column width, and it is centred in the column.
        g.fillEllipse (iconArea.getX() + iconArea.getWidth() * 0.5f - s * 0.5f,
                       iconArea.getY() + iconArea.getHeight() * 0.5f - s * 0.5f, s, s);
    }

    if (hasSubMenu)
    {
        // Sized from the unshrunk menu font, not from the capped font above. The arrow's width is
        // removed from the right before the text is drawn, so the text stops short of it.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // The shortcut shares the text's rectangle and is drawn right-aligned at 75% height and 95%
    // width scale.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font MyLookAndFeel::getPopupMenuFont()
{
    // Without the bold face, the base look's menu font is used. Otherwise the bold face is used at
    // a fixed 16 px.
    if (boldTypeface == nullptr)
        return juce::LookAndFeel_V4::getPopupMenuFont();

    return juce::Font (boldTypeface).withHeight (menuAndComboFontHeight);
}

// The button-down state and button geometry are ignored. The fill covers the full size, while the
// outline uses the half-pixel-inset bounds.
void MyLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, comboCornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (outlineBounds ((float) width, (float) height), comboCornerSize, 1.0f);

    const auto cx = (float) width - 15.0f;
    const auto cy = (float) height / 2.0f;
    juce::Path arrow;
    // The arrow is 10 px wide and 5 px tall, centred 15 px from the right edge. For example, a 100
    // x 24 box gives points (80,11), (90,11) and (85,16).
    arrow.addTriangle (cx - 5.0f, cy - 1.0f, cx + 5.0f, cy - 1.0f, cx, cy + 4.0f);
    // Alpha is 0.9 when the box is enabled and 0.2 when it is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.fillPath (arrow);
}

juce::Font MyLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Uses the same fallback and fixed 16-px height as getPopupMenuFont, so boxes and their menus
    // match.
    if (boldTypeface == nullptr)
        return juce::LookAndFeel_V4::getComboBoxFont (box);

    return juce::Font (boldTypeface).withHeight (menuAndComboFontHeight);
}
