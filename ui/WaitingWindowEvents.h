#pragma once

// Makes sure that no event of the user's waits for some later event: the
// framework reads X events when its connection's socket has data, and events
// that some other wait on the connection has already taken off the socket
// (WindowEventQueue) would otherwise sit unhandled until the next one comes.
//
// Rule: at every frame of the editor's window, events found waiting are
// handed to the framework's own handling in a turn of the message loop of
// their own, right after that frame's work. The framework's frames are where
// its own waits happen (its check for a finished paint), so whatever one
// leaves waiting is handled before the next; whatever anything else leaves
// waiting, within a frame.
//
// Threads: message thread only; the frame callback and the handling run
// there.

#include <juce_gui_basics/juce_gui_basics.h>

class WaitingWindowEvents : private juce::AsyncUpdater
{
public:
    // Watches the frames of the window that shows `editor`; the editor must
    // outlive this object.
    explicit WaitingWindowEvents (juce::Component& editor);
    ~WaitingWindowEvents() override;

private:
    void handleAsyncUpdate() override;

    juce::VBlankAttachment frames;

    JUCE_DECLARE_NON_COPYABLE (WaitingWindowEvents)
};
