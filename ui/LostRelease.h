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
// - While a press that began in the editor is held and nothing of it has
//   reached the editor for a while (the pointer is still, or the window is
//   hidden), the window system is asked whether the button really is still
//   down (see HeldButtons). Once it says no, the press ends where the editor last saw the
//   pointer, as if the button had been let go there. A press that is still
//   moving, or a message thread running late, is never judged: the events it
//   has not handled yet may hold the release.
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

    // How often the held press is looked at, and how long nothing of it must
    // have reached the editor before the window system is asked.
    static constexpr int pollMs = 250;
    static constexpr int quietMs = 2 * pollMs;

    // Whether a mouse button is down right now, by the window system, or
    // nothing where it cannot say. Only a test replaces it, before a press.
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

    // Where and when the editor last saw the held pointer (screen
    // coordinates, millisecond counter).
    juce::Point<float> lastSeen;
    juce::uint32 lastSeenAt = 0;

    // When the timer last ran: a later tick than it should be means the
    // message thread was busy, and events may be waiting.
    juce::uint32 lastTick = 0;

    JUCE_DECLARE_NON_COPYABLE (LostRelease)
};
