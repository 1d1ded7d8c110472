#include "WindowUser.h"

#include "PluginLoader.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Between synthesised events: the host's message loop must run for the plug-in to see them. */
constexpr int eventGapMs = 40;
/** How long a menu gets to highlight the item under the pointer before the position counts as none. */
constexpr int highlightWaitMs = 500;
/** A menu ignores clicks in its first moments. */
constexpr int menuSettleMs = 300;

const juce::Colour highlightedMenuItem{ 0xff32343a };

/** The screen rows of the menu's highlighted item, empty when none is. */
juce::Range<int> highlightedRow (juce::Rectangle<int> menu)
{
    const auto column = X11Session::captureScreen ({ menu.getX() + 4, menu.getY(), 1, menu.getHeight() });
    auto top = -1, bottom = -1;
    for (int row = 0; column.isValid() && row < menu.getHeight(); ++row)
        if (column.getPixelAt (0, row) == highlightedMenuItem)
        {
            if (top < 0)
                top = row;
            bottom = row + 1;
        }
    return top < 0 ? juce::Range<int>() : juce::Range<int> (menu.getY() + top, menu.getY() + bottom);
}
} // namespace

namespace WindowUser
{
void moveTo (juce::Point<int> at)
{
    X11Session::movePointer (at);
    PluginLoader::pumpMessages (eventGapMs);
}

void press (int button)
{
    X11Session::pressButton (button);
    PluginLoader::pumpMessages (eventGapMs);
}

void release (int button)
{
    X11Session::releaseButton (button);
    PluginLoader::pumpMessages (eventGapMs);
}

void click (juce::Point<int> at, int button)
{
    moveTo (at);
    press (button);
    release (button);
}

void doubleClick (juce::Point<int> at)
{
    moveTo (at);
    for (int i = 0; i < 2; ++i)
    {
        X11Session::pressButton (1);
        X11Session::releaseButton (1);
    }
    PluginLoader::pumpMessages (eventGapMs);
}

void drag (juce::Point<int> from, juce::Point<int> to)
{
    moveTo (from);
    press (1);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);
    release (1);
}

void typeKeys (const juce::StringArray& keyNames)
{
    for (const auto& name : keyNames)
    {
        X11Session::pressKey (name);
        X11Session::releaseKey (name);
        PluginLoader::pumpMessages (eventGapMs);
    }
}

void choose (const juce::Component& hostWindow, juce::Rectangle<int> chooser, int item)
{
    click (chooser.getCentre());
    juce::Rectangle<int> menu;
    ASSERT_TRUE (PluginLoader::pumpMessagesUntil (
        [&]
        {
            const auto windows = X11Session::otherWindows (hostWindow);
            if (windows.isEmpty())
                return false;
            menu = windows.getLast();
            return true;
        }))
        << "no menu opened";
    PluginLoader::pumpMessages (menuSettleMs);

    std::vector<juce::Range<int>> rows; // the highlighted rows met so far, in screen y
    for (auto y = menu.getY() + 2; y < menu.getBottom() - 2 && (int) rows.size() <= item; y += 4)
    {
        moveTo ({ menu.getCentreX(), y });
        // Only a highlight under the pointer counts: one still showing an earlier position is not
        // trusted, and headings show none at all.
        juce::Range<int> highlighted;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) highlightWaitMs;
        while (! highlighted.contains (y) && juce::Time::getMillisecondCounter() < end)
        {
            highlighted = highlightedRow (menu);
            if (! highlighted.contains (y))
                PluginLoader::pumpMessages (5);
        }
        if (highlighted.contains (y) && (rows.empty() || rows.back() != highlighted))
            rows.push_back (highlighted);
    }
    ASSERT_GT ((int) rows.size(), item) << "the menu has too few items";

    const juce::Point<int> target{ menu.getCentreX(),
                                   rows[(size_t) item].getStart() + rows[(size_t) item].getLength() / 2 };
    click (target);
    EXPECT_TRUE (PluginLoader::pumpMessagesUntil ([&] { return X11Session::otherWindows (hostWindow).isEmpty(); }))
        << "the menu stays open";
}
} // namespace WindowUser
