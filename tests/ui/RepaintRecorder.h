#pragma once

// Records every repaint request that reaches a component, from the component
// itself or from any child, in that component's coordinates: what a window
// showing it would have to paint. It rides on the framework's cached-image
// hook, which sees each request before the request travels on to a parent or
// a window; painting goes on as without it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c)
    {
        // The component owns the hook from here on and deletes it. Putting
        // it in place repaints the component once; that is not recorded.
        component.setCachedComponentImage (new Hook (*this));
        recorded.clear();
    }

    ~RepaintRecorder() { component.setCachedComponentImage (nullptr); }

    const std::vector<juce::Rectangle<int>>& areas() const noexcept { return recorded; }
    void clear() { recorded.clear(); }

private:
    struct Hook : juce::CachedComponentImage
    {
        explicit Hook (RepaintRecorder& r) : owner (r) {}

        void paint (juce::Graphics& g) override { owner.component.paintEntireComponent (g, false); }

        bool invalidateAll() override
        {
            owner.recorded.push_back (owner.component.getLocalBounds());
            return true;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            owner.recorded.push_back (area);
            return true;
        }

        void releaseResources() override {}

        RepaintRecorder& owner;
    };

    juce::Component& component;
    std::vector<juce::Rectangle<int>> recorded;

    JUCE_DECLARE_NON_COPYABLE (RepaintRecorder)
};
