#pragma once

// When a press and its release make a click, for the editor's own clickable
// surfaces (routing-map shapes, the song badge). The framework's
// mouseWasDraggedSinceMouseDown() also says "dragged" for a press held longer
// than 300 ms without moving, which turned a slow, deliberate click into
// nothing; here only movement counts.
//
// Threads: message thread only, like the mouse events it reads.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ClickGesture
{
    // The framework's drag distance: a pointer that went this far (in screen
    // pixels) from where it was pressed made a drag.
    constexpr float dragDistance = 4.0f;

    // True when the pointer stayed within the drag distance for the whole
    // press, however long it lasted, and was released there. The source
    // remembers the whole press; the event's own positions cover a release
    // that was never preceded by a real press (a synthesised event).
    inline bool isClick (const juce::MouseEvent& release)
    {
        return ! release.source.hasMovedSignificantlySincePressed()
            && release.mouseDownPosition.getDistanceFrom (release.position) < dragDistance;
    }
}
