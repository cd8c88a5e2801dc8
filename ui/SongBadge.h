#pragma once

// The small yellow card on the track page that shows which song the settings
// were made for: "SONG", then the tempo, the key and the tuning. A click
// (without a drag) calls onClick; the editor uses it to go back to the song
// page.
//
// Threads: message thread only. The badge never reads the processor's song
// directly: updateSongBadge takes a copy under the processor's stateLock,
// because a host may restore the state (and so rewrite the song) on its own
// thread.

#include "plugin/SongSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BrevantPluginAudioProcessor;

class SongBadge : public juce::Component
{
public:
    static constexpr juce::uint32 bodyColour = 0xffffc925;
    static constexpr juce::uint32 hoveredBodyColour = 0xffffd041;

    // The three lines under the heading.
    struct Lines
    {
        juce::String tempoText;  // "120 BPM", "96.5 BPM", or "Not set"
        juce::String keyText;    // "Am", "C#", ... or empty
        juce::String tuningText; // "440 Hz", or empty

        bool operator== (const Lines& other) const
        {
            return tempoText == other.tempoText && keyText == other.keyText && tuningText == other.tuningText;
        }
    };

    SongBadge();
    ~SongBadge() override;

    // Empty until the editor sets it.
    std::function<void()> onClick;

    juce::String tempoText;
    juce::String keyText;
    juce::String tuningText;

    // What the badge shows for a song: "Not set" and two empty lines before a
    // song was applied; otherwise the tempo without decimals when whole (else
    // with one), the key's display name and the tuning in whole Hz.
    static Lines linesFor (const SongSettings& song);

    // Sets the three lines and repaints.
    void setLines (const Lines& lines);

    // A copy of the processor's current song, taken under its stateLock.
    static SongSettings songSnapshotOf (BrevantPluginAudioProcessor& processor);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // paint with the hover look given explicitly (paint passes isMouseOver()).
    void paintWithHover (juce::Graphics& g, bool hovered) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongBadge)
};

// The editor's refresh of the badge: refills its three lines from a snapshot
// of the processor's current song and repaints it.
void updateSongBadge (SongBadge& badge, BrevantPluginAudioProcessor& processor);
