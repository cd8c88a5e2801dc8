#include "ui/ScalableEditor.h"

#include "ui/UiScaleFile.h"

#include <cmath>

namespace
{
    // 0.7 x 0.6: a small display may shrink the editor below the user's own
    // minimum scale, down to this.
    const float displayFloor = 0.7f * 0.6f;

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

    applyFromContent();
}

BrevantScalableEditor::~BrevantScalableEditor()
{
    content.removeComponentListener (this);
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

void BrevantScalableEditor::applyFromContent()
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();
    if (cw < 1 || ch < 1)
        return;

    float s = fitToDisplay (scale, cw, ch, primaryUserArea != nullptr ? primaryUserArea() : juce::Rectangle<int>());

    const juce::ScopedValueSetter<bool> applying (applyingScale, true);

    boundsConstrainer.setFixedAspectRatio (juce::jmax (0.0, (double) cw / (double) ch));
    const int minW = juce::roundToInt (0.7 * cw);
    const int minH = juce::roundToInt (0.7 * ch);
    boundsConstrainer.setSizeLimits (minW, minH,
                                     juce::jmax (juce::roundToInt (2.0 * cw), minW),
                                     juce::jmax (juce::roundToInt (2.0 * ch), minH));

    s = s < displayFloor ? displayFloor : juce::jmin (s, UiScaleFile::maximumScale);

    scaler.setBounds (0, 0, cw, ch);
    scaler.setTransform (juce::AffineTransform::scale (s));
    setSize (juce::roundToInt ((float) cw * s), juce::roundToInt ((float) ch * s));
}

void BrevantScalableEditor::resized()
{
    const int cw = content.getWidth();

    // A host that collapses the window to nothing must not overwrite the
    // user's scale with the minimum.
    if (applyingScale || cw <= 0 || getWidth() < 1)
        return;

    const float s = juce::jlimit (UiScaleFile::minimumScale, UiScaleFile::maximumScale,
                                  (float) getWidth() / (float) cw);
    scale = s;
    scaler.setTransform (juce::AffineTransform::scale (s));
    UiScaleFile::write (scaleFile(), s);
}

void BrevantScalableEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == &content && wasResized)
        applyFromContent();
}
