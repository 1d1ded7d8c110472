/*
 * Wraps Xlib and XTest behind a private display connection that is opened once and shared by every
 * function. The grabs copy server pixels into JUCE images, and each synthesised input event is
 * followed by XSync, so the server has it before the call returns. otherWindows walks the root's
 * children and compares them with the frame holding the host window. prepareProcess must run
 * before JUCE opens its own connection.
 */
#include "X11Session.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
// Returning 0 lets Xlib carry on after a protocol error instead of running its default handler,
// which exits.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Our own connection, apart from the ones JUCE and the plug-in keep. */
Display* connection()
{
    // Opened on first use and kept for the whole process; if the server refuses, the null is kept
    // too, and every later call returns null.
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

/** The pixels of a window (its children included) in that rectangle of it. */
juce::Image grab (::Window window, juce::Rectangle<int> area)
{
    auto* display = connection();
    if (display == nullptr || area.isEmpty())
        return {};

    // Waits until the server has handled this connection's earlier requests, such as synthesised
    // pointer moves, before reading pixels.
    XSync (display, False);
    auto* ximage = XGetImage (display, window, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return {};

    // No alpha channel and no clearing, since the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Each channel is masked out of the pixel value and shifted down into a byte: red
                // by 16 bits, green by 8, blue by none.
                const auto value = XGetPixel (ximage, x, y);
                pixels.setPixelColour (x, y,
                                       juce::Colour ((juce::uint8) ((value & ximage->red_mask) >> 16),
                                                     (juce::uint8) ((value & ximage->green_mask) >> 8),
                                                     (juce::uint8) (value & ximage->blue_mask)));
            }
    }
    XDestroyImage (ximage);
    return image;
}

/** The child of the root window that holds this window: itself, or a window manager's frame. */
::Window rootChildHolding (Display* display, ::Window window)
{
    // Climbs parent by parent until the parent is the root: a plug-in window inside a window
    // manager's frame yields the frame. A failed query returns the window reached so far.
    for (;;)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return window;
        // The child list is not needed here, but Xlib allocated it, so it must be freed.
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

void sendKey (const juce::String& keyName, bool isDown)
{
    if (auto* display = connection())
    {
        // An unknown key name gives NoSymbol and then keycode 0, which only the debug assertion
        // catches.
        const auto keycode = XKeysymToKeycode (display, XStringToKeysym (keyName.toRawUTF8()));
        jassert (keycode != 0);
        XTestFakeKeyEvent (display, keycode, isDown ? True : False, CurrentTime);
        XSync (display, False);
    }
}
} // namespace

namespace X11Session
{
void prepareProcess()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() && connection() != nullptr;
}

juce::Image capture (const juce::Component& topLevelWindow)
{
    // The JUCE window handle is the X window id; it is 0 when the component is not on the desktop.
    const auto window = (::Window) (juce::pointer_sized_uint) topLevelWindow.getWindowHandle();
    if (window == 0)
        return {};

    // Local bounds start at (0, 0), so the grab covers the window's own area.
    return grab (window, topLevelWindow.getLocalBounds());
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    auto* display = connection();
    if (display == nullptr)
        return {};

    return grab (DefaultRootWindow (display), area);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes that differ count as wholly different: 100×50 against 80×40 gives 5000.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    auto count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

juce::Array<juce::Rectangle<int>> otherWindows (const juce::Component& topLevelWindow)
{
    juce::Array<juce::Rectangle<int>> found;
    auto* display = connection();
    if (display == nullptr)
        return found;

    XSync (display, False);
    const auto excluded =
        rootChildHolding (display, (::Window) (juce::pointer_sized_uint) topLevelWindow.getWindowHandle());
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // Xlib lists the root's children in stacking order, bottom first, which gives the result its
    // order.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return found;

    // A window manager keeps windows of its own mapped out of sight.
    const juce::Rectangle<int> screen{ DisplayWidth (display, DefaultScreen (display)),
                                       DisplayHeight (display, DefaultScreen (display)) };
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // Only viewable windows count, and the host window's own frame is skipped.
        if (children[i] != excluded && XGetWindowAttributes (display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            if (const juce::Rectangle<int> area{ attributes.x, attributes.y, attributes.width, attributes.height };
                area.intersects (screen))
                found.add (area);
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

void movePointer (juce::Point<int> screenPosition)
{
    if (auto* display = connection())
    {
        // Screen number -1 tells XTest to use the screen the pointer is currently on.
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XSync (display, False);
    }
}

void pressButton (int button)
{
    if (auto* display = connection())
    {
        XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
        XSync (display, False);
    }
}

void releaseButton (int button)
{
    if (auto* display = connection())
    {
        XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
        XSync (display, False);
    }
}

void pressKey (const juce::String& keyName)
{
    sendKey (keyName, true);
}

void releaseKey (const juce::String& keyName)
{
    sendKey (keyName, false);
}

bool windowManagerIsRunning()
{
    auto* display = connection();
    if (display == nullptr)
        return false;

    // An EWMH window manager names its own check window on the root.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The property must hold exactly one item of type WINDOW; the returned data is freed whether
    // or not it matches.
    const auto found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                           &type, &format, &count, &remaining, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree (data);
    return found;
}
} // namespace X11Session
