/*
 * Checks the fonts UiStyle hands out: the embedded typefaces load under their family names, and
 * sizes, kerning and weight arrive in the finished fonts as expected.
 */
#include "ui/UiStyle.h"

#include <gtest/gtest.h>

namespace
{
    TEST (UiFonts, EmbeddedTypefacesLoadAndNameTheirFamilies)
    {
        const auto archivo = UiStyle::archivoTypeface();
        const auto baloo = UiStyle::balooTypeface();
        // ASSERT ends the test on a failed load, because the lines below read through these
        // pointers.
        ASSERT_TRUE (UiStyle::isLoaded (archivo));
        ASSERT_TRUE (UiStyle::isLoaded (baloo));
        EXPECT_EQ (archivo->getName(), "Archivo Black");
        EXPECT_TRUE (baloo->getName().startsWith ("Baloo 2")) << baloo->getName();

        // Created once for the process.
        EXPECT_EQ (UiStyle::archivoTypeface().get(), archivo.get());
        // The first pointer is still held here, so an equal address means the same object, not a
        // new one in freed memory.
        EXPECT_EQ (UiStyle::balooTypeface().get(), baloo.get());
    }
}

namespace
{
    TEST (UiFonts, HeightsAreTheVisualSizeTimesOnePointOneEight)
    {
        // For example 24 × 1.18 = 28.32. The kerning factor is passed on unscaled.
        const struct { float size; float kerning; float height; } archivo[] = {
            { 24.0f, 0.04f, 28.32f }, { 14.0f, 0.0f, 16.52f }, { 13.0f, 0.0f, 15.34f },
            { 15.0f, 0.0f, 17.7f },   { 11.0f, 0.0f, 12.98f },
        };
        for (const auto& row : archivo)
        {
            const auto font = UiStyle::archivo (row.size, row.kerning);
            EXPECT_NEAR (font.getHeight(), row.height, 1.0e-4f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), row.kerning);
            // The weight comes from the typeface itself, so the bold style stays off, unlike in
            // plainBold.
            EXPECT_FALSE (font.isBold());
            EXPECT_EQ (font.getTypefaceName(), "Archivo Black");
        }

        const struct { float size; float height; } plain[] = { { 12.5f, 14.75f }, { 10.5f, 12.39f }, { 12.0f, 14.16f } };
        for (const auto& row : plain)
        {
            const auto font = UiStyle::plainBold (row.size);
            EXPECT_NEAR (font.getHeight(), row.height, 1.0e-4f);
            EXPECT_TRUE (font.isBold());
        }
    }

    TEST (UiFonts, NoTypefaceCountsAsNotLoaded)
    {
        // Null gets an answer instead of being dereferenced.
        EXPECT_FALSE (UiStyle::isLoaded (nullptr));
    }
}
