/*
 * Turns the processor's current song into up to three lines of text and draws them on a card that
 * reacts to hover and click. updateSongBadge drives the refresh: songSnapshotOf copies the song
 * under the lock, linesFor formats the copy, and setLines stores the text that paintWithHover
 * later reads. The lock is released before formatting starts, so it is never held while strings
 * are built or a repaint is requested.
 */
#include "ui/SongBadge.h"

#include "engine/MixplanEngine.h"
#include "plugin/PluginProcessor.h"
#include "ui/ClickGesture.h"
#include "ui/UiStyle.h"

#include <cmath>

SongBadge::SongBadge() = default;
SongBadge::~SongBadge() = default;

SongBadge::Lines SongBadge::linesFor (const SongSettings& song)
{
    if (! song.applied)
        return { "Not set", {}, {} };

    // A normalised tempo has at most one decimal: whole tempos show none.
    const double tempo = song.tempo;
    // The finite and 1.0e9 checks keep the cast to int64 in range; a tempo that fails them is
    // printed as a double. 120.0 gives "120", 96.5 gives "96.5".
    const bool whole = std::isfinite (tempo) && std::abs (tempo) < 1.0e9 && tempo == std::floor (tempo);
    const auto tempoNumber = whole ? juce::String ((juce::int64) tempo) : juce::String (tempo, 1);

    const auto key = MixplanEngine::keyDisplayName (song.keyRoot, song.keyMajor);

    return { tempoNumber + " BPM", juce::String::fromUTF8 (key.data(), (int) key.size()),
             juce::String (song.tuning) + " Hz" };
}

void SongBadge::setLines (const Lines& lines)
{
    tempoText = lines.tempoText;
    keyText = lines.keyText;
    tuningText = lines.tuningText;
    repaint();
}

SongSettings SongBadge::songSnapshotOf (BrevantPluginAudioProcessor& processor)
{
    // The return value is copied before the lock's destructor runs, so the whole copy is made
    // under the lock.
    const juce::ScopedLock lock (processor.stateLock);
    return processor.currentSong;
}

void updateSongBadge (SongBadge& badge, BrevantPluginAudioProcessor& processor)
{
    badge.setLines (SongBadge::linesFor (SongBadge::songSnapshotOf (processor)));
}

void SongBadge::mouseEnter (const juce::MouseEvent&)
{
    // No hover flag is stored: paint asks isMouseOver, so a change only needs a redraw.
    repaint();
}

void SongBadge::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void SongBadge::mouseUp (const juce::MouseEvent& event)
{
    // Hidden while the button was down: the press began on a page the user
    // has left.
    if (isVisible() && ClickGesture::isClick (event) && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

void SongBadge::paint (juce::Graphics& g)
{
    paintWithHover (g, isMouseOver (false));
}

void SongBadge::paintWithHover (juce::Graphics& g, bool hovered) const
{
    const float sw = (float) juce::jmax (getWidth() - 3, 0);
    const float sh = (float) juce::jmax (getHeight() - 3, 0);
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (3.0f, 3.0f, sw, sh, 14.0f);

    g.setColour (juce::Colour (hovered ? hoveredBodyColour : bodyColour));
    g.fillRoundedRectangle (0.0f, 0.0f, sw, sh, 14.0f);

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (sw - 3.0f, 0.0f), juce::jmax (sh - 3.0f, 0.0f), 12.5f, 3.0f);

    const int textW = juce::jmax (juce::roundToInt (sw - 8.0f), 0);
    const int textH = juce::jmax (juce::roundToInt (sh - 18.0f), 0);
    juce::Rectangle<int> area (4, 9, textW, textH);

    const int headingH = juce::jmin (textH, 22);
    g.setFont (UiStyle::archivo (15.0f, 0.0f));
    g.drawText ("SONG", area.removeFromTop (headingH), juce::Justification::centred, true);

    // Integer division leaves its remainder to the tuning line. At 100 x 80 textH is 59 and rest
    // is 37, so the lines get 12, 12 and 13 pixels.
    const int rest = textH - headingH;
    const int third = rest / 3;
    g.setFont (UiStyle::archivo (13.0f, 0.0f));
    g.drawText (tempoText, area.removeFromTop (juce::jmin (rest, third)), juce::Justification::centred, true);
    g.drawText (keyText, area.removeFromTop (juce::jmin (area.getHeight(), third)), juce::Justification::centred, true);
    g.drawText (tuningText, area, juce::Justification::centred, true);
}
