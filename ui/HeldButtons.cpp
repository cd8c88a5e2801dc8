/*
 * Reads the pointer's button state from the X server through one connection that the first call
 * builds and later calls reuse. The constructor loads the library, looks up four functions and
 * opens the display; a failure at any step leaves display null, and queries then answer nullopt.
 */
#include "ui/HeldButtons.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <dlfcn.h>

namespace
{
    // The X library is loaded as the framework loads it, at run time, so the
    // plug-in needs nothing more at link time.
    class Connection
    {
    public:
        Connection()
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;

            openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (dlsym (library, "XCloseDisplay"));
            rootWindow = reinterpret_cast<decltype (&XDefaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));
            queryPointer = reinterpret_cast<decltype (&XQueryPointer)> (dlsym (library, "XQueryPointer"));

            // Opening only with all four pointers found lets anyHeld and the destructor test
            // display alone before calling through them.
            if (openDisplay != nullptr && closeDisplay != nullptr && rootWindow != nullptr && queryPointer != nullptr)
                display = openDisplay (nullptr);
        }

        ~Connection()
        {
            // The display closes first, because closeDisplay points into the library that dlclose
            // may unload.
            if (display != nullptr)
                closeDisplay (display);
            if (library != nullptr)
                dlclose (library);
        }

        std::optional<bool> anyHeld() const
        {
            if (display == nullptr)
                return std::nullopt;

            Window root, child;
            int rootX, rootY, x, y;
            unsigned int mask = 0;
            // False means the pointer is on another screen than this root window, so it counts as
            // unknown, not as released.
            if (! queryPointer (display, rootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask))
                return std::nullopt;
            // The mask also carries modifier keys: Shift with button 1 gives 1 + 256 = 257, which
            // passes; Shift alone gives 1, which does not.
            return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        }

    private:
        void* library = nullptr;
        Display* display = nullptr;
        decltype (&XOpenDisplay) openDisplay = nullptr;
        decltype (&XCloseDisplay) closeDisplay = nullptr;
        decltype (&XDefaultRootWindow) rootWindow = nullptr;
        decltype (&XQueryPointer) queryPointer = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };
}

std::optional<bool> HeldButtons::anyHeldNow()
{
    // A failed first attempt is kept too, so it is not retried.
    static const Connection connection;
    return connection.anyHeld();
}

#else

std::optional<bool> HeldButtons::anyHeldNow()
{
    return std::nullopt;
}

#endif
