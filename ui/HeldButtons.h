#pragma once

// Whether a mouse button is held down right now, asked of the window system
// itself.
//
// The framework has a question of its own for this, but asking it also
// rewrites the framework's record of the buttons with the answer, and events
// still waiting to be handled would then be read against a later state: a
// drag whose last moves and release are still queued would end at its first
// queued move. This asks on a connection to the display of its own (opened
// on first use, kept for the life of the process), so the framework's record
// and its queue stay as they are.
//
// Threads: message thread only.

#include <optional>

namespace HeldButtons
{
    // True while any of the first three buttons is down; nothing where the
    // window system cannot be asked (no X display, or another platform).
    std::optional<bool> anyHeldNow();
}
