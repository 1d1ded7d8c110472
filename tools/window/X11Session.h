#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The X display seen the way a user's desktop would: grabbing what a window shows and moving the
    real pointer (XTest). For test programs and tools that open the plug-in's window under Xvfb. */
namespace X11Session
{
/** Call first in main, before JUCE opens the display: makes Xlib thread-safe and keeps X protocol
    errors (a bare Xvfb has no window manager to answer some requests) from ending the process. */
void prepareProcess();

/** True when DISPLAY names an X server that accepts a connection. */
bool hasDisplay();

/** What the desktop window shows, child windows (the plug-in's own) included; invalid on failure. */
juce::Image capture (const juce::Component& topLevelWindow);

/** What the screen shows in that rectangle, every window on it included; invalid on failure. */
juce::Image captureScreen (juce::Rectangle<int> area);

/** How many pixels two grabs differ in; every pixel counts as different when their sizes differ. */
int differingPixels (const juce::Image& a, const juce::Image& b);

/** Where the other windows on the screen lie (a plug-in's menus open in windows of their own): every
    viewable top-level window on the screen except the given one (or the window manager's frame round
    it), bottom to top. */
juce::Array<juce::Rectangle<int>> otherWindows (const juce::Component& topLevelWindow);

/** Synthesised pointer input in screen coordinates; each call waits until the server has it. */
void movePointer (juce::Point<int> screenPosition);
void pressButton (int button);
void releaseButton (int button);

/** Synthesised keyboard input, by X key name ("Return", "Escape", "1"); waits until the server has it.
    The key goes where the server sends keys: to the focused window, or under the pointer inside it. */
void pressKey (const juce::String& keyName);
void releaseKey (const juce::String& keyName);

/** True when a window manager (EWMH) runs on the display. */
bool windowManagerIsRunning();
} // namespace X11Session
