// The later clicks of a double click that changed the page do nothing on the
// new page; every other press reaches it. Driven through the framework's own
// dispatch in a stand-in window, with the events' times chosen by the test.

#include "StandInWindow.h"

#include "support/GeneratedReport.h"

TEST (PageChangeGuardRule, APressContinuesAMultiClickThatBeganByTheChange)
{
    struct Case { int press, clicks, pressesAtChange; bool continues; };
    const Case cases[] = {
        { 5, 1, 4, false }, // a click of its own
        { 5, 2, 4, true },  // the second click; the first was press 4
        { 6, 3, 4, true },  // the third
        { 6, 2, 4, false }, // a double click begun after the change
        { 4, 1, 4, false }, // the press that changed the page
        { 9, 4, 5, false }, // began with press 6
        { 9, 4, 6, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PageChangeGuard::continuesAMultiClickFrom (c.press, c.clicks, c.pressesAtChange), c.continues)
            << c.press << " " << c.clicks << " " << c.pressesAtChange;
}

namespace
{
    // Every press, drag and release the editor's page and its children get.
    struct PageInput : juce::MouseListener
    {
        int presses = 0, drags = 0, releases = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        void mouseDrag (const juce::MouseEvent&) override { ++drags; }
        void mouseUp (const juce::MouseEvent&) override { ++releases; }
        juce::String seen() const { return juce::String (presses) + "/" + juce::String (drags) + "/" + juce::String (releases); }
    };
}

class PageChangeClicks : public EditorInAWindow
{
protected:
    void SetUp() override
    {
        EditorInAWindow::SetUp();
        editor().addMouseListener (&input, true);
    }

    void TearDown() override
    {
        editor().removeMouseListener (&input);
        EditorInAWindow::TearDown();
    }

    juce::String seenSince (const PageInput& before) const
    {
        return juce::String (input.presses - before.presses) + "/" + juce::String (input.drags - before.drags)
             + "/" + juce::String (input.releases - before.releases);
    }

    // The centre of a routing-map shape, in window pixels.
    juce::Point<float> shapeCentre (const juce::String& track)
    {
        auto& map = *Access::routingMap (editor());
        for (const auto& region : map.regions)
            if (region.trackName == track)
                return window.getLocalPoint (&map, region.bounds.getCentre().transformedBy (map.canvasTransform()));
        ADD_FAILURE() << "no shape for " << track;
        return {};
    }

    PageInput input;
};

// Each way a click changes the page: its second click reaches nothing on the
// new page, and a click at the same spot a moment later reaches it.
TEST_F (PageChangeClicks, EveryPageChangingClickIsGuarded)
{
    auto& e = editor();
    processor.setLastMixplanData (generatedReport(), {});
    e.setState (UiState::songPage);
    pump();

    struct Road { const char* name; std::function<juce::Component&()> control; UiState opens; };
    const Road roads[] = {
        { "CALCULATE", [&e]() -> juce::Component& { return Access::calculateButton (e); }, UiState::trackPage },
        { "the badge", [&e]() -> juce::Component& { return Access::songBadge (e); }, UiState::songPage },
        { "CALCULATE again", [&e]() -> juce::Component& { return Access::calculateButton (e); }, UiState::trackPage },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        const auto at = centreOf (road.control());
        const auto before = input;
        const auto report = processor.mixplanRawText;

        doubleClickAt (at);
        pump();
        EXPECT_EQ (e.getUiState(), road.opens);
        EXPECT_TRUE (Access::pageChangeGuard (e).isArmed());
        // The first click's press and release only.
        EXPECT_EQ (seenSince (before), "1/0/1");
        EXPECT_EQ (e.getCurrentTrackIndex(), -1);
        EXPECT_EQ (processor.mixplanRawText, report);
    }

    // The track page: a routing-map shape, then "< Back".
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    const auto kickAt = shapeCentre ("Kick");
    {
        const auto before = input;
        doubleClickAt (kickAt);
        pump();
        EXPECT_EQ (e.getUiState(), UiState::modulePage);
        EXPECT_EQ (e.getCurrentTrackIndex(), trackIndex ("Kick"));
        EXPECT_EQ (seenSince (before), "1/0/1");
    }
    {
        const auto at = centreOf (Access::backButton (e));
        const auto before = input;
        doubleClickAt (at);
        pump();
        EXPECT_EQ (e.getUiState(), UiState::trackPage);
        EXPECT_EQ (seenSince (before), "1/0/1");
        EXPECT_EQ (e.getCurrentTrackIndex(), trackIndex ("Kick"));

        // A press that starts a click of its own reaches the page, and the
        // guard steps aside.
        const auto later = input;
        clickAt (at, 450);
        EXPECT_EQ (seenSince (later), "1/0/1");
        EXPECT_FALSE (Access::pageChangeGuard (e).isArmed());
    }
}

// The second press lands on a knob and drags it: neither the drag nor the
// release turns it, nor does the click that follows count as a double click.
TEST_F (PageChangeClicks, ASwallowedPressDragsNothing)
{
    auto& e = editor();
    processor.setLastMixplanData (generatedReport(), {});
    e.setState (UiState::trackPage);
    pump();

    const auto kickAt = shapeCentre ("Kick");
    clickAt (kickAt);
    pump();
    ASSERT_EQ (e.getUiState(), UiState::modulePage);

    // Whatever lies under the pointer now: the second press drags from there.
    const auto before = input;
    const auto thresholdBefore = processor.parameters.getRawParameterValue ("kick_threshold")->load();
    mouse (kickAt, left(), 80);
    for (int i = 1; i <= 6; ++i)
        mouse (kickAt + juce::Point<float> (0.0f, -15.0f * (float) i), left(), 30);
    mouse (kickAt + juce::Point<float> (0.0f, -90.0f), {}, 30);
    pump();

    EXPECT_EQ (seenSince (before), "0/0/0");
    EXPECT_EQ (processor.parameters.getRawParameterValue ("kick_threshold")->load(), thresholdBefore);
    EXPECT_EQ (e.getUiState(), UiState::modulePage);
}

TEST_F (PageChangeClicks, ATripleClickIsSwallowedWhole)
{
    auto& e = editor();
    processor.setLastMixplanData (generatedReport(), {});
    e.setState (UiState::songPage);
    pump();

    const auto at = centreOf (Access::calculateButton (e));
    const auto before = input;
    clickAt (at);
    clickAt (at, 80);
    clickAt (at, 80);
    pump();
    EXPECT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (seenSince (before), "1/0/1");
    EXPECT_EQ (e.getCurrentTrackIndex(), -1);
}

// Presses that are not the later clicks of the page-changing click reach the
// new page however soon they come.
TEST_F (PageChangeClicks, OtherPressesReachTheNewPageAtOnce)
{
    auto& e = editor();
    processor.setLastMixplanData (generatedReport(), {});
    e.setState (UiState::songPage);
    pump();

    struct Case { const char* name; juce::Point<float> offset; int gapMs; };
    const Case cases[] = {
        { "9 px away, 80 ms later", { 9.0f, 0.0f }, 80 },
        { "at the same spot, 420 ms later", { 0.0f, 0.0f }, 420 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.setState (UiState::songPage);
        pump();
        const auto at = centreOf (Access::calculateButton (e));
        clickAt (at);
        pump();
        ASSERT_EQ (e.getUiState(), UiState::trackPage);

        // What lies there on the track page: a routing-map shape.
        auto& map = *Access::routingMap (e);
        const int region = map.regionIndexAt (map.getLocalPoint (&window, at + c.offset));
        ASSERT_GE (region, 0);

        const auto before = input;
        clickAt (at + c.offset, c.gapMs - 60); // press to press: the first click's 60 ms hold, then the gap
        pump();
        EXPECT_EQ (seenSince (before), "1/0/1");
        EXPECT_EQ (e.getUiState(), UiState::modulePage);
        EXPECT_EQ (e.getCurrentTrackIndex(), trackIndex (map.regions[(size_t) region].trackName));
    }
}

// A page changed by a key: a click just before it and one just after, at one
// spot, are a double click that began before the change.
TEST_F (PageChangeClicks, APageChangedByAKeyIsGuardedToo)
{
    auto& e = editor();
    auto& tempo = Access::tempoEditor (e);
    const auto at = centreOf (tempo);
    clickAt (at);
    pump();
    ASSERT_EQ (focused(), &tempo);
    type ("97");
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);

    const auto before = input;
    clickAt (at, 80);
    pump();
    EXPECT_EQ (seenSince (before), "0/0/0");
    EXPECT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (e.getCurrentTrackIndex(), -1);
}

TEST_F (PageChangeClicks, TheStartPageIsNotGuarded)
{
    EXPECT_FALSE (Access::pageChangeGuard (editor()).isArmed());

    // An editor that is not on screen changes pages unguarded.
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor offScreen (p);
    offScreen.setState (UiState::trackPage);
    EXPECT_FALSE (Access::pageChangeGuard (offScreen).isArmed());
}
