// The later clicks of a double click that changed the page do nothing on the
// new page; every other press reaches it, and each editor's clicks are its
// own. Driven through the framework's own dispatch in stand-in windows, with
// the events' times chosen by the test.

#include "StandInWindow.h"

#include "support/GeneratedReport.h"

TEST (PageChangeGuardRule, APressContinuesThePressBeforeItAsTheFrameworkCountsClicks)
{
    // The framework's rule: under its double-click timeout (400 ms) apart,
    // under 8 pixels apart on each axis (25 for a touch), the same buttons.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    struct Case { const char* name; int laterMs; float dx, dy; juce::ModifierKeys buttons; bool touch, continues; };
    const Case cases[] = {
        { "80 ms later, same spot", 80, 0.0f, 0.0f, left, false, true },
        { "399 ms later", 399, 0.0f, 0.0f, left, false, true },
        { "400 ms later", 400, 0.0f, 0.0f, left, false, false },
        { "7.5 px to the right", 80, 7.5f, 0.0f, left, false, true },
        { "8 px up", 80, 0.0f, -8.0f, left, false, false },
        { "the other button", 80, 0.0f, 0.0f, right, false, false },
        { "a touch 20 px away", 80, 20.0f, 0.0f, left, true, true },
        { "a touch 25 px away", 80, 25.0f, 0.0f, left, true, false },
    };

    const juce::Time before (1000000);
    const juce::Point<float> at (300.0f, 200.0f);
    for (const auto& c : cases)
        EXPECT_EQ (PageChangeGuard::continuesThePressBefore (before + juce::RelativeTime::milliseconds (c.laterMs),
                                                             at + juce::Point<float> (c.dx, c.dy),
                                                             c.buttons.withFlags (juce::ModifierKeys::shiftModifier),
                                                             before, at, left, c.touch),
                   c.continues) << c.name;
}

namespace
{
    // Every press, drag and release the editor's page and its children get;
    // what the guard swallows reaches none of them.
    struct PageInput : juce::MouseListener
    {
        int presses = 0, drags = 0, releases = 0;
        const juce::Component* guard = nullptr;
        bool onPage (const juce::MouseEvent& e) const { return e.eventComponent != guard; }
        void mouseDown (const juce::MouseEvent& e) override { presses += onPage (e) ? 1 : 0; }
        void mouseDrag (const juce::MouseEvent& e) override { drags += onPage (e) ? 1 : 0; }
        void mouseUp (const juce::MouseEvent& e) override { releases += onPage (e) ? 1 : 0; }
    };
}

class PageChangeClicks : public EditorInAWindow
{
protected:
    void SetUp() override
    {
        EditorInAWindow::SetUp();
        input.guard = &Access::pageChangeGuard (editor());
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
    juce::Point<float> shapeCentre (const juce::String& track) { return shapeIn (window, editor(), track); }

    static juce::Point<float> shapeIn (standin::HostWindow& w, BrevantPluginAudioProcessorEditor& e, const juce::String& track)
    {
        auto& map = *Access::routingMap (e);
        for (const auto& region : map.regions)
            if (region.trackName == track)
                return w.getLocalPoint (&map, region.bounds.getCentre().transformedBy (map.canvasTransform()));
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

// Two editors of one process, each in its own window, as a host shows two
// plug-in windows side by side: whatever one editor's guard does, the other
// editor's clicks are its own.
class TwoEditors : public PageChangeClicks
{
protected:
    void SetUp() override
    {
        PageChangeClicks::SetUp();
        processor.setLastMixplanData (generatedReport(), {});
        otherProcessor.setLastMixplanData (generatedReport(), {});
        otherOuter = std::make_unique<BrevantScalableEditor> (otherProcessor);
        otherWindow.open (*otherOuter, { 2100, 0, 2000, 1500 });
        ASSERT_NE (otherWindow.peer, nullptr);
        Access::helpButton (otherOuter->getContent()).onClick = [this] { ++otherManualOpened; };
    }

    void TearDown() override
    {
        otherWindow.removeFromDesktop();
        otherOuter.reset();
        PageChangeClicks::TearDown();
    }

    struct Side
    {
        BrevantPluginAudioProcessor& processor;
        BrevantPluginAudioProcessorEditor& editor;
        standin::HostWindow& window;
        int& manualOpened;
    };

    Side first() { return { processor, editor(), window, manualOpened }; }
    Side second() { return { otherProcessor, otherOuter->getContent(), otherWindow, otherManualOpened }; }

    // A press and release in a window, at a point of its own.
    void clickIn (standin::HostWindow& w, juce::Point<float> at, int gapMs = 700)
    {
        mouseIn (w, at, {}, gapMs);
        mouseIn (w, at, left(), 20);
        mouseIn (w, at, {}, 60);
        pump();
    }

    static juce::Point<float> centreIn (standin::HostWindow& w, juce::Component& c)
    {
        return w.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    BrevantPluginAudioProcessor otherProcessor;
    std::unique_ptr<BrevantScalableEditor> otherOuter;
    standin::HostWindow otherWindow;
    int otherManualOpened = 0;
};

// One editor changes its page, then the other is clicked at the same spot
// of its own window, and then the first one again: each click acts on the
// editor whose window it was in, whichever editor went first.
TEST_F (TwoEditors, AClickActsOnlyInItsOwnWindow)
{
    struct Road
    {
        const char* name;
        UiState startsOn;
        std::function<juce::Point<float> (Side)> spot;
        UiState opens;
    };
    const Road roads[] = {
        { "CALCULATE", UiState::songPage,
          [] (Side s) { return centreIn (s.window, Access::calculateButton (s.editor)); }, UiState::trackPage },
        { "the Kick shape", UiState::trackPage,
          [] (Side s) { return shapeIn (s.window, s.editor, "Kick"); }, UiState::modulePage },
        { "the badge", UiState::trackPage,
          [] (Side s) { return centreIn (s.window, Access::songBadge (s.editor)); }, UiState::songPage },
        { "Back", UiState::modulePage,
          [] (Side s) { return centreIn (s.window, Access::backButton (s.editor)); }, UiState::trackPage },
    };

    for (const auto& road : roads)
    {
        for (const bool firstGoesFirst : { true, false })
        {
            SCOPED_TRACE (juce::String (road.name) + (firstGoesFirst ? ", first window first" : ", second window first"));
            auto a = firstGoesFirst ? first() : second();
            auto b = firstGoesFirst ? second() : first();

            for (auto side : { a, b })
            {
                if (road.startsOn == UiState::modulePage)
                    side.editor.onTrackButtonClicked (trackIndex ("Kick"));
                else
                    side.editor.setState (road.startsOn);
            }
            pump();
            const int trackOfB = b.editor.getCurrentTrackIndex();

            // A changes its page.
            clickIn (a.window, road.spot (a));
            ASSERT_EQ (a.editor.getUiState(), road.opens);
            const int trackOfA = a.editor.getCurrentTrackIndex();

            // The same control in B, at the same spot of B's window: B changes
            // its page, A stays where it is.
            clickIn (b.window, road.spot (b));
            EXPECT_EQ (b.editor.getUiState(), road.opens);
            EXPECT_EQ (a.editor.getUiState(), road.opens);
            EXPECT_EQ (a.editor.getCurrentTrackIndex(), trackOfA);
            if (road.opens == UiState::modulePage)
                EXPECT_EQ (b.editor.getCurrentTrackIndex(), trackIndex ("Kick"));
            else
                EXPECT_EQ (b.editor.getCurrentTrackIndex(), trackOfB);

            // A click in A reaches A's new page: "?" opens A's manual, once.
            const int openedByA = a.manualOpened, openedByB = b.manualOpened;
            clickIn (a.window, centreIn (a.window, Access::helpButton (a.editor)));
            EXPECT_EQ (a.manualOpened - openedByA, 1);
            EXPECT_EQ (b.manualOpened, openedByB);
            EXPECT_EQ (a.editor.getUiState(), road.opens);
            EXPECT_EQ (b.editor.getUiState(), road.opens);
        }
    }
}

// Both editors have changed their page; a double click on A's badge changes
// A's page once, and its second click presses nothing on A's song page.
TEST_F (TwoEditors, WithBothGuardedADoubleClickOnABadgeGoesToTheSongPageOnce)
{
    for (const bool firstGoesFirst : { true, false })
    {
        SCOPED_TRACE (firstGoesFirst ? "first window's badge" : "second window's badge");
        auto a = firstGoesFirst ? first() : second();
        auto b = firstGoesFirst ? second() : first();

        a.editor.setState (UiState::songPage);
        b.editor.setState (UiState::songPage);
        pump();

        // A first, then B: B's page changed last.
        clickIn (a.window, centreIn (a.window, Access::calculateButton (a.editor)));
        clickIn (b.window, centreIn (b.window, Access::calculateButton (b.editor)));
        ASSERT_EQ (a.editor.getUiState(), UiState::trackPage);
        ASSERT_EQ (b.editor.getUiState(), UiState::trackPage);
        ASSERT_TRUE (Access::pageChangeGuard (b.editor).isArmed());

        const auto report = a.processor.mixplanRawText;
        const auto badge = centreIn (a.window, Access::songBadge (a.editor));
        clickIn (a.window, badge);
        clickIn (a.window, badge, 80);
        EXPECT_EQ (a.editor.getUiState(), UiState::songPage);
        EXPECT_EQ (a.processor.mixplanRawText, report);
        EXPECT_EQ (b.editor.getUiState(), UiState::trackPage);
    }
}
