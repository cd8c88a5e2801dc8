#include "ui/LostRelease.h"

#include "ui/WindowEventQueue.h"

std::function<std::optional<bool>()> LostRelease::buttonHeldNow = []
{
    const auto held = WindowEventQueue::anyButtonHeld();
    if (held == std::optional<bool> (false))
        WindowEventQueue::handleWaitingEvents();
    return held;
};

LostRelease::LostRelease (juce::Component& e)
    : editor (e)
{
    editor.addMouseListener (this, true);
}

LostRelease::~LostRelease()
{
    stopTimer();
    editor.removeMouseListener (this);

    // The editor's children are gone: a press on one of them has nothing
    // left to receive its release. A press on what is still there (the
    // resize corner, whose limits are gone) is left to the framework.
    if (auto source = heldSource())
    {
        if (auto* peer = editor.getPeer(); peer != nullptr && source->getComponentUnderMouse() == nullptr)
            release (*peer, *source, { -1.0f, -1.0f }); // outside the window: nothing there to enter

        // The window that took the press will never report its release, and
        // a new window would take the button as still down.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    }
}

void LostRelease::mouseDown (const juce::MouseEvent& event)
{
    pressHeld = true;
    sourceType = event.source.getType();
    sourceIndex = event.source.getIndex();
    noteWhereSeen (event);

    if (event.source.isMouse())
        startTimer (pollMs);
}

void LostRelease::mouseDrag (const juce::MouseEvent& event)
{
    // The framework repeats the last spot as a drag after layout changes;
    // only a move elsewhere is news of the pointer.
    if (screenPoint (event) != lastSeen)
        noteWhereSeen (event);
}

void LostRelease::noteWhereSeen (const juce::MouseEvent& event)
{
    lastSeen = screenPoint (event);
}

juce::Point<float> LostRelease::screenPoint (const juce::MouseEvent& event)
{
    return event.eventComponent != nullptr ? event.eventComponent->localPointToGlobal (event.position)
                                           : event.position;
}

void LostRelease::mouseUp (const juce::MouseEvent& event)
{
    if (event.source.getType() == sourceType && event.source.getIndex() == sourceIndex)
    {
        pressHeld = false;
        stopTimer();
    }
}

void LostRelease::timerCallback()
{
    if (! heldSource().has_value())
    {
        pressHeld = false;
        stopTimer();
        return;
    }

    // Handing the waiting events on may delete the editor, and this with it.
    const juce::Component::SafePointer<juce::Component> editorAlive (&editor);
    const auto held = buttonHeldNow != nullptr ? buttonHeldNow() : std::nullopt;
    if (editorAlive == nullptr)
        return;

    if (! held.has_value())
    {
        stopTimer();
        return;
    }
    if (*held)
        return;

    // The button is up and everything the window system sent before saying
    // so has been handled: a press still held lost its release.
    stopTimer();
    const auto source = heldSource();
    pressHeld = false;
    if (auto* peer = editor.getPeer(); source.has_value() && peer != nullptr)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        release (*peer, *source, peer->getComponent().getLocalPoint (nullptr, lastSeen));
    }
}

std::optional<juce::MouseInputSource> LostRelease::heldSource() const
{
    if (! pressHeld)
        return std::nullopt;

    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (source.getType() != sourceType || source.getIndex() != sourceIndex || ! source.isDragging())
            continue;

        // A press that went on elsewhere after the editor's ended unseen is
        // not the editor's to end.
        auto* under = source.getComponentUnderMouse();
        if (under == nullptr || editor.isParentOf (under) || under == &editor)
            return source;
    }
    return std::nullopt;
}

void LostRelease::release (juce::ComponentPeer& peer, const juce::MouseInputSource& source, juce::Point<float> pointInWindow)
{
    peer.handleMouseEvent (source.getType(), pointInWindow, juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis(), {}, source.getIndex());
}
