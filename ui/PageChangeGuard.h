#pragma once

// Keeps the clicks of a double click from acting on a page the user never
// saw. A click that changes the page (CALCULATE, a routing-map shape, the
// song badge, "< Back") is often the first of a double click; its second
// press would otherwise land on whatever the new page has in the same spot:
// CALCULATE's second click chose the routing map's Instrument Bus, the
// badge's second click calculated the song again.
//
// The framework already counts multi-clicks, from the presses' own times and
// places (MouseEvent::getNumberOfClicks: within the double-click timeout and
// 8 pixels of the press before, in one window), so a message thread that
// runs behind never changes the count. The rule is that count alone: a press
// that is a later click of a multi-click begun before the last page change
// does nothing, its drag and release included. Every other event goes
// through the framework's dispatch untouched.
//
// The blocking is the framework's own: from a page change until the next
// press that begins a click of its own, the guard is the modal component,
// and it lets every event through except those of a press it swallows. It
// has no size, draws nothing and takes no clicks or keys; it is visible
// exactly while it is armed, and hiding it ends the modal state without
// bringing any window to the front.
//
// Threads: message thread only; the framework asks it about events there.

#include <juce_gui_basics/juce_gui_basics.h>

class PageChangeGuard : public juce::Component
{
public:
    // Guards the events of `page` and its children; the guard must be one of
    // those children.
    explicit PageChangeGuard (juce::Component& page);

    // The page changed: the later clicks of a multi-click begun so far do
    // nothing. Only a page that is on screen is guarded.
    void pageChanged();

    bool isArmed() const;

    // Whether press number `press` (the desktop's count of presses), the
    // `clicks`-th of a multi-click, belongs to one that began with a press
    // counted no later than `pressesAtChange`.
    static bool continuesAMultiClickFrom (int press, int clicks, int pressesAtChange) noexcept;

    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void inputAttemptWhenModal() override {}

private:
    void disarm();

    juce::Component& page;

    // The desktop's press count at the last page change, and the last press
    // judged since.
    int pressesAtChange = 0;
    int lastPressJudged = 0;

    // The press being swallowed, and whether its release is still to come.
    int swallowedPress = -1;
    bool swallowedReleaseToCome = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageChangeGuard)
};
