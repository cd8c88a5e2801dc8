#include "ui/WaitingWindowEvents.h"

#include "ui/WindowEventQueue.h"

WaitingWindowEvents::WaitingWindowEvents (juce::Component& editor)
    : frames (&editor, [this]
      {
          // Called before the frame's own work: what that work takes off the
          // socket is seen at the next frame.
          if (WindowEventQueue::holdsEvents())
              triggerAsyncUpdate();
      })
{
}

WaitingWindowEvents::~WaitingWindowEvents()
{
    cancelPendingUpdate();
}

void WaitingWindowEvents::handleAsyncUpdate()
{
    // May delete the editor and this object with it: nothing after.
    WindowEventQueue::handleWaitingEvents();
}
