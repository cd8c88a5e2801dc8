#pragma once

// The song page's rules for its controls: how the tempo field's text is read,
// tidied and written, and how the tuning and key boxes' item ids stand for a
// song. Pure functions; the editor calls them on the message thread.

#include "plugin/SongSettings.h"

#include <juce_core/juce_core.h>

namespace SongPageRules
{
    // What the tempo field accepts while typing: at most six characters, only
    // digits, '.' and ','.
    constexpr int tempoMaxCharacters = 6;
    inline const char* tempoAllowedCharacters() { return "0123456789.,"; }

    // The field's text as a number: every ',' becomes '.', then the leading
    // decimal number is read (leading blanks skipped, no exponent, reading
    // stops at the first character that cannot continue it, nothing readable
    // gives 0).
    double readTempoText (const juce::String& text);

    // A tempo the generator road may use: above 0. NaN is not above 0.
    inline bool isUsableTempo (double tempo) { return tempo > 0.0; }

    // The field's text for a tempo: normalised (50..180, one decimal, not
    // finite becomes 120), whole numbers without decimals ("120"), others with
    // exactly one ("97.5").
    juce::String tempoFieldText (double tempo);

    // The tempo a "-" or "+" step gives: from the field's value when it is
    // above 0, else from 120, normalised.
    double steppedTempo (const juce::String& fieldText, double delta);

    // Tuning box: id 2 is 432 Hz; id 1, and no selection, 440 Hz.
    constexpr int tuningId440 = 1;
    constexpr int tuningId432 = 2;
    int tuningForId (int selectedId);
    int tuningIdFor (int tuning);

    // Key box: ids 1..12 are the major keys C..B, ids 101..112 the minor keys;
    // no selection (0) reads as A minor. The root is wrapped into 0..11.
    int keyIdFor (int keyRoot, bool major);
    void keyForId (int selectedId, int& keyRoot, bool& major);
}
