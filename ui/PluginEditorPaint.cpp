// The main editor's own drawing (page backgrounds, the song page's bubble,
// mascot, cards, captions and key-finder box, the page flash) and the place of
// every child on each page, in the editor's unscaled design coordinates.

#include "ui/PluginEditor.h"

#include "ui/UiStyle.h"

namespace
{
    const juce::Colour editorBackground { 0xff0d0d1a };
    const juce::Colour moduleGradientTop { 0xff0e2448 };
    const juce::Colour moduleGradientBottom { 0xff183868 };
    const juce::Colour keyFinderFill { 0xb30a1628 };
    const juce::Colour captionYellow { 0xffffc800 };
    const juce::Colour flashYellow { 0xffffc925 };

    // The shadow goes down first, 2 right and 3 down, then the white face covers most of it. The
    // 3-wide border is stroked on a path inset by 1.5, half its width, so its outer edge falls on
    // the card's edge. A card narrower than 3 gives a border of zero width, not a negative one.
    void drawCard (juce::Graphics& g, juce::Rectangle<int> card)
    {
        const auto r = card.toFloat();
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (r.translated (2.0f, 3.0f), 12.0f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (r, 12.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (r.getX() + 1.5f, r.getY() + 1.5f,
                                juce::jmax (r.getWidth() - 3.0f, 0.0f), juce::jmax (r.getHeight() - 3.0f, 0.0f),
                                11.0f, 3.0f);
    }

    // White text with a black one-pixel outline and a hard shadow.
    void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        // The first entry is the shadow and the other eight shift the text one pixel in each
        // direction to form the outline. All nine are drawn in black, so their order is free, but
        // the white text has to come after them.
        static const int offsets[9][2] = { { 2, 2 }, { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, -1 },
                                           { 0, 1 }, { 1, -1 }, { 1, 0 }, { 1, 1 } };
        g.setFont (UiStyle::archivo (14.0f, 0.14f));
        g.setColour (juce::Colours::black);
        for (const auto& o : offsets)
            g.drawText (text, area.translated (o[0], o[1]), juce::Justification::centredLeft, true);
        g.setColour (juce::Colours::white);
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }
}

// Draws in three layers: the cached decoration, the flash over it, then the key finder's result.
// The result is drawn last so the flash does not tint it, and outside the cache because its text
// changes while the page is shown.
void BrevantPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const juce::Rectangle<float> panel (10.0f, 10.0f, (float) juce::jmax (W - 20, 0), (float) juce::jmax (H - 20, 0));

    // Everything but the flash and the key finder's result stays the same
    // while a page is shown, and the children's repaints (meters at 30 Hz,
    // the spectrum, a blinking caret) would otherwise redraw the whole
    // decoration under them each time. It is drawn once per page, size and
    // physical scale into an image that then only needs copying.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A track index of -1 counts as 0, and the remainder matches the one the module page's network
    // is drawn with, so tracks 2 and 7 can share an image. Whatever paintStaticLayer comes to
    // depend on must be added to this key, or the old image stays on screen.
    const BackgroundKey key { uiState, W, H, juce::jmax (currentTrackIndex, 0) % 5, scale };

    if (W > 0 && H > 0 && scale > 0.0f)
    {
        if (! backgroundCache.isValid() || ! (backgroundKey == key))
        {
            // The image is sized in physical pixels so that copying it does not blur it: 700 units
            // at a scale of 1.5 take 1050 pixels. It starts out transparent and is at least one
            // pixel each way, since a tiny editor could round to zero.
            backgroundCache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) W * scale)),
                                           juce::jmax (1, juce::roundToInt ((float) H * scale)), true);
            juce::Graphics cg (backgroundCache);
            // The factor comes from the rounded image size, not from the scale itself, so the
            // drawing fills the image exactly. With W = 333 at 1.25 the image is 416 pixels wide
            // and the factor is 416 / 333, slightly under 1.25.
            cg.addTransform (juce::AffineTransform::scale ((float) backgroundCache.getWidth() / (float) W,
                                                           (float) backgroundCache.getHeight() / (float) H));
            paintStaticLayer (cg, panel);
            backgroundKey = key;
        }

        // The inverse of the transform above: it brings the physical pixels back to W by H design
        // units, and the context's own scale then enlarges them again.
        g.drawImageTransformed (backgroundCache,
                                juce::AffineTransform::scale ((float) W / (float) backgroundCache.getWidth(),
                                                              (float) H / (float) backgroundCache.getHeight()));
    }

    // A level of 1 gives an alpha of 0.25, so the page stays readable under the strongest flash.
    // Levels of 0.001 or less are skipped as invisible.
    if (flashLevel > 0.001f)
    {
        g.setColour (flashYellow.withAlpha (juce::jlimit (0.0f, 1.0f, flashLevel * 0.25f)));
        g.fillRoundedRectangle (panel, 14.0f);
    }

    if (uiState == UiState::songPage)
        paintKeyFinderResult (g);
}

void BrevantPluginAudioProcessorEditor::releaseCachedBackground()
{
    // An empty image is not valid, so the next paint builds the layer again even if the key has
    // not changed.
    backgroundCache = {};
}

// Runs only when the cache is rebuilt, into the image's own context. Anything that must change
// between rebuilds belongs in paint instead.
void BrevantPluginAudioProcessorEditor::paintStaticLayer (juce::Graphics& g, juce::Rectangle<float> panel)
{
    g.fillAll (editorBackground);

    switch (uiState)
    {
        case UiState::songPage:
            UiStyle::drawNetworkPanel (g, panel, 0.28f, 0.54f, 1, 0.75f);
            paintSongPage (g);
            break;
        case UiState::trackPage:
            UiStyle::drawNetworkPanel (g, panel, 0.5f, 0.5f, 2, 0.4f);
            break;
        case UiState::modulePage:
        {
            {
                // The rounded clip keeps the gradient and the network inside the panel's corners.
                // The scope ends before the border is drawn, because that stroke is centred on the
                // panel's edge and the clip would cut off its outer 1.5 pixels.
                const juce::Graphics::ScopedSaveState saved (g);
                juce::Path clip;
                clip.addRoundedRectangle (panel, 14.0f);
                g.reduceClipRegion (clip);
                g.setGradientFill (juce::ColourGradient (moduleGradientTop, panel.getX(), panel.getY(),
                                                         moduleGradientBottom, panel.getRight(), panel.getBottom(), false));
                g.fillRect (panel);
                UiStyle::drawNetwork (g, panel, juce::jmax (currentTrackIndex, 0) % 5 + 11, 0.55f);
            }
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (panel, 14.0f, 3.0f);
            break;
        }
    }
}

void BrevantPluginAudioProcessorEditor::paintSongPage (juce::Graphics& g)
{
    // The areas used from here on are set by layOutSongPage, so the layout has to run before this
    // page is painted.
    UiStyle::drawBubble (g, bubbleArea, "Hey, I'm Brevant!", "We're going to be great\nfriends in the mix!", 14.5f, 14.0f, 46);
    UiStyle::drawMascot (g, mascotArea.toFloat(), 4.0f, 5.0f);

    for (const auto& card : { tempoCard, tuningCard, keyCard })
        drawCard (g, card);

    drawCaption (g, "TEMPO", tempoCaptionArea);
    drawCaption (g, "TUNING", tuningCaptionArea);
    drawCaption (g, "KEY", keyCaptionArea);

    const auto K = keyFinderArea;
    g.setColour (keyFinderFill);
    g.fillRoundedRectangle (K.toFloat(), 12.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle ((float) K.getX() + 1.5f, (float) K.getY() + 1.5f,
                            (float) juce::jmax (K.getWidth() - 3, 0), (float) juce::jmax (K.getHeight() - 3, 0),
                            10.5f, 3.0f);

    // The same split places the result in paintKeyFinderResult, which keeps the cached texts and
    // the live one in line.
    const auto row = keyFinderRow();

    g.setFont (UiStyle::archivo (11.0f, 0.14f));
    g.setColour (captionYellow);
    g.drawText ("KEY FINDER", row.caption, juce::Justification::centredLeft, true);

    g.setFont (UiStyle::plainBold (12.0f));
    g.setColour (juce::Colours::white);
    // One line at a minimum scale of 1.0 means the hint is never squeezed; text that does not fit
    // is shortened.
    g.drawFittedText (keyHintLabel.getText(), row.hint, juce::Justification::centredLeft, 1, 1.0f);
}

void BrevantPluginAudioProcessorEditor::paintKeyFinderResult (juce::Graphics& g)
{
    g.setFont (UiStyle::archivo (15.0f, 0.0f));
    g.setColour (juce::Colours::white);
    g.drawText (keyResultLabel.getText(), keyFinderRow().result, juce::Justification::centredRight, true);
}

// Splits the box, less 14 at each side, into caption, hint and result. A box 642 wide leaves 614:
// 108 for the caption, 356 for the hint and 150 at the right, of which the result takes the first
// 88. When space is short the hint shrinks first: with 200 left after the margins it gets nothing,
// while the result keeps its 88.
BrevantPluginAudioProcessorEditor::KeyFinderRow BrevantPluginAudioProcessorEditor::keyFinderRow() const
{
    const auto K = keyFinderArea;
    const int left = K.getX() + 14;
    const int top = K.getY();
    const int tw = juce::jmax (K.getWidth() - 28, 0);
    const int th = juce::jmax (K.getHeight(), 0);
    const int cwid = juce::jmin (tw, 108);
    const int rest = tw - cwid;
    const int rw = juce::jmin (rest, 150);

    return { { left, top, cwid, th },
             { left + cwid, top, rest - rw, th },
             { left + tw - rw, top, juce::jmin (rest, 88), th } };
}

//==============================================================================
void BrevantPluginAudioProcessorEditor::resized()
{
    // Only the children of the current page are placed, so a change of uiState needs a new layout
    // even when the editor keeps its size.
    switch (uiState)
    {
        case UiState::songPage:   layOutSongPage();   break;
        case UiState::trackPage:  layOutTrackPage();  break;
        case UiState::modulePage: layOutModulePage(); break;
    }
}

void BrevantPluginAudioProcessorEditor::layOutSongPage()
{
    const int W = getWidth();
    const int inner = juce::jmax (W - 20, 38);

    backButton.setBounds (29, 29, 84, 34);
    helpButton.setBounds (inner - 43, 28, 34, 34);
    backButton.toFront (false);
    helpButton.toFront (false);

    const int cw = inner - 38;
    // The left column takes 0.382 of the width and the right column the rest, after a gap of 16.
    // For W = 700: cw = 642, L = 239, x = 284 and R = 387, so the right column ends at 671, level
    // with the key-finder box and the calculate button (29 + 642).
    const int L = juce::roundToInt ((float) (juce::jmax (W - 20, 38) - 54) * 0.382f);
    const int x = L + 45;
    const int R = cw - L - 16;

    bubbleArea = { 29, 67, L, 80 };
    // The mascot starts at 137 while the bubble ends at 147, so the two overlap by 10 and
    // paintSongPage draws the mascot second.
    mascotArea = { 67, 137, 184, 184 };

    tempoCaptionArea = { x, 75, R, 18 };
    tempoCard = { x, 98, R, 64 };
    tuningCaptionArea = { x, 167, R, 18 };
    tuningCard = { x, 190, R, 50 };
    keyCaptionArea = { x, 245, R, 18 };
    keyCard = { x, 268, R, 50 };

    // These fixed numbers match the formula of the other button: 10 in from the card's left edge
    // and centred in its height (98 + 32 - 21 = 109). Moving tempoCard means changing them too.
    tempoDownButton.setBounds (L + 55, 109, 42, 42);
    tempoUpButton.setBounds (tempoCard.getRight() - 52, tempoCard.getY() + tempoCard.getHeight() / 2 - 21, 42, 42);
    // The 58 on each side is the margin of 10, the button's 42 and a gap of 6.
    tempoEditor.setBounds (tempoCard.getX() + 58, tempoCard.getY() + 6,
                           juce::jmax (tempoCard.getWidth() - 116, 0), juce::jmax (tempoCard.getHeight() - 12, 0));

    const auto insideCard = [] (juce::Rectangle<int> c)
    {
        return juce::Rectangle<int> (c.getX() + 2, c.getY() + 2, juce::jmax (c.getWidth() - 4, 0), juce::jmax (c.getHeight() - 4, 0));
    };
    tuningBox.setBounds (insideCard (tuningCard));
    keyBox.setBounds (insideCard (keyCard));

    keyFinderArea = { 29, 327, cw, 40 };

    const int a = juce::jmax (W - 20, 66);
    keyResetButton.setBounds (a - juce::jmin (a, 130) + 43, 335, 62, 26);

    calculateButton.setBounds (29, 375, cw, 66);
}

void BrevantPluginAudioProcessorEditor::layOutTrackPage()
{
    const int W = getWidth();
    const int H = getHeight();

    // The map fills the panel inside its border: 10 for the panel's inset and 3 more, which makes
    // it W - 26 wide. It covers the places of the help button and the badge, so both are brought
    // to the front after it.
    if (routingMap != nullptr)
        routingMap->setBounds (13, 13, juce::jmax (W - 20, 6) - 6, juce::jmax (H - 20, 6) - 6);

    helpButton.setBounds (juce::jmax (W - 20, 6) - 43, 24, 34, 34);
    helpButton.toFront (false);
    songBadge.setBounds (29, 344, 115, 109);
    songBadge.toFront (false);
}

void BrevantPluginAudioProcessorEditor::layOutModulePage()
{
    const int W = getWidth();
    const int H = getHeight();

    const int ww = juce::jmax (W - 20, 20) - 20;
    const int hh = juce::jmax (H - 20, 20) - 20;
    // The title row is 34 high, or less in a very low editor, and the 28-high buttons are centred
    // in it, which normally puts them at y = 23.
    const int t = juce::jmin (hh, 34);
    const int y0 = 20 + (t - 28) / 2;

    backButton.setBounds (20, y0, 66, 28);
    helpButton.setBounds (juce::jmax (W - 20, 20) - 32, y0, 28, 28);
    helpButton.toFront (false);

    trackTitleLabel.setBounds (20, 20, ww, t);

    // What is left under the title loses a gap of up to 8. For H = 260: hh = 220, rest = 186, and
    // the body starts at 62 and is 178 high.
    const int rest = hh - t;
    const int gap = juce::jmin (rest, 8);
    const juce::Rectangle<int> body (20, 20 + t + gap, ww, rest - gap);

    // The check view and the panels share one area because only one of them is shown at a time. A
    // panel exists only while its kind of module is chosen, hence the null checks.
    checkView.setBounds (body);
    if (stripPanel != nullptr)  stripPanel->setBounds (body);
    if (roomPanel != nullptr)   roomPanel->setBounds (body);
    if (masterPanel != nullptr) masterPanel->setBounds (body);
}
