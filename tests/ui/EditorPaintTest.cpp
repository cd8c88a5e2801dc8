/*
 * Opens the plugin editor on its different pages, without a window, and checks component bounds,
 * stacking order and painted pixels. The page follows from what the processor holds when the
 * editor is built: nothing gives the song page, a report without a name the track page, and a
 * report with "Kick" the module page. So the data is set first and the editor constructed after
 * it. Access reaches the editor's inner parts, and render paints the whole component tree into an
 * image whose pixels match editor coordinates. The flash, a yellow tint over the panel, is set to
 * a known level wherever it would disturb a colour.
 */
#include "EditorTestSupport.h"

#include "support/GeneratedReport.h"

namespace
{
    // The editor's children, bottom to top, but for the page-change guard,
    // which draws nothing.
    juce::Array<juce::Component*> drawnChildren (BrevantPluginAudioProcessorEditor& e)
    {
        // JUCE keeps children in back-to-front order, so the last element of the result is the
        // topmost one drawn.
        juce::Array<juce::Component*> drawn;
        for (auto* child : e.getChildren())
            if (child != &Access::pageChangeGuard (e))
                drawn.add (child);
        return drawn;
    }

    juce::Image render (juce::Component& c)
    {
        // The image starts out cleared to transparent and has the component's size, so a probe at
        // (x, y) reads the component's own pixel (x, y).
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    ::testing::AssertionResult near (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
    {
        // Each channel, alpha included, must lie within the tolerance by itself; differences are
        // not summed. Returning an AssertionResult lets a failure print both colours.
        const juce::Colour e (expected);
        const auto diff = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
        if (diff (actual.getAlpha(), e.getAlpha()) <= tolerance && diff (actual.getRed(), e.getRed()) <= tolerance
            && diff (actual.getGreen(), e.getGreen()) <= tolerance && diff (actual.getBlue(), e.getBlue()) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " instead of " << e.toDisplayString (true);
    }

    struct Probe { int x, y; juce::uint32 colour; const char* what; };
}

TEST_F (EditorTest, SongPageRectangles)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    const auto a = Access::areas (e);

    using R = juce::Rectangle<int>;
    // The right column shares x 307 and width 424, ending at 731 like the help button and the
    // full-width rows. Captions and cards alternate with gaps of 5: the tempo caption ends at 93
    // and its card starts at 98.
    EXPECT_EQ (Access::backButton (e).getBounds(), R (29, 29, 84, 34));
    EXPECT_EQ (Access::helpButton (e).getBounds(), R (697, 28, 34, 34));
    EXPECT_EQ (a.bubble, R (29, 67, 262, 80));
    EXPECT_EQ (a.mascot, R (67, 137, 184, 184));
    EXPECT_EQ (a.tempoCaption, R (307, 75, 424, 18));
    EXPECT_EQ (a.tempoCard, R (307, 98, 424, 64));
    EXPECT_EQ (a.tuningCaption, R (307, 167, 424, 18));
    EXPECT_EQ (a.tuningCard, R (307, 190, 424, 50));
    EXPECT_EQ (a.keyCaption, R (307, 245, 424, 18));
    EXPECT_EQ (a.keyCard, R (307, 268, 424, 50));
    // The tempo row is symmetric within its card: 10 pixels from card edge to button on both
    // sides, and 6 between each button and the editor.
    EXPECT_EQ (Access::tempoDownButton (e).getBounds(), R (317, 109, 42, 42));
    EXPECT_EQ (Access::tempoUpButton (e).getBounds(), R (679, 109, 42, 42));
    EXPECT_EQ (Access::tempoEditor (e).getBounds(), R (365, 104, 308, 52));
    // Both boxes sit 2 pixels inside their cards on every side, 307 + 2 = 309 and 424 - 4 = 420,
    // so the card's border stays visible around them.
    EXPECT_EQ (Access::tuningBox (e).getBounds(), R (309, 192, 420, 46));
    EXPECT_EQ (Access::keyBox (e).getBounds(), R (309, 270, 420, 46));
    EXPECT_EQ (a.keyFinder, R (29, 327, 702, 40));
    EXPECT_EQ (Access::keyResetButton (e).getBounds(), R (653, 335, 62, 26));
    EXPECT_EQ (Access::calculateButton (e).getBounds(), R (29, 375, 702, 66));

    // The help and back buttons lie above every other child.
    const auto children = drawnChildren (e);
    EXPECT_EQ (children.getLast(), &Access::helpButton (e));
    EXPECT_EQ (children[children.size() - 2], &Access::backButton (e));
}

TEST_F (EditorTest, TrackPageRectangles)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), {});
    BrevantPluginAudioProcessorEditor e (p);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);

    // Has to stop the test on null, since the next line dereferences the map.
    ASSERT_NE (Access::routingMap (e), nullptr);
    // The map lies just inside the panel's 3 pixel frame: the panel starts at 10, and 740 × 592
    // less 3 on each side is 734 × 586.
    EXPECT_EQ (Access::routingMap (e)->getBounds(), juce::Rectangle<int> (13, 13, 734, 586));
    EXPECT_EQ (Access::helpButton (e).getBounds(), juce::Rectangle<int> (697, 24, 34, 34));
    EXPECT_EQ (Access::songBadge (e).getBounds(), juce::Rectangle<int> (29, 344, 115, 109));

    const auto children = drawnChildren (e);
    // Unlike on the song page, the badge is topmost here and the help button comes second.
    EXPECT_EQ (children.getLast(), &Access::songBadge (e));
    EXPECT_EQ (children[children.size() - 2], &Access::helpButton (e));
}

TEST_F (EditorTest, SongPagePixels)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);
    const auto image = render (e);

    // Shadows are probed just beyond what casts them: the tempo card ends at x 731, so x 732 is
    // already its shadow. The CALCULATE shadow at x 729 lies within the button's own bounds, which
    // end at 731.
    const Probe probes[] = {
        { 5, 5, 0xff0d0d1a, "editor background" },
        { 320, 102, 0xffffffff, "tempo card" },
        { 732, 150, 0xff000000, "tempo card shadow" },
        { 709, 214, 0xff000000, "tuning box arrow" },
        { 39, 390, 0xffffc800, "CALCULATE body" },
        { 729, 415, 0xff000000, "CALCULATE shadow" },
        { 30, 347, 0xff000000, "key finder frame" },
        { 11, 200, 0xff000000, "panel frame" },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (near (image.getPixelAt (probe.x, probe.y), probe.colour)) << probe.what;

    // Text by region: the caption's yellow lies inside the key finder's
    // caption column and nowhere else in the box's row left of the yellow
    // Reset button.
    int captionPixels = 0, strayPixels = 0;
    // The scan stays 2 pixels inside the key finder, rows 327 to 366, and ends before the Reset
    // button at x 653. Only exact yellow counts, so blended edges of the letters are ignored.
    for (int y = 329; y < 365; ++y)
        for (int x = 31; x < 651; ++x)
            if (image.getPixelAt (x, y) == juce::Colour (0xffffc800))
                (x >= 43 && x < 151 ? captionPixels : strayPixels)++;
    EXPECT_GT (captionPixels, 0);
    EXPECT_EQ (strayPixels, 0);
}

TEST_F (EditorTest, ModulePagePixelsAndFlash)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), "Kick");
    BrevantPluginAudioProcessorEditor e (p);
    pumpMessages();
    // The module page is narrower than the others: a panel of 630 with a margin of 10 on both
    // sides.
    ASSERT_EQ (e.getWidth(), 650);

    // Choosing a module leaves a flash behind, so it is switched off to get the panel's plain
    // colours first.
    Access::setFlashLevel (e, 0.0f);
    auto image = render (e);
    EXPECT_TRUE (near (image.getPixelAt (5, 5), 0xff0d0d1a));
    EXPECT_TRUE (near (image.getPixelAt (7, 100), 0xff0d0d1a));
    EXPECT_TRUE (near (image.getPixelAt (9, 100), 0xff000000));
    EXPECT_TRUE (near (image.getPixelAt (10, 100), 0xff000000));

    // Just after the choice: yellow at alpha 38 over the panel, not outside it.
    Access::setFlashLevel (e, 0.6f);
    image = render (e);
    // Over black, the red channel is 255 × 38 / 255 = 38, or 0x26. The tint begins at x 10, so x 9
    // stays black although it belongs to the frame.
    EXPECT_TRUE (near (image.getPixelAt (10, 100), 0xff261e05));
    EXPECT_TRUE (near (image.getPixelAt (9, 100), 0xff000000));
    EXPECT_TRUE (near (image.getPixelAt (7, 100), 0xff0d0d1a));

    // At the threshold nothing is drawn.
    Access::setFlashLevel (e, 0.0f);
    // Both images come from the same editor and differ only in the flash level, so they are
    // compared exactly, on every seventh pixel in both directions.
    const auto plain = render (e);
    Access::setFlashLevel (e, 0.001f);
    const auto threshold = render (e);
    for (int y = 0; y < plain.getHeight(); y += 7)
        for (int x = 0; x < plain.getWidth(); x += 7)
            ASSERT_EQ (plain.getPixelAt (x, y), threshold.getPixelAt (x, y)) << x << "," << y;
}

TEST_F (EditorTest, TrackPageFlash)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), {});
    BrevantPluginAudioProcessorEditor e (p);
    // The page opens with this level by itself. It is rendered before anything sets the level, and
    // 0.2 gives alpha 13 just as 0.6 gives 38 on the module page: a quarter of the level, times
    // 255.
    ASSERT_FLOAT_EQ (e.getFlashLevel(), 0.2f);

    auto image = render (e);
    EXPECT_TRUE (near (image.getPixelAt (11, 300), 0xff0d0a02)); // black frame under yellow at alpha 13
    Access::setFlashLevel (e, 0.0f);
    image = render (e);
    EXPECT_TRUE (near (image.getPixelAt (11, 300), 0xff000000));
}

TEST_F (EditorTest, TheKeptDecorationFollowsPagesAndScales)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);

    const auto renderAt = [&e] (float scale)
    {
        // The size is read from the editor on each call, so the image follows a page change that
        // resizes it.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) e.getWidth() * scale),
                           juce::roundToInt ((float) e.getHeight() * scale), true);
        juce::Graphics g (image);
        // The scale goes onto the graphics context and not onto the editor, so the layout keeps
        // its coordinates while the paint code sees a finer target.
        g.addTransform (juce::AffineTransform::scale (scale));
        e.paintEntireComponent (g, true);
        return image;
    };

    auto image = renderAt (1.0f);
    ASSERT_TRUE (near (image.getPixelAt (320, 102), 0xffffffff)); // the tempo card

    e.onCalculateClicked();
    image = renderAt (1.0f);
    // With a tolerance of 40, a slightly tinted white would still count as the card. Some channel
    // has to be clearly darker, which shows that the song page's decoration is gone.
    EXPECT_FALSE (near (image.getPixelAt (320, 102), 0xffffffff, 40)); // the map's drum bus, not the card

    Access::chooseOnMap (e, "Kick");
    Access::setFlashLevel (e, 0.0f);
    image = renderAt (1.0f);
    EXPECT_TRUE (near (image.getPixelAt (7, 100), 0xff0d0d1a));
    EXPECT_TRUE (near (image.getPixelAt (9, 100), 0xff000000));

    // A scaled window gets the decoration at its own resolution: sharp edges
    // where a magnified copy would blur them.
    Access::clickBack (e);
    // Back leads from the module to the track page, and the badge from there to the song page.
    Access::clickBadge (e);
    Access::setFlashLevel (e, 0.0f);
    // Leaves a decoration made for scale 1 behind, so that the next render has to replace it and
    // not enlarge it.
    renderAt (1.0f);
    image = renderAt (2.0f);
    // Probes are doubled along with the scale: (640, 204) is the card's point (320, 102) from
    // before.
    EXPECT_TRUE (near (image.getPixelAt (640, 204), 0xffffffff));  // the tempo card
    EXPECT_TRUE (near (image.getPixelAt (22, 400), 0xff000000));   // the panel's frame, 2 px wide
    EXPECT_TRUE (near (image.getPixelAt (23, 400), 0xff000000));
    EXPECT_TRUE (near (image.getPixelAt (10, 400), 0xff0d0d1a));

    // Drawn anew or kept, a frame looks the same.
    const auto kept = renderAt (1.0f);
    // This call is the only change between the two renders, so any difference would come from
    // drawing the decoration again. The comparison allows no tolerance.
    e.releaseCachedBackground();
    const auto fresh = renderAt (1.0f);
    for (int y = 0; y < kept.getHeight(); y += 3)
        for (int x = 0; x < kept.getWidth(); x += 3)
            ASSERT_EQ (kept.getPixelAt (x, y), fresh.getPixelAt (x, y)) << x << "," << y;
}
