#pragma once

// The editor the host sees. It holds the main editor and shows it scaled as a
// whole: dragging the window corner (or resizing the host's window) turns the
// new size into the user's scale, which is kept in "ui_scale.txt" so that the
// next editor of any instance opens at the same scale. The main editor keeps
// its own fixed, unscaled page sizes; whenever it changes its size this
// editor asks for the page's size at the user's scale, shrunk where the
// display is too small for it: the display that holds the window once it is
// on screen, the primary display before.
//
// Hosts do not always give the size asked for: some keep their window as it
// is and size the editor back to it, some only grow it, some answer in
// several steps, some a pixel off, some late, some after bending the size to
// the limits and proportions this editor tells them (a VST3 host checks a
// size with the plug-in before applying it). Whatever size the host gives,
// the page is fitted into it whole (centred, the rest in the page's frame
// colour) and never grows past it. A window too small to show the page even
// at the smallest scale a display may force on it is collapsed (a host
// hiding it, or passing through a few pixels on opening): it shows only the
// frame colour.
//
// Whose resize it is. After the editor asks for a size (a page's, a corner
// step's, or its own when a host takes it in), a resize near the size asked
// for, the window's size before the request, or the larger of the two on
// each side (a window that only grows) is the host's answer, however late it
// comes; so is any other size that comes within a short time of the request.
// Near is a couple of pixels off the size, or showing the page within a
// couple of pixels of the size that size shows it at (the page is shown at
// the largest scale at which it fits whole), so a size the host bent to the
// limits and proportions is judged as the size it was bent from. This lasts until the next
// request or the user's next resize. Every other resize of the host's window
// is the user's: it sets the scale, and the request is forgotten, so a user
// who puts the window back to the size asked for is heard too. A collapsed
// window is nobody's.
//
// The corner (ResizeCorner) is the user's: it scales the page shown by the
// drag's own amount, whatever margins the host's window leaves around it,
// smaller as well as larger, and stops where the window would leave the
// display that holds it. Each step is a request like a page's, applied here
// at once, so a host that sizes the editor back to its window during the
// drag is heard as any host's answer is, when it comes. A page change during
// a drag ends the drag, at the scale it had set.
//
// A scale the user set is written once resizes have been still for a while,
// in one attempt that never waits.
//
// The scale is carried by a plain component between the two editors, not by
// the main editor itself: the framework expects an AudioProcessorEditor's own
// transform to be the host's, and the main editor stays one.
//
// Threads: message thread only, like every component; its timer, the clock
// reads and the scale file's reads and writes included.

#include "ui/LostRelease.h"
#include "ui/ModalElsewhere.h"
#include "ui/PluginEditor.h"
#include "ui/ResizeCorner.h"
#include "ui/WaitingWindowEvents.h"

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
    // where the display is too small for it.
    void applyFromContent();

    // "ui_scale.txt" in the plug-in's application-data folder.
    static juce::File scaleFile();

    // A resize from outside: the page is fitted into the new size; the
    // user's own resizes also set the scale, stored once they settle.
    void resized() override;
    void paint (juce::Graphics& g) override;

    // Stores a scale the user set that is not stored yet; the timer calls it
    // once resizes have been still for settleMs, and so does the destructor.
    void storeSettledScale();
    bool hasUnstoredScale() const noexcept { return scaleUnstored; }

    BrevantPluginAudioProcessorEditor& getContent() noexcept { return content; }
    float getScale() const noexcept { return scale; }
    juce::AffineTransform getContentScale() const { return scaler.getTransform(); }
    const juce::ComponentBoundsConstrainer& getBoundsConstrainer() const noexcept { return sizeLimits; }

    // Whether the page is shown (false while the window is collapsed).
    bool showsThePage() const noexcept { return scaler.isVisible(); }

    // The primary display's user area, empty when there is no display. Only a
    // test replaces it, before constructing an editor.
    static std::function<juce::Rectangle<int>()> primaryUserArea;

    // The user area of the display that holds the most of a screen area (the
    // framework's display list), empty when there is no display. Only a test
    // replaces it.
    static std::function<juce::Rectangle<int> (juce::Rectangle<int> onScreen)> userAreaHolding;

    // Milliseconds from some fixed moment, never going back (the framework's
    // millisecond counter). Only a test replaces it.
    static std::function<juce::uint32()> millisecondClock;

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

    // The scale at which content of cw x ch is shown inside w x h: the
    // wanted scale where the page fits at it (a pixel of rounding allowed),
    // else the largest at which it fits whole.
    static float shownScaleFor (float wanted, int w, int h, int cw, int ch);

    // The largest scale at which content of cw x ch fits whole in a size:
    // what a size is judged by.
    static float fitScale (juce::Rectangle<int> size, int cw, int ch);

    // Whether a window of that size around content of cw x ch is collapsed:
    // too small for the page at the smallest scale a display may force.
    static bool isCollapsed (juce::Rectangle<int> size, int cw, int ch);

    // How long resizes must be still before a scale the user set is written.
    static constexpr int settleMs = 1000;

    // How long after a request any resize is the host's answer, whatever its
    // size. A host answers within the exchange its request starts, a few
    // event-loop turns; a user who sees the new page and then grabs and drags
    // the window's frame takes longer than this.
    static constexpr int answerTimeMs = 250;

    // How far, in pixels on either side, a host's answer may be off a size it
    // answers with (its rounding or its own borders), or show the page off
    // the size that size shows it at.
    static constexpr int answerTolerance = 2;

    // Whether a size this editor asked for may still be answered: until the
    // next request or the user's next resize.
    bool isWaitingForTheHost() const noexcept { return requestPending; }

    // Whether a resize of any size would still be the host's answer: a
    // request is waiting and answerTimeMs have not passed since it.
    bool isInTheAnswerTime() const;

private:
    // The limits and the fixed proportions the editor tells its host (a
    // VST3 host bends the sizes it checks to them). A size given to the
    // editor is taken as it comes: the page is fitted into any size.
    struct SizeLimits : public juce::ComponentBoundsConstrainer
    {
        void checkBounds (juce::Rectangle<int>&, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                          bool, bool, bool, bool) override {}
    };

    // A corner drag under way: where it began, and its limits.
    struct CornerDrag
    {
        juce::Rectangle<int> windowAtStart;
        juce::Point<float> pageAtStart;
        float smallest = 1.0f, largest = 1.0f;
        juce::Rectangle<int> lastStep;
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void parentHierarchyChanged() override;
    void timerCallback() override;
    bool isHosted() const;
    void sizeAskedFor (juce::Rectangle<int> size, juce::Rectangle<int> sizeBefore);
    bool isTheHostsAnswer (juce::Rectangle<int> size) const;
    void userSetTheScale (float newScale);
    void fitThePage();
    void showContentAt (float shownScale);
    float shownScale() const;
    juce::Rectangle<int> userAreaForFit() const;
    float largestCornerScale (int cw, int ch, juce::Rectangle<int> windowAtStart, juce::Point<float> pageAtStart) const;
    void cornerDragStarts();
    void cornerDragged (juce::Point<int> way);

    // First, so that it ends a press still held only once the page is gone.
    LostRelease lostRelease { *this };

    // No event of the user's waits for a later one to be handled.
    WaitingWindowEvents waitingEvents { *this };

    // A press in this window ends a value box open in another.
    ModalElsewhere modalElsewhere { *this };

    // Carries the scale transform; the main editor is its only child, at (0, 0).
    juce::Component scaler;
    BrevantPluginAudioProcessorEditor content;
    SizeLimits sizeLimits;
    ResizeCorner corner;
    CornerDrag drag;
    float scale = 1.0f;
    bool applyingScale = false;
    bool scaleUnstored = false;

    // The sizes a host answers the last request with: the size this editor
    // asked for (or had when the host took it in), the window's size before
    // it and the larger of the two on each side; when it was asked, and
    // whether the host may still answer it.
    juce::Rectangle<int> answerSizes[3];
    juce::uint32 requestTime = 0;
    bool requestPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantScalableEditor)
};
