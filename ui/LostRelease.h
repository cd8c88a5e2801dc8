#pragma once

// Ends a press whose release never reaches the editor's window.
//
// The framework learns that a mouse button went up only from the window that
// took the press. When that window goes away with the button still down (a
// host deletes the editor, or hides its window and shows it again later), the
// release goes to some other window and the framework goes on believing the
// button is held: the next pointer move over the editor counts as a drag (a
// plain hover turned a knob) and the next press as no change (a quick click
// did nothing). On Linux the framework's record of the buttons
// (ModifierKeys::currentModifiers) stays down as well, and every new window
// starts from it.
//
// - While a press that began in the editor is held, the window system is
//   asked now and then whether the editor's window can still be seen (see
//   WindowSystemState). While it can, the press's window keeps the pointer
//   and gets the release itself, however late the message thread handles
//   it, so nothing is done. While it cannot (a host hid it), no release will
//   come: once the window system says the button is up, the press ends where
//   the editor last saw the pointer, as if the button had been let go there.
// - When the editor is deleted with such a press still held, the press ends
//   with it: nothing of the editor receives a release (its components are
//   gone, as for any component deleted in the middle of a press), and the
//   record of the buttons is cleared, so that the next editor starts with no
//   button down. It must therefore be destroyed after the editor's children
//   and while the editor is still inside the host's window: the outer
//   editor's first member.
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

    // Whether a mouse button is down right now, and whether a native window
    // can be seen, by the window system, or nothing where it cannot say.
    // Only a test replaces them, before a press.
    static std::function<std::optional<bool>()> buttonHeldNow;
    static std::function<std::optional<bool> (void*)> windowViewable;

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
