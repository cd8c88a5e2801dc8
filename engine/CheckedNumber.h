#pragma once

// The one reader for numbers in outside text: saved states, the settings
// report, the editor's small files, its tempo field and a knob's typed text.
// The framework's own number reading overflows a signed int on a long exponent
// or digit run, so no such text goes to it.
//
// Threads: pure functions of the text; any thread. They read the text where it
// lies and allocate nothing beyond what a juce::String read needs.
//
// The rules shared by the readers: leading blanks are skipped, then an
// optional sign ('+' or '-'), then the digits; reading stops at the first
// character that cannot continue the number ("4.2:1" reads 4.2), and text that
// does not start with a number reads 0 (or nothing, for leadingNumber). Only
// ASCII digits count.

#include <juce_core/juce_core.h>

#include <optional>

namespace CheckedNumber
{
    enum class Syntax
    {
        // Digits with at most one point among them ("1.25", ".5", "2."):
        // "1.2e0" reads 1.2, and "inf" or "nan" read 0.
        decimal,

        // As decimal, then an optional exponent: 'e' or 'E', an optional sign
        // and at least one digit ("1e-05", "2.5E+3"); an 'e' without digits
        // ends the number before it. Like the framework, "inf" (any case, so
        // "Infinity" too) reads as an infinity of the given sign, and "nan"
        // (any case, any sign) as not-a-number.
        scientific
    };

    // The value of the text's leading number, correctly rounded from its
    // decimal digits whatever the locale: a run of digits or an exponent of any
    // length is read exactly, a magnitude beyond the largest double gives an
    // infinity of its sign and one below the smallest gives a zero of its sign.
    double leadingDouble (const juce::String& text, Syntax syntax) noexcept;

    // For a setting a person typed: the text's leading number written in
    // digits, read as the scientific syntax reads it, or nothing when the text
    // does not start with one ("abc", nothing, and the words "inf" and "nan").
    // Digits beyond a double's range still give an infinity of their sign.
    std::optional<double> leadingNumber (const juce::String& text) noexcept;

    // The leading whole number (sign and digits; "12.9" and "12e3" read 12),
    // held at the ends of int's range when it lies beyond them.
    int leadingInt (const juce::String& text) noexcept;
}
