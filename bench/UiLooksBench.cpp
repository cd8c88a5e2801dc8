// Render time of the interface's leaf drawings with the software renderer
// into an image, at 1x and 2x (the argument): the routing map with and
// without a hovered shape, the track page's rays-and-network panel with its
// layout generated on the spot (cold) and taken from the cache, the song
// badge, and one meter frame (a ballistics step and a paint). Every figure is
// the time of one frame.

#include "ui/GainReductionMeter.h"
#include "ui/RoutingMapComponent.h"
#include "ui/SongBadge.h"
#include "ui/UiLookAndFeel.h"
#include "ui/UiStyle.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void renderFrames (benchmark::State& state, juce::Component& component)
{
    const int scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, component.getWidth() * scale, component.getHeight() * scale, true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void routingMap (benchmark::State& state, int hoveredIndex)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    UiLookAndFeel look;
    RoutingMapComponent map;
    map.setLookAndFeel (&look);
    map.fillWithMixContent();
    map.hoveredIndex = hoveredIndex;
    map.setSize (RoutingMapComponent::designWidth, RoutingMapComponent::designHeight);
    renderFrames (state, map);
    map.setLookAndFeel (nullptr);
}

void BM_RoutingMap_Paint (benchmark::State& state) { routingMap (state, -1); }
void BM_RoutingMap_PaintHovered (benchmark::State& state) { routingMap (state, 10); }

// The track page's panel: 740 × 592 at (10, 10) on a 760 × 612 page. Each
// frame draws into an image of the page's size.
const juce::Rectangle<float> trackPanelArea { 10.0f, 10.0f, 740.0f, 592.0f };

template <typename Draw>
void renderTrackPageFrames (benchmark::State& state, Draw&& draw)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, 760 * scale, 612 * scale, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        draw (g);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void networkPanel (benchmark::State& state, bool cold)
{
    static int freshVariant = 1000000; // each cold frame generates a layout nobody asked for yet
    renderTrackPageFrames (state, [cold] (juce::Graphics& g)
    {
        UiStyle::drawNetworkPanel (g, trackPanelArea, 0.5f, 0.5f, cold ? freshVariant++ : 2, 1.0f);
    });
}

// The panel's parts alone: the rays over the whole panel, and the network
// (cached layout) without rays, vignette or frame.
void BM_Rays_Paint (benchmark::State& state)
{
    renderTrackPageFrames (state, [] (juce::Graphics& g)
    {
        UiStyle::drawRays (g, trackPanelArea, 380.0f, 306.0f, juce::Colour (UiStyle::panelRayDark),
                           juce::Colour (UiStyle::panelRayLight));
    });
}

void BM_Network_Paint (benchmark::State& state)
{
    renderTrackPageFrames (state, [] (juce::Graphics& g) { UiStyle::drawNetwork (g, trackPanelArea, 2, 1.0f); });
}

// Generating one layout of the track panel's size, without drawing it.
void BM_NetworkLayout_Generate (benchmark::State& state)
{
    static int freshVariant = 2000000;
    for (auto _ : state)
        benchmark::DoNotOptimize (UiStyle::networkLayout (freshVariant++, 740.0f, 592.0f).links.data());
}

void BM_NetworkPanel_PaintCold (benchmark::State& state) { networkPanel (state, true); }
void BM_NetworkPanel_PaintCached (benchmark::State& state) { networkPanel (state, false); }

void BM_SongBadge_Paint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    SongBadge badge;
    SongSettings song;
    song.tempo = 96.5;
    song.tuning = 432;
    song.keyRoot = 1;
    song.keyMajor = true;
    badge.setLines (SongBadge::linesFor (song.normalised()));
    badge.setSize (115, 109);
    renderFrames (state, badge);
}

void meterFrame (benchmark::State& state, bool horizontal)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    GainReductionMeter meter;
    meter.stopTimer();
    meter.horizontal = horizontal;
    meter.valueSource = [] { return 6.0f; };
    meter.setSize (horizontal ? 144 : 34, horizontal ? 20 : 102);
    const int scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, meter.getWidth() * scale, meter.getHeight() * scale, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        meter.timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        meter.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void BM_GainReductionMeter_PaintVertical (benchmark::State& state) { meterFrame (state, false); }
void BM_GainReductionMeter_PaintHorizontal (benchmark::State& state) { meterFrame (state, true); }
}

BENCHMARK (BM_RoutingMap_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RoutingMap_PaintHovered)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_NetworkPanel_PaintCold)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_NetworkPanel_PaintCached)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Rays_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Network_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_NetworkLayout_Generate)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SongBadge_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GainReductionMeter_PaintVertical)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GainReductionMeter_PaintHorizontal)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
