#include "ui/ScalableEditor.h"

#include "ui/UiScaleFile.h"

#include <cmath>

namespace
{
    // 0.7 x 0.6: a small display may shrink the editor below the user's own
    // minimum scale, down to this.
    const float displayFloor = 0.7f * 0.6f;

    // Behind the page where the host's window is larger than the page: the
    // colour of the page's own frame, so the page reads as centred in it.
    const juce::Colour marginColour { 0xff0d0d1a };

    juce::Rectangle<int> primaryDisplayUserArea()
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;
        return {};
    }

    juce::Rectangle<int> userAreaOfDisplayHolding (juce::Rectangle<int> onScreen)
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (onScreen))
            return display->userArea;
        return {};
    }

    bool withinAnswerTolerance (juce::Rectangle<int> size, juce::Rectangle<int> answer)
    {
        return ! answer.isEmpty()
            && std::abs (size.getWidth() - answer.getWidth()) <= BrevantScalableEditor::answerTolerance
            && std::abs (size.getHeight() - answer.getHeight()) <= BrevantScalableEditor::answerTolerance;
    }
}

std::function<juce::Rectangle<int>()> BrevantScalableEditor::primaryUserArea = primaryDisplayUserArea;
std::function<juce::Rectangle<int> (juce::Rectangle<int>)> BrevantScalableEditor::userAreaHolding = userAreaOfDisplayHolding;
std::function<juce::uint32()> BrevantScalableEditor::millisecondClock = [] { return juce::Time::getMillisecondCounter(); };

BrevantScalableEditor::BrevantScalableEditor (BrevantPluginAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      content (p)
{
    scale = UiScaleFile::read (scaleFile());

    scaler.setInterceptsMouseClicks (false, true);
    scaler.addAndMakeVisible (content);
    content.setTopLeftPosition (0, 0);
    scaler.setBounds (0, 0, content.getWidth(), content.getHeight());
    addAndMakeVisible (scaler);
    content.addComponentListener (this);

    setConstrainer (&boundsConstrainer);
    setResizable (true, true);

    // The corner's own mouse events, right after the corner has handled each.
    addMouseListener (&boundsConstrainer, true);

    applyFromContent();
}

BrevantScalableEditor::~BrevantScalableEditor()
{
    removeMouseListener (&boundsConstrainer);
    content.removeComponentListener (this);
    storeSettledScale();
}

juce::File BrevantScalableEditor::scaleFile()
{
    return UiScaleFile::location();
}

float BrevantScalableEditor::fitToDisplay (float s, int cw, int ch, juce::Rectangle<int> userArea)
{
    if (userArea.isEmpty() || cw < 1 || ch < 1)
        return s;

    const float fit = juce::jmin ((float) userArea.getWidth() * 0.95f / (float) cw,
                                  (float) userArea.getHeight() * 0.9f / (float) ch);
    if (fit < displayFloor)
        return displayFloor;
    return juce::jmin (juce::jmax (s, displayFloor), fit);
}

float BrevantScalableEditor::scaleForUserSize (int w, int h, int cw, int ch)
{
    const float byWidth = (float) w / (float) cw;
    const float byHeight = (float) h / (float) ch;
    const bool keepsProportions = std::abs ((float) ch * byWidth - (float) h) <= 1.0f;
    return juce::jlimit (UiScaleFile::minimumScale, UiScaleFile::maximumScale,
                         keepsProportions ? byWidth : juce::jmin (byWidth, byHeight));
}

float BrevantScalableEditor::scaleForCornerDrag (float pageW, float pageH, int dx, int dy, int cw, int ch)
{
    return juce::jmax ((pageW + (float) dx) / (float) cw, (pageH + (float) dy) / (float) ch);
}

float BrevantScalableEditor::shownScaleFor (float wanted, int w, int h, int cw, int ch)
{
    if ((float) cw * wanted <= (float) w + 1.0f && (float) ch * wanted <= (float) h + 1.0f)
        return wanted;
    return juce::jmin ((float) w / (float) cw, (float) h / (float) ch);
}

void BrevantScalableEditor::applyFromContent()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    if (cw < 1 || ch < 1)
        return;

    float s = fitToDisplay (scale, cw, ch, primaryUserArea != nullptr ? primaryUserArea() : juce::Rectangle<int>());

    // The corner may go down to a size the display forced below the user's
    // own minimum, so it never pushes the window past the display.
    const double lowest = juce::jmin ((double) UiScaleFile::minimumScale, (double) s);

    s = s < displayFloor ? displayFloor : juce::jmin (s, UiScaleFile::maximumScale);
    const int w = juce::roundToInt ((float) cw * s);
    const int h = juce::roundToInt ((float) ch * s);
    const bool asks = w != getWidth() || h != getHeight();

    // Before the host can answer, not after (see there).
    if (asks && isHosted())
        PaintBeforeHostAnswer::beforeSizeRequest (*this);

    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    boundsConstrainer.setFixedAspectRatio (juce::jmax (0.0, (double) cw / (double) ch));
    const int minW = juce::roundToInt (lowest * cw);
    const int minH = juce::roundToInt (lowest * ch);
    boundsConstrainer.setSizeLimits (minW, minH,
                                     juce::jmax (juce::roundToInt (2.0 * cw), minW),
                                     juce::jmax (juce::roundToInt (2.0 * ch), minH));

    scaler.setBounds (0, 0, cw, ch);
    showContentAt (s);

    if (asks)
    {
        sizeAskedFor ({ w, h }, getLocalBounds());
        setSize (w, h);
    }
}

bool BrevantScalableEditor::isHosted() const
{
    return getParentComponent() != nullptr || isOnDesktop();
}

void BrevantScalableEditor::sizeAskedFor (juce::Rectangle<int> size, juce::Rectangle<int> sizeBefore)
{
    // Inside a host, the host answers with the size it gives; without one
    // (an editor on its own) nobody will.
    requestedSize = size.withZeroOrigin();
    sizeBeforeRequest = sizeBefore.withZeroOrigin();
    requestTime = millisecondClock();
    requestPending = isHosted();
}

bool BrevantScalableEditor::isInTheAnswerTime() const
{
    // Unsigned: right across the counter's wrap too.
    return requestPending && millisecondClock() - requestTime < (juce::uint32) answerTimeMs;
}

bool BrevantScalableEditor::isTheHostsAnswer (juce::Rectangle<int> size) const
{
    if (! requestPending)
        return false;

    const juce::Rectangle<int> larger (juce::jmax (requestedSize.getWidth(), sizeBeforeRequest.getWidth()),
                                       juce::jmax (requestedSize.getHeight(), sizeBeforeRequest.getHeight()));
    for (const auto answer : { requestedSize, sizeBeforeRequest, larger })
        if (withinAnswerTolerance (size, answer))
            return true;

    return isInTheAnswerTime();
}

void BrevantScalableEditor::showContentAt (float shown)
{
    // Centred where the window is larger than the page, in whole pixels so
    // the page's own pixels stay sharp.
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const float dx = (float) juce::roundToInt (((float) getWidth() - (float) cw * shown) / 2.0f);
    const float dy = (float) juce::roundToInt (((float) getHeight() - (float) ch * shown) / 2.0f);
    const bool centred = getWidth() > 0 && getHeight() > 0 && ! applyingScale;
    scaler.setTransform (juce::AffineTransform::scale (shown).translated (centred ? juce::jmax (dx, 0.0f) : 0.0f,
                                                                          centred ? juce::jmax (dy, 0.0f) : 0.0f));
}

float BrevantScalableEditor::shownScale() const
{
    return scaler.getTransform().mat00;
}

void BrevantScalableEditor::resized()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const auto size = getLocalBounds();
    if (applyingScale || cw <= 0 || ch <= 0 || size.isEmpty())
        return;

    // A window too small to show the page even at the smallest scale a
    // display may force on it is collapsed (a host hiding it, or passing
    // through 1 x 1 on opening), not sized by anyone: nothing to keep.
    const bool collapsed = (float) size.getWidth() < (float) cw * displayFloor
                        || (float) size.getHeight() < (float) ch * displayFloor;

    if (boundsConstrainer.applyingStep)
    {
        // A step of the corner drag: the user's own scale, and a request to
        // the host, whose window held the whole drag's start before it.
        scale = boundsConstrainer.dragScale;
        scaleUnstored = true;
        sizeAskedFor (size, boundsConstrainer.windowAtStart);
        startTimer (settleMs);
    }
    else if (! collapsed && ! isTheHostsAnswer (size))
    {
        // A resize of the host's window by the user: the page fills it, and
        // the host has nothing left to answer. A user who drags a window's
        // frame makes many steps; the last one is stored once they settle.
        scale = scaleForUserSize (size.getWidth(), size.getHeight(), cw, ch);
        scaleUnstored = true;
        requestPending = false;
        startTimer (settleMs);
    }

    showContentAt (shownScaleFor (scale, size.getWidth(), size.getHeight(), cw, ch));
    repaint();
}

void BrevantScalableEditor::paint (juce::Graphics& g)
{
    // Only the margins around the page: the page draws itself.
    // (A pixel inside its edge: the page covers that pixel itself.)
    g.excludeClipRegion (scaler.getBoundsInParent().reduced (1));
    g.fillAll (marginColour);
}

void BrevantScalableEditor::storeSettledScale()
{
    stopTimer();
    if (! scaleUnstored)
        return;

    scaleUnstored = false;
    UiScaleFile::write (scaleFile(), scale);
}

void BrevantScalableEditor::timerCallback()
{
    storeSettledScale();
}

void BrevantScalableEditor::parentHierarchyChanged()
{
    // Taken into a host's window: the host's first sizes for it are the
    // host's, not the user's.
    if (isHosted())
        sizeAskedFor (getLocalBounds(), getLocalBounds());
}

float BrevantScalableEditor::smallestCornerScale (int cw, int ch) const
{
    // The user's minimum, or lower where the display forced the page lower
    // when it was opened.
    const auto area = primaryUserArea != nullptr ? primaryUserArea() : juce::Rectangle<int>();
    return juce::jmin (UiScaleFile::minimumScale, fitToDisplay (scale, cw, ch, area));
}

float BrevantScalableEditor::largestCornerScale (int cw, int ch, juce::Rectangle<int> windowAtStart,
                                                 juce::Point<float> pageAtStart) const
{
    float largest = UiScaleFile::maximumScale;

    const auto onScreen = getScreenBounds();
    const auto area = userAreaHolding != nullptr ? userAreaHolding (onScreen) : juce::Rectangle<int>();
    if (! area.isEmpty())
    {
        // The fit an editor opens with, on the display that holds the window,
        // and the window's own place: its bottom-right corner stays inside
        // that display's usable area, margins and all.
        largest = juce::jmin (largest, fitToDisplay (UiScaleFile::maximumScale, cw, ch, area));
        const float marginW = (float) windowAtStart.getWidth() - pageAtStart.x;
        const float marginH = (float) windowAtStart.getHeight() - pageAtStart.y;
        largest = juce::jmin (largest,
                              ((float) (area.getRight() - onScreen.getX()) - marginW) / (float) cw,
                              ((float) (area.getBottom() - onScreen.getY()) - marginH) / (float) ch);
    }
    return largest;
}

void BrevantScalableEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == &content && wasResized)
        applyFromContent();
}

void BrevantScalableEditor::CornerConstrainer::resizeStart()
{
    const int cw = editor.content.getWidth();
    const int ch = editor.content.getHeight();

    dragging = true;
    held.reset();
    windowAtStart = editor.getBounds();
    scaleAtStart = editor.shownScale();
    pageAtStart = { (float) cw * scaleAtStart, (float) ch * scaleAtStart };
    dragScale = scaleAtStart;

    // A window already past its display keeps its size but grows no more.
    smallest = editor.smallestCornerScale (cw, ch);
    largest = juce::jmax (editor.largestCornerScale (cw, ch, windowAtStart, pageAtStart),
                          juce::jmin (scaleAtStart, UiScaleFile::maximumScale), smallest);
}

void BrevantScalableEditor::CornerConstrainer::resizeEnd()
{
    // A host's size still held is applied when its turn comes.
    dragging = false;
}

void BrevantScalableEditor::CornerConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                           const juce::Rectangle<int>& previousBounds,
                                                           const juce::Rectangle<int>&,
                                                           bool, bool, bool, bool)
{
    if (! dragging || editor.content.getWidth() < 1 || editor.content.getHeight() < 1)
        return;

    // Held: claimed by the drag's mouse event if it is the corner's, applied
    // as a host's size once the event is over if not.
    held = bounds;
    bounds = previousBounds;
    triggerAsyncUpdate();
}

void BrevantScalableEditor::CornerConstrainer::mouseDrag (const juce::MouseEvent& e)
{
    const int cw = editor.content.getWidth();
    const int ch = editor.content.getHeight();
    if (! dragging || ! held.has_value() || cw < 1 || ch < 1
        || dynamic_cast<juce::ResizableCornerComponent*> (e.eventComponent) == nullptr)
        return;

    const auto proposed = *held;
    held.reset();

    dragScale = juce::jlimit (smallest, largest,
                              scaleForCornerDrag (pageAtStart.x, pageAtStart.y,
                                                  proposed.getWidth() - windowAtStart.getWidth(),
                                                  proposed.getHeight() - windowAtStart.getHeight(), cw, ch));

    // The page's growth is the window's: the margins stay as they were.
    const auto step = windowAtStart.withSize (windowAtStart.getWidth() + juce::roundToInt ((float) cw * dragScale - pageAtStart.x),
                                              windowAtStart.getHeight() + juce::roundToInt ((float) ch * dragScale - pageAtStart.y));

    const juce::ScopedValueSetter<bool> applying (applyingStep, true);
    if (editor.getBounds() == step)
        editor.resized();
    else
        applyBoundsToComponent (editor, step);
}

void BrevantScalableEditor::CornerConstrainer::handleAsyncUpdate()
{
    if (! held.has_value())
        return;

    const auto hostsSize = *held;
    held.reset();
    applyBoundsToComponent (editor, hostsSize);
}
