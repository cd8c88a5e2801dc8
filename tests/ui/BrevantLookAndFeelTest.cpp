/*
 * Checks the look's colours, fonts and drawing by calling its drawing methods directly on
 * off-screen images and probing single pixels or the bounds of what was painted. The helpers
 * buttonBackground, labelImage and knob each create their own look, so no drawing state passes
 * from one probe to the next. Most tests walk a table whose rows pair an input with the expected
 * colour or size. Probe positions are worked out by hand from the drawing geometry, so a change of
 * proportions in the look means working them out again.
 */
#include "ui/BrevantLookAndFeel.h"
#include "ui/MascotRotaryLookAndFeel.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::pixelIs;

    TEST (BaseLook, ConstructorSetsTheColourTable)
    {
        BrevantLookAndFeel look;
        const struct { int id; juce::uint32 colour; } table[] = {
            { juce::ResizableWindow::backgroundColourId, 0xFF12294A },
            { juce::Label::textColourId, 0xFF000000 },
            { juce::Label::backgroundColourId, 0x00000000 },
            { juce::TextButton::textColourOffId, 0xFF000000 },
            { juce::TextButton::textColourOnId, 0xFFFFFFFF },
            { juce::TextButton::buttonColourId, 0xFFFFC925 },
            { juce::TextButton::buttonOnColourId, 0xFFE03030 },
            { juce::Slider::textBoxTextColourId, 0xFFFFFFFF },
            { juce::Slider::textBoxBackgroundColourId, 0xFF111111 },
            { juce::Slider::textBoxOutlineColourId, 0xFF000000 },
        };
        for (const auto& row : table)
            EXPECT_EQ (look.findColour (row.id).getARGB(), row.colour) << "colour id 0x" << juce::String::toHexString (row.id);

        // The knob look of the master panel is the same look as a type of its own.
        MascotRotaryLookAndFeel mascot;
        for (const auto& row : table)
            EXPECT_EQ (mascot.findColour (row.id).getARGB(), row.colour);
    }

    // Paints one button body at the image's origin. The image is 10 pixels larger than the button
    // both ways, so paint that falls outside the button's bounds, such as the shadow, can be
    // probed too. Hover and press are passed in as plain flags, so no mouse input is needed.
    juce::Image buttonBackground (juce::Colour colour, bool highlighted, bool down, int width = 100, int height = 40,
                                  int imageWidth = 110, int imageHeight = 50)
    {
        BrevantLookAndFeel look;
        juce::TextButton button ("x");
        button.setSize (width, height);
        return uitest::render (imageWidth, imageHeight, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, colour, highlighted, down);
        });
    }

    TEST (BaseLook, ButtonBodyPerState)
    {
        // Brightening moves each channel towards 255 by dividing its distance by 1.15: green 0xC9
        // is 201, 255 - 54 / 1.15 = 208, which is 0xD0. Darkening divides the channel itself: 201
        // / 1.2 = 167, which is 0xA7. A pressed button gives the same body with or without the
        // highlight.
        const struct { juce::uint32 background; bool highlighted, down; juce::uint32 body; } table[] = {
            { 0xFFFFC925, false, false, 0xFFFFC925 },
            { 0xFFFFC925, true, false, 0xFFFFD041 },  // brighter by 0.15
            { 0xFFFFC925, false, true, 0xFFD4A71E },  // darker by 0.2
            { 0xFFFFC925, true, true, 0xFFD4A71E },   // down wins
            { 0xFFE03030, false, false, 0xFFE03030 }, // toggle on: the framework passes buttonOnColourId
            { 0xFFE03030, false, true, 0xFFBA2828 },
            { 0xFFE03030, true, false, 0xFFE44B4B },
        };
        for (const auto& row : table)
        {
            const auto image = buttonBackground (juce::Colour (row.background), row.highlighted, row.down);
            EXPECT_TRUE (pixelIs (image, 50, 20, row.body)) << "highlighted " << row.highlighted << " down " << row.down;
            // The translucent shadow alone below the body, the outline on the left edge.
            EXPECT_TRUE (pixelIs (image, 60, 41, 0x4C000000));
            EXPECT_TRUE (pixelIs (image, 0, 20, 0xFF000000));
        }
    }

    TEST (BaseLook, ButtonFontHeight)
    {
        BrevantLookAndFeel look;
        juce::TextButton button;
        // The font height is 0.58 of the button height with a ceiling of 24: 24 gives 13.92 and 40
        // gives 23.2, while 66 would give 38.28 and is held at 24.
        const struct { int height; float fontHeight; } table[] = { { 24, 13.92f }, { 40, 23.2f }, { 66, 24.0f } };
        for (const auto& row : table)
        {
            const auto font = look.getTextButtonFont (button, row.height);
            EXPECT_NEAR (font.getHeight(), row.fontHeight, 1.0e-4f);
            EXPECT_TRUE (font.isBold());
        }
    }

    TEST (BaseLook, ButtonTextStaysInItsRectangleInTheToggleColour)
    {
        BrevantLookAndFeel look;
        for (const bool on : { false, true })
        {
            // Text far too wide for the button puts the clipping or squeezing to the test:
            // whatever is inked must stay 4 pixels in from the sides and 2 from the top and
            // bottom, so 92 x 36 of the 100 x 40.
            juce::TextButton button ("WWWWWWWWWWWWWWWWWWWWWWWWWWWW");
            button.setLookAndFeel (&look); // the text colours come from the look's table
            button.setSize (100, 40);
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = uitest::render (100, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });

            const auto inked = uitest::boundsOf (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
            EXPECT_TRUE (juce::Rectangle<int> (4, 2, 92, 36).contains (inked)) << inked.toString();

            // Short text with solid strokes shows the toggle's text colour.
            button.setButtonText ("HI");
            const auto shortText = uitest::render (100, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
            const auto expected = on ? juce::Colours::white : juce::Colours::black;
            // Only pixels that match the expected colour exactly are counted, because antialiased
            // edges carry partial alpha. At least one fully covered pixel is enough to prove which
            // of the two text colours was used.
            const auto solid = uitest::boundsOf (shortText, [expected] (juce::Colour c) { return c == expected; });
            EXPECT_FALSE (solid.isEmpty()) << "on " << on;
            button.setLookAndFeel (nullptr);
        }

        // One pixel wide: the text rectangle has no width, so nothing is drawn.
        juce::TextButton narrow ("Text");
        narrow.setSize (1, 40);
        const auto image = uitest::render (20, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, narrow, false, false); });
        EXPECT_TRUE (uitest::isEmpty (image));
    }

    // Draws a label with the look into a transparent image.
    juce::Image labelImage (juce::Label& label)
    {
        BrevantLookAndFeel look;
        return uitest::render (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    }

    bool hasDarkPixel (const juce::Image& image)
    {
        // Transparent pixels also read as red 0, so the alpha test keeps the empty background from
        // counting as dark.
        return ! uitest::boundsOf (image, [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() < 0x40; }).isEmpty();
    }

    TEST (BaseLook, LabelHaloOnlyAboveBrightnessPointSix)
    {
        // The threshold is strict and looks at the brightest channel: 154 / 255 is 0.604 and gets
        // a halo, 153 / 255 is exactly 0.6 and does not.
        const struct { juce::uint32 text; bool halo; } table[] = {
            { 0xFFFFFFFF, true },
            { 0xFF9A9A9A, true },  // brightest channel 154
            { 0xFF999999, false }, // brightest channel 153: exactly 0.6
            { 0xFF0000FF, true },  // one bright channel is enough
            { 0xFF000000, false },
        };
        for (const auto& row : table)
        {
            EXPECT_EQ (BrevantLookAndFeel::needsHalo (juce::Colour (row.text)), row.halo) << uitest::hex (juce::Colour (row.text));

            juce::Label label ({}, "HALO TEST");
            label.setSize (200, 40);
            label.setColour (juce::Label::textColourId, juce::Colour (row.text));
            const auto image = labelImage (label);
            EXPECT_FALSE (uitest::isEmpty (image));
            // Black text is left out because its own strokes would count as dark pixels although
            // it has no halo.
            if (row.text != 0xFF000000)
            {
                EXPECT_EQ (hasDarkPixel (image), row.halo) << uitest::hex (juce::Colour (row.text));
            }
        }
    }

    TEST (BaseLook, LabelBeingEditedPaintsNothing)
    {
        juce::Label label ({}, "Editable");
        label.setSize (200, 40);
        label.setEditable (true);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        // Opens the in-place text editor, which shows the text itself while it is up. If the look
        // painted the label as well, the text would appear twice.
        label.showEditor();
        ASSERT_TRUE (label.isBeingEdited());
        EXPECT_TRUE (uitest::isEmpty (labelImage (label)));
        label.hideEditor (true);
    }

    TEST (BaseLook, LabelFontIsBoldTwentyWhateverTheLabelsFont)
    {
        BrevantLookAndFeel look;
        juce::Label label;
        label.setFont (juce::Font (9.0f));
        const auto font = look.getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
        EXPECT_TRUE (font.isBold());
    }

    // Draws a knob in a 100 x 100 square. The sweep runs clockwise from 1.2 pi to 2.8 pi, measured
    // from twelve o'clock, so position 0.5 lands on 2 pi and the pointer stands straight up. The
    // face radius is 38, the centre (50, 50).
    juce::Image knob (const juce::String& id, float position)
    {
        BrevantLookAndFeel look;
        juce::Slider slider;
        slider.setComponentID (id);
        return uitest::render (100, 100, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 0, 0, 100, 100, position, 1.2f * juce::MathConstants<float>::pi,
                                   2.8f * juce::MathConstants<float>::pi, slider);
        });
    }

    TEST (BaseLook, KnobAccentByComponentId)
    {
        // Ids are matched whole and with case: \"Comp\" and \"gain2\" fall back to the same grey
        // as an empty id. The two delay ids share one accent.
        const struct { const char* id; juce::uint32 accent; } table[] = {
            { "comp", 0xFFDC2626 }, { "deesser", 0xFFEA580C }, { "cut", 0xFFCA8A04 },   { "character", 0xFFB45309 },
            { "sub", 0xFF9B1C1C },  { "snap", 0xFF15803D },    { "tube", 0xFF92400E },  { "air", 0xFF0369A1 },
            { "duck", 0xFF0891B2 }, { "delay", 0xFF4F46E5 },   { "pingpong", 0xFF4F46E5 }, { "room", 0xFF059669 },
            { "sat", 0xFF7C3AED },  { "level", 0xFF1D4ED8 },   { "gain", 0xFF0D9488 },
            { "", 0xFF6B7280 },     { "Comp", 0xFF6B7280 },    { "gain2", 0xFF6B7280 },
        };
        for (const auto& row : table)
        {
            EXPECT_EQ (BrevantLookAndFeel::knobAccentFor (row.id).getARGB(), row.accent) << row.id;
            // Half a radius below the centre: face only (the pointer points up).
            EXPECT_TRUE (pixelIs (knob (row.id, 0.5f), 50, 69, row.accent)) << row.id;
        }
    }

    TEST (BaseLook, KnobRingShadowAndPointerTip)
    {
        const auto middle = knob ("comp", 0.5f);
        EXPECT_TRUE (pixelIs (middle, 50, 10, 0xFF000000)); // ring between radius 38 and 41.5
        EXPECT_TRUE (uitest::isTransparent (middle, 2, 2));
        EXPECT_TRUE (uitest::isTransparent (middle, 95, 50));

        // Tip at 0.72 r from the centre: (50, 22.64) at 0.5, (33.92, 72.14) at 0, (66.08, 72.14) at 1.
        const struct { float position; int x, y; } tips[] = { { 0.5f, 50, 22 }, { 0.5f, 50, 35 }, { 0.0f, 33, 71 }, { 1.0f, 66, 71 } };
        for (const auto& tip : tips)
            EXPECT_TRUE (pixelIs (knob ("comp", tip.position), tip.x, tip.y, 0xFFFFFFFF)) << "position " << tip.position;

        // Away from the tip the face shows: the pointer at 0 does not reach the top.
        EXPECT_TRUE (pixelIs (knob ("comp", 0.0f), 50, 24, 0xFFDC2626));
    }

    TEST (BaseLook, BurstColoursPerLevel)
    {
        // The last row casts a number that is no named level, to pin down what an unmatched level
        // paints: the white veil and the black frame, with no wedge colours beneath.
        const struct { int level; juce::uint32 baseWedge, alternateWedge; } table[] = {
            { BrevantLookAndFeel::trackLevel, 0xFFFFF2CA, 0xFFFFE3C2 },
            { BrevantLookAndFeel::busLevel, 0xFFC9D1EC, 0xFFD0E1FD },
            { BrevantLookAndFeel::masterLevel, 0xFFC3D9D2, 0xFFC3E6DB },
            { 7, 0xC2FFFFFF, 0xC2FFFFFF }, // no colours: the veil over nothing
        };
        for (const auto& row : table)
        {
            const auto image = uitest::render (610, 178, [&] (juce::Graphics& g) {
                BrevantLookAndFeel::drawBurst (g, { 0, 0, 610, 178 }, (BrevantLookAndFeel::Level) row.level);
            });
            // Centre (305, 89): (354, 94) lies in wedge 0, (354, 83) in wedge 27.
            EXPECT_TRUE (pixelIs (image, 354, 94, row.baseWedge, 2)) << "level " << row.level;
            // The two probes lie just below and just above the horizontal through the centre.
            // Wedge 0 is even and wedge 27 odd, so together they cover both colours of the
            // alternation.
            EXPECT_TRUE (pixelIs (image, 354, 83, row.alternateWedge, 2)) << "level " << row.level;
            EXPECT_TRUE (pixelIs (image, 1, 50, 0xFF000000)) << "level " << row.level;
        }
    }

    TEST (BaseLook, TinyAndEmptyButtonsNeverPaintOutsideOrCrash)
    {
        BrevantLookAndFeel look;
        // Sizes 1 to 3 only have to get through the drawing code without failing, since insets can
        // use up the whole button there. Size 0 must also leave the image untouched.
        for (const int size : { 0, 1, 2, 3 })
        {
            juce::TextButton button ("Text");
            button.setSize (size, size);
            const auto image = uitest::render (20, 20, [&] (juce::Graphics& g) {
                look.drawButtonBackground (g, button, juce::Colour (0xFFFFC925), true, true);
                look.drawButtonText (g, button, true, true);
            });
            if (size == 0)
            {
                EXPECT_TRUE (uitest::isEmpty (image));
            }
        }

        const auto burst = uitest::render (10, 10, [] (juce::Graphics& g) {
            BrevantLookAndFeel::drawBurst (g, { 0, 0, 0, 0 }, BrevantLookAndFeel::trackLevel);
        });
        EXPECT_TRUE (uitest::isEmpty (burst));
    }
}
