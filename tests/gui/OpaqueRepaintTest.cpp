// How the window system's repaint treats an opaque window: a view embedded in a host's window paints
// over what the window's image holds rather than clearing the pixels first, which it would only paint
// again; a window on the desktop starts from clear.

#include "X11Session.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour fillColour { 0xffc02010 };

/** Fills itself with one colour, or, once told to, breaks its promise and paints nothing. */
class FilledWindow : public juce::Component
{
public:
    FilledWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        if (paintsAnything)
            g.fillAll (fillColour);
    }

    bool paintsAnything = true;
    int paints = 0;
};

/** The pixel a repaint that paints nothing leaves behind, in a window on the desktop or in one
    embedded in another program's window, as a host embeds a plug-in's view. */
juce::Colour pixelLeftByAnEmptyRepaint (bool embedded)
{
    juce::Component host;
    host.setBounds (0, 0, 300, 300);
    host.addToDesktop (0);
    host.setVisible (true);

    FilledWindow window;
    window.setBounds (0, 0, 200, 200);
    window.addToDesktop (0, embedded ? host.getWindowHandle() : nullptr);
    window.setVisible (true);
    if (! pumpMessagesUntil ([&] { return window.isShowing() && window.paints > 0; }))
        return {};
    pumpMessages (100);
    if (X11Session::capture (window).getPixelAt (120, 120) != fillColour)
        return {};

    window.paintsAnything = false;
    const auto paintsBefore = window.paints;
    window.repaint (100, 100, 50, 50);
    if (! pumpMessagesUntil ([&] { return window.paints > paintsBefore; }))
        return {};
    pumpMessages (100);
    return X11Session::capture (window).getPixelAt (120, 120);
}

TEST (OpaqueRepaint, AnEmbeddedViewPaintsOverTheWindowImageAndATopLevelWindowStartsFromClear)
{
    ASSERT_TRUE (X11Session::hasDisplay()) << "needs an X display (CTest runs this under xvfb-run)";

    // Embedded, the image keeps the earlier paint's colour: it was not cleared for nothing.
    EXPECT_EQ (pixelLeftByAnEmptyRepaint (true), fillColour);
    // On the desktop it is cleared first, as an alert box with rounded corners needs.
    EXPECT_EQ (pixelLeftByAnEmptyRepaint (false), juce::Colours::black);
}
} // namespace
