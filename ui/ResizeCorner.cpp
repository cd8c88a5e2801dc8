#include "ui/ResizeCorner.h"

ResizeCorner::ResizeCorner()
{
    setName ("resizeCorner");
    setAlwaysOnTop (true);
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ResizeCorner::paint (juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer (g, getWidth(), getHeight(), isMouseOverOrDragging(), isMouseButtonDown());
}

bool ResizeCorner::hitTest (int x, int y)
{
    // The triangle below the diagonal, and a little above it.
    if (getWidth() <= 0)
        return false;
    const int yAtX = getHeight() - (getHeight() * x / getWidth());
    return y >= yAtX - getHeight() / 4;
}

void ResizeCorner::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds().removeFromBottom (size).removeFromRight (size));
}

void ResizeCorner::mouseDown (const juce::MouseEvent&)
{
    following = true;
    if (onDragStart != nullptr)
        onDragStart();
}

void ResizeCorner::mouseDrag (const juce::MouseEvent& e)
{
    // The framework gives the way from the press in the corner's coordinates
    // at each event, both ends converted alike, so the corner moving with
    // the window changes nothing.
    if (following && onDrag != nullptr)
        onDrag ({ e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY() });
}

void ResizeCorner::mouseUp (const juce::MouseEvent&)
{
    following = false;
}
