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

    // The interval ends with the first event past it. Only when no event
    // comes at all (a pointer resting where the page changed) does the clock
    // end it, and late: a message thread that runs behind may still hold the
    // second press of a double click, and it must find the guard in place.
    startTimer (fallbackFactor * juce::MouseEvent::getDoubleClickTimeout());
}

void PageChangeGuard::disarm()
{
    armed = false;
    takeNextReleaseTime = false;
    stopTimer();

    // Whatever lies under a resting pointer gets it back (hover, cursor)
    // without waiting for the pointer to move.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (! mouse.isDragging())
        mouse.triggerFakeMove();
}

void PageChangeGuard::timerCallback()
{
    disarm();
}

void PageChangeGuard::endIntervalIfPast (const juce::MouseEvent& event)
{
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
    endIntervalIfPast (event);
}

void PageChangeGuard::mouseEnter (const juce::MouseEvent& event)
{
    endIntervalIfPast (event);
}

void PageChangeGuard::mouseDown (const juce::MouseEvent& event)
{
    handedOnTo = nullptr;

    // Inside the interval: the second press of a double click, swallowed
    // with the rest of its gesture (also when the clock ended the interval
    // while this press waited in a busy message thread's queue).
    const bool inInterval = isWithinInterval (event.eventTime, armedAt, juce::MouseEvent::getDoubleClickTimeout());
    endIntervalIfPast (event);
    if (inInterval)
        return;

    // Past it, the press is the user's next click: what lies under it gets
    // it as the framework would have given it, the keyboard focus first.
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

void PageChangeGuard::pagePressed (juce::Time eventTime)
{
    pressUnderWay = true;
    pressTime = eventTime;
}

void PageChangeGuard::pageReleased (juce::Time eventTime)
{
    if (takeNextReleaseTime)
    {
        takeNextReleaseTime = false;
        armedAt = eventTime;
    }
    pressUnderWay = false;
}

void PageChangeGuard::PageWatcher::mouseDown (const juce::MouseEvent& event)
{
    guard.pagePressed (event.eventTime);
}

void PageChangeGuard::PageWatcher::mouseUp (const juce::MouseEvent& event)
{
    guard.pageReleased (event.eventTime);
}
