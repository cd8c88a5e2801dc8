#pragma once

// The framework's own connection to the X server, and the events it has read
// off that connection without handling them yet.
//
// The framework handles X events when its connection's socket has data to
// read. A request that waits for a reply on that connection anywhere else
// (the framework's check for a finished paint on its frame timer, a window's
// geometry, a question about the pointer) reads every event that came before
// the reply off the socket into the X library's queue. The socket is empty
// then, so those events wait unhandled until some later event makes it
// readable again: a click that acts only once the pointer next moves.
//
// Rule: events waiting in that queue are handed to the framework's own
// handling, exactly as the socket's data would have been.
//
// Threads: message thread only, like the framework's own X calls.

#include <optional>

namespace WindowEventQueue
{
    // Whether events wait in the queue, read but not handled. Makes no
    // request.
    bool holdsEvents();

    // Hands every waiting event to the framework's own handling now. What
    // they do may delete any component, the caller's included.
    void handleWaitingEvents();

    // Whether any of the first three buttons is down, asked on the
    // framework's connection without touching the framework's record of the
    // buttons. Every event the server sent before answering then waits in
    // the queue (or has been handled). Nothing where there is no X display.
    std::optional<bool> anyButtonHeld();
}
