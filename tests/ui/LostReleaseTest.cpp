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
// held, it answers from its pointer; asked whether the editor's window can be
// seen, it answers whether the host shows it.

#include "EditorTestSupport.h"
#include "StandInWindow.h"
#include "support/GeneratedReport.h"
#include "ui/WindowSystemState.h"
#include "ui/LostRelease.h"
#include "ui/MasterPanelScale.h"

#include <atomic>
#include <thread>

namespace
{
    // The physical button, whether the host shows the editor's window, and
    // how often the editor asked about the window.
    struct StandInPointer
    {
        bool buttonDown = false;
        bool windowShown = true;
        int questions = 0;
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
        LostRelease::buttonHeldNow = [] { return std::optional<bool> (pointer.buttonDown); };
        LostRelease::windowViewable = [] (void*)
        {
            ++pointer.questions;
            return std::optional<bool> (pointer.windowShown);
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
        LostRelease::buttonHeldNow = WindowSystemState::anyButtonHeld;
        LostRelease::windowViewable = WindowSystemState::isViewable;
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
// on), the button is let go over another window, and the host shows the
// window again.
TEST_F (LostReleaseTest, APressHeldWhileTheWindowIsHiddenEndsOnceTheButtonIsUp)
{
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

    // Hidden, the window holds the pointer no more: the button is let go
    // over another window.
    pointer.windowShown = false;
    releaseElsewhere();
    ASSERT_TRUE (soon ([] { return ! mouseSource().isDragging(); })) << "the press outlived the button";
    EXPECT_FALSE (buttonRecorded());
    EXPECT_EQ (knob.getValue(), dragged);
    EXPECT_EQ (gestures.ended, 1);

    // Shown again, under the pointer.
    pointer.windowShown = true;
    hover (window, at);
    EXPECT_EQ (knob.getValue(), dragged);
    EXPECT_EQ (mouseSource().getComponentUnderMouse(), &knob);
    quickClick (window, window.centreOf (Access::backButton (e)));
    EXPECT_EQ (e.getUiState(), UiState::trackPage);
    parameter->removeListener (&gestures);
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
// release, and the window is still handling the moves that came before it.
// The drag follows every one of them and ends where the button was let go.
TEST_F (LostReleaseTest, ADragWhoseReleaseIsOnItsWayEndsWhereItWasLetGo)
{
    KickPage kick;
    auto& window = kick.window;
    auto& knob = kick.knob();
    const auto at = window.centreOf (knob);
    press (window, at);
    pointer.buttonDown = false;

    // One move a tenth of a second, for well over the time a still press
    // takes to be judged.
    double last = knob.getValue();
    for (int i = 1; i <= 12; ++i)
    {
        move (window, at + juce::Point<float> (0.0f, 3.0f * (float) i));
        EXPECT_LT (knob.getValue(), last) << "move " << i;
        last = knob.getValue();
        const auto next = juce::Time::getMillisecondCounter() + 100;
        soon ([next] { return juce::Time::getMillisecondCounter() >= next; });
        ASSERT_TRUE (mouseSource().isDragging()) << "after move " << i;
    }
    release (window, at + juce::Point<float> (0.0f, 36.0f));
    pumpMessages();
    EXPECT_FALSE (mouseSource().isDragging());
    EXPECT_EQ (knob.getValue(), last);
}

// The window system's own answer about a real window, where there is a
// display (the tests' X server); without one it says nothing.
TEST_F (LostReleaseTest, TheWindowSystemSaysWhetherAWindowCanBeSeen)
{
    juce::Component window;
    window.setBounds (0, 0, 40, 30);
    standin::ignoreWindowSystemErrors();
    window.addToDesktop (0);
    auto* native = window.getWindowHandle();
    if (native == nullptr || ! WindowSystemState::isViewable (native).has_value())
    {
        window.removeFromDesktop();
        GTEST_SKIP() << "no display";
    }

    window.setVisible (true);
    EXPECT_TRUE (soon ([native] { return WindowSystemState::isViewable (native) == std::optional<bool> (true); }));
    window.setVisible (false);
    EXPECT_TRUE (soon ([native] { return WindowSystemState::isViewable (native) == std::optional<bool> (false); }));
    EXPECT_EQ (WindowSystemState::anyButtonHeld(), std::optional<bool> (false));
    window.removeFromDesktop();
}

// A window that has gone is unknown, and asking about it leaves the process's
// Xlib error handler alone: the handler installed before is the installed one
// after and was never called for the question, and the errors another thread
// meets on a connection of its own all reach it while the questions go on.
TEST_F (LostReleaseTest, AWindowThatHasGoneIsUnknownAndTheProcessErrorHandlerIsLeftAlone)
{
    void* native = nullptr;
    {
        juce::Component window;
        window.setBounds (0, 0, 40, 30);
        standin::ignoreWindowSystemErrors();
        window.addToDesktop (0);
        native = window.getWindowHandle();
        if (native == nullptr || ! WindowSystemState::isViewable (native).has_value())
        {
            window.removeFromDesktop();
            GTEST_SKIP() << "no display";
        }
        window.setVisible (true);
        ASSERT_TRUE (soon ([native] { return WindowSystemState::isViewable (native) == std::optional<bool> (true); }));
        window.removeFromDesktop();
    }
    ASSERT_TRUE (soon ([native] { return ! WindowSystemState::isViewable (native).has_value(); }));

    standin::ErrorHandlerWatch watch;
    ASSERT_TRUE (watch.hasDisplay());
    const auto gone = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (native);

    std::atomic<bool> stop { false }, anErrorWasSwallowed { false };
    std::atomic<int> made { 0 };
    std::thread other ([&]
    {
        while (! stop)
        {
            if (! watch.errorReachesHandler (gone))
                anErrorWasSwallowed = true;
            ++made;
        }
    });

    // At least a few hundred questions, and on until the other thread has
    // met a good number of errors, whichever comes later.
    bool everyWindowAnswerUnknown = true, everyButtonAnswerUp = true;
    for (int questions = 0; questions < 300 || made < 100; ++questions)
    {
        everyWindowAnswerUnknown = everyWindowAnswerUnknown && ! WindowSystemState::isViewable (native).has_value();
        everyButtonAnswerUp = everyButtonAnswerUp && WindowSystemState::anyButtonHeld() == std::optional<bool> (false);
    }
    stop = true;
    other.join();

    EXPECT_TRUE (everyWindowAnswerUnknown);
    EXPECT_TRUE (everyButtonAnswerUp);
    EXPECT_FALSE (anErrorWasSwallowed);
    EXPECT_TRUE (watch.isInstalled());
    EXPECT_EQ (standin::ErrorHandlerWatch::otherErrors(), 0);
}
