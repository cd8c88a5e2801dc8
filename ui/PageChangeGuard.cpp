#include "ui/PageChangeGuard.h"

PageChangeGuard::PageChangeGuard (juce::Component& pageToGuard)
    : page (pageToGuard)
{
    setName ("pageChangeGuard");
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    page.addMouseListener (&watcher, true);
}

PageChangeGuard::~PageChangeGuard()
{
    page.removeMouseListener (&watcher);
}

bool PageChangeGuard::isWithinInterval (juce::Time pressTime, juce::Time armedAt, int intervalMs) noexcept
{
    return (pressTime - armedAt).inMilliseconds() < intervalMs;
}

void PageChangeGuard::arm()
{
    armed = true;

    // Changed by the release of a press (a click): the interval starts at
    // that release, whose time the watcher takes as soon as the component
    // that handled it is done. Until then the press stands in for it.
    takeNextReleaseTime = pressUnderWay;
    armedAt = pressUnderWay ? pressTime : juce::Time::getCurrentTime();
}

void PageChangeGuard::disarm()
{
    armed = false;
    takeNextReleaseTime = false;

    // Whatever lies under the pointer gets it back (hover, cursor) at once.
    // Safe: every press from now on is later than this move, so past the
    // interval too.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (! mouse.isDragging())
        mouse.triggerFakeMove();
}

void PageChangeGuard::pointerSeenAt (const juce::MouseEvent& event)
{
    // Only a move to somewhere else is the user's: the framework's own
    // moves (after a layout change) repeat the last spot, stamped with the
    // time they are handled.
    const auto position = event.getScreenPosition().toFloat();
    if (position == lastPointerPosition)
        return;
    lastPointerPosition = position;

    if (armed && ! takeNextReleaseTime
        && ! isWithinInterval (event.eventTime, armedAt, juce::MouseEvent::getDoubleClickTimeout()))
        disarm();
}

bool PageChangeGuard::hitTest (int, int)
{
    return armed;
}

void PageChangeGuard::mouseMove (const juce::MouseEvent& event)
{
    pointerSeenAt (event);
}

void PageChangeGuard::mouseEnter (const juce::MouseEvent& event)
{
    pointerSeenAt (event);
}

void PageChangeGuard::mouseDown (const juce::MouseEvent& event)
{
    handedOnTo = nullptr;

    // Inside the interval: the second press of a double click, swallowed
    // with the rest of its gesture.
    if (isWithinInterval (event.eventTime, armedAt, juce::MouseEvent::getDoubleClickTimeout()))
        return;

    // Past it, the press is the user's next click: what lies under it gets
    // it as the framework would have given it, the keyboard focus first.
    armed = false;
    takeNextReleaseTime = false;
    auto* target = page.getComponentAt (page.getLocalPoint (this, event.position));
    if (target == nullptr || target == this)
        return;

    handedOnTo = target;
    if (target->getMouseClickGrabsKeyboardFocus())
        target->grabKeyboardFocus();
    if (auto* t = handedOnTo.getComponent())
        t->mouseDown (event.getEventRelativeTo (t));
}

void PageChangeGuard::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* t = handedOnTo.getComponent())
        t->mouseDrag (event.getEventRelativeTo (t));
}

void PageChangeGuard::mouseUp (const juce::MouseEvent& event)
{
    if (auto* t = handedOnTo.getComponent())
    {
        handedOnTo = nullptr;
        t->mouseUp (event.getEventRelativeTo (t));
    }
}

void PageChangeGuard::pagePressed (juce::Time eventTime, juce::Point<float> screenPosition)
{
    pressUnderWay = true;
    pressTime = eventTime;
    lastPointerPosition = screenPosition;
}

void PageChangeGuard::pageReleased (juce::Time eventTime, juce::Point<float> screenPosition)
{
    if (takeNextReleaseTime)
    {
        takeNextReleaseTime = false;
        armedAt = eventTime;
    }
    pressUnderWay = false;
    lastPointerPosition = screenPosition;
}

void PageChangeGuard::PageWatcher::mouseDown (const juce::MouseEvent& event)
{
    guard.pagePressed (event.eventTime, event.getScreenPosition().toFloat());
}

void PageChangeGuard::PageWatcher::mouseUp (const juce::MouseEvent& event)
{
    guard.pageReleased (event.eventTime, event.getScreenPosition().toFloat());
}
