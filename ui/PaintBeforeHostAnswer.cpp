#include "ui/PaintBeforeHostAnswer.h"

void PaintBeforeHostAnswer::handleAsyncUpdate()
{
    // The window's own paint, with whatever is dirty: the new size made all
    // of it dirty, unless a paint since then has already been made.
    if (auto* peer = component.getPeer())
        peer->performAnyPendingRepaintsNow();
}
