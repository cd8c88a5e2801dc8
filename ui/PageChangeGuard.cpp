#include "ui/PageChangeGuard.h"

PageChangeGuard::PageChangeGuard (juce::Component& pageToGuard)
    : page (pageToGuard)
{
    setName ("pageChangeGuard");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setVisible (false);
}

bool PageChangeGuard::continuesAMultiClickFrom (int press, int clicks, int pressesAtChange) noexcept
{
    // The multi-click's first press is clicks - 1 presses before this one.
    return clicks > 1 && press - (clicks - 1) <= pressesAtChange;
}

bool PageChangeGuard::isArmed() const
{
    return isCurrentlyModal (false);
}

void PageChangeGuard::pageChanged()
{
    pressesAtChange = juce::Desktop::getInstance().getMouseButtonClickCounter();
    lastPressJudged = pressesAtChange;
    swallowedPress = -1;
    swallowedReleaseToCome = false;

    if (page.isShowing() && ! isCurrentlyModal (false))
        enterModalState (false);
}

void PageChangeGuard::disarm()
{
    // Hidden, the guard stops being modal; exitModalState would also bring
    // the other modal windows of the process to the front.
    setVisible (false);
}

bool PageChangeGuard::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Other windows' events are theirs.
    if (target == nullptr || ! (target == &page || page.isParentOf (target)))
        return true;

    auto& desktop = juce::Desktop::getInstance();
    const auto mouse = desktop.getMainMouseSource();
    const int press = desktop.getMouseButtonClickCounter();

    // A new press is judged when its own event asks, while the framework's
    // count of its clicks still holds (it turns to 1 once a press has been
    // held or dragged).
    if (press != lastPressJudged)
    {
        lastPressJudged = press;
        if (! continuesAMultiClickFrom (press, mouse.getNumberOfMultipleClicks(), pressesAtChange))
        {
            disarm();
            return true;
        }
        swallowedPress = press;
        swallowedReleaseToCome = true;
    }

    if (press != swallowedPress)
        return true;

    // The swallowed press and its drag; then its release, which is the
    // first event asked about once the button is up.
    if (mouse.isDragging())
        return false;
    if (swallowedReleaseToCome)
    {
        swallowedReleaseToCome = false;
        return false;
    }
    return true;
}
