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
}

std::function<juce::Rectangle<int>()> BrevantScalableEditor::primaryUserArea = primaryDisplayUserArea;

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

    // The user's presses end the wait for a host's answer (see resized).
    addMouseListener (this, true);

    applyFromContent();
}

BrevantScalableEditor::~BrevantScalableEditor()
{
    removeMouseListener (this);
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

    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    // The corner may go down to a size the display forced below the user's
    // own minimum, so it never pushes the window past the display.
    boundsConstrainer.setFixedAspectRatio (juce::jmax (0.0, (double) cw / (double) ch));
    const double lowest = juce::jmin ((double) UiScaleFile::minimumScale, (double) s);
    const int minW = juce::roundToInt (lowest * cw);
    const int minH = juce::roundToInt (lowest * ch);
    boundsConstrainer.setSizeLimits (minW, minH,
                                     juce::jmax (juce::roundToInt (2.0 * cw), minW),
                                     juce::jmax (juce::roundToInt (2.0 * ch), minH));

    s = s < displayFloor ? displayFloor : juce::jmin (s, UiScaleFile::maximumScale);

    scaler.setBounds (0, 0, cw, ch);
    showContentAt (s);

    const int w = juce::roundToInt ((float) cw * s);
    const int h = juce::roundToInt ((float) ch * s);
    if (w != getWidth() || h != getHeight())
    {
        // Inside a host, the host answers with the size it gives; without
        // one (an editor on its own) nobody will.
        sizeRequestPending = getParentComponent() != nullptr || isOnDesktop();
        setSize (w, h);
        if (sizeRequestPending)
            paintBeforeAnswer.sizeRequested();
    }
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

void BrevantScalableEditor::resized()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();

    // A host that collapses the window to nothing must not overwrite the
    // user's scale with the minimum.
    if (applyingScale || cw <= 0 || ch <= 0 || getWidth() < 1 || getHeight() < 1)
        return;

    // The user's own size: the corner, or a host resize that answers nothing
    // this editor asked for (the user resizing the host's window). The
    // host's answer to the last request is fitted into, not stored. Hosts
    // answer in more than one step (a VST3 host first sizes the editor back
    // to its old window, then to what its own window allows), so the answer
    // lasts until the host's resizes settle. A user who drags a window's
    // frame makes many steps, and the last one is stored once they settle.
    const bool usersSize = cornerIsDragged() || ! sizeRequestPending;

    if (usersSize)
    {
        sizeRequestPending = false;
        scale = scaleForUserSize (getWidth(), getHeight(), cw, ch);
        scaleUnstored = true;
    }
    startTimer (settleMs);

    showContentAt (shownScaleFor (scale, getWidth(), getHeight(), cw, ch));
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

void BrevantScalableEditor::resizeSettled()
{
    sizeRequestPending = false;
    storeSettledScale();
}

void BrevantScalableEditor::timerCallback()
{
    resizeSettled();
}

void BrevantScalableEditor::mouseDown (const juce::MouseEvent&)
{
    sizeRequestPending = false;
}

void BrevantScalableEditor::parentHierarchyChanged()
{
    // Taken into a host's window: the host's first size for it is the
    // host's, not the user's.
    sizeRequestPending = true;
}

bool BrevantScalableEditor::cornerIsDragged() const
{
    return resizableCorner != nullptr && resizableCorner->isMouseButtonDown();
}

void BrevantScalableEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == &content && wasResized)
        applyFromContent();
}

void BrevantScalableEditor::CornerConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                           const juce::Rectangle<int>& previousBounds,
                                                           const juce::Rectangle<int>& limits,
                                                           bool isStretchingTop, bool isStretchingLeft,
                                                           bool isStretchingBottom, bool isStretchingRight)
{
    if (editor.cornerIsDragged())
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop,
                                                       isStretchingLeft, isStretchingBottom, isStretchingRight);
}
