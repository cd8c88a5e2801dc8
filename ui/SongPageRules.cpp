/*
 * Converts between what the song page's controls hold and the values of a song. Tempo text is
 * parsed leniently, then normalised before it is written back or stepped. The key and tuning
 * functions come in pairs that map a value to an item id and back, so a change to one side must be
 * matched in the other.
 */
#include "ui/SongPageRules.h"

#include "engine/CheckedNumber.h"

#include <cmath>

namespace SongPageRules
{
    double readTempoText (const juce::String& text)
    {
        return CheckedNumber::leadingDouble (text.replaceCharacter (',', '.'), CheckedNumber::Syntax::decimal);
    }

    juce::String tempoFieldText (double tempo)
    {
        const double t = SongSettings::normaliseTempo (tempo);
        // Normalising comes first, so the value is finite and small enough for the int cast.
        if (t == std::floor (t))
            return juce::String ((int) t);
        return juce::String (t, 1);
    }

    double steppedTempo (const juce::String& fieldText, double delta)
    {
        // Unreadable text reads as 0 and so steps from 120: "" with +1 gives 121, while "97,5"
        // with +1 gives 98.5.
        const double value = readTempoText (fieldText);
        const double base = isUsableTempo (value) ? value : 120.0;
        return SongSettings::normaliseTempo (base + delta);
    }

    int tuningForId (int selectedId)
    {
        return selectedId == tuningId432 ? 432 : 440;
    }

    int tuningIdFor (int tuning)
    {
        return tuning == 432 ? tuningId432 : tuningId440;
    }

    int keyIdFor (int keyRoot, bool major)
    {
        // A minor, root 9, becomes id 110, and keyForId takes 101 off again to get 9.
        const int root = SongSettings::normaliseKeyRoot (keyRoot);
        return major ? root + 1 : root + 101;
    }

    void keyForId (int selectedId, int& keyRoot, bool& major)
    {
        if (selectedId >= 1 && selectedId <= 12)
        {
            keyRoot = selectedId - 1;
            major = true;
        }
        else if (selectedId >= 101 && selectedId <= 112)
        {
            keyRoot = selectedId - 101;
            major = false;
        }
        else
        {
            keyRoot = 9;
            major = false;
        }
    }
}
