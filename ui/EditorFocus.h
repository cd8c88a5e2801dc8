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
//   window just before the press arrives, and the press gives it back. When
//   the X focus returns, which may be after the press already focused what
//   the user clicked, the framework hands the focus on its own to the
//   component that had it when the X focus left, or to the editor. Only such
//   a move is undone: the user's last choice (what a click focused, Tab, or
//   the editor's own code) gets the focus back. Focus that moves into the
//   chosen component's own parts (a value box's text editor) is the user's,
//   and so is anything a click or the code focused.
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

    // Where the framework puts the focus on its own when the X focus comes
    // back: the component that had it when it left, or the editor.
    bool isWhereTheFrameworkReturnsFocus (const juce::Component* c) const;

    // Keeps the choice up to date with where the focus went, or undoes a
    // move the framework made on its own.
    void followFocus();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> choice;
};
