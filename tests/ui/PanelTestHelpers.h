#pragma once

// Helpers shared by the module-panel tests, on top of the interface tests'
// own: rendering a panel in the base look, clicks and drags, and finding
// children.

#include "ui/BrevantLookAndFeel.h"
#include "UiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace PanelTest
{
// Paints the component (and its children) with the base look into a fresh
// transparent image of the component's size.
inline juce::Image render (juce::Component& component)
{
    BrevantLookAndFeel lookAndFeel;
    component.setLookAndFeel (&lookAndFeel);
    const auto image = uitest::renderComponent (component);
    component.setLookAndFeel (nullptr);
    return image;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool dragged)
{
    return uitest::mouseAt (component, position, dragged, downPosition);
}

// A press and release without movement.
inline void click (juce::Component& component, juce::Point<float> at)
{
    component.mouseDown (mouseAt (component, at, at, false));
    component.mouseUp (mouseAt (component, at, at, false));
}

// Press at from, one drag event at to, release at to.
inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    component.mouseDown (mouseAt (component, from, from, false));
    component.mouseDrag (mouseAt (component, to, from, true));
    component.mouseUp (mouseAt (component, to, from, true));
}

// Direct children of a type, left to right (then top to bottom).
template <typename T>
std::vector<T*> childrenOf (juce::Component& parent)
{
    std::vector<T*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);
    std::stable_sort (found.begin(), found.end(), [] (T* a, T* b)
    {
        return a->getX() != b->getX() ? a->getX() < b->getX() : a->getY() < b->getY();
    });
    return found;
}
} // namespace PanelTest
