#pragma once

#include "engine/MixplanData.h"

#include <juce_core/juce_core.h>

/** Reading numbers out of a narrowed settings report.

    A report comes from the generator, or from a saved state that anyone may
    have edited, so its numbers are read defensively: the leading number of
    the text with an optional exponent, as CheckedNumber reads it (leading
    blanks skipped, "4.2:1" reads 4.2, text without a number reads 0), and a
    result that is not finite as a float (an overflowing "1e999", "inf",
    "nan") also reads 0, before any floor the caller applies. */
struct ReportValue
{
    /** The text's leading number; 0 when there is none or it is not finite. */
    static float number (const juce::String& text) noexcept;

    /** True when the map holds the key with a non-empty value. */
    static bool isPresent (const MixplanData& data, const juce::String& key);

    /** When the key is present, stores its number in target and returns true;
        otherwise leaves target alone and returns false. */
    static bool read (const MixplanData& data, const juce::String& key, float& target);
};
