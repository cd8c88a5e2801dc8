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
// is and size the editor back to it, some answer in several steps, some a
// pixel off. Whatever size the host gives, the page is fitted into it whole
// (centred, the rest in the page's frame colour) and never grows past it.
// One rule tells the host's answer from the user's resize, with no presses
// in it: after the editor asks for a size, a host resize within a few pixels
// of the request, or any resize before the host has been still for the
// settle time (counted from the request when no resize comes), is the host's
// answer and never stored; every host resize after that is the user's. The
// corner drag is the user's too: it scales the page shown by the drag's own
// amount, whatever margins the host's window leaves around it, and stops
// where the window would leave the display. The file is written once a
// resize has settled, in one attempt that never waits.
//
// The scale is carried by a plain component between the two editors, not by
// the main editor itself: the framework expects an AudioProcessorEditor's own
// transform to be the host's, and the main editor stays one.
//
// Threads: message thread only, like every component; its settle timer and
// the scale file's reads and writes included.

#include "ui/LostRelease.h"
#include "ui/PaintBeforeHostAnswer.h"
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

    // Resizes have been still for settleMs since the last request or resize
    // (the timer calls it): a host's answer to this editor's request is over,
    // so the next resize from outside is the user's unless it matches the
    // request; a scale the user set is stored.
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

    // The user's scale for a host window the user sized to w x h around
    // content of cw x ch: the width's ratio where the height follows it (give
    // or take a pixel of rounding), else the ratio of the tighter side;
    // limited to 0.7 .. 2.0.
    static float scaleForUserSize (int w, int h, int cw, int ch);

    // The scale a corner drag gives a page of cw x ch shown at pageW x pageH
    // when the drag began, moved by (dx, dy): the page's corner follows the
    // pointer, the side that grows the more (or shrinks the less) deciding,
    // as the framework's fixed-proportion corner does. Not limited.
    static float scaleForCornerDrag (float pageW, float pageH, int dx, int dy, int cw, int ch);

    // Whether a host's size is within the few pixels of the size asked for
    // that a host's rounding or its own borders take away or add.
    static bool answersTheRequest (juce::Rectangle<int> size, juce::Rectangle<int> request);

    // The scale at which content of cw x ch is shown inside w x h: the
    // wanted scale where the page fits at it (a pixel of rounding allowed),
    // else the largest at which it fits whole.
    static float shownScaleFor (float wanted, int w, int h, int cw, int ch);

    // How long resizes must be still before the host's answer is over and a
    // user's scale is stored.
    static constexpr int settleMs = 1000;

    // How far, in pixels on either side, a host's answer may be off the size
    // asked for.
    static constexpr int answerTolerance = 2;

    // Whether a size this editor asked for is still waiting for the host's
    // answer, or being answered.
    bool isWaitingForTheHost() const noexcept { return sizeRequested; }

private:
    // Turns a corner drag into the page's new scale and the window's new size
    // (the page's growth added to the window, so its margins stay as they
    // are), between the smallest scale the corner allows and the largest at
    // which the window stays on the display. Any other size (a host's) is
    // taken as it comes, for the page is fitted into it instead.
    struct CornerConstrainer : public juce::ComponentBoundsConstrainer
    {
        explicit CornerConstrainer (BrevantScalableEditor& e) : editor (e) {}
        void resizeStart() override;
        void resizeEnd() override;
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        BrevantScalableEditor& editor;
        bool dragging = false;
        juce::Rectangle<int> windowAtStart;
        juce::Point<float> pageAtStart;
        float scaleAtStart = 1.0f;
        float dragScale = 1.0f;
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void parentHierarchyChanged() override;
    void timerCallback() override;
    bool isHosted() const;
    void sizeAskedFor (juce::Rectangle<int> size);
    void showContentAt (float shownScale);
    float shownScale() const;
    float smallestCornerScale (int cw, int ch) const;
    float largestCornerScale (int cw, int ch, juce::Rectangle<int> windowAtStart, juce::Point<float> pageAtStart) const;

    // First, so that it ends a press still held only once the page is gone.
    LostRelease lostRelease { *this };

    // Carries the scale transform; the main editor is its only child, at (0, 0).
    juce::Component scaler;
    BrevantPluginAudioProcessorEditor content;
    CornerConstrainer boundsConstrainer { *this };
    float scale = 1.0f;
    bool applyingScale = false;

    // The last size this editor asked its host for (or had when the host took
    // it in), and whether the host's answer to it may still come.
    juce::Rectangle<int> requestedSize;
    bool sizeRequested = false;
    bool scaleUnstored = false;

    // Keeps the framework's repaint from undoing a host's answer (see there).
    PaintBeforeHostAnswer paintBeforeAnswer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantScalableEditor)
};
