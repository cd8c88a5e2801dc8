#pragma once

// Keeps the later clicks of a double click that changed the editor's page
// from acting on the new page. A click that changes the page (CALCULATE, a
// routing-map shape, the song badge, "< Back", Return in the tempo field) is
// often the first of a double click; its second press would otherwise land
// on whatever the new page has in the same spot.
//
// The rule is the framework's multi-click rule: a press is a later click of
// a multi-click when it comes within the double-click timeout of the press
// before it, within the framework's position tolerance of it, with the same
// buttons, in the same window. Such a press, when the multi-click began no
// later than the last page change, does nothing: its drag and release
// included. Any other press in the editor ends the guard and goes where it
// would have gone. A press in another window breaks a multi-click, as in the
// framework's own count, so the guard never needs to know about other
// windows, and nothing it does reaches their events or the process's modal
// state: it only ever takes a press of its own editor.
//
// How: the guard is a child of the page, above every other child, that takes
// no hover and no keys. While armed it claims the hit test of a press that
// may continue the last press (the press arrives with its button down and
// the framework asks who is under the pointer before it registers the press)
// and so is told of the press's arrival, with its time, before anything is
// given the press. There it judges the press by the rule above: a
// continuation is kept and swallowed; anything else makes the guard step
// aside at once, and the pointer is handed back to the page at the same
// spot and time, so the press goes where it would have gone.
//
// Threads: message thread only; the framework asks and tells it about
// events there.

#include <juce_gui_basics/juce_gui_basics.h>

class PageChangeGuard : public juce::Component
{
public:
    // Guards `page` and its children; the guard must be one of those children.
    explicit PageChangeGuard (juce::Component& page);
    ~PageChangeGuard() override;

    // The page changed: the later clicks of a multi-click begun so far do
    // nothing. Only a page that is on screen is guarded.
    void pageChanged();

    bool isArmed() const noexcept { return armed; }

    // Whether a press continues a multi-click the press before it began: the
    // framework's rule, from the two presses' times, places and buttons.
    static bool continuesThePressBefore (juce::Time pressTime, juce::Point<float> pressAt, juce::ModifierKeys pressButtons,
                                         juce::Time beforeTime, juce::Point<float> beforeAt, juce::ModifierKeys beforeButtons,
                                         bool touch) noexcept;

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void parentSizeChanged() override;

private:
    // Every press in the page, the guard's own included.
    struct PressWatcher : juce::MouseListener
    {
        explicit PressWatcher (PageChangeGuard& g) : guard (g) {}
        void mouseDown (const juce::MouseEvent& event) override;
        PageChangeGuard& guard;
    };

    void disarm();

    // Hands the pointer back to whatever lies under it now that the guard
    // claims nothing.
    void giveThePointerBack (const juce::MouseEvent& event);

    juce::Component& page;
    PressWatcher watcher { *this };
    bool armed = false;

    // The desktop's number of the last press in this page, and its buttons.
    int lastPressHere = -1;
    juce::ModifierKeys lastPressButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageChangeGuard)
};
