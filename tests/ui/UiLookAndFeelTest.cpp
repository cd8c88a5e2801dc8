/*
 * Tests UiLookAndFeel mainly by calling its drawing and font methods directly and checking the
 * pixels or values that come back. A button's component ID picks its style: cta, mini, help, step
 * and reset have one, while an unknown ID falls back to the base look; a combo box with the ID
 * "field" has a look of its own. StyledButton keeps a button with its look and renders background
 * and text separately, so each can be checked apart. Many expected pixels follow from a style's
 * shadow offset, outline and font size, so changing a style means working them out again.
 */
#include "ui/UiLookAndFeel.h"
#include "ui/UiStyle.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::pixelIs;
    using Style = UiLookAndFeel::Style;

    // Exact comparison is fine here: the table's values are small whole numbers, which a float
    // holds exactly.
    bool sameStyle (const Style& a, const Style& b)
    {
        return a.cornerRadius == b.cornerRadius && a.outlineThickness == b.outlineThickness && a.shadowX == b.shadowX
               && a.shadowY == b.shadowY && a.fontPx == b.fontPx && a.tracking == b.tracking;
    }

    TEST (EditorLook, StyleForTable)
    {
        UiLookAndFeel look;
        // No style has negative values, so a row that finds nothing also proves that styleFor()
        // left the caller's struct untouched.
        const Style sentinel { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
        // fontPx replaces the style's own size only when it is above zero: 21 turns cta's 26 into
        // 21, while 0 and -5 leave it alone. IDs are matched with their case, so "Cta" finds
        // nothing.
        const struct { const char* id; bool hasFontPx; double fontPx; bool found; Style style; } table[] = {
            { "cta", false, 0.0, true, { 14, 4, 3, 4, 26, 1 } },
            { "cta", true, 21.0, true, { 14, 4, 3, 4, 21, 1 } },
            { "cta", true, 0.0, true, { 14, 4, 3, 4, 26, 1 } },
            { "cta", true, -5.0, true, { 14, 4, 3, 4, 26, 1 } },
            { "mini", false, 0.0, true, { 10, 3, 2, 2, 14, 0 } },
            { "help", true, 30.0, true, { 8, 3, 2, 2, 30, 0 } },
            { "step", true, 50.0, true, { 10, 3, 0, 0, 0, 0 } }, // the property is not read
            { "reset", false, 0.0, true, { 7, 2, 0, 0, 10, 0 } },
            { "Cta", false, 0.0, false, sentinel },
            { "", false, 0.0, false, sentinel },
            { "field", false, 0.0, false, sentinel },
        };
        for (const auto& row : table)
        {
            juce::TextButton button;
            button.setComponentID (row.id);
            // Rows without the property leave it unset instead of storing zero, so an absent and a
            // zero fontPx are both covered.
            if (row.hasFontPx)
                button.getProperties().set ("fontPx", row.fontPx);
            Style style = sentinel;
            EXPECT_EQ (look.styleFor (button, style), row.found) << row.id;
            EXPECT_TRUE (sameStyle (style, row.style)) << row.id << " fontPx " << row.fontPx;
        }
    }

    TEST (EditorLook, ButtonFontHeights)
    {
        UiLookAndFeel look;
        // A styled font is 1.18 times its pixel size: 26 x 1.18 = 30.68 for cta, and 24.78 with
        // fontPx 21. The base font goes by the button's height instead: 0.58 x 34 = 19.72 stays
        // below its limit of 24.
        const struct { const char* id; double fontPx; int height; float fontHeight; bool bold; } table[] = {
            { "cta", 0.0, 60, 30.68f, false },
            { "cta", 21.0, 60, 24.78f, false },
            { "mini", 0.0, 34, 16.52f, false },
            { "help", 0.0, 34, 20.06f, false },
            { "reset", 0.0, 26, 11.8f, false },
            { "step", 0.0, 42, 24.0f, true }, // the base font: min(0.58 × 42, 24), bold
            { "CTA", 0.0, 34, 19.72f, true }, // no style: the base font
        };
        for (const auto& row : table)
        {
            juce::TextButton button;
            button.setComponentID (row.id);
            if (row.fontPx > 0.0)
                button.getProperties().set ("fontPx", row.fontPx);
            const auto font = look.getTextButtonFont (button, row.height);
            EXPECT_NEAR (font.getHeight(), row.fontHeight, 1.0e-3f) << row.id;
            EXPECT_EQ (font.isBold(), row.bold) << row.id;
            if (! row.bold)
            {
                EXPECT_EQ (font.getTypefaceName(), "Archivo Black") << row.id;
            }
        }
    }

    // A button together with the look that draws it. The look is not installed on the button; the
    // methods call it directly, so a test can pass any highlighted and down state without mouse
    // input.
    struct StyledButton
    {
        UiLookAndFeel look;
        juce::TextButton button;

        StyledButton (const juce::String& id, const juce::String& text, int width, int height, juce::Colour colour)
            : button (text)
        {
            button.setComponentID (id);
            button.setSize (width, height);
            // background() reads this colour back with findColour(), so it is the body colour
            // before hover or press changes it.
            button.setColour (juce::TextButton::buttonColourId, colour);
        }

        // Drawn into an image larger than the button, so nothing is cut at
        // the image's edge.
        juce::Image background (bool highlighted, bool down)
        {
            return uitest::render (button.getWidth() + 10, button.getHeight() + 10, [&] (juce::Graphics& g) {
                look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
            });
        }

        // This image has exactly the button's size, so its pixels are button coordinates.
        juce::Image text (bool down)
        {
            return uitest::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
                look.drawButtonText (g, button, false, down);
            });
        }
    };

    TEST (EditorLook, StyledBodyPerState)
    {
        // Brightening maps a channel c to 255 - (255 - c) / 1.12 and darkening to c / 1.15,
        // fractions dropped. Blue 0 becomes 27 (0x1B) when highlighted and 27 / 1.15 = 23 (0x17)
        // when also pressed. Darkening first would end at 27, so the combined rows fix the order.
        const struct { juce::uint32 colour; bool highlighted, down; juce::uint32 body; } table[] = {
            { 0xFFFFC800, false, false, 0xFFFFC800 },
            { 0xFFFFC800, true, false, 0xFFFFCD1B }, // brighter by 0.12
            { 0xFFFFC800, false, true, 0xFFDDAD00 }, // darker by 0.15
            { 0xFFFFC800, true, true, 0xFFDDB217 },  // both
            { 0xFFFFC925, true, false, 0xFFFFCE3C },
            { 0xFFFFC925, false, true, 0xFFDDAE20 },
            { 0xFFFFC925, true, true, 0xFFDDB334 },
        };
        for (const auto& row : table)
        {
            // (20, 30) lies well inside the body, clear of corners, outline and shadow strip.
            StyledButton cta ("cta", "go", 120, 60, juce::Colour (row.colour));
            EXPECT_TRUE (pixelIs (cta.background (row.highlighted, row.down), 20, 30, row.body))
                << uitest::hex (juce::Colour (row.colour)) << " highlighted " << row.highlighted << " down " << row.down;
        }
    }

    TEST (EditorLook, DisabledBodyIsTranslucentOverTheOpaqueShadow)
    {
        juce::Component parent;
        StyledButton cta ("cta", "go", 120, 60, juce::Colour (0xFFFFC800));
        parent.addAndMakeVisible (cta.button);
        parent.setEnabled (false); // a disabled parent is enough
        // Over opaque black the blend is channel x 140 / 255: 255 gives 140 (0x8C) and 200 gives
        // 110 (0x6E). One unit of tolerance allows for rounding.
        const auto image = cta.background (false, false);
        // Body alpha 0.55 × 255 rounded = 140, over black.
        EXPECT_TRUE (pixelIs (image, 20, 30, 0xFF8C6E00, 1));
        // This pixel belongs to the shadow strip beside the body, which keeps its full alpha while
        // the body fades.
        EXPECT_TRUE (pixelIs (image, 118, 30, 0xFF000000));
        parent.removeChildComponent (&cta.button);
    }

    TEST (EditorLook, ShadowAndPressOffsets)
    {
        StyledButton cta ("cta", "go", 120, 60, juce::Colour (0xFFFFC800));
        const auto up = cta.background (false, false);
        EXPECT_TRUE (pixelIs (up, 118, 30, 0xFF000000)); // shadow right of the 117-wide body
        // Left of the shadow, which starts at x = 3, and below the body, which ends at y = 56, so
        // nothing is painted here.
        EXPECT_TRUE (uitest::isTransparent (up, 1, 58));
        EXPECT_TRUE (pixelIs (up, 0, 30, 0xFF000000)); // outline

        // Pressed, the body moves by (1.5, 2) and the shadow with it, to (4.5, 6).
        const auto down = cta.background (false, true);
        // Outline when up, but bare now that the body starts at 1.5.
        EXPECT_TRUE (uitest::isTransparent (down, 0, 30));
        // The pressed shadow reaches from 4.5 to 4.5 + 117 = 121.5, beyond the button's own 120,
        // so it needs the larger image.
        EXPECT_TRUE (pixelIs (down, 119, 30, 0xFF000000));
        EXPECT_TRUE (pixelIs (down, 20, 30, 0xFFDDAD00));

        // The text moves by whole pixels: (1, 2).
        const auto textUp = cta.text (false);
        // Half of the 3 x 4 shadow offset is 1.5 x 2; for text the 1.5 is cut to 1. Whole pixels
        // keep the glyphs' edges identical, so the two renderings can be compared exactly.
        const auto textDown = cta.text (true);
        // Two blank images would pass the comparison below, so there must be text first.
        EXPECT_FALSE (uitest::isEmpty (textUp));
        bool shifted = true;
        // Looks only at pixels whose shifted partner lies inside the image. The break leaves the
        // inner loop, and shifted ends the outer one.
        for (int y = 0; y + 2 < 60 && shifted; ++y)
            for (int x = 0; x + 1 < 120; ++x)
                if (textUp.getPixelAt (x, y) != textDown.getPixelAt (x + 1, y + 2))
                {
                    shifted = false;
                    break;
                }
        EXPECT_TRUE (shifted);
    }

    TEST (EditorLook, StyledTextIsBlackAndCtaIsUpperCase)
    {
        // The two buttons differ only in the case of their text, so equal images prove the
        // upper-casing without any knowledge of the glyphs.
        StyledButton lower ("cta", "calculate", 300, 66, juce::Colour (0xFFFFC800));
        StyledButton upper ("cta", "CALCULATE", 300, 66, juce::Colour (0xFFFFC800));
        // Red, so that text drawn in the button's own colour would be caught by the notBlack scan.
        lower.button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        const auto image = lower.text (false);
        EXPECT_TRUE (uitest::imagesEqual (image, upper.text (false)));

        // Black whatever the text colour ids say; some glyph interiors fully covered.
        const auto notBlack = uitest::boundsOf (image, [] (juce::Colour c) {
            return c.getAlpha() > 0 && (c.getRed() | c.getGreen() | c.getBlue()) != 0;
        });
        EXPECT_TRUE (notBlack.isEmpty());
        // Anti-aliased edges are partly transparent; a fully opaque black pixel shows that the
        // text is drawn at full strength.
        EXPECT_FALSE (uitest::boundsOf (image, [] (juce::Colour c) { return c == juce::Colours::black; }).isEmpty());

        // A "mini" text is not upper-cased.
        StyledButton mini ("mini", "< Back", 84, 34, juce::Colour (0xFFFFC925));
        StyledButton miniUpper ("mini", "< BACK", 84, 34, juce::Colour (0xFFFFC925));
        EXPECT_FALSE (uitest::imagesEqual (mini.text (false), miniUpper.text (false)));
    }

    TEST (EditorLook, DisabledTextIsBlackAtSixtyPercent)
    {
        StyledButton cta ("cta", "calculate", 300, 66, juce::Colour (0xFFFFC800));
        cta.button.setEnabled (false);
        const auto image = cta.text (false);
        // Glyph edges have lower alpha, so the maximum is taken: it comes from a fully covered
        // interior.
        int maxAlpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());
        EXPECT_EQ (maxAlpha, 153); // 0.6 × 255
    }

    // Paints the text over the background, so a check sees the finished button whichever of the
    // two methods draws the sign.
    juce::Image wholeButton (StyledButton& b, bool down = false)
    {
        return uitest::render (b.button.getWidth(), b.button.getHeight(), [&] (juce::Graphics& g) {
            b.look.drawButtonBackground (g, b.button, b.button.findColour (juce::TextButton::buttonColourId), false, down);
            b.look.drawButtonText (g, b.button, false, down);
        });
    }

    TEST (EditorLook, StepButtonsDrawPlusOrMinus)
    {
        // 42 × 42: half-length 9.24, bar thickness 4.2, centred at (21, 21).
        const struct { const char* text; bool plus; } table[] = { { "+", true }, { "-", false }, { "", false }, { "plus", false } };
        // Only the exact text "+" gives a plus; "-", an empty text and "plus" give a minus.
        for (const auto& row : table)
        {
            StyledButton step ("step", row.text, 42, 42, juce::Colour (0xFF2F8FD3));
            const auto image = wholeButton (step);
            // The bar runs from 21 - 9.24 = 11.76 to 30.24, so x = 25 is on it and x = 10, used
            // for the body below, is not.
            EXPECT_TRUE (pixelIs (image, 25, 21, 0xFF000000)) << row.text; // horizontal bar
            // The horizontal bar covers y from 18.9 to 23.1, so only a vertical bar can blacken y
            // = 15.
            EXPECT_TRUE (pixelIs (image, 21, 15, row.plus ? 0xFF000000 : 0xFF2F8FD3)) << row.text;
            EXPECT_TRUE (pixelIs (image, 10, 30, 0xFF2F8FD3)) << row.text;
        }
    }

    TEST (EditorLook, StepButtonsHaveNoShadowAndDoNotMove)
    {
        StyledButton step ("step", "+", 42, 42, juce::Colour (0xFF2F8FD3));
        const auto up = wholeButton (step, false);
        const auto down = wholeButton (step, true);
        EXPECT_TRUE (pixelIs (up, 10, 30, 0xFF2F8FD3));
        EXPECT_TRUE (pixelIs (down, 10, 30, 0xFF287CB7)); // darker by 0.15
        EXPECT_TRUE (pixelIs (step.background (true, false), 10, 30, 0xFF459BD7));
        // The outline is 3 thick and covers 39 to 42 at the right and bottom, so coordinate 40
        // must be black in both states.
        for (const auto* image : { &up, &down })
        {
            EXPECT_TRUE (pixelIs (*image, 40, 21, 0xFF000000)); // outline at the right edge, not moved
            EXPECT_TRUE (pixelIs (*image, 21, 15, 0xFF000000));
            EXPECT_TRUE (pixelIs (*image, 21, 40, 0xFF000000));
        }
        EXPECT_TRUE (uitest::imagesEqual (step.text (false), step.text (true)));

        // Neither "step" nor "reset" paints outside the button: no shadow.
        StyledButton reset ("reset", "Reset", 62, 26, juce::Colour (0xFFFFC925));
        for (auto* b : { &step, &reset })
            for (const bool down : { false, true })
            {
                const auto image = b->background (false, down);
                // background() leaves 10 spare pixels to the right and below, so a shadow or a
                // press offset would make the inked bounds differ from the button's.
                const auto inked = uitest::boundsOf (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
                EXPECT_EQ (inked, b->button.getLocalBounds()) << b->button.getComponentID() << " down " << down;
            }
        EXPECT_TRUE (pixelIs (reset.background (false, false), 50, 13, 0xFFFFC925));
    }

    TEST (EditorLook, UnstyledButtonsDrawInTheBaseLook)
    {
        UiLookAndFeel look;
        juce::TextButton button ("Cta");
        button.setComponentID ("Cta");
        button.setSize (120, 60);
        // Six rows more than the button's height leave room for the base look's shadow, sampled at
        // y = 61.
        const auto image = uitest::render (125, 66, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, juce::Colour (0xFFFFC925), false, false);
        });
        EXPECT_TRUE (pixelIs (image, 60, 30, 0xFFFFC925));
        EXPECT_TRUE (pixelIs (image, 60, 61, 0x4C000000)); // the base look's translucent shadow
    }

    TEST (EditorLook, FieldComboDrawsOnlyItsTriangle)
    {
        UiLookAndFeel look;
        juce::ComboBox field;
        field.setComponentID ("field");
        field.setSize (420, 46);
        const auto image = uitest::render (420, 46, [&] (juce::Graphics& g) {
            look.drawComboBox (g, 420, 46, false, 0, 0, 0, 0, field);
        });
        // Corners (393.5, 20), (406.5, 20), (400, 29).
        EXPECT_TRUE (pixelIs (image, 400, 22, 0xFF000000));
        // Inside the box but away from the triangle: neither a fill nor an arrow box may be
        // painted here.
        EXPECT_TRUE (uitest::isTransparent (image, 10, 10));
        EXPECT_TRUE (uitest::isTransparent (image, 400, 31));
        const auto inked = uitest::boundsOf (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
        // The half-pixel corners widen to whole pixels: 393.5 to 406.5 becomes 393 to 407, a width
        // of 14.
        EXPECT_TRUE (juce::Rectangle<int> (393, 20, 14, 9).contains (inked)) << inked.toString();

        // Any other combo box keeps the framework's filled, outlined look.
        juce::ComboBox plain;
        plain.setSize (420, 46);
        const auto plainImage = uitest::render (420, 46, [&] (juce::Graphics& g) {
            look.drawComboBox (g, 420, 46, false, 0, 0, 0, 0, plain);
        });
        EXPECT_FALSE (uitest::isTransparent (plainImage, 10, 10));
    }

    TEST (EditorLook, FieldComboTextPosition)
    {
        UiLookAndFeel look;
        // The field's own size is 21, as 21 x 1.18 = 24.78. Unlike a button's, its fontPx of 0 is
        // taken as given instead of falling back to the default.
        const struct { bool hasFontPx; double fontPx; float height; } table[] = {
            { false, 0.0, 24.78f },
            { true, 14.0, 16.52f },
            { true, 0.0, 0.1f }, // no lower bound: the framework's smallest height
        };
        for (const auto& row : table)
        {
            juce::ComboBox field;
            field.setComponentID ("field");
            if (row.hasFontPx)
                field.getProperties().set ("fontPx", row.fontPx);
            field.setSize (420, 46);
            juce::Label label;
            look.positionComboBoxText (field, label);
            // The label loses 40 of the width and 2 of the height: 420 - 40 = 380 and 46 - 2 = 44.
            EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 1, 380, 44));
            EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::centredLeft);
            EXPECT_NEAR (label.getFont().getHeight(), row.height, 1.0e-3f);
            // The label's font and the one returned directly must agree.
            EXPECT_NEAR (look.getComboBoxFont (field).getHeight(), row.height, 1.0e-3f);
        }

        // Tiny boxes never get a negative label.
        juce::ComboBox tiny;
        tiny.setComponentID ("field");
        // 5 - 40 and 1 - 2 would be negative, so both dimensions are held at 0.
        tiny.setSize (5, 1);
        juce::Label label;
        look.positionComboBoxText (tiny, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 1, 0, 0));
    }

    // The field box's label is drawn by the base drawLabel, in its own fixed
    // font: the field font set on the label never reaches the screen.
    TEST (EditorLook, FieldComboTextIsDrawnInTheBaseLabelFont)
    {
        // Each call builds its own look and box, so fontPx is the only difference between the two
        // images.
        auto renderField = [] (double fontPx) {
            UiLookAndFeel look;
            juce::ComboBox field;
            field.setComponentID ("field");
            field.getProperties().set ("fontPx", fontPx);
            field.setColour (juce::ComboBox::textColourId, juce::Colours::black);
            // Here the look is really installed, because the text is painted through the box's own
            // child label.
            field.setLookAndFeel (&look);
            field.addItem ("Modern 440Hz", 1);
            field.setSelectedId (1, juce::dontSendNotification);
            field.setSize (420, 46);
            const auto image = uitest::renderComponent (field);
            // JUCE expects that no component uses a look any more when that look is destroyed.
            field.setLookAndFeel (nullptr);
            return image;
        };

        const auto small = renderField (14.0);
        const auto large = renderField (40.0);
        EXPECT_TRUE (uitest::imagesEqual (small, large));

        // Black text inside the label's area, left of the triangle.
        const auto text = uitest::boundsOf (small, [] (juce::Colour c) { return c == juce::Colours::black; });
        EXPECT_FALSE (text.isEmpty());
        EXPECT_TRUE (juce::Rectangle<int> (10, 1, 400, 44).contains (text)) << text.toString();
        // The triangle is black too and starts at 393, so it is clipped off here. A right edge
        // below 390 shows that the text ends before the cut.
        EXPECT_LT (uitest::boundsOf (small.getClippedImage ({ 0, 0, 390, 46 }),
                                     [] (juce::Colour c) { return c == juce::Colours::black; }).getRight(), 390);
    }

    TEST (EditorLook, PopupMenuColours)
    {
        UiLookAndFeel look;
        look.setPopupMenuColours();
        // The colours are stored on the look itself, so findColour() returns them without any menu
        // being opened.
        const struct { int id; juce::uint32 colour; } table[] = {
            { juce::PopupMenu::backgroundColourId, 0xFFFFFFFF },
            { juce::PopupMenu::textColourId, 0xFF000000 },
            { juce::PopupMenu::headerTextColourId, 0xFF009ADE },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xFFFFC925 },
            { juce::PopupMenu::highlightedTextColourId, 0xFF000000 },
        };
        for (const auto& row : table)
            EXPECT_EQ (look.findColour (row.id).getARGB(), row.colour);
    }

    TEST (EditorLook, TinyStyledButtonsNeverPaintNegativeShapesOrCrash)
    {
        // These sizes fall below the shadow offsets and outlines, where a plain subtraction goes
        // negative: cta at size 2 has 2 - 3 = -1 for its body width. Highlighted and down are both
        // set, so the press offset is applied as well.
        for (const char* id : { "cta", "mini", "help", "step", "reset" })
            for (const int size : { 0, 1, 2, 3, 5 })
            {
                StyledButton b (id, "+", size, size, juce::Colour (0xFFFFC925));
                const auto image = uitest::render (12, 12, [&] (juce::Graphics& g) {
                    b.look.drawButtonBackground (g, b.button, juce::Colour (0xFFFFC925), true, true);
                    b.look.drawButtonText (g, b.button, true, true);
                });
                // A button without area must leave no ink, not even outline or shadow. For the
                // other sizes, getting through the drawing is the check.
                if (size == 0)
                {
                    EXPECT_TRUE (uitest::isEmpty (image)) << id;
                }
            }
    }
}
