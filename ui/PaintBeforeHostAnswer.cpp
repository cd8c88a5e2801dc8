#include "ui/PaintBeforeHostAnswer.h"

void PaintBeforeHostAnswer::beforeSizeRequest (juce::Component& component)
{
    // One pixel is enough for the window to make its back buffer; whatever
    // else waits to be drawn is drawn with it.
    if (auto* peer = component.getPeer())
    {
        component.repaint (0, 0, 1, 1);
        peer->performAnyPendingRepaintsNow();
    }
}
