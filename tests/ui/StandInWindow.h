#pragma once

// The outer editor inside a window whose window-system side is a stand-in, so
// the framework's own mouse, keyboard and focus dispatch runs without a
// display: events enter through the window's peer as a window system's would,
// with times the test chooses. The stand-in's focus follows the X11 order
// seen inside hosts: a grab makes the window focused at once, while the
// window system's focus-in report comes as a separate event, which a test
// delivers at a chosen moment.

#include "EditorTestSupport.h"

namespace standin
{
    // Makes errors the X server reports harmless, as in the framework's own
    // applications (see StandInWindow.cpp).
    void ignoreWindowSystemErrors();

    // A left-button press at a point of a native window, sent to it by the
    // X server from a connection of the test's own, which waits until the
    // server has it. False where there is no display.
    bool sendPressFromAnotherConnection (void* nativeWindow, juce::Point<int> at);

    // A peer with no window system behind it: it keeps its bounds and
    // focus itself. Tests that need more of a window system's ways derive
    // from it.
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (juce::Component& c, void* nativeHandleToUse = nullptr) : juce::ComponentPeer (c, 0), nativeHandle (nativeHandleToUse) {}

        bool focused = false;

        void* getNativeHandle() const override { return nativeHandle; }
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
        // What the window paints when asked to paint what waits; nothing
        // unless a test says.
        std::function<void()> paintNow;
        void performAnyPendingRepaintsNow() override { if (paintNow) paintNow(); }
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }

    protected:
        juce::Rectangle<int> bounds;

    private:
        void* const nativeHandle;
    };

    // The host's window: large enough for every page at scale 1, so editor
    // coordinates are window coordinates. Where a display exists, the
    // framework changes the pointer's shape in the peer's native window: a
    // real, never shown window stands in for it (with no display there is
    // none, and the framework changes nothing).
    struct HostWindow : juce::Component
    {
        Peer* peer = nullptr;
        juce::Component nativeWindow;

        ~HostWindow() override { nativeWindow.removeFromDesktop(); }

        juce::ComponentPeer* createNewPeer (int, void*) override
        {
            ignoreWindowSystemErrors();
            nativeWindow.setSize (1, 1);
            nativeWindow.addToDesktop (0);
            peer = new Peer (*this, nativeWindow.getWindowHandle());
            return peer;
        }

        // Shows an editor in this window, placed on the screen at `area`.
        void open (juce::Component& editor, juce::Rectangle<int> area)
        {
            setBounds (area);
            addAndMakeVisible (editor);
            addToDesktop (0);
            setVisible (true);
        }
    };

    // When the window system's focus-in report arrives after a press that a
    // window manager preceded with taking the focus away.
    enum class FocusReturn { none, beforeRelease, afterRelease };
}

// The outer editor in a stand-in host window, and input sent to it.
class EditorInAWindow : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        outer = std::make_unique<BrevantScalableEditor> (processor);
        window.open (*outer, { 0, 0, 2000, 1500 });
        ASSERT_NE (window.peer, nullptr);
        window.peer->focused = true;
        Access::helpButton (editor()).onClick = [this] { ++manualOpened; };
    }

    void TearDown() override
    {
        // The framework's mouse source is shared by every test: leave it with
        // no button down and a last press that never moved, far from any
        // later test's clicks in time.
        const auto away = window.getLocalBounds().getBottomRight().toFloat() - juce::Point<float> (2.0f, 2.0f);
        mouse (away, {}, 1000);
        mouse (away, left(), 1000);
        mouse (away, {}, 20);
        pump();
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

    // One mouse event, this many milliseconds after the last one. The
    // framework's record of the buttons changes first, as a window system's
    // report of a press or release changes it before the event is handled.
    void mouse (juce::Point<float> at, juce::ModifierKeys mods, int millisecondsLater)
    {
        mouseIn (window, at, mods, millisecondsLater);
    }

    // The same in another stand-in window, on the same clock.
    void mouseIn (standin::HostWindow& w, juce::Point<float> at, juce::ModifierKeys mods, int millisecondsLater)
    {
        plainCursors (w);
        clock += millisecondsLater;
        juce::ModifierKeys::currentModifiers = mods;
        w.peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                  juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation, clock);
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }

    // The pointer leaves the editor, so that the hover updates a page change
    // brings find nothing under it.
    void pointerAway (int millisecondsLater = 20)
    {
        mouse (window.getLocalBounds().getBottomRight().toFloat() - juce::Point<float> (2.0f, 2.0f), {}, millisecondsLater);
        pump();
    }

    // A press and release at a point, the press `gapMs` after the last
    // event: 700 by default, further apart than a double click.
    void clickAt (juce::Point<float> at, int gapMs = 700)
    {
        mouse (at, {}, gapMs);
        mouse (at, left(), 20);
        mouse (at, {}, 60);
    }

    // Two clicks at one point, as quickly as a user makes them.
    void doubleClickAt (juce::Point<float> at)
    {
        clickAt (at);
        clickAt (at, 80);
    }

    // A press and release on the component's centre. With a focus return,
    // the window manager first takes the focus away from the window, as
    // openbox does when the press lands in a host's window.
    void click (juce::Component& c, standin::FocusReturn focusReturn = standin::FocusReturn::none)
    {
        const auto at = centreOf (c);
        mouse (at, {}, 700);

        if (focusReturn != standin::FocusReturn::none)
        {
            window.peer->focused = false;
            window.peer->handleFocusLoss();
        }

        mouse (at, left(), 20);
        if (focusReturn == standin::FocusReturn::beforeRelease)
            focusComesBack();
        mouse (at, {}, 60);
        if (focusReturn == standin::FocusReturn::afterRelease)
            focusComesBack();

        pointerAway();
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
    standin::HostWindow window;
    juce::int64 clock = juce::Time::currentTimeMillis();
    int manualOpened = 0;
};
