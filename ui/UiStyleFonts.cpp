/*
 * Supplies the display fonts from two embedded faces: each face is created once, on first request,
 * and the heavy one gives way to a bold sans-serif when it did not load.
 */
#include "ui/UiStyle.h"

#include "ui/EmbeddedFonts.h"

namespace UiStyle
{
    juce::Typeface::Ptr archivoTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            BrevantResources::archivoBlackTtf, (size_t) BrevantResources::archivoBlackTtfSize);
        return typeface;
    }

    juce::Typeface::Ptr balooTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            BrevantResources::baloo2BoldTtf, (size_t) BrevantResources::baloo2BoldTtfSize);
        return typeface;
    }

    bool isLoaded (const juce::Typeface::Ptr& typeface)
    {
        return typeface != nullptr && typeface->getName().isNotEmpty();
    }

    juce::Font archivo (float height, float kerning)
    {
        const auto typeface = archivoTypeface();
        // Checked on every call, because the static keeps a typeface that failed to load just as
        // it keeps a good one.
        if (isLoaded (typeface))
            return juce::Font (typeface).withHeight (height * fontHeightFactor).withExtraKerningFactor (kerning);

        // The fallback applies the same height factor but drops the kerning.
        return plainBold (height);
    }

    juce::Font plainBold (float height)
    {
        return juce::Font (height * fontHeightFactor, juce::Font::bold);
    }
}
