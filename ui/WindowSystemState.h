#pragma once

// What the window system itself says about the pointer's buttons and about a
// window, asked on a connection to the display of the plug-in's own.
//
// Rule: a question changes nothing of the host's process or of the
// framework. The framework's own question for the buttons would rewrite its
// record of them while older events still wait in its queue, so the
// framework's connection is not used; and a question about a window that has
// gone is an error reported to the question alone (xcb hands it back with the
// reply), so no process-wide error handler is involved. The connection is
// opened on first use and kept for the life of the process.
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
    // system cannot be asked or the window is unknown or gone.
    std::optional<bool> isViewable (void* nativeWindow);
}
