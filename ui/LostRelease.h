#pragma once

// Ends a press that began in the editor once its release can no longer reach
// the editor's window, so that the framework never goes on believing a
// button is held (its record of the buttons, ModifierKeys::currentModifiers,
// included).
//
// - While such a press is held, the X server is asked every pollMs on the
//   framework's own connection whether a button is down. Once it says none
//   is, every event it sent before saying so has reached the framework's
//   queue, and those are handled at once (WindowEventQueue): a release that
//   came to the editor's window is among them and ends the press as usual.
//   A press still held after them lost its release to another window (its
//   window was hidden while the button was down, which ends the window's
//   hold on the pointer, whether or not it is shown again since): it ends
//   where the editor last saw the pointer.
// - Deleted with such a press held, it ends the press without a release
//   reaching anything of the editor, and clears the record of the buttons so
//   that the next editor starts with none down. It must therefore be
//   destroyed after the editor's children and while the editor is still in
//   the host's window: the outer editor's first member.
//
// Threads: message thread only; its mouse callbacks, its timer and its
// destructor run there.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class LostRelease : private juce::MouseListener,
                    private juce::Timer
{
public:
    // Watches the presses on `editor` and its children; the editor must
    // outlive this object.
    explicit LostRelease (juce::Component& editor);
    ~LostRelease() override;

    // How often a held press is looked at.
    static constexpr int pollMs = 250;

    // Whether a mouse button is down right now, by the window system, with
    // every event it sent before answering handed to the framework; nothing
    // where it cannot say. Only a test replaces it, before a press.
    static std::function<std::optional<bool>()> buttonHeldNow;

private:
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void timerCallback() override;

    // The pointer source of the editor's press, while the framework still
    // holds it and it still belongs to the editor.
    std::optional<juce::MouseInputSource> heldSource() const;

    // Lets the source's button go at a point of the editor's window.
    static void release (juce::ComponentPeer& peer, const juce::MouseInputSource& source, juce::Point<float> pointInWindow);

    void noteWhereSeen (const juce::MouseEvent& event);
    static juce::Point<float> screenPoint (const juce::MouseEvent& event);

    juce::Component& editor;
    bool pressHeld = false;
    juce::MouseInputSource::InputSourceType sourceType = juce::MouseInputSource::InputSourceType::mouse;
    int sourceIndex = 0;

    // Where the editor last saw the held pointer, in screen coordinates.
    juce::Point<float> lastSeen;

    JUCE_DECLARE_NON_COPYABLE (LostRelease)
};
