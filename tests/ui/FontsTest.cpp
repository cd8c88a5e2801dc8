#include "ui/UiStyle.h"

#include <gtest/gtest.h>

namespace
{
    TEST (UiFonts, EmbeddedTypefacesLoadAndNameTheirFamilies)
    {
        const auto archivo = UiStyle::archivoTypeface();
        const auto baloo = UiStyle::balooTypeface();
        ASSERT_TRUE (UiStyle::isLoaded (archivo));
        ASSERT_TRUE (UiStyle::isLoaded (baloo));
        EXPECT_EQ (archivo->getName(), "Archivo Black");
        EXPECT_TRUE (baloo->getName().startsWith ("Baloo 2")) << baloo->getName();

        // Created once for the process.
        EXPECT_EQ (UiStyle::archivoTypeface().get(), archivo.get());
        EXPECT_EQ (UiStyle::balooTypeface().get(), baloo.get());
    }
}
