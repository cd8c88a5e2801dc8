#include "ui/EditorFocus.h"

namespace
{
    // Tab order as the framework's, but the framework never picks a child to
    // focus on its own: focus that nothing clicked can take goes up to the
    // editor, which wants it.
    struct NoDefaultTraverser : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };
}

EditorFocus::EditorFocus (juce::Component& e)
    : editor (e)
{
    editor.setWantsKeyboardFocus (true);
    // A click on the page's own background leaves the focus where it is (the
    // tempo field keeps what the user typed); clicks on children that take
    // no focus still bring it up to the editor.
    editor.setMouseClickGrabsKeyboardFocus (false);
    editor.addMouseListener (this, true);
    editor.addKeyListener (this);
    editor.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    keepClicksFromFocusingButtons (editor);
}

EditorFocus::~EditorFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeComponentListener (this);
    editor.removeKeyListener (this);
    editor.removeMouseListener (this);
}

std::unique_ptr<juce::ComponentTraverser> EditorFocus::createTraverser()
{
    return std::make_unique<NoDefaultTraverser>();
}

void EditorFocus::keepClicksFromFocusingButtons (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setMouseClickGrabsKeyboardFocus (false);
        keepClicksFromFocusingButtons (*child);
    }
}

void EditorFocus::holdOnEditor()
{
    choice = &editor;

    // Only from inside the editor: grabbing while another window has the
    // focus would take it from that window.
    auto* current = juce::Component::getCurrentlyFocusedComponent();
    if (current != nullptr && current != &editor && editor.isParentOf (current))
        editor.grabKeyboardFocus();
}

void EditorFocus::give (juce::Component& target)
{
    choice = &target;
    target.grabKeyboardFocus();
}

bool EditorFocus::isInsideEditor (const juce::Component* c) const
{
    return c != nullptr && (c == &editor || editor.isParentOf (c));
}

void EditorFocus::mouseDown (const juce::MouseEvent&)
{
    // The framework has already handled the press's focus change: whatever
    // it focused in the editor is the user's choice. A press that focused
    // nothing (a button, or the X focus not ours) leaves the choice alone.
    auto* current = juce::Component::getCurrentlyFocusedComponent();
    if (isInsideEditor (current))
        choice = current;
}

void EditorFocus::mouseUp (const juce::MouseEvent&)
{
    // The release may have opened a value box's text editor, or the X focus
    // may have come back between press and release.
    followFocus();
}

bool EditorFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Tab is the one deliberate way to move the focus by keyboard; it is done
    // here, as the framework would do it, so that the choice follows it.
    if (! key.isKeyCode (juce::KeyPress::tabKey))
        return false;

    auto* current = juce::Component::getCurrentlyFocusedComponent();
    if (! isInsideEditor (current))
        return false;

    current->moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());
    if (auto* now = juce::Component::getCurrentlyFocusedComponent(); isInsideEditor (now))
        choice = now;
    return true;
}

void EditorFocus::globalFocusChanged (juce::Component*)
{
    // While the button is held the release will put things right; acting now
    // would make a text field treat the release as a second click.
    if (juce::Desktop::getInstance().getMainMouseSource().isDragging())
        return;

    followFocus();
}

void EditorFocus::componentChildrenChanged (juce::Component& component)
{
    if (&component == &editor)
        keepClicksFromFocusingButtons (editor);
}

bool EditorFocus::isWhereTheFrameworkReturnsFocus (const juce::Component* c) const
{
    if (c == &editor)
        return true;
    auto* peer = editor.getPeer();
    return peer != nullptr && c == peer->getLastFocusedSubcomponent();
}

void EditorFocus::followFocus()
{
    auto* current = juce::Component::getCurrentlyFocusedComponent();
    auto* wanted = choice.getComponent();

    // No focus in the editor means another window has it: leave it there.
    if (! isInsideEditor (current) || current == wanted)
        return;

    // Into the chosen component's own parts: the user's doing.
    if (wanted != nullptr && wanted->isParentOf (current))
    {
        choice = current;
        return;
    }

    auto* peer = editor.getPeer();
    const bool wantedCanHaveIt = wanted != nullptr && isInsideEditor (wanted) && wanted->isShowing()
                              && wanted->isEnabled() && wanted->getWantsKeyboardFocus();

    if (wantedCanHaveIt && isWhereTheFrameworkReturnsFocus (current) && peer != nullptr && peer->isFocused())
    {
        wanted->grabKeyboardFocus();
        return;
    }

    // Moved by a click or by code.
    choice = current;
}
