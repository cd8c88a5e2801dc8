// The one place the interface tests speak to Xlib: the framework creates the
// stand-in window's native twin where a display exists, and on a bare X
// server without a window manager some of the window properties it sets name
// atoms that do not exist there. The framework's own applications ignore such
// errors; a test program has no such handler, and Xlib's default one ends the
// process. A test that must see which errors reach the process's handler
// installs a counting one of its own instead, for a while.

#include "StandInWindow.h"

#include <X11/Xlib.h>

#include <atomic>

namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }

    std::atomic<Display*> watchedDisplay { nullptr };
    std::atomic<int> watchedErrors { 0 }, otherErrors { 0 };

    int countError (Display* display, XErrorEvent*)
    {
        ++(display == watchedDisplay.load() ? watchedErrors : otherErrors);
        return 0;
    }
}

void standin::ignoreWindowSystemErrors()
{
    XSetErrorHandler (ignoreError);
}

standin::ErrorHandlerWatch::ErrorHandlerWatch()
{
    auto* d = XOpenDisplay (nullptr);
    display = d;
    watchedDisplay = d;
    watchedErrors = 0;
    ::otherErrors = 0;
    previous = reinterpret_cast<void*> (XSetErrorHandler (countError));
}

standin::ErrorHandlerWatch::~ErrorHandlerWatch()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
    watchedDisplay = nullptr;
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

bool standin::ErrorHandlerWatch::isInstalled() const
{
    const auto installed = XSetErrorHandler (countError);
    if (installed != countError)
        XSetErrorHandler (installed);
    return installed == countError;
}

bool standin::ErrorHandlerWatch::errorReachesHandler (unsigned long goneWindow)
{
    auto* d = static_cast<Display*> (display);
    const int before = watchedErrors.load();
    XWindowAttributes attributes {};
    XGetWindowAttributes (d, (Window) goneWindow, &attributes);
    XSync (d, False);
    return watchedErrors.load() == before + 1;
}

int standin::ErrorHandlerWatch::otherErrors()
{
    return ::otherErrors.load();
}
