#pragma once

// Keeps the main editor's keyboard focus where the user put it.
//
// - The editor itself is the resting place of the focus: after a page change
//   it holds it, so Return or space press nothing the user did not pick.
//   Clicks on buttons leave the focus where it is (Tab still reaches them),
//   and the framework never picks a child by itself (the editor's traverser
//   has no default component).
// - The user's last choice holds the focus: what a click focused, Tab, or
//   the editor's own give(); focus moving into the chosen component's own
//   parts (a value box's text editor) is the user's too. A move the
//   framework makes on its own when the window gets the X focus back (to the
//   component that had it when it left, or to the editor) is undone, since a
//   window manager may take the X focus away for a click and return it after
//   the click has focused something.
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
