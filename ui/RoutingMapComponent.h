#pragma once

// The track page's diagram of a mix: drum channels into the drum bus, buses
// and lead channels into the master. Every channel, bus and the master is a
// clickable shape; a click (without a drag) reports the shape's track-type
// name to onTrackChosen. Everything is drawn on a fixed 734 × 586 design
// canvas, scaled uniformly into the bounds and centred, and hit-tested through
// the same mapping. No background of its own: the page behind shows through.
//
// Threads: message thread only. The owner fills regions and hints before
// showing the map; the only state that changes afterwards is hoveredIndex
// (and the mouse cursor).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class RoutingMapComponent : public juce::Component
{
public:
    static constexpr int designWidth = 734;
    static constexpr int designHeight = 586;

    struct Region
    {
        juce::Rectangle<float> bounds; // canvas units
        juce::String trackName;        // the track-type name handed to onTrackChosen
        juce::String label;            // drawn inside the shape
        bool pill = false;             // a channel pill; false for a rayed box
        bool accent = false;           // a box in the green colour set
        float fontSize = 13.0f;        // label font size
    };

    struct Hint
    {
        juce::Rectangle<float> bounds; // canvas units
        juce::String text;             // may hold one line break
    };

    RoutingMapComponent();
    ~RoutingMapComponent() override;

    // Empty until the owner sets it; called with the clicked region's trackName.
    std::function<void (const juce::String&)> onTrackChosen;

    // Drawn first to last, hit-tested last to first.
    std::vector<Region> regions;
    std::vector<Hint> hints;

    // The region under the mouse, -1 when none.
    int hoveredIndex = -1;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // A white arrow pointing right from (startX, y) to (endX, y), canvas units.
    static void drawArrow (juce::Graphics& g, float startX, float y, float endX);

    // The canvas-to-component mapping for the current size.
    juce::AffineTransform canvasTransform() const;

    // The index of the region under a point in component coordinates, -1 for
    // none. Left and top edges are inside, right and bottom edges outside.
    int regionIndexAt (juce::Point<float> position) const;

    // The mix's content: ten channel pills, four buses, the master, and three
    // hints naming what feeds the instrument, melody and backing-vocal buses.
    static std::vector<Region> mixRegions();
    static std::vector<Hint> mixHints();

    // Sets regions and hints to the mix's content.
    void fillWithMixContent();

private:
    void paintRegion (juce::Graphics& g, const Region& region, bool hovered) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingMapComponent)
};
