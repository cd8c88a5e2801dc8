// The one place the interface tests speak to Xlib: the framework creates the
// stand-in window's native twin where a display exists, and on a bare X
// server without a window manager some of the window properties it sets name
// atoms that do not exist there. The framework's own applications ignore such
// errors; a test program has no such handler, and Xlib's default one ends the
// process.

#include "StandInWindow.h"

#include <X11/Xlib.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
}

void standin::ignoreWindowSystemErrors()
{
    XSetErrorHandler (ignoreError);
}
