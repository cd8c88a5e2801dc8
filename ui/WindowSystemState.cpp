#include "ui/WindowSystemState.h"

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
            windowAttributes = reinterpret_cast<decltype (&XGetWindowAttributes)> (dlsym (library, "XGetWindowAttributes"));
            setErrorHandler = reinterpret_cast<decltype (&XSetErrorHandler)> (dlsym (library, "XSetErrorHandler"));
            sync = reinterpret_cast<decltype (&XSync)> (dlsym (library, "XSync"));

            if (openDisplay != nullptr && closeDisplay != nullptr && rootWindow != nullptr && queryPointer != nullptr
                && windowAttributes != nullptr && setErrorHandler != nullptr && sync != nullptr)
                display = openDisplay (nullptr);
        }

        ~Connection()
        {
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
            if (! queryPointer (display, rootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask))
                return std::nullopt;
            return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        }

        std::optional<bool> viewable (::Window window) const
        {
            if (display == nullptr || window == 0)
                return std::nullopt;

            // A window that went away in the meantime is an error the
            // server reports; only this question may see it, and Xlib's
            // handler is the process's own, so it is set around the question
            // alone (message thread only, as every caller here).
            XWindowAttributes attributes {};
            errorSeen = false;
            sync (display, False);
            const auto previous = setErrorHandler (noteError);
            const auto ok = windowAttributes (display, window, &attributes);
            sync (display, False);
            setErrorHandler (previous);
            if (ok == 0 || errorSeen)
                return std::nullopt;
            return attributes.map_state == IsViewable;
        }

    private:
        static int noteError (Display*, XErrorEvent*)
        {
            errorSeen = true;
            return 0;
        }
        static inline bool errorSeen = false;

        void* library = nullptr;
        Display* display = nullptr;
        decltype (&XOpenDisplay) openDisplay = nullptr;
        decltype (&XCloseDisplay) closeDisplay = nullptr;
        decltype (&XDefaultRootWindow) rootWindow = nullptr;
        decltype (&XQueryPointer) queryPointer = nullptr;
        decltype (&XGetWindowAttributes) windowAttributes = nullptr;
        decltype (&XSetErrorHandler) setErrorHandler = nullptr;
        decltype (&XSync) sync = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };
}

namespace
{
    const Connection& connection()
    {
        static const Connection c;
        return c;
    }
}

std::optional<bool> WindowSystemState::anyButtonHeld()
{
    return connection().anyHeld();
}

std::optional<bool> WindowSystemState::isViewable (void* nativeWindow)
{
    return connection().viewable ((::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
}

#else

std::optional<bool> WindowSystemState::anyButtonHeld()
{
    return std::nullopt;
}

std::optional<bool> WindowSystemState::isViewable (void*)
{
    return std::nullopt;
}

#endif
