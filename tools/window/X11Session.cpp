#include "X11Session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Our own connection, apart from the ones JUCE and the plug-in keep. */
Display* connection()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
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
    auto* display = connection();
    const auto window = (::Window) (juce::pointer_sized_uint) topLevelWindow.getWindowHandle();
    if (display == nullptr || window == 0)
        return {};

    XSync (display, False);
    const auto width = topLevelWindow.getWidth();
    const auto height = topLevelWindow.getHeight();
    auto* ximage =
        XGetImage (display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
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

void movePointer (juce::Point<int> screenPosition)
{
    if (auto* display = connection())
    {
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
} // namespace X11Session
