#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's dark drawing style with the embedded Inter faces. While an editor is open it is the
    framework's default look, so every font without a typeface of its own is drawn in Inter Bold.
    Message thread. */
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** Empty when the embedded face could not be loaded. */
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
    /** Held for completeness; nothing draws with it. */
    juce::Typeface::Ptr extraBoldTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
