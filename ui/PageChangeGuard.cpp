#include "ui/PageChangeGuard.h"

#include <cmath>

PageChangeGuard::PageChangeGuard (juce::Component& pageToGuard)
    : page (pageToGuard)
{
    setName ("pageChangeGuard");
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false);
    page.addMouseListener (&watcher, true);
}

PageChangeGuard::~PageChangeGuard()
{
    page.removeMouseListener (&watcher);
}

bool PageChangeGuard::continuesThePressBefore (juce::Time pressTime, juce::Point<float> pressAt, juce::ModifierKeys pressButtons,
                                               juce::Time beforeTime, juce::Point<float> beforeAt, juce::ModifierKeys beforeButtons,
                                               bool touch) noexcept
{
    const float tolerance = touch ? 25.0f : 8.0f;
    return pressTime - beforeTime < juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout())
        && std::abs (pressAt.x - beforeAt.x) < tolerance
        && std::abs (pressAt.y - beforeAt.y) < tolerance
        && pressButtons.withOnlyMouseButtons() == beforeButtons.withOnlyMouseButtons();
}

void PageChangeGuard::parentSizeChanged()
{
    setBounds (page.getLocalBounds());
}

void PageChangeGuard::pageChanged()
{
    setBounds (page.getLocalBounds());
    armed = page.isShowing();
}

void PageChangeGuard::disarm()
{
    armed = false;
}

bool PageChangeGuard::hitTest (int x, int y)
{
    if (! armed)
        return false;

    // Only a press on its way in: the window system has reported the button
    // down, the framework has not taken the press yet. The press before it
    // must be this page's (a press elsewhere breaks any multi-click), and
    // near enough to be continued.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || source.isDragging()
        || juce::Desktop::getInstance().getMouseButtonClickCounter() != lastPressHere)
        return false;

    const auto at = localPointToGlobal (juce::Point<int> (x, y)).toFloat();
    const auto before = source.getLastMouseDownPosition();
    const float tolerance = source.isTouch() ? 25.0f : 8.0f;
    return std::abs (at.x - before.x) < tolerance + 1.0f && std::abs (at.y - before.y) < tolerance + 1.0f;
}

void PageChangeGuard::mouseEnter (const juce::MouseEvent& event)
{
    // The pointer is only ever handed to the guard with a press on its way
    // in; the event carries the press's time and place.
    if (! armed)
        return;

    const auto& source = event.source;
    if (continuesThePressBefore (event.eventTime, localPointToGlobal (event.position), juce::ModifierKeys::currentModifiers,
                                 source.getLastMouseDownTime(), source.getLastMouseDownPosition(), lastPressButtons,
                                 source.isTouch()))
        return;

    disarm();
    giveThePointerBack (event);
}

void PageChangeGuard::giveThePointerBack (const juce::MouseEvent& event)
{
    // The same spot and time with no button down: the framework looks again
    // for what lies under the pointer and finds what the guard covered, and
    // the press on its way in goes there.
    if (auto* peer = getPeer())
        peer->handleMouseEvent (event.source.getType(), peer->globalToLocal (localPointToGlobal (event.position)),
                                juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                event.eventTime.toMilliseconds(), {}, event.source.getIndex());
}

void PageChangeGuard::PressWatcher::mouseDown (const juce::MouseEvent& event)
{
    guard.lastPressHere = juce::Desktop::getInstance().getMouseButtonClickCounter();
    guard.lastPressButtons = event.mods.withOnlyMouseButtons();

    // A press the guard did not take is a click of its own on the new page.
    if (event.eventComponent != &guard)
        guard.disarm();
}
