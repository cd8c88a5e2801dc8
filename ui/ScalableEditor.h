#pragma once

// The editor the host sees. It holds the main editor and shows it scaled as a
// whole: dragging the window corner (or resizing the host's window) turns the
// new size into the user's scale, which is kept in "ui_scale.txt" so that the
// next editor of any instance opens at the same scale. The main editor keeps
// its own fixed, unscaled page sizes; whenever it changes its size this
// editor asks for the page's size at the user's scale, shrunk where the
// primary display is too small for it.
//
// Hosts do not always give the size asked for: some keep their window as it
// is and size the editor back to it. Whatever size the host gives, the page
// is fitted into it whole (centred, the rest in the page's background colour)
// and never grows past it. Such an answer to the editor's own request is not
// the user's choice and leaves the stored scale alone; the corner drag, and a
// resize of the host's window by the user, set and store it. The file is
// written once a resize has settled, in one attempt that never waits.
//
// The scale is carried by a plain component between the two editors, not by
// the main editor itself: the framework expects an AudioProcessorEditor's own
// transform to be the host's, and the main editor stays one.
//
// Threads: message thread only, like every component; its settle timer and
// the scale file's reads and writes included.

#include "ui/LostRelease.h"
#include "ui/PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class BrevantScalableEditor : public juce::AudioProcessorEditor,
                              private juce::ComponentListener,
                              private juce::Timer
{
public:
    explicit BrevantScalableEditor (BrevantPluginAudioProcessor& processor);
    ~BrevantScalableEditor() override;

    // Asks for the main editor's current size at the user's scale, shrunk
    // where the primary display is too small for it.
    void applyFromContent();

    // "ui_scale.txt" in the plug-in's application-data folder.
    static juce::File scaleFile();

    // A resize from outside: the page is fitted into the new size; the
    // user's own resizes also set the scale, stored once they settle.
    void resized() override;
    void paint (juce::Graphics& g) override;

    // Resizes have been still for settleMs (the timer calls it): a host's
    // answer to this editor's request is over, so the next resize from
    // outside is the user's; a scale the user set is stored.
    void resizeSettled();

    // Stores a scale the user set that is not stored yet; resizeSettled
    // and the destructor call it.
    void storeSettledScale();
    bool hasUnstoredScale() const noexcept { return scaleUnstored; }

    BrevantPluginAudioProcessorEditor& getContent() noexcept { return content; }
    float getScale() const noexcept { return scale; }
    juce::AffineTransform getContentScale() const { return scaler.getTransform(); }
    const juce::ComponentBoundsConstrainer& getBoundsConstrainer() const noexcept { return boundsConstrainer; }

    // The primary display's user area, empty when there is no display. Only a
    // test replaces it, before constructing an editor.
    static std::function<juce::Rectangle<int>()> primaryUserArea;

    // The scale that fits content of cw x ch into a display's user area
    // (95 % of its width, 90 % of its height), never below 0.42; an empty
    // area leaves the scale as it is.
    static float fitToDisplay (float scale, int cw, int ch, juce::Rectangle<int> userArea);

    // The user's scale for a window the user sized to w x h around content of
    // cw x ch: the width's ratio where the height follows it (the corner
    // keeps the page's proportions, give or take a pixel of rounding), else
    // the ratio of the tighter side; limited to 0.7 .. 2.0.
    static float scaleForUserSize (int w, int h, int cw, int ch);

    // The scale at which content of cw x ch is shown inside w x h: the
    // wanted scale where the page fits at it (a pixel of rounding allowed),
    // else the largest at which it fits whole.
    static float shownScaleFor (float wanted, int w, int h, int cw, int ch);

    // How long a resize must be still before its scale is stored.
    static constexpr int settleMs = 400;

private:
    // Holds the corner's drags to the page's proportions and size limits;
    // takes any other size (a host's) as it comes, for the page is fitted
    // into it instead.
    struct CornerConstrainer : public juce::ComponentBoundsConstrainer
    {
        explicit CornerConstrainer (BrevantScalableEditor& e) : editor (e) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
        BrevantScalableEditor& editor;
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void timerCallback() override;
    bool cornerIsDragged() const;
    void showContentAt (float shownScale);

    // First, so that it ends a press still held only once the page is gone.
    LostRelease lostRelease { *this };

    // Carries the scale transform; the main editor is its only child, at (0, 0).
    juce::Component scaler;
    BrevantPluginAudioProcessorEditor content;
    CornerConstrainer boundsConstrainer { *this };
    float scale = 1.0f;
    bool applyingScale = false;

    // A size this editor asked its host for (or the one it had when the host
    // took it in), not answered yet, or answered by resizes that have not
    // settled yet. A press of the user's in the editor ends the wait: a
    // host that answers nothing leaves later resizes to the user.
    bool sizeRequestPending = false;
    bool scaleUnstored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantScalableEditor)
};
