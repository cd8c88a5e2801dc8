#pragma once

// The interface's own drawing vocabulary: the two display fonts, the speech
// bubble, the mascot and its face, and the rays and network decoration behind
// the pages and inside the routing map's boxes.
//
// Threads: message thread only. The two typefaces and the network layout
// cache are process-wide and shared by every editor of every instance; they
// take no lock because all painting happens on the one message thread. The
// typefaces' first creation is a once-only static initialisation.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace UiStyle
{
    //==========================================================================
    // Fonts

    // The embedded faces, created at first use and kept until the process
    // ends. The platform never hands back null here, so a typeface counts as
    // loaded only when it names its family; otherwise the fonts below fall
    // back to the default sans-serif in bold. (The data is fixed at build
    // time and a test loads it: the framework cannot cope with font data that
    // FreeType rejects outright.)
    juce::Typeface::Ptr archivoTypeface();
    juce::Typeface::Ptr balooTypeface();

    // True when the typeface is usable: not null and named.
    bool isLoaded (const juce::Typeface::Ptr& typeface);

    // The heavy display face at height × 1.18 (callers pass the visual size).
    juce::Font archivo (float height, float kerning = 0.0f);

    // The default sans-serif in bold at height × 1.18.
    juce::Font plainBold (float height);

    // The factor between the size callers ask for and the font height.
    constexpr float fontHeightFactor = 1.18f;

    //==========================================================================
    // Colours shared with other drawing code

    constexpr juce::uint32 shadowNavy = 0xff081226;
    constexpr juce::uint32 glowCyan = 0xff4fd1ff;
    constexpr juce::uint32 brandYellow = 0xffffc925;
    constexpr juce::uint32 hubNavy = 0xff0a1628;
    constexpr juce::uint32 panelRayDark = 0xff0c1e3c;
    constexpr juce::uint32 panelRayLight = 0xff132d56;

    //==========================================================================
    // Speech bubble, mascot and face

    // A white bubble with a black outline, a hard shadow and a tail under the
    // bottom edge, tailOffset pixels right of the area's left edge (the tip
    // lies 9 further right). An empty title takes no room. The body is set in
    // the rounded face at a fixed size; bodySize is accepted but not used.
    void drawBubble (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                     const juce::String& body, float titleSize, float bodySize, int tailOffset);

    // The mascot: a cyan glow, a navy shadow disc moved by (shadowDx,
    // shadowDy) and the face, all in the largest square centred in the area.
    void drawMascot (juce::Graphics& g, juce::Rectangle<float> area, float shadowDx, float shadowDy);

    // The face alone, stretched to fill the area (a 320 × 320 design). The
    // same every time: its network is drawn from a fixed seed.
    void drawFaceBody (juce::Graphics& g, juce::Rectangle<float> area);

    //==========================================================================
    // Rays and network decoration

    // Fills the area with base and 24 wedges of ray from (centreX, centreY),
    // clipped to the area rounded to whole pixels.
    void drawRays (juce::Graphics& g, juce::Rectangle<float> area, float centreX, float centreY,
                   juce::Colour base, juce::Colour ray);

    struct NetworkLayout
    {
        struct Dot
        {
            juce::Point<float> position; // relative to the area's top-left corner
            juce::Colour colour;         // opaque
            int hub = 0;                 // index into hubs
        };

        struct Link
        {
            juce::Point<float> start;
            juce::Point<float> control;
            juce::Point<float> end;
            juce::Colour colour; // opaque
            float alpha = 0.0f;  // 35/255 .. 70/255
        };

        std::vector<juce::Point<float>> hubs;
        std::vector<Dot> dots;
        std::vector<Link> links;
    };

    // The 12 dot colours and the 5 link colours of the network.
    const std::vector<juce::Colour>& networkDotColours();
    const std::vector<juce::Colour>& networkLinkColours();

    // The layout of a variant at a size, generated from the seed
    // variant × 7919 + 13 on first use and cached for the process under the
    // key (variant, (int) width, (int) height). The reference stays valid until
    // the process ends; later sizes that truncate to the same key reuse the
    // first call's layout.
    const NetworkLayout& networkLayout (int variant, float width, float height);

    // The number of layouts cached so far (for tests and benchmarks).
    size_t networkLayoutCacheSize();

    // Draws the cached layout of (variant, area size) at the area's position;
    // intensity scales every alpha (clamped to 0..1 per element).
    void drawNetwork (juce::Graphics& g, juce::Rectangle<float> area, int variant, float intensity);

    // The dark rounded panel of the song and track pages: rays centred at the
    // given fractions of the area, a vignette, the network and a black frame.
    void drawNetworkPanel (juce::Graphics& g, juce::Rectangle<float> area, float rayCentreX,
                           float rayCentreY, int variant, float intensity);
}
