#include "ui/RoutingMapComponent.h"

// The mix as the track page shows it. Every trackName is a track-type name;
// the label may read differently ("HiHat", "Master Out"). The room (reverb
// return) types have no shape: an instance becomes a room only through a
// stored track type.

std::vector<RoutingMapComponent::Region> RoutingMapComponent::mixRegions()
{
    std::vector<Region> regions;

    const auto pill = [&regions] (float y, const char* trackName, const char* label)
    {
        regions.push_back ({ { 144.0f, y, 148.0f, 30.0f }, trackName, label, true, false, 13.0f });
    };

    // The drum pills, 36 units apart, then bass and vocal.
    const char* const drums[][2] = { { "Kick", "Kick" },   { "Snare", "Snare" }, { "Hihat", "HiHat" },
                                     { "Tom 1", "Tom 1" }, { "Tom 2", "Tom 2" }, { "Tom 3", "Tom 3" },
                                     { "Tom 4", "Tom 4" }, { "Overhead", "Overhead" } };
    for (int i = 0; i < 8; ++i)
        pill (62.0f + 36.0f * (float) i, drums[i][0], drums[i][1]);
    pill (356.0f, "Bass", "Bass");
    pill (490.0f, "Vocal", "Vocal");

    const auto box = [&regions] (juce::Rectangle<float> bounds, const char* trackName, const char* label,
                                 bool accent, float fontSize)
    {
        regions.push_back ({ bounds, trackName, label, false, accent, fontSize });
    };

    box ({ 316.0f, 62.0f, 236.0f, 282.0f }, "Drum Bus", "Drum Bus", false, 17.0f);
    box ({ 316.0f, 394.0f, 236.0f, 40.0f }, "Instrument Bus", "Instrument Bus", false, 15.0f);
    box ({ 316.0f, 442.0f, 236.0f, 40.0f }, "Melody Bus", "Melody Bus", false, 15.0f);
    box ({ 316.0f, 528.0f, 236.0f, 40.0f }, "Backing Vocals Bus", "Backing Vocals Bus", false, 15.0f);
    box ({ 574.0f, 62.0f, 144.0f, 506.0f }, "Master", "Master Out", true, 19.0f);

    return regions;
}

std::vector<RoutingMapComponent::Hint> RoutingMapComponent::mixHints()
{
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    return {
        { { 150.0f, 394.0f, 136.0f, 40.0f }, "Guitar" + dot + "Synth Pad\nPiano" },
        { { 150.0f, 442.0f, 136.0f, 40.0f }, "Guitar Solo" + dot + "Riff\nHook Melody" },
        { { 150.0f, 528.0f, 136.0f, 40.0f }, "Vocal Double\nChorus Voice" },
    };
}

void RoutingMapComponent::fillWithMixContent()
{
    regions = mixRegions();
    hints = mixHints();
    hoveredIndex = -1;
    repaint();
}
