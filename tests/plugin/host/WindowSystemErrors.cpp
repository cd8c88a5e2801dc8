// The one place the host tests speak to Xlib. A host puts its windows on the
// screen, and on a bare X server without a window manager some of the window
// properties the framework sets name atoms that do not exist there. Hosts
// built on the framework ignore such errors; a test program has no such
// handler, and Xlib's default one ends the process.

#include "HostTestSupport.h"

#include <X11/Xlib.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
}

void HostTestSupport::ignoreWindowSystemErrors()
{
    XSetErrorHandler (ignoreError);
}
