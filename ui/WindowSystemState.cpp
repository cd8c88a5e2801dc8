/*
 * Asks the X server two questions over a private xcb connection: whether a pointer button is down
 * and whether a window is viewable. The public functions go through one shared Connection object,
 * whose constructor loads the library, binds its functions, connects and finds the root window. If
 * a step of that fails, the connection stays null and both questions answer nothing. Each question
 * sends one request and blocks until its reply or error arrives. On other platforms both functions
 * simply return nothing.
 */
#include "ui/WindowSystemState.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <xcb/xcb.h>
 #include <dlfcn.h>

 #include <cstdlib>
 #include <memory>
 #include <type_traits>

namespace
{
    // libxcb is loaded at run time, as the framework loads the X library, so
    // the plug-in needs nothing more at link time. Every request here has a
    // reply, and xcb hands a request's error back through its reply function,
    // never to a handler or to the event queue.
    class Connection
    {
    public:
        Connection()
        {
            library = dlopen ("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;

            // The function's type comes from the member passed in, so each symbol is cast to the
            // signature its header declares. Returns false when the library lacks the symbol.
            const auto bind = [this] (auto& function, const char* name)
            {
                function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));
                return function != nullptr;
            };

            // Stops at the first missing symbol. The connection is still null then, so the members
            // left unbound are never called.
            if (! (bind (connect, "xcb_connect") && bind (disconnect, "xcb_disconnect")
                   && bind (hasError, "xcb_connection_has_error") && bind (getSetup, "xcb_get_setup")
                   && bind (rootsIterator, "xcb_setup_roots_iterator") && bind (nextScreen, "xcb_screen_next")
                   && bind (queryPointer, "xcb_query_pointer") && bind (queryPointerReply, "xcb_query_pointer_reply")
                   && bind (windowAttributes, "xcb_get_window_attributes")
                   && bind (windowAttributesReply, "xcb_get_window_attributes_reply")))
                return;

            int screenNumber = 0;
            auto* c = connect (nullptr, &screenNumber);
            if (c == nullptr)
                return;
            // xcb_connect reports failure through this check rather than by returning null, and
            // even a failed connection must be disconnected to free it.
            if (hasError (c) != 0)
            {
                disconnect (c);
                return;
            }

            auto screens = rootsIterator (getSetup (c));
            // Steps to the display's default screen. With screenNumber 1 and two screens, rem goes
            // from 2 to 1 and data then points at the second.
            for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
                nextScreen (&screens);
            if (screens.rem <= 0)
            {
                disconnect (c);
                return;
            }

            // The connection is stored last, so a non-null connection means that the root and all
            // the function pointers are set.
            root = screens.data->root;
            connection = c;
        }

        ~Connection()
        {
            // Disconnecting calls code inside the library, so it must come before dlclose.
            if (connection != nullptr)
                disconnect (connection);
            if (library != nullptr)
                dlclose (library);
        }

        std::optional<bool> anyHeld() const
        {
            if (connection == nullptr)
                return std::nullopt;

            xcb_generic_error_t* error = nullptr;
            const Reply<xcb_query_pointer_reply_t> reply { queryPointerReply (connection, queryPointer (connection, root), &error) };
            // Takes ownership only after the reply call has filled in the pointer.
            const Reply<xcb_generic_error_t> ownedError { error };
            if (reply == nullptr || error != nullptr)
                return std::nullopt;
            // The mask also carries modifier keys. Shift with button 1 gives 257, and 257 & 1792
            // is 256, so true; Shift alone gives 0, so false.
            return (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
        }

        std::optional<bool> viewable (xcb_window_t window) const
        {
            if (connection == nullptr || window == XCB_WINDOW_NONE)
                return std::nullopt;

            // A window that has gone comes back as an error on this reply.
            xcb_generic_error_t* error = nullptr;
            const Reply<xcb_get_window_attributes_reply_t> reply { windowAttributesReply (connection, windowAttributes (connection, window), &error) };
            const Reply<xcb_generic_error_t> ownedError { error };
            if (reply == nullptr || error != nullptr)
                return std::nullopt;
            return reply->map_state == XCB_MAP_STATE_VIEWABLE;
        }

    private:
        // xcb's replies and errors are the caller's to free.
        struct Free
        {
            void operator() (void* p) const noexcept { std::free (p); }
        };
        template <typename T>
        using Reply = std::unique_ptr<T, Free>;

        void* library = nullptr;
        xcb_connection_t* connection = nullptr;
        xcb_window_t root = XCB_WINDOW_NONE;

        // decltype only reads the declared types, so naming the xcb functions here creates no link
        // dependency.
        decltype (&xcb_connect) connect = nullptr;
        decltype (&xcb_disconnect) disconnect = nullptr;
        decltype (&xcb_connection_has_error) hasError = nullptr;
        decltype (&xcb_get_setup) getSetup = nullptr;
        decltype (&xcb_setup_roots_iterator) rootsIterator = nullptr;
        decltype (&xcb_screen_next) nextScreen = nullptr;
        decltype (&xcb_query_pointer) queryPointer = nullptr;
        decltype (&xcb_query_pointer_reply) queryPointerReply = nullptr;
        decltype (&xcb_get_window_attributes) windowAttributes = nullptr;
        decltype (&xcb_get_window_attributes_reply) windowAttributesReply = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };

    const Connection& connection()
    {
        // Built once, on the first question. A failed setup is kept too, so later questions return
        // nothing without trying again.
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
    // The framework's handle is the X window's id, which xcb names the same.
    return connection().viewable ((xcb_window_t) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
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
