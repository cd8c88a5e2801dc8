#pragma once

// Makes a press in this editor's window end what is modal in another window
// of the process (an open value box of another editor, most of all) the way
// a press elsewhere in that window ends it, so that the press then acts
// where it was made.
//
// Why: the framework blocks every component outside the modal one. For a
// press on a blocked component in the modal one's own window it asks the
// modal component to react to the attempt (a value box takes its text and
// closes), and the press goes on. A press in another window first brings
// that window to the front, and the framework answers by bringing the modal
// one's window to the front instead; with plug-in windows embedded in their
// hosts' windows the press then finds nothing under it in its own window and
// is lost, and the box stays open until the user goes back to it.
//
// Rule: when this editor's window is brought to the front by a press on its
// way in (the button is down, the framework has not taken the press yet)
// while a component in another window is modal, that component is told of
// the attempt first, as the framework tells it of a press in its own window.
//
// Threads: message thread only; the framework tells its listeners there.

#include <juce_gui_basics/juce_gui_basics.h>

class ModalElsewhere : private juce::ComponentListener
{
public:
    // Watches the window that shows `editor`; the editor must outlive this
    // object.
    explicit ModalElsewhere (juce::Component& editor);
    ~ModalElsewhere() override;

private:
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentBroughtToFront (juce::Component& component) override;
    void watchWindow();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (ModalElsewhere)
};
