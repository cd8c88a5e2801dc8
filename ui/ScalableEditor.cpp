#include "ui/ScalableEditor.h"

#include "ui/PaintBeforeHostAnswer.h"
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

    // The host may size the window; the corner is the editor's own.
    setConstrainer (&sizeLimits);
    setResizable (true, false);
    corner.onDragStart = [this] { cornerDragStarts(); };
    corner.onDrag = [this] (juce::Point<int> way) { cornerDragged (way); };
    addAndMakeVisible (corner);

    applyFromContent();
}

BrevantScalableEditor::~BrevantScalableEditor()
{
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

float BrevantScalableEditor::fitScale (juce::Rectangle<int> size, int cw, int ch)
{
    if (cw < 1 || ch < 1)
        return 0.0f;
    return juce::jmin ((float) size.getWidth() / (float) cw, (float) size.getHeight() / (float) ch);
}

bool BrevantScalableEditor::isCollapsed (juce::Rectangle<int> size, int cw, int ch)
{
    return (float) size.getWidth() < (float) cw * displayFloor
        || (float) size.getHeight() < (float) ch * displayFloor;
}

juce::Rectangle<int> BrevantScalableEditor::userAreaForFit() const
{
    // On screen, the display that holds the window, as for the corner; before
    // that, the primary one.
    if (isShowing() && getPeer() != nullptr && userAreaHolding != nullptr)
        return userAreaHolding (getScreenBounds());
    return primaryUserArea != nullptr ? primaryUserArea() : juce::Rectangle<int>();
}

void BrevantScalableEditor::applyFromContent()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    if (cw < 1 || ch < 1)
        return;

    // A page change ends a corner drag: the rest of the press moves nothing,
    // and the new page asks for its size at the scale the drag set.
    corner.letGoOfTheDrag();

    float s = fitToDisplay (scale, cw, ch, userAreaForFit());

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

    {
        const juce::ScopedValueSetter<bool> applying (applyingScale, true);

        sizeLimits.setFixedAspectRatio (juce::jmax (0.0, (double) cw / (double) ch));
        const int minW = juce::roundToInt (lowest * cw);
        const int minH = juce::roundToInt (lowest * ch);
        sizeLimits.setSizeLimits (minW, minH,
                                  juce::jmax (juce::roundToInt (2.0 * cw), minW),
                                  juce::jmax (juce::roundToInt (2.0 * ch), minH));

        scaler.setBounds (0, 0, cw, ch);

        if (asks)
        {
            sizeAskedFor ({ w, h }, getLocalBounds());
            setSize (w, h);
        }
    }

    // Whatever size the window has now (the one asked for, or a host's
    // answered meanwhile), the page fits into it.
    fitThePage();
}

bool BrevantScalableEditor::isHosted() const
{
    return getParentComponent() != nullptr || isOnDesktop();
}

void BrevantScalableEditor::sizeAskedFor (juce::Rectangle<int> size, juce::Rectangle<int> sizeBefore)
{
    // Inside a host, the host answers with the size it gives; without one
    // (an editor on its own) nobody will.
    answerSizes[0] = size.withZeroOrigin();
    answerSizes[1] = sizeBefore.withZeroOrigin();
    answerSizes[2] = { juce::jmax (size.getWidth(), sizeBefore.getWidth()), juce::jmax (size.getHeight(), sizeBefore.getHeight()) };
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

    // Near a size the host answers with: a pixel or two off it (the host's
    // rounding or its own borders), or showing the page within a pixel or
    // two of the scale it shows the page at (a size bent to the limits and
    // proportions the editor told the host shows the page as the size it was
    // bent from does).
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const float shows = fitScale (size, cw, ch);
    const float pagePixel = 1.0f / (float) juce::jmax (1, cw, ch);
    for (const auto& answer : answerSizes)
    {
        if (std::abs (size.getWidth() - answer.getWidth()) <= answerTolerance
            && std::abs (size.getHeight() - answer.getHeight()) <= answerTolerance)
            return true;
        if (std::abs (shows - fitScale (answer, cw, ch)) <= ((float) answerTolerance + 0.01f) * pagePixel)
            return true;
    }

    return isInTheAnswerTime();
}

void BrevantScalableEditor::userSetTheScale (float newScale)
{
    scale = newScale;
    scaleUnstored = true;
    startTimer (settleMs);
}

void BrevantScalableEditor::showContentAt (float shown)
{
    // Centred where the window is larger than the page, in whole pixels so
    // the page's own pixels stay sharp.
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const float dx = (float) juce::roundToInt (((float) getWidth() - (float) cw * shown) / 2.0f);
    const float dy = (float) juce::roundToInt (((float) getHeight() - (float) ch * shown) / 2.0f);
    scaler.setTransform (juce::AffineTransform::scale (shown).translated (juce::jmax (dx, 0.0f), juce::jmax (dy, 0.0f)));
}

float BrevantScalableEditor::shownScale() const
{
    return scaler.getTransform().mat00;
}

void BrevantScalableEditor::fitThePage()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const auto size = getLocalBounds();
    if (cw < 1 || ch < 1 || size.isEmpty())
        return;

    // A collapsed window shows no page, nor the corner: drawn that small, the
    // page is nothing anyone can see, and the renderer is not made for it.
    const bool collapsed = isCollapsed (size, cw, ch);
    scaler.setVisible (! collapsed);
    corner.setVisible (! collapsed);
    if (! collapsed)
        showContentAt (shownScaleFor (scale, size.getWidth(), size.getHeight(), cw, ch));
    repaint();
}

void BrevantScalableEditor::resized()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const auto size = getLocalBounds();
    if (applyingScale || cw <= 0 || ch <= 0 || size.isEmpty())
        return;

    // A resize of the host's window by the user: the page fills it, and the
    // host has nothing left to answer. A user who drags a window's frame
    // makes many steps; the last one is stored once they settle. A collapsed
    // window is nobody's.
    if (! isCollapsed (size, cw, ch) && ! isTheHostsAnswer (size))
    {
        userSetTheScale (scaleForUserSize (size.getWidth(), size.getHeight(), cw, ch));
        requestPending = false;
    }

    fitThePage();
}

void BrevantScalableEditor::paint (juce::Graphics& g)
{
    // Only the margins around the page: the page draws itself.
    // (A pixel inside its edge: the page covers that pixel itself.)
    if (scaler.isVisible())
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

void BrevantScalableEditor::cornerDragStarts()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    const float shown = shownScale();

    drag.windowAtStart = getBounds();
    drag.lastStep = drag.windowAtStart;
    drag.pageAtStart = { (float) cw * shown, (float) ch * shown };

    // The user's minimum, or lower where the display forced the page lower;
    // a window already past its display keeps its size but grows no more.
    drag.smallest = juce::jmin (UiScaleFile::minimumScale, fitToDisplay (scale, cw, ch, userAreaForFit()));
    drag.largest = juce::jmax (largestCornerScale (cw, ch, drag.windowAtStart, drag.pageAtStart),
                               juce::jmin (shown, UiScaleFile::maximumScale), drag.smallest);
}

void BrevantScalableEditor::cornerDragged (juce::Point<int> way)
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    if (cw < 1 || ch < 1)
        return;

    const float dragScale = juce::jlimit (drag.smallest, drag.largest,
                                          scaleForCornerDrag (drag.pageAtStart.x, drag.pageAtStart.y, way.x, way.y, cw, ch));

    // The page's growth is the window's: the margins stay as they were.
    const auto step = drag.windowAtStart.withSize (drag.windowAtStart.getWidth() + juce::roundToInt ((float) cw * dragScale - drag.pageAtStart.x),
                                                   drag.windowAtStart.getHeight() + juce::roundToInt ((float) ch * dragScale - drag.pageAtStart.y));

    // The same step again (past a limit, or a pixel along the side that does
    // not decide) asks for nothing new: the host has answered it already.
    if (step == drag.lastStep && scale == dragScale)
        return;
    drag.lastStep = step;

    // A request like a page's: the host's window held the drag's start
    // before it.
    userSetTheScale (dragScale);
    sizeAskedFor (step, drag.windowAtStart);
    setBounds (step);
    fitThePage();
}
