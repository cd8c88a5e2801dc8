#include "ui/WindowEventQueue.h"

// The framework's X declarations (its display and its bindings to the X
// library) come with the X library's own headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

bool WindowEventQueue::holdsEvents()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void WindowEventQueue::handleWaitingEvents()
{
    // The framework's own reader for its connection: it handles events for
    // as long as the X library has any, read or readable.
    if (auto* display = frameworkDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

std::optional<bool> WindowEventQueue::anyButtonHeld()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return std::nullopt;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x0 = 0, y0 = 0;
    unsigned int mask = 0;
    if (! x->xQueryPointer (display, x->xDefaultRootWindow (display), &root, &child, &rootX, &rootY, &x0, &y0, &mask))
        return std::nullopt;
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

#else

bool WindowEventQueue::holdsEvents() { return false; }
void WindowEventQueue::handleWaitingEvents() {}
std::optional<bool> WindowEventQueue::anyButtonHeld() { return std::nullopt; }

#endif
