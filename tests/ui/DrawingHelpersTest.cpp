#include "ui/UiStyle.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::pixelIs;

    juce::Image bubble (juce::Rectangle<int> area, const juce::String& title, const juce::String& body, int tail,
                        int width = 200, int height = 120)
    {
        return uitest::render (width, height, [&] (juce::Graphics& g) {
            UiStyle::drawBubble (g, area, title, body, 14.5f, 14.0f, tail);
        });
    }

    TEST (SpeechBubble, ShapesShadowAndTail)
    {
        // Area (10, 10, 150, 60), tail offset 20: the tip's x is 39, the base line y 72.
        const auto image = bubble ({ 10, 10, 150, 60 }, {}, "Hi", 20);
        EXPECT_TRUE (pixelIs (image, 80, 12, 0xFF000000));  // outline band
        EXPECT_TRUE (pixelIs (image, 25, 40, 0xFFFFFFFF));  // paper
        EXPECT_TRUE (pixelIs (image, 161, 40, 0xFF000000)); // hard shadow, x 13 .. 163
        EXPECT_TRUE (pixelIs (image, 39, 75, 0xFFFFFFFF));  // inside of the tail, down to y 78
        EXPECT_TRUE (pixelIs (image, 39, 80, 0xFF000000));  // the tail's black tip, down to y 84
        EXPECT_TRUE (uitest::isTransparent (image, 39, 87));
        EXPECT_TRUE (uitest::isTransparent (image, 5, 40));
    }

    // Where the text of a bubble went: the pixels that differ from the same
    // bubble without that text.
    juce::Rectangle<int> textInk (juce::Rectangle<int> area, const juce::String& title, const juce::String& body)
    {
        const auto withText = bubble (area, title, body, 20);
        const auto without = bubble (area, title.isEmpty() ? title : juce::String(), title.isEmpty() ? juce::String() : body, 20);
        return uitest::differenceBounds (withText, without);
    }

    TEST (SpeechBubble, EmptyTitleLeavesAllTheRoomToTheBody)
    {
        // Text box (20, 17, 130, 46): one short body line is centred in all of it.
        const auto ink = textInk ({ 10, 10, 150, 60 }, {}, "Hi");
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (juce::Rectangle<int> (20, 17, 130, 46).contains (ink)) << ink.toString();
        EXPECT_NEAR (ink.getCentreY(), 17 + 23, 4);
        EXPECT_NEAR (ink.getCentreX(), 85, 2);
    }

    TEST (SpeechBubble, WideTitleShrinksToTheTextBox)
    {
        // Text box (20, 17, 130, 66); the title's line is 21 high (14.5 × 1.5).
        const juce::Rectangle<int> area (10, 10, 150, 80);
        const auto ink = textInk (area, "A title far too wide for this bubble", {});
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GE (ink.getX(), 19);
        EXPECT_LE (ink.getRight(), 151);
        EXPECT_GE (ink.getY(), 17);
        EXPECT_LE (ink.getBottom(), 17 + 21 + 1);

        // A short title keeps its size and is centred on the box.
        const auto shortTitle = textInk (area, "Hey", {});
        EXPECT_NEAR (shortTitle.getCentreX(), 85, 2);
        EXPECT_LT (shortTitle.getWidth(), 60);
        EXPECT_GT (shortTitle.getHeight(), 10);

        // Under a title, the body starts below the title's line.
        const auto bodyUnderTitle = uitest::differenceBounds (bubble (area, "Hey", "Body", 20), bubble (area, "Hey", {}, 20));
        EXPECT_GE (bodyUnderTitle.getY(), 17 + 21);
    }

    TEST (SpeechBubble, TinyAreasStillDrawTheShapes)
    {
        for (const auto& area : { juce::Rectangle<int> (10, 10, 18, 12), juce::Rectangle<int> (10, 10, 0, 0) })
        {
            const auto image = bubble (area, "Title", "Body", 2, 60, 60);
            // The tail's tip hangs below the base line y + h + 2 at x = x + 2 + 9.
            EXPECT_TRUE (pixelIs (image, 21, 10 + area.getHeight() + 2 + 8, 0xFF000000)) << area.toString();
        }
    }

    juce::Image mascot (juce::Rectangle<float> area, int width = 400, int height = 400)
    {
        return uitest::render (width, height, [&] (juce::Graphics& g) { UiStyle::drawMascot (g, area, 4.0f, 5.0f); });
    }

    TEST (Mascot, GlowShadowEyesAndGlass)
    {
        // Face scale 1: design (u, v) lands on (40 + u, 40 + v).
        const auto image = mascot ({ 40.0f, 40.0f, 320.0f, 320.0f });

        // 170 from the centre, glow radius 192: cyan fading from 0x6b at 0.8 of the radius.
        const auto glow = image.getPixelAt (200, 30);
        // (Colour read back from a translucent pixel: a few units of rounding.)
        EXPECT_NEAR (glow.getRed(), 0x4F, 4);
        EXPECT_NEAR (glow.getGreen(), 0xD1, 4);
        EXPECT_NEAR (glow.getBlue(), 0xFF, 4);
        EXPECT_NEAR (glow.getAlpha(), 61, 5);

        EXPECT_TRUE (pixelIs (image, 313, 314, 0xFF081226));    // the shadow disc, outside the face
        EXPECT_TRUE (pixelIs (image, 257, 162, 0xFF0E0E12));    // right eye: the plus's crossing
        EXPECT_TRUE (pixelIs (image, 141, 150, 0xFF0E0E12));    // left eye: the bar
        EXPECT_TRUE (pixelIs (image, 126, 162, 0xFF337FAC, 2)); // left glass, half-way down its gradient
        EXPECT_TRUE (uitest::isTransparent (image, 2, 2));
    }

    TEST (Mascot, SameFaceEveryTimeAndInTheSmallerSquare)
    {
        const auto first = mascot ({ 40.0f, 40.0f, 320.0f, 320.0f });
        EXPECT_TRUE (uitest::imagesEqual (first, mascot ({ 40.0f, 40.0f, 320.0f, 320.0f })));

        // A 300 × 200 area draws the 200 × 200 face centred in it.
        EXPECT_TRUE (uitest::imagesEqual (mascot ({ 0.0f, 0.0f, 300.0f, 200.0f }, 300, 240),
                                          mascot ({ 50.0f, 0.0f, 200.0f, 200.0f }, 300, 240)));
    }

    TEST (Mascot, FaceIsTheSameAtEveryCall)
    {
        const auto face = [] {
            return uitest::render (160, 160, [] (juce::Graphics& g) { UiStyle::drawFaceBody (g, { 0.0f, 0.0f, 160.0f, 160.0f }); });
        };
        EXPECT_TRUE (uitest::imagesEqual (face(), face()));

        // The face restores the graphics state: a fill after it is not transformed or clipped.
        const auto after = uitest::render (200, 200, [] (juce::Graphics& g) {
            UiStyle::drawFaceBody (g, { 20.0f, 20.0f, 100.0f, 100.0f });
            g.setColour (juce::Colours::red);
            g.fillRect (150, 150, 20, 20);
        });
        EXPECT_TRUE (pixelIs (after, 160, 160, 0xFFFF0000));
    }

    TEST (Mascot, EmptyAreasPaintNothing)
    {
        const auto image = uitest::render (50, 50, [] (juce::Graphics& g) {
            UiStyle::drawMascot (g, { 10.0f, 10.0f, 0.0f, 0.0f }, 3.0f, 4.0f);
            UiStyle::drawFaceBody (g, { 10.0f, 10.0f, 0.0f, 30.0f });
        });
        EXPECT_TRUE (uitest::isEmpty (image));
    }
}
