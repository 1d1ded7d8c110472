// How the window system's repaint treats an opaque window: it paints over what the window's image
// holds rather than clearing the pixels first, which an opaque component would only paint again.

#include "X11Session.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** Fills itself with one colour, or, once told to, breaks its promise and paints nothing. */
class FilledWindow : public juce::Component
{
public:
    FilledWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        if (paintsAnything)
            g.fillAll (colour);
    }

    const juce::Colour colour { 0xffc02010 };
    bool paintsAnything = true;
    int paints = 0;
};

TEST (OpaqueRepaint, PaintsOverTheWindowImageWithoutClearingItFirst)
{
    ASSERT_TRUE (X11Session::hasDisplay()) << "needs an X display (CTest runs this under xvfb-run)";
    FilledWindow window;
    window.setBounds (0, 0, 200, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.isShowing() && window.paints > 0; }));
    pumpMessages (100);
    ASSERT_EQ (X11Session::capture (window).getPixelAt (120, 120), window.colour);

    // A repaint that paints nothing shows what the image held: the colour of the earlier paint,
    // where a cleared image would show black.
    window.paintsAnything = false;
    const auto paintsBefore = window.paints;
    window.repaint (100, 100, 50, 50);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.paints > paintsBefore; }));
    pumpMessages (100);
    EXPECT_EQ (X11Session::capture (window).getPixelAt (120, 120), window.colour);
}
} // namespace
