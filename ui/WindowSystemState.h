#pragma once

// What the window system itself says about the pointer's buttons and about
// a window, asked on a connection to the display of its own.
//
// The framework has a question of its own for the buttons, but asking it
// also rewrites the framework's record of the buttons with the answer, and
// events still waiting to be handled would then be read against a later
// state. The connection here is opened on first use and kept for the life of
// the process, so the framework's record and its queue stay as they are.
//
// Threads: message thread only.

#include <optional>

namespace WindowSystemState
{
    // True while any of the first three buttons is down; nothing where the
    // window system cannot be asked (no X display, or another platform).
    std::optional<bool> anyButtonHeld();

    // Whether the native window can be seen, so that the pointer's events
    // can reach it: false while it or a window around it is unmapped (a host
    // that hides its window instead of closing it); nothing where the window
    // system cannot be asked or the window is unknown.
    std::optional<bool> isViewable (void* nativeWindow);
}
