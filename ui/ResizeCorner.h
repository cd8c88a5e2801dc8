#pragma once

// The window's resize corner: looks and acts like the framework's own (the
// look-and-feel draws it, the same triangle takes the pointer, the same
// pointer shape), but applies nothing itself. It reports a drag as the
// pointer's way from where it was pressed, in screen pixels, and the editor
// that owns it turns that into its own size. So every size that reaches the
// editor from anywhere else is a host's, applied when it comes.
//
// A drag may be let go of by the editor (its page changed under the
// pointer): the rest of that press moves nothing.
//
// Threads: message thread only; the framework delivers its mouse events
// there.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ResizeCorner : public juce::Component
{
public:
    ResizeCorner();

    // The framework's corner size, placed at the parent's bottom-right.
    static constexpr int size = 18;

    std::function<void()> onDragStart;
    std::function<void (juce::Point<int> way)> onDrag;

    // The press under way moves nothing more.
    void letGoOfTheDrag() noexcept { following = false; }

    bool isFollowingADrag() const noexcept { return following; }

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentSizeChanged() override;

private:
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeCorner)
};
