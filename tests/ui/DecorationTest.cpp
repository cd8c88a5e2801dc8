/*
 * Renders rays, networks and panels into off-screen images and compares pixels, and checks
 * generated layouts directly against numeric rules. Layout tests ask UiStyle::networkLayout for
 * hubs, dots and links; drawing tests go through drawRays, drawNetwork or drawNetworkPanel and
 * read the image back. The tests share one piece of state, the layout cache, which outlives a
 * single test. Those that count its entries therefore compare with a size read beforehand, and a
 * key that a test expects to be new must not be used by another test.
 */
#include "ui/UiStyle.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using uitest::pixelIs;
    using Layout = UiStyle::NetworkLayout;

    // Angles are those of pixel centres: pixel (51, 20) has its centre at (51.5, 20.5), which is
    // 1.5 right of and 29.5 above the ray centre, and atan (1.5 / 29.5) is 2.9 degrees.
    TEST (Rays, WedgesAndGapsClockwiseFromUp)
    {
        const auto image = uitest::render (100, 100, [] (juce::Graphics& g) {
            UiStyle::drawRays (g, { 0.0f, 0.0f, 100.0f, 100.0f }, 50.0f, 50.0f, juce::Colours::black, juce::Colours::white);
        });
        EXPECT_TRUE (pixelIs (image, 51, 20, 0xFF000000)); // 2.9 degrees: the gap 0 .. 7.5
        EXPECT_TRUE (pixelIs (image, 55, 20, 0xFFFFFFFF)); // 10.6 degrees: the wedge 7.5 .. 15
        EXPECT_TRUE (pixelIs (image, 48, 20, 0xFFFFFFFF)); // 357.1 degrees: the wedge 352.5 .. 360
        EXPECT_TRUE (pixelIs (image, 80, 50, 0xFF000000)); // 90 degrees: the gap 82.5 .. 97.5
        // This pixel and the next are neighbours on either side of the vertical through the
        // centre, 0.9 degrees from it, so a pattern running anticlockwise would swap their
        // colours.
        EXPECT_TRUE (pixelIs (image, 50, 80, 0xFFFFFFFF)); // just below 180 degrees: the wedge 172.5 .. 180
        EXPECT_TRUE (pixelIs (image, 49, 80, 0xFF000000)); // just above 180 degrees: the gap 180 .. 187.5
    }

    TEST (Rays, ClippedToTheAreaRoundedToWholePixels)
    {
        // The right edge, 10.2 + 49.7 = 59.9, and the bottom, 9.8 + 50.3 = 60.1, both round to 60,
        // so the last column and row inside are 59.
        const auto image = uitest::render (100, 100, [] (juce::Graphics& g) {
            UiStyle::drawRays (g, { 10.2f, 9.8f, 49.7f, 50.3f }, 35.0f, 35.0f, juce::Colours::black, juce::Colours::white);
        });
        EXPECT_TRUE (uitest::isTransparent (image, 5, 5));
        EXPECT_TRUE (uitest::isTransparent (image, 70, 30));
        EXPECT_TRUE (uitest::isTransparent (image, 30, 61));
        // Rounded to (10, 10, 50, 50): all of it is filled.
        const auto inked = uitest::boundsOf (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
        // Any alpha above zero counts as ink, so a partly covered border would show up here: an
        // unrounded top of 9.8 would put ink into row 9.
        EXPECT_EQ (inked, juce::Rectangle<int> (10, 10, 50, 50));
    }

    // A failing ASSERT returns from this helper only, so the caller still goes on to its next
    // layout. ASSERT is used where later lines index by the value or rely on the count.
    void expectLayoutFollowsTheRules (const Layout& layout, float w, float h)
    {
        ASSERT_GE (layout.hubs.size(), 1u);
        ASSERT_LE (layout.hubs.size(), 13u);
        // The least distance between hubs follows the shorter side: 76.5 for 740 × 450, 3.4 for 20
        // × 20. An area may run out of room, hence a range of 1 to 13 hubs and not a fixed count.
        const float spacing = std::min (w, h) * 0.17f;

        for (size_t i = 0; i < layout.hubs.size(); ++i)
        {
            const auto hub = layout.hubs[i];
            // Hubs keep a margin of 3 % at the sides and 4 % at top and bottom, so at 740 × 450 x
            // runs from 22.2 to 717.8 and y from 18 to 432. The 0.001 absorbs float rounding.
            EXPECT_GE (hub.x, 0.03f * w - 1.0e-3f);
            EXPECT_LT (hub.x, 0.97f * w + 1.0e-3f);
            EXPECT_GE (hub.y, 0.04f * h - 1.0e-3f);
            EXPECT_LT (hub.y, 0.96f * h + 1.0e-3f);
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE (hub.getDistanceFrom (layout.hubs[j]), spacing - 1.0e-3f);
        }

        const auto& pal = UiStyle::networkDotColours();
        std::vector<int> dotsPerHub (layout.hubs.size(), 0);
        for (const auto& dot : layout.dots)
        {
            // The index must be proven valid before it is used on dotsPerHub and layout.hubs
            // below.
            ASSERT_GE (dot.hub, 0);
            ASSERT_LT (dot.hub, (int) layout.hubs.size());
            ++dotsPerHub[(size_t) dot.hub];
            const float distance = dot.position.getDistanceFrom (layout.hubs[(size_t) dot.hub]);
            // A dot is bound only to its own hub's ring, not to the area, so a dot of a hub near
            // the edge may lie outside.
            EXPECT_GE (distance, 16.0f - 1.0e-3f);
            EXPECT_LT (distance, 34.0f + 1.0e-3f);
            EXPECT_NE (std::find (pal.begin(), pal.end(), dot.colour), pal.end());
        }
        for (const int count : dotsPerHub)
        {
            EXPECT_GE (count, 6);
            EXPECT_LE (count, 10);
        }

        // The number of links is fixed and does not depend on how many hubs found room.
        ASSERT_EQ (layout.links.size(), 120u);
        const auto& ecol = UiStyle::networkLinkColours();
        // Compares floats exactly on purpose: a link must start at the very coordinates stored for
        // a dot, so a position computed a second time with other rounding would fail.
        const auto isDot = [&layout] (juce::Point<float> p) {
            return std::any_of (layout.dots.begin(), layout.dots.end(), [p] (const Layout::Dot& d) { return d.position == p; });
        };
        const auto isHub = [&layout] (juce::Point<float> p) {
            return std::find (layout.hubs.begin(), layout.hubs.end(), p) != layout.hubs.end();
        };
        for (const auto& link : layout.links)
        {
            EXPECT_TRUE (isDot (link.start));
            EXPECT_TRUE (isDot (link.end) || isHub (link.end));
            const auto chord = link.end - link.start;
            // The control point may leave the chord's midpoint only at right angles, so the dot
            // product with the chord is near 0. Its rounding error grows with the lengths
            // involved, hence a tolerance that scales with the squared chord. A chord of 100 may
            // bow by up to 18.
            const auto offset = link.control - (link.start + link.end) * 0.5f;
            EXPECT_NEAR (offset.x * chord.x + offset.y * chord.y, 0.0f, 1.0e-2f * (1.0f + chord.getDistanceSquaredFromOrigin()));
            EXPECT_LE (offset.getDistanceFromOrigin(), 0.18f * chord.getDistanceFromOrigin() + 1.0e-3f);
            EXPECT_NE (std::find (ecol.begin(), ecol.end(), link.colour), ecol.end());
            // Alpha has to be a whole number of 255ths between 35 and 70, so it is scaled back and
            // compared with its rounded value.
            const float alpha255 = link.alpha * 255.0f;
            EXPECT_NEAR (alpha255, std::round (alpha255), 1.0e-3f);
            EXPECT_GE (std::round (alpha255), 35.0f);
            EXPECT_LE (std::round (alpha255), 70.0f);
        }
    }

    TEST (NetworkLayout, FollowsTheRulesAtPageSizes)
    {
        const struct { int variant; float w, h; } table[] = {
            { 901, 740.0f, 450.0f }, { 902, 740.0f, 592.0f }, { 904, 630.0f, 240.0f }, { 905, 20.0f, 20.0f },
        };
        for (const auto& row : table)
        {
            SCOPED_TRACE (row.variant);
            expectLayoutFollowsTheRules (UiStyle::networkLayout (row.variant, row.w, row.h), row.w, row.h);
        }

        // A big area has room for all 13 hubs.
        EXPECT_EQ (UiStyle::networkLayout (901, 740.0f, 450.0f).hubs.size(), 13u);
    }

    TEST (NetworkLayout, CachedByVariantAndTruncatedSize)
    {
        const auto before = UiStyle::networkLayoutCacheSize();
        // Both sizes truncate to 400 × 300. The reference is kept while two more entries are added
        // and is read again at the end, so entries must not move when the cache grows.
        const auto& first = UiStyle::networkLayout (903, 400.2f, 300.9f);
        const auto& second = UiStyle::networkLayout (903, 400.8f, 300.1f);
        EXPECT_EQ (&first, &second); // key (903, 400, 300): the first call's layout
        EXPECT_EQ (UiStyle::networkLayoutCacheSize(), before + 1);

        EXPECT_NE (&UiStyle::networkLayout (903, 401.0f, 300.0f), &first);
        EXPECT_NE (&UiStyle::networkLayout (906, 400.0f, 300.0f), &first);
        // One entry for the two calls that share a key, plus one each for the new width and the
        // new variant.
        EXPECT_EQ (UiStyle::networkLayoutCacheSize(), before + 3);

        // The hubs of the cached layout lie within the first call's size.
        for (const auto& hub : first.hubs)
            EXPECT_LT (hub.x, 0.97f * 400.2f + 1.0e-3f);
    }

    TEST (NetworkLayout, PagesUseOneEntryEach)
    {
        // The editor's page and module sizes: song, track, kick, vocal, master, room.
        const struct { int variant; float w, h; } pages[] = {
            { 1, 740.0f, 450.0f }, { 2, 740.0f, 592.0f }, { 12, 630.0f, 240.0f },
            { 11, 1110.0f, 240.0f }, { 12, 660.0f, 570.0f }, { 15, 740.0f, 592.0f },
        };
        std::vector<const Layout*> layouts;
        for (const auto& page : pages)
            layouts.push_back (&UiStyle::networkLayout (page.variant, page.w, page.h));
        // Read after every page has its entry, so entries left by other tests do not matter and
        // the lookups below must add none.
        const auto size = UiStyle::networkLayoutCacheSize();
        for (size_t i = 0; i < std::size (pages); ++i)
        {
            // The fractions vanish in the key, 740.5 becoming 740. Variant 12 occurs twice in the
            // table, and there the size alone keeps the entries apart.
            EXPECT_EQ (&UiStyle::networkLayout (pages[i].variant, pages[i].w + 0.5f, pages[i].h + 0.25f), layouts[i]);
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE (layouts[i], layouts[j]);
        }
        EXPECT_EQ (UiStyle::networkLayoutCacheSize(), size);
    }

    TEST (NetworkLayout, EmptyAreaDoesNotCrash)
    {
        // Spacing 0: every attempt lands on (0, 0) and is accepted.
        const auto& layout = UiStyle::networkLayout (907, 0.0f, 0.0f);
        EXPECT_EQ (layout.hubs.size(), 13u);
        EXPECT_EQ (layout.links.size(), 120u);
        // The layout is not empty here, and its dots lie at least 16 from the hubs, so drawNetwork
        // itself has to keep them off the image when the area is empty.
        const auto image = uitest::render (40, 40, [] (juce::Graphics& g) { UiStyle::drawNetwork (g, { 20.0f, 20.0f, 0.0f, 0.0f }, 907, 1.0f); });
        EXPECT_TRUE (uitest::isEmpty (image));
    }

    juce::Image network (int variant, float intensity, int w = 300, int h = 200)
    {
        return uitest::render (w, h, [&] (juce::Graphics& g) {
            UiStyle::drawNetwork (g, { 0.0f, 0.0f, (float) w, (float) h }, variant, intensity);
        });
    }

    TEST (Network, IntensityZeroDrawsNothingAndOneMakesHubsOpaque)
    {
        EXPECT_TRUE (uitest::isEmpty (network (908, 0.0f)));

        const auto image = network (908, 1.0f);
        EXPECT_TRUE (uitest::imagesEqual (image, network (908, 1.0f)));
        // Same variant and size as the image above, so the cache returns the layout that was
        // drawn.
        const auto& layout = UiStyle::networkLayout (908, 300.0f, 200.0f);
        int checked = 0;
        for (const auto& hub : layout.hubs)
        {
            // Only hubs that no dot of another hub comes near.
            const bool clear = std::none_of (layout.dots.begin(), layout.dots.end(), [hub] (const Layout::Dot& d) {
                // A hub's own dots are at least 16 away, so a limit of 14 can only rule out hubs
                // for the sake of other hubs' dots.
                return d.position.getDistanceFrom (hub) < 14.0f;
            });
            const int x = (int) std::floor (hub.x), y = (int) std::floor (hub.y);
            if (! clear || x < 3 || y < 3 || x > 296 || y > 196)
                continue;
            EXPECT_TRUE (pixelIs (image, x, y, UiStyle::hubNavy)) << hub.toString();
            ++checked;
        }
        // Without this the test would pass even if every hub had been skipped.
        EXPECT_GT (checked, 0);

        // Each alpha saturates at 1: the faintest (35/255 × 0.15 × t) does so
        // from t = 48.6 on, so nothing changes after that.
        EXPECT_TRUE (uitest::imagesEqual (network (908, 50.0f), network (908, 500.0f)));
        // At intensity 1 the faintest alpha is only about 0.02, far from saturation, so the two
        // images must differ.
        EXPECT_FALSE (uitest::imagesEqual (network (908, 1.0f), network (908, 50.0f)));
    }

    TEST (NetworkPanel, RaysVignetteAndFrame)
    {
        // A panel of 200 × 100 at the origin with intensity 0: rays centred at
        // (100, 50), vignette centred at (100, 48) reaching the corner (110.9).
        const auto image = uitest::render (200, 100, [] (juce::Graphics& g) {
            // Intensity 0 leaves the network out, so the colours probed below come from the rays,
            // the vignette and the frame alone.
            UiStyle::drawNetworkPanel (g, { 0.0f, 0.0f, 200.0f, 100.0f }, 0.5f, 0.5f, 909, 0.0f);
        });
        // Straight up from the ray centre is a gap (dark rays), darkened by the vignette.
        EXPECT_TRUE (pixelIs (image, 100, 30, 0xFF0B1C38, 2)); // 17.5 from the vignette centre
        EXPECT_TRUE (pixelIs (image, 100, 10, 0xFF0A1A33, 2)); // 37.5 from it
        // The frame: black, 3 wide, on the panel's edge.
        EXPECT_TRUE (pixelIs (image, 1, 50, 0xFF000000));
        EXPECT_TRUE (pixelIs (image, 198, 50, 0xFF000000));
        // Outside the rounded corner.
        EXPECT_TRUE (uitest::isTransparent (image, 0, 0));
    }

    TEST (NetworkPanel, SongPageFrame)
    {
        const auto image = uitest::render (760, 470, [] (juce::Graphics& g) {
            UiStyle::drawNetworkPanel (g, { 10.0f, 10.0f, 740.0f, 450.0f }, 0.28f, 0.54f, 1, 1.0f);
        });
        // With the network at full intensity the frame must still be pure black, so nothing of the
        // network may show on top of it.
        EXPECT_TRUE (pixelIs (image, 11, 100, 0xFF000000));
        EXPECT_TRUE (pixelIs (image, 10, 100, 0xFF000000));
        EXPECT_TRUE (uitest::isTransparent (image, 10, 10));
        EXPECT_TRUE (uitest::isTransparent (image, 5, 100));
    }

    TEST (Decoration, TinyAndEmptyAreas)
    {
        // Sizes 1 and 3 are no wider than the frame's own 3 pixels. For them and for 20 it is
        // enough that drawing returns; only size 0 has a fixed result.
        for (const float size : { 0.0f, 1.0f, 3.0f, 20.0f })
        {
            const auto image = uitest::render (30, 30, [size] (juce::Graphics& g) {
                UiStyle::drawRays (g, { 5.0f, 5.0f, size, size }, 5.0f, 5.0f, juce::Colours::black, juce::Colours::white);
                UiStyle::drawNetworkPanel (g, { 5.0f, 5.0f, size, size }, 0.5f, 0.5f, 910, 1.0f);
            });
            if (size == 0.0f)
            {
                EXPECT_TRUE (uitest::isEmpty (image));
            }
        }
    }
}
