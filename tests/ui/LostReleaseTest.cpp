// A press whose release the editor's window never gets: the window goes away
// with the button down (the host deletes the editor, or hides its window and
// shows it later), and the button is let go over some other window.
//
// The window system is a stand-in that keeps the framework's record of the
// buttons the way its X11 code does: a press or release on one of its
// windows sets or clears the button in ModifierKeys::currentModifiers and
// hands the event on with that record, a move hands on the record as it is,
// an enter is dropped while the record holds a button, and a release over
// another program's window leaves the record alone. Asked whether a button is
// held, it first hands over every event it still had on its way (they were
// sent before the answer), then answers from its pointer.

#include "EditorTestSupport.h"
#include "StandInWindow.h"
#include "support/GeneratedReport.h"
#include "ui/LostRelease.h"
#include "ui/MasterPanelScale.h"
#include "ui/WindowEventQueue.h"

#include <deque>

namespace
{
    // The physical button, how often the editor asked about it, and the
    // events the window system has sent that the program has not read yet.
    struct StandInPointer
    {
        bool buttonDown = false;
        int questions = 0;
        std::deque<std::function<void()>> onTheirWay;
    };
    StandInPointer pointer;

    // A stand-in peer that always has the keyboard focus.
    struct StandInPeer : standin::Peer
    {
        explicit StandInPeer (juce::Component& c) : standin::Peer (c) { focused = true; }
    };

    // The stand-in has no native window, so the pointer's shape must never
    // change: every component shows the plain arrow (set before the window
    // has a peer, which may sit where the last window's did), and the pointer
    // never moves over the routing map, which changes it on hover.
    void plainCursors (juce::Component& c)
    {
        c.setMouseCursor (juce::MouseCursor::NormalCursor);
        for (auto* child : c.getChildren())
            plainCursors (*child);
    }

    // A host's window with the plug-in's editor in it. Like a host, it deletes
    // the editor while the window is still on the screen.
    struct HostWindow : juce::Component
    {
        explicit HostWindow (BrevantPluginAudioProcessor& processor)
            : editor (std::make_unique<BrevantScalableEditor> (processor))
        {
            setBounds (0, 0, 2000, 1500);
            addAndMakeVisible (*editor);
            plainCursors (*this);
            addToDesktop (0);
            setVisible (true);
            pumpMessages();
        }

        ~HostWindow() override
        {
            editor.reset();
            removeFromDesktop();
        }

        juce::ComponentPeer* createNewPeer (int, void*) override { return new StandInPeer (*this); }

        BrevantPluginAudioProcessorEditor& page() { return editor->getContent(); }

        juce::Point<float> centreOf (juce::Component& c)
        {
            return getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        }

        std::unique_ptr<BrevantScalableEditor> editor;
    };

    struct BlankWindow : juce::Component
    {
        BlankWindow()
        {
            setBounds (0, 0, 100, 100);
            addToDesktop (0);
            setVisible (true);
        }
        ~BlankWindow() override { removeFromDesktop(); }
        juce::ComponentPeer* createNewPeer (int, void*) override { return new StandInPeer (*this); }
    };

    const auto mouseSource = [] { return juce::Desktop::getInstance().getMainMouseSource(); };
    bool buttonRecorded() { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }
}

class LostReleaseTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        pointer = {};
        juce::ModifierKeys::currentModifiers = {};
        // An auto-repeat a text field started in an earlier test would move
        // the held pointer to wherever the display's real one is.
        juce::Desktop::getInstance().beginDragAutoRepeat (0);
        defaultButtonQuestion = LostRelease::buttonHeldNow;
        LostRelease::buttonHeldNow = []
        {
            ++pointer.questions;
            while (! pointer.onTheirWay.empty())
                handleNextOnItsWay();
            return std::optional<bool> (pointer.buttonDown);
        };
    }

    void TearDown() override
    {
        // The pointer source is shared by every suite, and the synthetic
        // releases of others read from it whether the press before moved:
        // a plain click leaves it as a quick click would.
        {
            BlankWindow blank;
            const juce::Point<float> at (50.0f, 50.0f);
            press (blank, at);
            release (blank, at);
        }
        LostRelease::buttonHeldNow = defaultButtonQuestion;
        pointer.onTheirWay.clear();
        juce::ModifierKeys::currentModifiers = {};
        EditorTest::TearDown();
    }

    // The window system's events, as its X11 code hands them on.
    void press (juce::Component& w, juce::Point<float> at)
    {
        pointer.buttonDown = true;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (w, at, 700); // further apart than a double click
    }

    void move (juce::Component& w, juce::Point<float> at)
    {
        send (w, at, 20);
    }

    void release (juce::Component& w, juce::Point<float> at)
    {
        pointer.buttonDown = false;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        send (w, at, 80);
    }

    void enter (juce::Component& w, juce::Point<float> at)
    {
        if (! buttonRecorded())
            send (w, at, 20);
    }

    // A release over another program's window: no event for this program.
    static void releaseElsewhere() { pointer.buttonDown = false; }

    // The program reads the next event the window system sent.
    static void handleNextOnItsWay()
    {
        auto next = std::move (pointer.onTheirWay.front());
        pointer.onTheirWay.pop_front();
        next();
    }

    // The pointer then leaves the editor, so that the hover updates a page
    // change brings find nothing under it.
    void quickClick (HostWindow& w, juce::Point<float> at)
    {
        move (w, at);
        press (w, at);
        release (w, at);
        move (w, w.getLocalBounds().getBottomRight().toFloat() - juce::Point<float> (2.0f, 2.0f));
        pumpMessages();
    }

    // The pointer comes in a little beside a spot and moves onto it.
    void hover (HostWindow& w, juce::Point<float> at)
    {
        enter (w, at + juce::Point<float> (9.0f, -6.0f));
        for (int i = 3; i >= 0; --i)
            move (w, at + juce::Point<float> (3.0f * (float) i, -2.0f * (float) i));
        pumpMessages();
    }

    // The message loop runs until the condition holds or ten seconds pass.
    static bool soon (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            pumpMessages();
            juce::Thread::sleep (5);
        }
        return true;
    }

    void send (juce::Component& w, juce::Point<float> at, int millisecondsLater)
    {
        plainCursors (w);
        clock += millisecondsLater;
        w.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                       juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, clock);
    }

    static juce::Slider& compKnob (BrevantPluginAudioProcessorEditor& e) { return Access::stripPanel (e)->compKnob->slider; }

    // The Kick page in a host's window.
    struct KickPage
    {
        // The song is the processor's before the window opens, as when a host
        // opens the editor of an instance already set up.
        struct KickProcessor : BrevantPluginAudioProcessor
        {
            KickProcessor() { setLastMixplanData (generatedReport(), "Kick"); }
        };
        KickProcessor processor;
        HostWindow window { processor };
        juce::Slider& knob() { return compKnob (window.page()); }
    };

    static juce::Slider* firstKnob (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* knob = dynamic_cast<juce::Slider*> (child); knob != nullptr && knob->isShowing())
                return knob;
            if (auto* knob = firstKnob (*child))
                return knob;
        }
        return nullptr;
    }

    // The comp knob's parameter, with the gestures a host sees on it.
    struct GestureCount : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
        int begun = 0, ended = 0;
    };

    juce::int64 clock = juce::Time::currentTimeMillis();
    std::function<std::optional<bool>()> defaultButtonQuestion;
};

// The host deletes the editor with the button down; the button is let go
// over another window (or over the new editor), and the host opens a new
// editor on the same processor. (A press on the routing map ends the same
// way; hovering over the map here would change the pointer's shape.)
TEST_F (LostReleaseTest, APressHeldWhileTheEditorIsDeletedLeavesNothingBehind)
{
    struct Case
    {
        const char* what;
        const char* track;
        std::function<juce::Point<float> (HostWindow&)> pressAt;
        juce::Point<float> dragBy;
        bool letGoOverTheNewEditor;
    };

    const auto onComp = [] (HostWindow& w) { return w.centreOf (compKnob (w.page())); };
    const auto onSecondSolo = [] (HostWindow& w) { return w.centreOf (Access::masterPanel (w.page())->bands[1].soloButton); };
    const auto onSecondEqPoint = [] (HostWindow& w)
    {
        auto& panel = *Access::masterPanel (w.page());
        const auto& handle = panel.eqHandles[1];
        return w.getLocalPoint (&panel, MasterPanelScale::pointCentre (panel.spectrumArea, handle.freq, handle.gainDb));
    };

    const Case cases[] = {
        { "a knob dragged", "Kick", onComp, { 0.0f, 12.0f }, false },
        { "a knob dragged, let go over the new editor", "Kick", onComp, { 0.0f, 12.0f }, true },
        { "a SOLO button held", "Master", onSecondSolo, {}, false },
        { "an equaliser point dragged", "Master", onSecondEqPoint, { -20.0f, -10.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrevantPluginAudioProcessor processor;
        processor.setLastMixplanData (generatedReport(), c.track);
        const auto eqBefore = processor.master->getUserEq();
        const int soloBefore = processor.master->soloBand.load();

        auto window = std::make_unique<HostWindow> (processor);
        const auto at = c.pressAt (*window);
        press (*window, at);
        move (*window, at + c.dragBy * 0.5f);
        move (*window, at + c.dragBy);
        pumpMessages();
        ASSERT_TRUE (mouseSource().isDragging());

        window.reset();
        if (! c.letGoOverTheNewEditor)
            releaseElsewhere();
        EXPECT_FALSE (mouseSource().isDragging());
        EXPECT_FALSE (buttonRecorded());

        // What the release would have done is not done: no band soloed, no
        // equaliser point sent.
        EXPECT_EQ (processor.master->soloBand.load(), soloBefore);
        const auto eqAfter = processor.master->getUserEq();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (eqAfter.gainDb[i], eqBefore.gainDb[i]) << "point " << i;

        window = std::make_unique<HostWindow> (processor);
        auto& e = window->page();
        ASSERT_EQ (e.getUiState(), UiState::modulePage);
        auto* knob = firstKnob (e);
        ASSERT_NE (knob, nullptr);
        const auto knobCentre = window->centreOf (*knob);
        if (c.letGoOverTheNewEditor)
        {
            move (*window, knobCentre);
            release (*window, knobCentre);
        }

        // A plain hover reaches the knob under the pointer and turns nothing.
        const double knobValue = knob->getValue();
        hover (*window, knobCentre);
        EXPECT_FALSE (mouseSource().isDragging());
        EXPECT_EQ (mouseSource().getComponentUnderMouse(), knob);
        EXPECT_EQ (knob->getValue(), knobValue);

        // The next quick click works.
        quickClick (*window, window->centreOf (Access::backButton (e)));
        EXPECT_EQ (e.getUiState(), UiState::trackPage);
        window.reset();
    }
}

// The host hides the editor's window with the button down (the editor lives
// on): hidden, the window holds the pointer no more, also once it is shown
// again while the button is still down, so the release goes to whatever
// window is under the pointer. The press ends once the button is up.
TEST_F (LostReleaseTest, APressHeldWhileTheWindowIsHiddenEndsOnceTheButtonIsUp)
{
    for (const bool shownAgainBeforeTheRelease : { false, true })
    {
        SCOPED_TRACE (shownAgainBeforeTheRelease ? "hidden and shown again, then let go outside" : "hidden, then let go elsewhere");
        BrevantPluginAudioProcessor processor;
        processor.setLastMixplanData (generatedReport(), "Kick");
        HostWindow window (processor);
        auto& e = window.page();
        auto& knob = compKnob (e);
        GestureCount gestures;
        auto* parameter = processor.parameters.getParameter (Access::stripPanel (e)->def.id + "_threshold");
        ASSERT_NE (parameter, nullptr);
        parameter->addListener (&gestures);

        // Down is less.
        const auto at = window.centreOf (knob);
        const double before = knob.getValue();
        press (window, at);
        move (window, at + juce::Point<float> (0.0f, 12.0f));
        const double dragged = knob.getValue();
        ASSERT_LT (dragged, before);
        ASSERT_EQ (gestures.begun, 1);

        // The window is hidden (and maybe shown again); no event says so.
        releaseElsewhere();
        ASSERT_TRUE (soon ([] { return ! mouseSource().isDragging(); })) << "the press outlived the button";
        EXPECT_FALSE (buttonRecorded());
        EXPECT_EQ (knob.getValue(), dragged);
        EXPECT_EQ (gestures.ended, 1);

        // Shown, under the pointer: a hover turns nothing, and the next
        // single click acts.
        hover (window, at);
        EXPECT_EQ (knob.getValue(), dragged);
        EXPECT_EQ (mouseSource().getComponentUnderMouse(), &knob);
        quickClick (window, window.centreOf (Access::backButton (e)));
        EXPECT_EQ (e.getUiState(), UiState::trackPage);
        parameter->removeListener (&gestures);
    }
}

// The ordinary road: a drag that leaves the window goes on while the button
// is down, however long, and the release outside the window (the window
// still gets it, as the press's window) ends it where it was let go.
TEST_F (LostReleaseTest, ADragLeavingTheWindowGoesOnWhileTheButtonIsDown)
{
    KickPage kick;
    auto& window = kick.window;
    auto& knob = kick.knob();
    const auto at = window.centreOf (knob);
    press (window, at);
    move (window, at + juce::Point<float> (0.0f, 10.0f));
    const double inside = knob.getValue();

    // Past the editor's bottom edge, held still long enough for the window
    // system to be asked more than once.
    const juce::Point<float> outside (at.x, (float) window.editor->getBottom() + 40.0f);
    move (window, outside);
    const double outsideValue = knob.getValue();
    EXPECT_LT (outsideValue, inside);
    const int asked = pointer.questions;
    ASSERT_TRUE (soon ([asked] { return pointer.questions >= asked + 2; }));
    EXPECT_TRUE (mouseSource().isDragging());

    // Down is less: the knob still follows.
    const auto further = outside + juce::Point<float> (0.0f, 40.0f);
    move (window, further);
    const double furtherValue = knob.getValue();
    EXPECT_LT (furtherValue, outsideValue);
    release (window, further);
    pumpMessages();
    EXPECT_FALSE (mouseSource().isDragging());
    EXPECT_EQ (knob.getValue(), furtherValue);
}

// A message thread running behind: the window system already has the
// release, and the program has not read the moves that came before it yet.
// Asked about the button, the window system answers after all of them, so
// the drag follows every one and ends where the button was let go, as the
// same drag does when each move is read at once.
TEST_F (LostReleaseTest, ADragWhoseReleaseIsOnItsWayEndsWhereItWasLetGo)
{
    const auto dragBy = [] (int i) { return juce::Point<float> (0.0f, 3.0f * (float) i); };

    double readAtOnce = 0.0;
    {
        KickPage kick;
        const auto at = kick.window.centreOf (kick.knob());
        press (kick.window, at);
        for (int i = 1; i <= 12; ++i)
            move (kick.window, at + dragBy (i));
        release (kick.window, at + dragBy (12));
        pumpMessages();
        readAtOnce = kick.knob().getValue();
    }

    KickPage kick;
    auto& window = kick.window;
    const auto at = window.centreOf (kick.knob());
    const double before = kick.knob().getValue();
    press (window, at);
    pointer.buttonDown = false;
    for (int i = 1; i <= 12; ++i)
        pointer.onTheirWay.push_back ([this, &window, at, dragBy, i] { move (window, at + dragBy (i)); });
    pointer.onTheirWay.push_back ([this, &window, at, dragBy]
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        send (window, at + dragBy (12), 80);
    });

    // One event read a tenth of a second, for well over the time a still
    // press takes to be looked at.
    while (! pointer.onTheirWay.empty())
    {
        handleNextOnItsWay();
        const auto next = juce::Time::getMillisecondCounter() + 100;
        soon ([next] { return juce::Time::getMillisecondCounter() >= next; });
    }
    pumpMessages();
    EXPECT_FALSE (mouseSource().isDragging());
    EXPECT_LT (readAtOnce, before);
    EXPECT_EQ (kick.knob().getValue(), readAtOnce);
}

// On the framework's own connection to a real display (the tests' X server):
// an event the window system sent before answering a question about the
// buttons waits, read but not handled, in the framework's queue once the
// answer is in, and reaches its window only when it is handed on. Without a
// display nothing is said.
TEST_F (LostReleaseTest, AnEventReadWithTheButtonsAnswerIsHandledWhenHandedOn)
{
    struct Window : juce::Component
    {
        int presses = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
    } window;
    window.setBounds (0, 0, 40, 30);
    standin::ignoreWindowSystemErrors();
    window.addToDesktop (0);
    if (window.getWindowHandle() == nullptr || ! WindowEventQueue::anyButtonHeld().has_value())
    {
        window.removeFromDesktop();
        GTEST_SKIP() << "no display";
    }
    window.setVisible (true);
    soon ([] { return ! WindowEventQueue::holdsEvents(); });
    pumpMessages();

    // A press sent to the window from another connection, there before the
    // framework asks about the buttons.
    ASSERT_TRUE (standin::sendPressFromAnotherConnection (window.getWindowHandle(), { 10, 10 }));
    EXPECT_EQ (WindowEventQueue::anyButtonHeld(), std::optional<bool> (false));
    EXPECT_TRUE (WindowEventQueue::holdsEvents());
    EXPECT_EQ (window.presses, 0);

    WindowEventQueue::handleWaitingEvents();
    EXPECT_FALSE (WindowEventQueue::holdsEvents());
    EXPECT_EQ (window.presses, 1);

    // The release the press left the framework holding.
    juce::ModifierKeys::currentModifiers = {};
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 10.0f, 10.0f }, {},
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
    window.removeFromDesktop();
}
