#pragma once

// Keeps the clicks of a double click from acting on a page the user never
// saw. A click that changes the page (CALCULATE, a routing-map shape, the
// song badge, "< Back") is often the first of a double click; its second
// press would otherwise land on whatever the new page has in the same spot:
// CALCULATE's second click chose the routing map's Instrument Bus, the
// badge's second click calculated the song again.
//
// The guard is an invisible child laid over the whole editor, always the
// topmost one. After a page change it is "armed": presses land on it, and
// one inside the double-click interval does nothing. The interval is
// measured from the release that changed the page (or from the page change
// itself, when a key changed it), and judged only by the events' own times,
// never by the clock of a message thread that may be running behind: a
// second press handled seconds late still counts as the double click it was.
//
// The guard steps aside at the first real pointer movement past the interval
// (the framework also sends made-up moves at the pointer's last spot after
// layout changes; those carry the handling time and prove nothing). A press
// past the interval that still finds it in place (the pointer jumped to a
// spot and pressed at once, as a touch does, or never moved) is handed on,
// with the rest of its gesture, to what lies under it.
//
// Threads: message thread only; its mouse callbacks run there.

#include <juce_gui_basics/juce_gui_basics.h>

class PageChangeGuard : public juce::Component
{
public:
    // Watches `page`'s mouse events (its own and its children's) to know
    // when a press is under way; the page must outlive the guard's use of it
    // and call arm on every page change.
    explicit PageChangeGuard (juce::Component& page);
    ~PageChangeGuard() override;

    // Starts an interval in which presses on the page do nothing.
    void arm();

    bool isArmed() const noexcept { return armed; }

    // A press on the page (or one of its children) began or ended, at the
    // event's time and screen position; a watcher of the page's mouse events
    // calls these once the component the event went to has handled it.
    void pagePressed (juce::Time eventTime, juce::Point<float> screenPosition);
    void pageReleased (juce::Time eventTime, juce::Point<float> screenPosition);

    // Whether a press at this event time belongs to the interval that began
    // at `armedAt`: the double-click timeout, the framework's own.
    static bool isWithinInterval (juce::Time pressTime, juce::Time armedAt, int intervalMs) noexcept;

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    // The page's events, seen after the component they went to handled them.
    struct PageWatcher : public juce::MouseListener
    {
        explicit PageWatcher (PageChangeGuard& g) : guard (g) {}
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        PageChangeGuard& guard;
    };

    void disarm();
    void pointerSeenAt (const juce::MouseEvent& event);

    juce::Component& page;
    PageWatcher watcher { *this };
    bool armed = false;
    juce::Time armedAt;

    // A press the page is handling now (its release may change the page).
    bool pressUnderWay = false;
    juce::Time pressTime;

    // The release of the press under way when the guard was armed: the
    // moment the page changed, in the events' own clock.
    bool takeNextReleaseTime = false;

    // Where the pointer was last seen: a move event elsewhere is a real one.
    juce::Point<float> lastPointerPosition;

    // Where a press past the interval that landed here goes instead.
    juce::Component::SafePointer<juce::Component> handedOnTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageChangeGuard)
};
