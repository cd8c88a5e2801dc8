// The one place the interface tests speak to Xlib: the framework creates the
// stand-in window's native twin where a display exists, and on a bare X
// server without a window manager some of the window properties it sets name
// atoms that do not exist there. The framework's own applications ignore such
// errors; a test program has no such handler, and Xlib's default one ends the
// process. A test may also send a window an event from a connection of its
// own, as another program would.

#include "StandInWindow.h"

#include <X11/Xlib.h>

#include <atomic>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
}

void standin::ignoreWindowSystemErrors()
{
    XSetErrorHandler (ignoreError);
}

bool standin::sendPressFromAnotherConnection (void* nativeWindow, juce::Point<int> at)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XEvent press {};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
    press.xbutton.root = DefaultRootWindow (display);
    press.xbutton.x = at.x;
    press.xbutton.y = at.y;
    press.xbutton.button = Button1;
    press.xbutton.same_screen = True;
    const bool sent = XSendEvent (display, press.xbutton.window, False, ButtonPressMask, &press) != 0;
    XSync (display, False);
    XCloseDisplay (display);
    return sent;
}
