#pragma once

// Helpers shared by the module-panel tests: rendering a component with the
// base look into an image, synthetic mouse events, and finding children.

#include "ui/BrevantLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace PanelTest
{
// Paints the component (and its children) with the base look into a fresh
// transparent image of the component's size.
inline juce::Image render (juce::Component& component)
{
    BrevantLookAndFeel lookAndFeel;
    component.setLookAndFeel (&lookAndFeel);
    juce::Image image (juce::Image::ARGB, std::max (component.getWidth(), 1), std::max (component.getHeight(), 1), true);
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }
    component.setLookAndFeel (nullptr);
    return image;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// True when every channel of the two colours lies within the tolerance.
inline bool near (juce::uint32 a, juce::uint32 b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs (static_cast<int> ((a >> shift) & 0xff) - static_cast<int> ((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downPosition, now, 1, dragged);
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
