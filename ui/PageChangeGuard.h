#pragma once

// Keeps the clicks of a double click from acting on a page the user never
// saw. A click that changes the page (CALCULATE, a routing-map shape, the
// song badge, "< Back") is often the first of a double click; its second
// press would otherwise land on whatever the new page has in the same spot:
// CALCULATE's second click chose the routing map's Instrument Bus, the
// badge's second click calculated the song again.
//
// The guard is an invisible child laid over the whole editor, always the
// topmost one. After a page change it is "armed" for the double-click
// interval: presses then land on it and do nothing. Whether a press is inside
// the interval is judged by the events' own times, so a busy message thread
// that handles the second press late still counts it as the double click it
// was. The interval is measured from the release that changed the page (or
// from the page change itself, when a key changed it). The framework picks
// the component a press goes to at the pointer's last move, so a pointer
// that jumps to a spot and presses at once (a touch, a pen) may still find
// the guard there after the interval: such a press, and the rest of its
// gesture, is handed on to what lies under it.
//
// Threads: message thread only; its timer and mouse callbacks run there.

#include <juce_gui_basics/juce_gui_basics.h>

class PageChangeGuard : public juce::Component,
                        private juce::Timer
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
    // event's time; a watcher of the page's mouse events calls these once the
    // component the event went to has handled it.
    void pagePressed (juce::Time eventTime);
    void pageReleased (juce::Time eventTime);

    // Whether a press at this event time belongs to the interval that began
    // at `armedAt`: the double-click timeout, the framework's own.
    static bool isWithinInterval (juce::Time pressTime, juce::Time armedAt, int intervalMs) noexcept;

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // With no mouse event to end it, the interval ends after this many
    // double-click timeouts of wall time.
    static constexpr int fallbackFactor = 5;

private:
    // The page's events, seen after the component they went to handled them.
    struct PageWatcher : public juce::MouseListener
    {
        explicit PageWatcher (PageChangeGuard& g) : guard (g) {}
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        PageChangeGuard& guard;
    };

    void timerCallback() override;
    void disarm();
    void endIntervalIfPast (const juce::MouseEvent& event);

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

    // Where a press past the interval that landed here goes instead.
    juce::Component::SafePointer<juce::Component> handedOnTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageChangeGuard)
};
