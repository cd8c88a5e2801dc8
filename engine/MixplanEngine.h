#pragma once

#include <string>

// The settings generator: turns a song's tempo, key and tuning into the
// settings report, the plain text that every module reads its settings from.
//
// Everything here is a pure function of its arguments over constant tables, so
// any thread may call it at any time, and equal inputs give byte-identical text.
namespace MixplanEngine
{
    struct Inputs
    {
        double tempo = 120.0; // beats per minute, used as given (callers normalise it)
        int tuning = 440;     // exactly 432 selects 432 Hz, anything else means 440 Hz
        int keyRoot = 9;      // 0 = C .. 11 = B; other values wrap modulo 12
        bool keyMajor = false;
    };

    // The whole report: 316 lines of plain ASCII, each ended by a line feed.
    // Read it into a juce::String as UTF-8.
    std::string generate (const Inputs& inputs);

    // "Am", "C#", ... for showing a key; the root wraps like the generator's.
    std::string keyDisplayName (int keyRoot, bool major);

    // Rounds half away from zero to the given number of decimals (0 to 22),
    // after first rounding to 15 significant digits so that a product that
    // lands a few units in the last place below a half still rounds up.
    // Zero, infinities, NaN, magnitudes that would reach 1e15 once scaled and
    // places outside 0..22 come back unchanged.
    double roundToPlaces (double value, int places);

    // A number as the report writes it: at most 14 significant digits, general
    // notation, "." as the decimal point whatever the process locale, no
    // trailing zeros. Negative zero is written as "0".
    std::string num (double value);
}
