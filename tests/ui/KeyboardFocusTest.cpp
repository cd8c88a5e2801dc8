// Where the keyboard goes: the editor inside a window whose window-system side
// is a stand-in, so the framework's own focus rules run without a display.
// The stand-in's focus follows the X11 order seen inside hosts: a grab makes
// the window focused at once, while the window system's focus-in report comes
// as a separate event, which the test delivers at a chosen moment.

#include "EditorTestSupport.h"

namespace
{
    class StandInPeer : public juce::ComponentPeer
    {
    public:
        explicit StandInPeer (juce::Component& c) : juce::ComponentPeer (c, 0) {}

        bool focused = false;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return true; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return focused; }
        void grabFocus() override { focused = true; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }

    private:
        juce::Rectangle<int> bounds;
    };

    // The host's window: large enough for every page at scale 1, so editor
    // coordinates are window coordinates.
    struct HostWindow : juce::Component
    {
        StandInPeer* peer = nullptr;

        juce::ComponentPeer* createNewPeer (int, void*) override
        {
            peer = new StandInPeer (*this);
            return peer;
        }
    };

    // When the window system's focus-in report arrives after a press that a
    // window manager preceded with taking the focus away.
    enum class FocusReturn { none, beforeRelease, afterRelease };
}

class KeyboardFocus : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        outer = std::make_unique<BrevantScalableEditor> (processor);
        window.setBounds (0, 0, 2000, 1500);
        window.addAndMakeVisible (*outer);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_NE (window.peer, nullptr);
        window.peer->focused = true;
        Access::helpButton (editor()).onClick = [this] { ++manualOpened; };
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        outer.reset();
        EditorTest::TearDown();
    }

    BrevantPluginAudioProcessorEditor& editor() { return outer->getContent(); }
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    juce::Point<float> centreOf (juce::Component& c)
    {
        return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // The stand-in has no native window, so the pointer's shape must never
    // change: every component shows the plain arrow (and the pointer rests
    // outside the editor between clicks, see click).
    static void plainCursors (juce::Component& c)
    {
        c.setMouseCursor (juce::MouseCursor::NormalCursor);
        for (auto* child : c.getChildren())
            plainCursors (*child);
    }

    void pump()
    {
        plainCursors (window);
        pumpMessages();
    }

    void mouse (juce::Point<float> at, juce::ModifierKeys mods, int millisecondsLater)
    {
        plainCursors (window);
        clock += millisecondsLater;
        window.peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, clock);
    }

    // A press and release on the component's centre. With a focus return,
    // the window manager first takes the focus away from the window, as
    // openbox does when the press lands in a host's window.
    void click (juce::Component& c, FocusReturn focusReturn = FocusReturn::none)
    {
        const auto at = centreOf (c);
        mouse (at, {}, 700);  // presses further apart than a double click

        if (focusReturn != FocusReturn::none)
        {
            window.peer->focused = false;
            window.peer->handleFocusLoss();
        }

        mouse (at, juce::ModifierKeys::leftButtonModifier, 20);
        if (focusReturn == FocusReturn::beforeRelease)
            focusComesBack();
        mouse (at, {}, 60);
        if (focusReturn == FocusReturn::afterRelease)
            focusComesBack();

        // The pointer leaves the editor, so that the hover updates a page
        // change brings find nothing under it.
        mouse (window.getLocalBounds().getBottomRight().toFloat() - juce::Point<float> (2.0f, 2.0f), {}, 20);
        pump();
    }

    void focusComesBack()
    {
        window.peer->focused = true;
        window.peer->handleFocusGain();
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            window.peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        pump();
    }

    void press (int keyCode)
    {
        window.peer->handleKeyPress (juce::KeyPress (keyCode));
        pump();
    }

    BrevantPluginAudioProcessor processor;
    std::unique_ptr<BrevantScalableEditor> outer;
    HostWindow window;
    juce::int64 clock = juce::Time::currentTimeMillis();
    int manualOpened = 0;
};

TEST_F (KeyboardFocus, AfterAPageChangeTheEditorHoldsTheFocusAndReturnOpensNothing)
{
    auto& e = editor();
    click (Access::tempoEditor (e));
    EXPECT_EQ (focused(), &Access::tempoEditor (e));
    type ("97");
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (focused(), &e);

    press (juce::KeyPress::returnKey);
    press (juce::KeyPress::spaceKey);
    EXPECT_EQ (manualOpened, 0);
    EXPECT_EQ (e.getUiState(), UiState::trackPage);

    // Kick and back, the badge: every page starts with the editor focused.
    Access::chooseOnMap (e, "Kick");
    EXPECT_EQ (focused(), &e);
    click (Access::backButton (e));
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (focused(), &e);
    click (Access::songBadge (e));
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    EXPECT_EQ (focused(), &e);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 0);
    EXPECT_EQ (e.getUiState(), UiState::songPage);
}

TEST_F (KeyboardFocus, ClickedButtonsTakeNoFocusButTabReachesThem)
{
    auto& e = editor();
    click (Access::tempoEditor (e));
    type ("97");

    // "?" opens the manual and leaves the typing where it was.
    click (Access::helpButton (e));
    EXPECT_EQ (manualOpened, 1);
    EXPECT_EQ (focused(), &Access::tempoEditor (e));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 1);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_DOUBLE_EQ (processor.currentSong.tempo, 97.0);

    // Tab is a deliberate move: "?" (first in the order) gets the focus, and
    // Return on it opens the manual.
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &Access::helpButton (e));
    pump();
    EXPECT_EQ (focused(), &Access::helpButton (e));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 2);

    // No button of any page or module panel takes the focus with a click.
    const auto noButtonGrabs = [&e]
    {
        std::vector<juce::Component*> pending { &e };
        int buttons = 0;
        while (! pending.empty())
        {
            auto* c = pending.back();
            pending.pop_back();
            if (auto* b = dynamic_cast<juce::Button*> (c))
            {
                ++buttons;
                EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus()) << b->getName() << " " << b->getButtonText();
            }
            for (auto* child : c->getChildren())
                pending.push_back (child);
        }
        return buttons;
    };
    EXPECT_GT (noButtonGrabs(), 0);
    for (const auto* track : { "Kick", "Master", "Vocal Room", "Melody Bus" })
    {
        Access::chooseOnMap (e, track);
        SCOPED_TRACE (track);
        noButtonGrabs();
    }
}

class KeyboardFocusInAHost : public KeyboardFocus, public ::testing::WithParamInterface<FocusReturn> {};

// Every press lands after the window manager took the focus away, and the
// focus-in report comes between press and release or after the release.
TEST_P (KeyboardFocusInAHost, TypingOnASecondVisitReachesTheTempoField)
{
    const auto focusReturn = GetParam();
    auto& e = editor();
    auto& tempo = Access::tempoEditor (e);

    click (tempo, focusReturn);
    EXPECT_EQ (focused(), &tempo);
    type ("97");
    EXPECT_EQ (tempo.getText(), "97");
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);

    click (Access::songBadge (e), focusReturn);
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    EXPECT_EQ (tempo.getText(), "97");

    // The framework hands the focus back to the editor it had when the focus
    // left; the click on the field wins all the same, with the whole text
    // selected so that typing replaces it.
    click (tempo, focusReturn);
    EXPECT_EQ (focused(), &tempo);
    EXPECT_EQ (tempo.getHighlightedRegion(), juce::Range<int> (0, 2));
    type ("88");
    EXPECT_EQ (tempo.getText(), "88");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 0);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_DOUBLE_EQ (processor.currentSong.tempo, 88.0);
}

// Focus taken by another window and given back without a click: the field
// the user was typing in still has it.
TEST_P (KeyboardFocusInAHost, TheFieldKeepsTheFocusWhenTheWindowGetsItBack)
{
    auto& e = editor();
    auto& tempo = Access::tempoEditor (e);
    click (tempo, GetParam());
    type ("97");

    window.peer->focused = false;
    window.peer->handleFocusLoss();
    EXPECT_EQ (focused(), nullptr);
    pump();
    focusComesBack();
    pump();

    // Focused again, the field selects its text, as after any focus change.
    EXPECT_EQ (focused(), &tempo);
    type ("6");
    EXPECT_EQ (tempo.getText(), "6");
}

INSTANTIATE_TEST_SUITE_P (Cases, KeyboardFocusInAHost,
                          ::testing::Values (FocusReturn::none, FocusReturn::beforeRelease, FocusReturn::afterRelease),
                          [] (const auto& info)
                          {
                              switch (info.param)
                              {
                                  case FocusReturn::beforeRelease: return std::string ("FocusBackBeforeRelease");
                                  case FocusReturn::afterRelease:  return std::string ("FocusBackAfterRelease");
                                  case FocusReturn::none:          break;
                              }
                              return std::string ("FocusNeverLeaves");
                          });
