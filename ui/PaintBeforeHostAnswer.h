#pragma once

// Makes sure the window can paint without sending its size to the window
// system again once the host may be answering a size request.
//
// Rule: right before the editor asks its host for a new size, its window
// paints once (a single pixel), so that it holds a back buffer when the
// request goes out. On X11 the framework lets a window's back buffer go after
// three seconds without a paint, and the paint that makes a new one sends the
// framework's own record of the window's size to the window system again; a
// host that answers from its own connection (an LV2 host sizing the plug-in's
// window to the area it keeps) would have that resend land over its answer.
// With the buffer made before the request, every resend comes before it, and
// the buffer cannot go before the new page's paint: the framework only lets
// it go while nothing waits to be painted, and the new size leaves the whole
// window waiting. Painting is synchronous, so no host can answer in between.
// What it paints is a whole page: a page change sets the main editor's size
// last, once the new page's controls show.
//
// Threads: message thread only, called where the request is made.

#include <juce_gui_basics/juce_gui_basics.h>

namespace PaintBeforeHostAnswer
{
    // The window's content is about to ask its host for a new size.
    void beforeSizeRequest (juce::Component& windowContent);
}
