/*
 * Checks the routing map in three ways: its table of regions and hints, its answers to mouse
 * events, and the pixels it paints. Mouse tests call the component's handlers directly with
 * made-up events and read the names its callback reported; painting tests set the hovered index by
 * hand and render to an image. Coordinates are in a 734 x 586 canvas, which the component scales
 * and centres in its own bounds. The order of the region table matters throughout, since the hover
 * index is a position in it: 0 is Kick, 1 Snare, 10 the drum bus and 14 the master.
 */
#include "ui/RoutingMapComponent.h"
#include "ui/UiLookAndFeel.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::pixelIs;

    struct Map
    {
        RoutingMapComponent map;
        // Collects every name reported, so a callback that fires twice for one click shows up as
        // two entries.
        juce::StringArray chosen;

        // The default size is the canvas size, where one canvas unit is one pixel and there is no
        // offset.
        explicit Map (int width = 734, int height = 586)
        {
            map.fillWithMixContent();
            // The callback keeps a pointer to this object, so a Map must stay where it was built
            // while its map can still report.
            map.onTrackChosen = [this] (const juce::String& name) { chosen.add (name); };
            map.setSize (width, height);
            map.setVisible (true); // as on the track page
        }

        // A release without a drag at a component position; returns what was reported.
        juce::String clickAt (float x, float y)
        {
            // Clearing first lets one Map serve many clicks, each judged by its own reports alone.
            chosen.clear();
            map.mouseUp (uitest::mouseAt (map, { x, y }));
            // Two reports would read "Kick|Kick" and so fail against a single expected name.
            return chosen.isEmpty() ? juce::String ("(nothing)") : chosen.joinIntoString ("|");
        }
    };

    TEST (RoutingMap, ContentTable)
    {
        const auto regions = RoutingMapComponent::mixRegions();
        // This has to stop the test on a mismatch: the loop below indexes the 15 names by the
        // number of regions, and a longer table would read past their end.
        ASSERT_EQ (regions.size(), 15u);
        const char* names[] = { "Kick", "Snare", "Hihat", "Tom 1", "Tom 2", "Tom 3", "Tom 4", "Overhead",
                                "Bass", "Vocal", "Drum Bus", "Instrument Bus", "Melody Bus", "Backing Vocals Bus", "Master" };
        for (size_t i = 0; i < regions.size(); ++i)
        {
            EXPECT_EQ (regions[i].trackName, names[i]);
            EXPECT_EQ (regions[i].pill, i < 10);
            EXPECT_EQ (regions[i].accent, i == 14);
        }
        // Pills are 30 high and start 36 apart, which leaves a gap of 6: the second covers y = 98
        // to 128, the eighth starts at 314.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (regions[(size_t) i].bounds, juce::Rectangle<float> (144.0f, 62.0f + 36.0f * (float) i, 148.0f, 30.0f));
        // The label is what the shape shows and may differ from the track name, which is what a
        // click reports.
        EXPECT_EQ (regions[2].label, "HiHat");
        EXPECT_EQ (regions[14].label, "Master Out");
        EXPECT_EQ (regions[14].bounds, juce::Rectangle<float> (574.0f, 62.0f, 144.0f, 506.0f));

        const auto hints = RoutingMapComponent::mixHints();
        ASSERT_EQ (hints.size(), 3u);
        // The middle dot is two bytes in UTF-8, so the text goes through fromUTF8; juce::String's
        // plain char constructor expects ASCII.
        EXPECT_EQ (hints[0].text, juce::String::fromUTF8 ("Guitar \xc2\xb7 Synth Pad\nPiano"));
        EXPECT_EQ (hints[1].text, juce::String::fromUTF8 ("Guitar Solo \xc2\xb7 Riff\nHook Melody"));
        EXPECT_EQ (hints[2].text, "Vocal Double\nChorus Voice");
    }

    TEST (RoutingMap, HitTestAtDesignSize)
    {
        Map m;
        // Left and top edges belong to a shape, right and bottom edges do not. Kick spans x = 144
        // to 292, so 291.9 hits and 292 misses.
        const struct { float x, y; const char* result; } table[] = {
            { 144.0f, 62.0f, "Kick" },
            { 291.9f, 62.0f, "Kick" },
            { 292.0f, 62.0f, "(nothing)" }, // the right edge is outside
            { 200.0f, 91.9f, "Kick" },
            { 200.0f, 92.0f, "(nothing)" }, // the bottom edge is outside: the gap to the next pill
            { 200.0f, 95.0f, "(nothing)" },
            { 200.0f, 98.0f, "Snare" },
            { 200.0f, 150.0f, "Hihat" },    // the pill reads "HiHat"
            { 434.0f, 203.0f, "Drum Bus" },
            { 400.0f, 420.0f, "Instrument Bus" },
            { 400.0f, 438.0f, "(nothing)" },
            { 600.0f, 300.0f, "Master" },   // the box reads "Master Out"
            { 200.0f, 410.0f, "(nothing)" }, // a hint is never clicked
            { 200.0f, 500.0f, "Vocal" },
            { 200.0f, 371.0f, "Bass" },
            { 10.0f, 10.0f, "(nothing)" },
        };
        for (const auto& row : table)
            EXPECT_EQ (m.clickAt (row.x, row.y), row.result) << row.x << ", " << row.y;
    }

    TEST (RoutingMap, ScalesUniformlyAndCentres)
    {
        // The scale is the smaller of w / 734 and h / 586, and the spare space is split evenly. At
        // 1468 x 586 the scale is 1 and (1468 - 734) / 2 = 367 is left on each side, so Kick's
        // left edge moves from 144 to 511.
        const struct { int w, h; float x, y; const char* result; } table[] = {
            { 1468, 586, 511.0f, 62.0f, "Kick" }, // scale 1, 367 units of space on each side
            { 1468, 586, 510.9f, 62.0f, "(nothing)" },
            { 1468, 586, 144.0f, 62.0f, "(nothing)" },
            { 367, 293, 72.0f, 31.0f, "Kick" },   // half size
            { 367, 293, 146.0f, 31.0f, "(nothing)" },
            { 367, 293, 158.0f, 31.0f, "Drum Bus" },
            { 734, 1172, 144.0f, 355.0f, "Kick" }, // scale 1, 293 units above
            { 734, 1172, 144.0f, 62.0f, "(nothing)" },
        };
        for (const auto& row : table)
        {
            Map m (row.w, row.h);
            EXPECT_EQ (m.clickAt (row.x, row.y), row.result) << row.w << "x" << row.h << " at " << row.x << ", " << row.y;
        }

        Map half (367, 293);
        EXPECT_EQ (half.map.canvasTransform(), juce::AffineTransform::scale (0.5f));
        Map wide (1468, 586);
        EXPECT_EQ (wide.map.canvasTransform(), juce::AffineTransform::translation (367.0f, 0.0f));
    }

    TEST (RoutingMap, AClickIsAPressAndReleaseOnOneShapeWithinTheDragDistance)
    {
        // Kick is the pill (144, 62, 148, 30), Snare the one 36 below it.
        struct ClickCase { const char* what; juce::Point<float> down, up; bool heldLong; const char* chosen; };
        // A release 3 px away still counts and one 4 px away does not. The last case moves only
        // 3.5 px, so it is refused for where the press began, not for the distance.
        const ClickCase cases[] = {
            { "quick click", { 200.0f, 77.0f }, { 200.0f, 77.0f }, false, "Kick" },
            { "slow click: held half a second, never moved", { 200.0f, 77.0f }, { 200.0f, 77.0f }, true, "Kick" },
            { "released 3 px away", { 200.0f, 77.0f }, { 203.0f, 77.0f }, false, "Kick" },
            { "released the drag distance away", { 200.0f, 77.0f }, { 204.0f, 77.0f }, false, "(nothing)" },
            { "dragged from Kick to Snare", { 200.0f, 77.0f }, { 200.0f, 113.0f }, false, "(nothing)" },
            { "pressed between the pills, released on Snare", { 200.0f, 95.0f }, { 200.0f, 98.5f }, false, "(nothing)" },
        };

        for (const auto& c : cases)
        {
            Map m;
            m.map.mouseUp (uitest::releaseAt (m.map, c.up, c.down, c.heldLong));
            EXPECT_EQ (m.chosen.isEmpty() ? juce::String ("(nothing)") : m.chosen.joinIntoString ("|"), c.chosen) << c.what;
        }
    }

    TEST (RoutingMap, AHiddenMapOrAMissingCallbackReportsNothing)
    {
        // Hidden while the button was down: the press began on a page the
        // user has left.
        Map m;
        m.map.setVisible (false);
        EXPECT_EQ (m.clickAt (200.0f, 77.0f), "(nothing)");

        m.map.setVisible (true);
        // The list is already empty after the click above, so what this step really tests is that
        // a release on a shape gets through without a callback to call.
        m.map.onTrackChosen = nullptr;
        m.map.mouseUp (uitest::mouseAt (m.map, { 200.0f, 77.0f }));
        EXPECT_TRUE (m.chosen.isEmpty());
    }

    TEST (RoutingMap, ReleasePointDecidesNotTheHover)
    {
        Map m;
        // The hover is put on Snare (y = 98 to 128) and the click on Kick (y = 62 to 92), so a
        // handler that reported the hovered region would give the wrong name.
        m.map.mouseMove (uitest::mouseAt (m.map, { 200.0f, 113.0f }));
        EXPECT_EQ (m.map.hoveredIndex, 1);
        EXPECT_EQ (m.clickAt (200.0f, 77.0f), "Kick");
        EXPECT_EQ (m.map.hoveredIndex, 1); // a click does not change the hover
    }

    TEST (RoutingMap, HoverIndexAndCursor)
    {
        Map m;
        EXPECT_EQ (m.map.hoveredIndex, -1);
        EXPECT_TRUE (m.map.getMouseCursor() == juce::MouseCursor::PointingHandCursor); // until the first move

        m.map.mouseMove (uitest::mouseAt (m.map, { 200.0f, 77.0f }));
        EXPECT_EQ (m.map.hoveredIndex, 0);
        EXPECT_TRUE (m.map.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

        m.map.mouseMove (uitest::mouseAt (m.map, { 600.0f, 300.0f }));
        EXPECT_EQ (m.map.hoveredIndex, 14);

        m.map.mouseMove (uitest::mouseAt (m.map, { 10.0f, 10.0f }));
        EXPECT_EQ (m.map.hoveredIndex, -1);
        EXPECT_TRUE (m.map.getMouseCursor() == juce::MouseCursor::NormalCursor);

        // Leaving clears the highlight and leaves the cursor as it was.
        m.map.mouseMove (uitest::mouseAt (m.map, { 200.0f, 77.0f }));
        m.map.mouseExit (uitest::mouseAt (m.map, { -5.0f, -5.0f }));
        EXPECT_EQ (m.map.hoveredIndex, -1);
        EXPECT_TRUE (m.map.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    }

    juce::Image renderMap (int hovered, int width = 734, int height = 586)
    {
        Map m (width, height);
        // Set directly rather than through a mouse move, so a picture depends on the index alone
        // and not on the hit test.
        m.map.hoveredIndex = hovered;
        UiLookAndFeel look;
        m.map.setLookAndFeel (&look);
        auto image = uitest::renderComponent (m.map);
        // The look-and-feel is declared after the map and is destroyed before it, so it has to be
        // detached here; otherwise the map would outlive an object it still refers to.
        m.map.setLookAndFeel (nullptr);
        return image;
    }

    TEST (RoutingMap, RenderedShapes)
    {
        const auto image = renderMap (-1);
        EXPECT_TRUE (uitest::isTransparent (image, 5, 5)); // no background of its own
        EXPECT_TRUE (pixelIs (image, 160, 77, 0xFFE4D6AF)); // Kick pill: paper 7 % towards black
        // x = 292 is the first column past the pill's right edge, so the black here lies outside
        // the pill itself.
        EXPECT_TRUE (pixelIs (image, 292, 79, 0xFF000000)); // pill shadow
        EXPECT_TRUE (pixelIs (image, 300, 77, 0xFFFFFFFF)); // arrow bar
        EXPECT_TRUE (uitest::isTransparent (image, 300, 95));
        EXPECT_TRUE (pixelIs (image, 553, 203, 0xFF000000)); // drum-bus shadow
        EXPECT_TRUE (pixelIs (image, 560, 203, 0xFFFFFFFF)); // arrow into the master
        EXPECT_TRUE (uitest::isTransparent (image, 556, 190));
        // Drum-bus rays about (434, 203), clockwise from up.
        EXPECT_TRUE (pixelIs (image, 453, 104, 0xFF2450A0)); // 11.25 degrees: a wedge
        // Angles are taken to the pixel's centre: 6.5 to the right and 99.5 up from (434, 203)
        // gives atan (6.5 / 99.5) = 3.7 degrees.
        EXPECT_TRUE (pixelIs (image, 440, 103, 0xFF1A3E8A)); // 3.75 degrees: a gap
        // Master box about (646, 315): green.
        EXPECT_TRUE (pixelIs (image, 684, 120, 0xFF146252)); // 11.2 degrees: a wedge
        EXPECT_TRUE (pixelIs (image, 649, 120, 0xFF0C4E42)); // 0.9 degrees: a gap
    }

    TEST (RoutingMap, HoveredShapesBrighten)
    {
        EXPECT_TRUE (pixelIs (renderMap (0), 160, 77, 0xFFFFC800));
        const auto drumBus = renderMap (10);
        // Hovering moves a colour about a quarter of the way to white: red goes from 0x24 (36) to
        // 0x5C (92). Wedges and gaps both change, while the Kick pill in the same image keeps its
        // plain colour.
        EXPECT_TRUE (pixelIs (drumBus, 453, 104, 0xFF5C7DB8));
        EXPECT_TRUE (pixelIs (drumBus, 440, 103, 0xFF5570A8));
        EXPECT_TRUE (pixelIs (drumBus, 160, 77, 0xFFE4D6AF));
        const auto master = renderMap (14);
        EXPECT_TRUE (pixelIs (master, 684, 120, 0xFF508A7E));
        EXPECT_TRUE (pixelIs (master, 649, 120, 0xFF4B7B73));
    }

    TEST (RoutingMap, TitleYellowOnlyInTheTitleRows)
    {
        // Nothing may be hovered here: a hovered pill is filled with this same yellow, and Kick at
        // y = 62 would stretch the bounds found below past the title rows.
        const auto image = renderMap (-1);
        const auto yellow = uitest::boundsOf (image, [] (juce::Colour c) { return c.getARGB() == 0xFFFFC800; });
        ASSERT_FALSE (yellow.isEmpty());
        EXPECT_GE (yellow.getY(), 12);
        EXPECT_LE (yellow.getBottom(), 46);
        // Centred on the canvas, and outlined in black all round.
        EXPECT_NEAR (yellow.getCentreX(), 367, 3);
        EXPECT_TRUE (uitest::isTransparent (image, 367, 8));
    }

    TEST (RoutingMap, HalfSizeDrawsTheSamePictureSmaller)
    {
        // Positions are the full-size ones halved and cut to whole pixels: (160, 77) becomes (80,
        // 38).
        const auto half = renderMap (-1, 367, 293);
        EXPECT_TRUE (pixelIs (half, 80, 38, 0xFFE4D6AF));  // Kick pill at half scale
        EXPECT_TRUE (pixelIs (half, 226, 52, 0xFF2450A0)); // drum bus wedge (453, 104) / 2
        const auto wide = renderMap (-1, 1468, 586);
        EXPECT_TRUE (pixelIs (wide, 367 + 160, 77, 0xFFE4D6AF));
        // The left margin is 367 wide, so a strip of 360 stays clear of the canvas.
        EXPECT_TRUE (uitest::isEmpty (wide.getClippedImage ({ 0, 0, 360, 586 })));
    }

    TEST (RoutingMap, EmptyMapPaintsNothing)
    {
        RoutingMapComponent map;
        map.fillWithMixContent();
        // A canvas fitted into no area has scale 0, which cannot be inverted to map a point back,
        // yet the hit test must still answer -1.
        map.setSize (0, 0);
        auto image = uitest::blankImage (20, 20);
        juce::Graphics g (image);
        // Painting goes straight into a separate 20 x 20 image, since a component without area has
        // no picture of its own to inspect.
        map.paint (g);
        EXPECT_TRUE (uitest::isEmpty (image));
        EXPECT_EQ (map.regionIndexAt ({ 0.0f, 0.0f }), -1);
    }
}
