#pragma once

// Keeps the main editor's keyboard focus where the user put it.
//
// - The editor itself is the resting place of the focus: after a page change
//   it holds the focus, so Return or space reach no button the user did not
//   pick. Clicks on buttons leave the focus where it is (Tab still reaches
//   them, which is a deliberate choice), and the framework never picks a
//   child by itself (the editor's traverser has no default component).
// - Inside a host's window, a window manager that focuses the host's
//   top-level window on every click takes the X focus away from the editor's
//   window just before the press arrives, and the press gives it back. The
//   framework remembers the component that was focused when the X focus left
//   and hands the focus back to it when the X focus returns, which is after
//   the press already gave it to the component under the mouse. So the
//   user's last choice (the component a click, a Tab or the editor's own code
//   gave the focus to) is kept here and restored when the focus moved away
//   from it without the user asking: when the press is released, or, if the
//   X focus came back later, as soon as the framework reports the change.
//
// Threads: message thread only (mouse, key and focus callbacks).

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorFocus : private juce::MouseListener,
                    private juce::KeyListener,
                    private juce::FocusChangeListener,
                    private juce::ComponentListener
{
public:
    explicit EditorFocus (juce::Component& editor);
    ~EditorFocus() override;

    // After a page change: the editor takes the focus back if it or one of
    // its children holds it (never from another window).
    void holdOnEditor();

    // The editor's own deliberate move of the focus to one of its children.
    void give (juce::Component& target);

    // The component the user's last choice gave the focus to, or nullptr.
    juce::Component* getChoice() const noexcept { return choice.getComponent(); }

    // The editor's traverser: Tab order as usual, but no default component,
    // so a click on something that takes no focus passes the focus up to the
    // editor instead of to the first button on the page.
    static std::unique_ptr<juce::ComponentTraverser> createTraverser();

    // Clicks on the buttons under root do not move the keyboard focus.
    static void keepClicksFromFocusingButtons (juce::Component& root);

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void globalFocusChanged (juce::Component*) override;
    void componentChildrenChanged (juce::Component&) override;

    bool isInsideEditor (const juce::Component* c) const;
    void restoreChoice();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> choice;
};
