#include "ui/ModalElsewhere.h"

ModalElsewhere::ModalElsewhere (juce::Component& e)
    : editor (e)
{
    editor.addComponentListener (this);
    watchWindow();
}

ModalElsewhere::~ModalElsewhere()
{
    editor.removeComponentListener (this);
    if (auto* w = window.getComponent(); w != nullptr && w != &editor)
        w->removeComponentListener (this);
}

void ModalElsewhere::componentParentHierarchyChanged (juce::Component&)
{
    watchWindow();
}

void ModalElsewhere::watchWindow()
{
    // The window is the editor's top-level component: a host's, or the
    // editor itself when it has a native window of its own.
    auto* top = editor.getTopLevelComponent();
    if (top == window.getComponent())
        return;

    if (auto* w = window.getComponent(); w != nullptr && w != &editor)
        w->removeComponentListener (this);
    window = top;
    if (top != nullptr && top != &editor)
        top->addComponentListener (this);
}

void ModalElsewhere::componentBroughtToFront (juce::Component& component)
{
    if (&component != window.getComponent())
        return;

    // Only a press on its way in: the window system has reported the button
    // down, the framework has not taken the press yet.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || juce::Desktop::getInstance().getMainMouseSource().isDragging())
        return;

    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || modal->getTopLevelComponent() == &component)
        return;

    modal->inputAttemptWhenModal();
}
