// The one place the host tests speak to Xlib. A host puts its windows on the
// screen, and on a bare X server without a window manager some of the window
// properties the framework sets name atoms that do not exist there. Hosts
// built on the framework ignore such errors; a test program has no such
// handler, and Xlib's default one ends the process. A test also finds the
// plug-in's own window inside the host's, clicks into it as the window
// system would, and reads its pixels.

#include "HostTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    struct Connection
    {
        Connection() : display (XOpenDisplay (nullptr)) {}
        ~Connection() { if (display != nullptr) XCloseDisplay (display); }
        Display* const display;
    };

    // The window's descendants, depth first, each after its parent.
    void collectDescendants (Display* display, Window window, std::vector<unsigned long>& out)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            out.push_back (children[i]);
            collectDescendants (display, children[i], out);
        }
        if (children != nullptr)
            XFree (children);
    }
}

void HostTestSupport::ignoreWindowSystemErrors()
{
    XSetErrorHandler (ignoreError);
}

unsigned long HostTestSupport::deepestWindowIn (void* hostWindow)
{
    Connection c;
    if (c.display == nullptr || hostWindow == nullptr)
        return 0;
    std::vector<unsigned long> windows;
    collectDescendants (c.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (hostWindow), windows);

    // Windows that show something (not the framework's 1 x 1 input-only
    // window for the keys).
    for (auto w = windows.rbegin(); w != windows.rend(); ++w)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (c.display, (Window) *w, &attributes) != 0
            && attributes.c_class == InputOutput && attributes.width > 10 && attributes.height > 10)
            return *w;
    }
    return 0;
}

juce::Rectangle<int> HostTestSupport::windowSize (unsigned long window)
{
    Connection c;
    XWindowAttributes attributes {};
    if (c.display == nullptr || XGetWindowAttributes (c.display, (Window) window, &attributes) == 0)
        return {};
    return { attributes.width, attributes.height };
}

bool HostTestSupport::clickIn (unsigned long window, juce::Point<int> at)
{
    Connection c;
    if (c.display == nullptr)
        return false;

    XEvent e {};
    e.xbutton.display = c.display;
    e.xbutton.window = (Window) window;
    e.xbutton.root = DefaultRootWindow (c.display);
    e.xbutton.x = at.x;
    e.xbutton.y = at.y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    e.xbutton.time = CurrentTime;

    e.xbutton.type = ButtonPress;
    bool sent = XSendEvent (c.display, (Window) window, False, ButtonPressMask, &e) != 0;
    e.xbutton.type = ButtonRelease;
    e.xbutton.state = Button1Mask;
    sent = XSendEvent (c.display, (Window) window, False, ButtonReleaseMask, &e) != 0 && sent;
    XSync (c.display, False);
    return sent;
}

juce::Image HostTestSupport::windowPixels (unsigned long window)
{
    Connection c;
    XWindowAttributes attributes {};
    if (c.display == nullptr || XGetWindowAttributes (c.display, (Window) window, &attributes) == 0
        || attributes.map_state != IsViewable)
        return {};

    auto* image = XGetImage (c.display, (Window) window, 0, 0, (unsigned int) attributes.width,
                             (unsigned int) attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image pixels (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (image, x, y) & 0xffffffu))));
    XDestroyImage (image);
    return pixels;
}
