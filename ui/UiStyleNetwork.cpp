/*
 * Generates and paints the decorative network, the rays and the panel that combines them. A layout
 * is built from a seeded generator the first time a variant and size are asked for, then kept in a
 * process-wide map and only read when painting. Layout positions are relative to the area's
 * corner, and painting moves the origin there. The generator's sequence of draws decides the whole
 * picture, so adding, removing or reordering a draw changes the layouts. The panel clips to its
 * rounded shape, stacks rays, vignette and network, and puts the frame on top.
 */
#include "ui/UiStyle.h"

#include <cmath>
#include <map>
#include <tuple>

namespace UiStyle
{
    namespace
    {
        constexpr float degreesToRadiansFactor = 0.0174532924f;

        // The cache key: variant, then the size truncated to whole units.
        using LayoutKey = std::tuple<int, int, int>;

        // Entries are only ever added. A std::map does not move its elements on insertion, which
        // is what keeps the references handed out by networkLayout valid.
        std::map<LayoutKey, NetworkLayout>& layoutCache()
        {
            static std::map<LayoutKey, NetworkLayout> cache;
            return cache;
        }

        int truncatedSize (float size)
        {
            // Keeps absurd sizes from overflowing the key; real pages are a few hundred units.
            if (! (size > -1.0e9f && size < 1.0e9f))
                return 0;
            return (int) size;
        }

        NetworkLayout generateLayout (int variant, float w, float h)
        {
            const auto& pal = networkDotColours();
            const auto& ecol = networkLinkColours();

            NetworkLayout layout;
            // Widening the variant before the multiplication keeps a large one from overflowing
            // int. Variant 2 gives the seed 15851.
            juce::Random random ((juce::int64) variant * 7919 + 13);

            // The smallest distance between hubs: in a 400 × 200 area it is 34.
            const float spacing = juce::jmin (w, h) * 0.17f;
            // Tries random places and keeps those far enough from the hubs so far. The attempt
            // limit ends the loop when 13 do not fit, so a layout may have fewer; the first
            // candidate has nothing to collide with and is kept.
            for (int attempt = 0; attempt < 2000 && layout.hubs.size() < 13; ++attempt)
            {
                const float x = w * (0.03f + random.nextFloat() * (0.97f - 0.03f));
                const float y = h * (0.04f + random.nextFloat() * (0.96f - 0.04f));
                const juce::Point<float> candidate (x, y);

                bool farEnough = true;
                for (const auto& hub : layout.hubs)
                    if (hub.getDistanceFrom (candidate) < spacing)
                    {
                        farEnough = false;
                        break;
                    }

                if (farEnough)
                    layout.hubs.push_back (candidate);
            }

            for (size_t i = 0; i < layout.hubs.size(); ++i)
            {
                // Gives 6 to 10 dots for each hub.
                const int count = random.nextInt (5) + 6;
                for (int d = 0; d < count; ++d)
                {
                    const float angle = random.nextFloat() * 6.2832f;
                    // The distance of 16 to 34 is in drawing units and does not grow with the
                    // area. Nothing holds a dot inside: a hub at x = 12 can have one at x = -20.
                    const float distance = 16.0f + random.nextFloat() * 18.0f;
                    const auto position = layout.hubs[i] + juce::Point<float> (distance * std::cos (angle),
                                                                                distance * std::sin (angle));
                    // The bound has to match the 12 entries of the dot palette.
                    const auto colour = pal[(size_t) random.nextInt (12)];
                    layout.dots.push_back ({ position, colour, (int) i });
                }
            }

            // nextInt needs a bound above zero. Having dots implies having hubs, so this one test
            // covers both counts used below.
            if (! layout.dots.empty())
            {
                const int dotCount = (int) layout.dots.size();
                const int hubCount = (int) layout.hubs.size();
                layout.links.reserve (120);
                for (int l = 0; l < 120; ++l)
                {
                    const auto start = layout.dots[(size_t) random.nextInt (dotCount)].position;
                    // Five links in eight end at a hub, the others at a dot. That dot may be the
                    // starting one, which gives a link of no length.
                    const auto end = random.nextInt (8) < 5 ? layout.hubs[(size_t) random.nextInt (hubCount)]
                                                            : layout.dots[(size_t) random.nextInt (dotCount)].position;
                    const float bend = random.nextFloat() * 0.36f - 0.18f;
                    const auto mid = (start + end) * 0.5f;
                    // The added vector is the link turned by a right angle, scaled by bend. From
                    // (0, 0) to (100, 0) with a bend of 0.1 the control point is (50, 10), and the
                    // curve itself bows out by half of that, 5 units.
                    const auto control = mid + juce::Point<float> (start.y - end.y, end.x - start.x) * bend;
                    const auto colour = ecol[(size_t) random.nextInt (5)];
                    const float alpha = (float) (random.nextInt (36) + 35) / 255.0f;
                    layout.links.push_back ({ start, control, end, colour, alpha });
                }
            }

            return layout;
        }

        juce::Colour withClampedAlpha (juce::Colour c, float alpha)
        {
            // An intensity above 1 may push the product past the valid range: 0.92 × 1.5 is 1.38
            // and becomes 1.
            return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
        }
    }

    const std::vector<juce::Colour>& networkDotColours()
    {
        // Entries are picked by a random index, so reordering them recolours the layouts, and the
        // count is repeated as a literal in generateLayout.
        static const std::vector<juce::Colour> pal {
            juce::Colour (0xffdc2626), juce::Colour (0xffea580c), juce::Colour (0xffca8a04), juce::Colour (0xffb45309),
            juce::Colour (0xff15803d), juce::Colour (0xff0369a1), juce::Colour (0xff4f46e5), juce::Colour (0xff059669),
            juce::Colour (0xff7c3aed), juce::Colour (0xff1d4ed8), juce::Colour (0xff0d9488), juce::Colour (0xff8a94a6),
        };
        return pal;
    }

    const std::vector<juce::Colour>& networkLinkColours()
    {
        // Also indexed by the mascot's face, with the same fixed bound of 5.
        static const std::vector<juce::Colour> ecol {
            juce::Colour (0xffffc925), juce::Colour (0xff4fd1ff), juce::Colour (0xffff6b6b),
            juce::Colour (0xff9bf59a), juce::Colour (0xffff9be5),
        };
        return ecol;
    }

    const NetworkLayout& networkLayout (int variant, float width, float height)
    {
        auto& cache = layoutCache();
        const LayoutKey key (variant, truncatedSize (width), truncatedSize (height));
        auto found = cache.find (key);
        // The layout is generated from the full width and height, while the key holds whole units:
        // 320.2 and 320.9 share one entry, shaped by whichever came first.
        if (found == cache.end())
            found = cache.emplace (key, generateLayout (variant, width, height)).first;
        return found->second;
    }

    size_t networkLayoutCacheSize()
    {
        return layoutCache().size();
    }

    void drawRays (juce::Graphics& g, juce::Rectangle<float> area, float centreX, float centreY,
                   juce::Colour base, juce::Colour ray)
    {
        juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<int> clip (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                         juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));
        // Nothing is painted when the rounded area is empty or lies wholly outside the current
        // clip.
        if (clip.isEmpty() || ! g.reduceClipRegion (clip))
            return;

        g.setColour (base);
        g.fillRect (area);

        // Each wedge ends in a straight edge whose middle is about 2395 from the centre, so the
        // rays fill areas whose farthest corner is nearer than that.
        constexpr float length = 2400.0f;
        juce::Path wedges;
        // Wedges of 7.5 degrees alternate with gaps of the same width, from 7.5 to 15 up to 352.5
        // to 360. These steps are exact in float, so the count stays at 24.
        for (float a = 7.5f; a < 360.0f; a += 15.0f)
        {
            const float a0 = a * degreesToRadiansFactor;
            const float a1 = (a + 7.5f) * degreesToRadiansFactor;
            // Sine for x and minus cosine for y measure the angle clockwise from straight up.
            wedges.addTriangle (centreX, centreY, centreX + length * std::sin (a0), centreY - length * std::cos (a0),
                                centreX + length * std::sin (a1), centreY - length * std::cos (a1));
        }
        g.setColour (ray);
        g.fillPath (wedges);
    }

    void drawNetwork (juce::Graphics& g, juce::Rectangle<float> area, int variant, float intensity)
    {
        if (area.isEmpty())
            return;

        const auto& layout = networkLayout (variant, area.getWidth(), area.getHeight());
        const float t = intensity;

        juce::Graphics::ScopedSaveState saved (g);
        // Moves the origin only and sets no clip, so dots and links that reach past the area are
        // painted unless the caller clips.
        g.addTransform (juce::AffineTransform::translation (area.getX(), area.getY()));

        const juce::PathStrokeType glowStroke (3.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        const juce::PathStrokeType lineStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        for (const auto& link : layout.links)
        {
            juce::Path path;
            path.startNewSubPath (link.start);
            path.quadraticTo (link.control, link.end);
            // Each curve is stroked twice, wide and faint, then narrow and stronger, which gives a
            // soft glow around the line.
            g.setColour (withClampedAlpha (link.colour, link.alpha * 0.15f * t));
            g.strokePath (path, glowStroke);
            g.setColour (withClampedAlpha (link.colour, link.alpha * 0.62f * t));
            g.strokePath (path, lineStroke);
        }

        // The spokes go in before hubs and dots, so that their ends are covered by the discs.
        g.setColour (withClampedAlpha (juce::Colours::white, 0.16f * t));
        for (const auto& dot : layout.dots)
            g.drawLine (juce::Line<float> (layout.hubs[(size_t) dot.hub], dot.position), 1.0f);

        for (const auto& hub : layout.hubs)
        {
            const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre (hub);
            g.setColour (withClampedAlpha (juce::Colour (hubNavy), t));
            g.fillEllipse (circle);
            g.setColour (withClampedAlpha (juce::Colours::white, 0.78f * t));
            g.drawEllipse (circle, 1.5f);
        }

        for (const auto& dot : layout.dots)
        {
            g.setColour (withClampedAlpha (dot.colour, 0.1f * t));
            g.fillEllipse (juce::Rectangle<float> (15.0f, 15.0f).withCentre (dot.position));
            // The black disc is 2.4 wider than the coloured one on top of it, leaving a dark rim
            // of 1.2 around the dot.
            g.setColour (withClampedAlpha (juce::Colours::black, 0.92f * t));
            g.fillEllipse (juce::Rectangle<float> (9.2f, 9.2f).withCentre (dot.position));
            g.setColour (withClampedAlpha (dot.colour, 0.9f * t));
            g.fillEllipse (juce::Rectangle<float> (6.8f, 6.8f).withCentre (dot.position));
        }
    }

    void drawNetworkPanel (juce::Graphics& g, juce::Rectangle<float> area, float rayCentreX, float rayCentreY,
                           int variant, float intensity)
    {
        const float x = area.getX();
        const float y = area.getY();
        const float w = area.getWidth();
        const float h = area.getHeight();

        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path rounded;
            rounded.addRoundedRectangle (area, 14.0f);
            // Holds for the rays, vignette and network, and ends with this block so that the frame
            // is drawn unclipped.
            g.reduceClipRegion (rounded);

            drawRays (g, area, x + rayCentreX * w, y + rayCentreY * h, juce::Colour (panelRayDark),
                      juce::Colour (panelRayLight));

            // The centre's y is 0.96 × the panel centre's y in component
            // coordinates, as designed, so it depends on where the panel sits.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), x + 0.5f * w, (y + 0.5f * h) * 0.96f,
                                                     juce::Colour (0x6b000000), x, y, true));
            // With y = 100 and h = 200 the gradient's centre is at 192. The shade is darkest from
            // the distance of the top-left corner outwards.
            g.fillRect (area);

            // Comes after the vignette, so the network is not darkened towards the corners.
            drawNetwork (g, area, variant, intensity);
        }

        g.setColour (juce::Colours::black);
        // Inset by half the stroke's width, so the 3 wide frame ends at the panel's edge and
        // covers the border of the clipped content.
        g.drawRoundedRectangle (x + 1.5f, y + 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 13.0f, 3.0f);
    }
}
