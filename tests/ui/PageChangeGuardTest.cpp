// The guard that keeps a double click's second press off the page it opened:
// which presses it swallows and which it hands on, judged by the events' own
// times, measured from the release that changed the page.

#include "ui/PageChangeGuard.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // Something on the page that records the mouse calls it gets.
    struct Target : juce::Component
    {
        juce::StringArray calls;
        void mouseDown (const juce::MouseEvent& e) override { calls.add ("down " + e.position.toString()); }
        void mouseDrag (const juce::MouseEvent& e) override { calls.add ("drag " + e.position.toString()); }
        void mouseUp (const juce::MouseEvent& e) override { calls.add ("up " + e.position.toString()); }
    };

    struct Page
    {
        juce::Component page;
        Target target;
        PageChangeGuard guard { page };

        Page()
        {
            page.setBounds (0, 0, 200, 100);
            page.setVisible (true);
            target.setBounds (100, 50, 50, 30);
            page.addAndMakeVisible (target);
            page.addAndMakeVisible (guard);
            guard.setBounds (page.getLocalBounds());
        }

        juce::MouseEvent eventAt (juce::Point<float> position, juce::Time time, juce::Time downTime)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &guard, &guard, time, position, downTime, 1, false);
        }

        // A click on the guard, the press at `pressTime` and the release 60 ms
        // later: what the target got.
        juce::String clickAt (juce::Point<float> position, juce::Time pressTime)
        {
            target.calls.clear();
            const auto release = pressTime + juce::RelativeTime::milliseconds (60);
            guard.mouseDown (eventAt (position, pressTime, pressTime));
            guard.mouseDrag (eventAt (position + juce::Point<float> (1.0f, 0.0f), release, pressTime));
            guard.mouseUp (eventAt (position, release, pressTime));
            return target.calls.joinIntoString (", ");
        }
    };

    juce::Time at (int ms) { return juce::Time (1'000'000 + ms); }
}

TEST (PageChangeGuard, TheIntervalIsTheFrameworksDoubleClickTimeout)
{
    const int t = juce::MouseEvent::getDoubleClickTimeout();
    EXPECT_TRUE (PageChangeGuard::isWithinInterval (at (0), at (0), t));
    EXPECT_TRUE (PageChangeGuard::isWithinInterval (at (t - 1), at (0), t));
    EXPECT_FALSE (PageChangeGuard::isWithinInterval (at (t), at (0), t));
    // A press stamped before the page change (a queue handled late) is the
    // double click's own.
    EXPECT_TRUE (PageChangeGuard::isWithinInterval (at (-50), at (0), t));
}

TEST (PageChangeGuard, SwallowsTheSecondPressOfTheClickThatChangedThePage)
{
    const int t = juce::MouseEvent::getDoubleClickTimeout();
    Page p;
    EXPECT_FALSE (p.guard.hitTest (10, 10)); // nothing to guard yet

    // The click that changes the page: pressed at 0, the page changes while
    // its release (at 300) is handled.
    p.guard.pagePressed (at (0), { 120.0f, 60.0f });
    p.guard.arm();
    p.guard.pageReleased (at (300), { 120.0f, 60.0f });
    EXPECT_TRUE (p.guard.isArmed());
    EXPECT_TRUE (p.guard.hitTest (10, 10));

    // The interval runs from the release: a press at 300 + t - 1 is still
    // the double click's second, although it came later than t after the
    // first press.
    EXPECT_EQ (p.clickAt ({ 120.0f, 60.0f }, at (300 + t - 1)), "");
    EXPECT_TRUE (p.guard.isArmed());

    // A press past it is the user's next click: the target gets the whole
    // gesture, in its own coordinates, and the guard lets go.
    EXPECT_EQ (p.clickAt ({ 120.0f, 60.0f }, at (300 + t)), "down 20, 10, drag 21, 10, up 20, 10");
    EXPECT_FALSE (p.guard.isArmed());
    EXPECT_FALSE (p.guard.hitTest (10, 10));
}

TEST (PageChangeGuard, APageChangedByAKeyIsGuardedFromThatMoment)
{
    const int t = juce::MouseEvent::getDoubleClickTimeout();
    Page p;
    const auto before = juce::Time::getCurrentTime();
    p.guard.arm(); // no press under way: Return in a text field
    const auto after = juce::Time::getCurrentTime();

    EXPECT_EQ (p.clickAt ({ 120.0f, 60.0f }, before), "");
    EXPECT_EQ (p.clickAt ({ 120.0f, 60.0f }, after + juce::RelativeTime::milliseconds (t)), "down 20, 10, drag 21, 10, up 20, 10");
}

TEST (PageChangeGuard, OnlyARealMovePastTheIntervalEndsIt)
{
    const int t = juce::MouseEvent::getDoubleClickTimeout();
    Page p;
    p.guard.pagePressed (at (0), { 5.0f, 5.0f });
    p.guard.arm();
    p.guard.pageReleased (at (100), { 5.0f, 5.0f });

    // The framework's own move at the release's spot, handled late: not the
    // user's, however late its stamp.
    p.guard.mouseEnter (p.eventAt ({ 5.0f, 5.0f }, at (100 + 5 * t), at (0)));
    EXPECT_TRUE (p.guard.isArmed());
    // A move of the pointer inside the interval, then past it.
    p.guard.mouseMove (p.eventAt ({ 6.0f, 5.0f }, at (100 + t - 1), at (0)));
    EXPECT_TRUE (p.guard.isArmed());
    p.guard.mouseMove (p.eventAt ({ 7.0f, 5.0f }, at (100 + t), at (0)));
    EXPECT_FALSE (p.guard.isArmed());

    // Outside the target: the page's own background gets the press.
    EXPECT_EQ (p.clickAt ({ 7.0f, 5.0f }, at (100 + t + 10)), "");
}
