#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A user at the screen: synthesised pointer and keyboard input in screen coordinates, with the host's
    message loop run between events so the plug-in sees each one as it comes. Message thread. */
namespace WindowUser
{
void moveTo (juce::Point<int> at);
void press (int button);
void release (int button);
void click (juce::Point<int> at, int button = 1);

/** The four button events go out back to back: the X server stamps them within a few milliseconds,
    so the plug-in sees a double click however slowly its messages are then handled. */
void doubleClick (juce::Point<int> at);

void drag (juce::Point<int> from, juce::Point<int> to);

/** Presses and releases each key in turn, by X key name ("Return", "minus", "1"). */
void typeKeys (const juce::StringArray& keyNames);

/** Opens the chooser's menu and clicks its n-th choosable item (0-based, headings not counted).
    The items are found as a user finds them: by moving down the menu and watching the highlight.
    hostWindow is the window the chooser is in; any other window that opens is taken for the menu. */
void choose (const juce::Component& hostWindow, juce::Rectangle<int> chooser, int item);
} // namespace WindowUser
