#pragma once

// Once the editor has asked its host for a new size, its window paints once
// more while it is still the plug-in's turn, before the host can answer.
//
// Why: on X11 the framework lets a window's back buffer go after three
// seconds without a paint, and the paint that makes a new one sends the
// window's size to the window system again, from the framework's own record
// of it. An LV2 host built on suil's GTK wrapper (jalv) answers a size
// request by sizing the plug-in's window to the area it keeps for it (its
// window grows but never shrinks), on its own X connection. When an idle
// editor changes pages, the first paint of the new page can come after that
// answer was sent but before it was read: it sends the requested size again
// over the answer, the window system keeps the requested size (so the
// framework sees no change when it reads the answer), and the host answers
// no more, since the size asked for has not changed. The page would sit in
// the top-left corner of the host's area. Painting before the host's turn
// puts that resend before the answer, where it does no harm.
//
// Threads: message thread only. The paint is posted rather than done at
// once, so that it shows the page as the current event leaves it; inside an
// LV2 host the framework's loop runs from the host's idle call and handles
// every posted message before it hands the thread back to the host. Where
// the window has nothing left to paint, a paint has already been made and
// the back buffer is there.

#include <juce_gui_basics/juce_gui_basics.h>

class PaintBeforeHostAnswer : private juce::AsyncUpdater
{
public:
    explicit PaintBeforeHostAnswer (juce::Component& windowContent) : component (windowContent) {}
    ~PaintBeforeHostAnswer() override { cancelPendingUpdate(); }

    // The component has just asked its host for a new size.
    void sizeRequested() { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override;

    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (PaintBeforeHostAnswer)
};
