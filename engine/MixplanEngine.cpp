/*
 * Turns tempo, key and tuning into the settings text by scaling a few base units with fixed
 * multipliers. generate looks up the key's base frequency, corrects it for tuning, derives the
 * beat in milliseconds and two units for attack times, then writes the sections in order through
 * one ReportWriter. Report numbers pass through roundToPlaces before they reach the stream, whose
 * 14 digits then only decide the spelling. The parser flattens all sections into one map, so key
 * texts must stay unique across the whole report and must match what the track tables look up.
 */
#include "engine/MixplanEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace MixplanEngine
{
namespace
{
    // Root names as the base-pitch table spells its keys ("h" is B).
    constexpr const char* rootNames[12] = { "C", "Cisz", "D", "Disz", "E", "F",
                                            "Fisz", "G", "Gisz", "A", "Aisz", "H" };

    // One row per key: the lower-case root name, an underscore, then "dur" for major or "mol" for
    // minor. The spelling has to equal what basePitchFor assembles, character for character.
    struct BasePitch
    {
        const char* keyName;
        double hz;
    };

    // Searched in this order; the first exact match wins. The "b_" rows can
    // never match (no root lower-cases to "b") but are kept so the search
    // order stays as designed.
    constexpr BasePitch basePitches[26] = {
        { "gisz_dur", 25.96 }, { "gisz_mol", 25.96 },
        { "d_dur", 27.5 },     { "d_mol", 27.5 },     { "a_dur", 27.5 },    { "a_mol", 27.5 },
        { "g_mol", 29.14 },    { "b_dur", 29.14 },    { "b_mol", 29.14 },
        { "disz_dur", 29.14 }, { "disz_mol", 29.14 }, { "aisz_dur", 29.14 }, { "aisz_mol", 29.14 },
        { "h_dur", 30.87 },    { "h_mol", 30.87 },    { "g_dur", 30.87 },
        { "e_dur", 30.87 },    { "e_mol", 30.87 },
        { "c_dur", 32.7 },     { "c_mol", 32.7 },     { "f_dur", 32.7 },    { "f_mol", 32.7 },
        { "cisz_dur", 34.65 }, { "cisz_mol", 34.65 }, { "fisz_dur", 34.65 }, { "fisz_mol", 34.65 }
    };

    // The same pitch as the C and F rows.
    constexpr double fallbackBasePitch = 32.7;

    // Powers of ten up to 1e22 are exact as doubles, so scaling by an entry adds only the error of
    // one multiplication or division. roundToPlaces indexes this table directly with its places
    // argument, which is why it rejects values outside 0..22 first.
    constexpr double intPow10[23] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

    // Indexed by the wrapped root just like rootNames, so both tables must keep the same semitone
    // order. Index 11 is "B" here but "H" there.
    constexpr const char* keyDisplayNames[12] = { "C", "C#", "D", "D#", "E", "F",
                                                  "F#", "G", "G#", "A", "A#", "B" };

    // The beat of 120 BPM, used whenever the tempo gives no usable beat.
    constexpr double fallbackBeatMs = 500.0;

    // The remainder takes the sign of the dividend in C++, so negative roots need the extra 12: -1
    // gives -1 and becomes 11, while 12 gives 0. The result is always a valid index into the two
    // name tables.
    int wrapRoot (int keyRoot)
    {
        const int r = keyRoot % 12;
        return r < 0 ? r + 12 : r;
    }

    // Exact from the table where possible. Exponents above 22 arise only when a very small value
    // is rounded to many decimals; the report's own 0 and 1 decimal calls stay inside the table.
    double powerOfTen (int exponent)
    {
        if (exponent >= 0 && exponent <= 22)
            return intPow10[exponent];

        return std::pow (10.0, exponent);
    }

    // Expects a root already wrapped to 0..11, since it indexes rootNames unchecked. Root 9 in
    // minor becomes "a_mol" and yields 27.5; root 10 becomes "aisz_mol" and yields 29.14. G is the
    // one root whose pitch depends on the mode: 30.87 in major, 29.14 in minor.
    double basePitchFor (int root, bool major)
    {
        std::string keyName (rootNames[root]);
        // Lower-cases ASCII letters by hand, so the lookup does not depend on the process locale.
        for (auto& c : keyName)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c - 'A' + 'a');
        keyName += major ? "_dur" : "_mol";

        for (const auto& entry : basePitches)
            if (keyName == entry.keyName)
                return entry.hz;

        // All 24 root and mode combinations have a row, so this is reached only if one of the two
        // tables is edited without the other.
        return fallbackBasePitch;
    }

    // Milliseconds per beat: 120 BPM gives 60000 / 120 = 500.
    double beatLengthMs (double tempo)
    {
        // The finite test is needed besides the sign test because NaN compares false with
        // everything and would pass "tempo <= 0.0".
        if (! std::isfinite (tempo) || tempo <= 0.0)
            return fallbackBeatMs;

        // A positive tempo so small that the beat overflows would put "inf"
        // into every time in the report; treat it like any other unusable tempo.
        const double beat = 60000.0 / tempo;
        return std::isfinite (beat) ? beat : fallbackBeatMs;
    }

    void writeNumber (std::ostream& out, double value)
    {
        // Adding zero turns -0 into +0, so a value that rounds to nothing from
        // below is written "0" rather than "-0".
        out << value + 0.0;
    }

    // Writes the report's three kinds of line. The stream formats numbers with
    // the classic locale so a host that changed the process locale cannot turn
    // "15.5" into "15,5".
    class ReportWriter
    {
    public:
        // Both settings persist for the life of the stream, so they are made once, before anything
        // is written. num() repeats them and has to be kept in step, or the same number would be
        // spelled differently in the two places.
        ReportWriter()
        {
            out.imbue (std::locale::classic());
            out.precision (14);
        }

        // Header and section lines carry no colon, which is how the parser recognises that they
        // hold no setting. The blank before the line feed is part of the stored text: header, text
        // and value lines have it, section lines do not.
        void header (const char* word)                     { out << word << " \n"; }
        void section (const char* word)                    { out << word << '\n'; }
        void text (const char* key, const char* value)     { out << key << ": " << value << " \n"; }

        // Expects a value that is already rounded; the stream would otherwise print up to 14
        // significant digits. A whole result shows no decimals, so 25.0 is written as "25".
        void value (const char* key, double v)
        {
            out << key << ": ";
            writeNumber (out, v);
            out << " \n";
        }

        // Readers trim values, but the stored text must stay byte-for-byte the
        // same as before, so this one line keeps its missing blank.
        void valueWithoutTrailingBlank (const char* key, double v)
        {
            out << key << ": ";
            writeNumber (out, v);
            out << '\n';
        }

        std::string result() const { return out.str(); }

    private:
        std::ostringstream out;
    };

    // r0 serves most frequencies and the release and decay times; r1 serves attack times,
    // predelays and other values that need a tenth.
    double r0 (double x) { return roundToPlaces (x, 0); }
    double r1 (double x) { return roundToPlaces (x, 1); }
}

// Scales the value so that the wanted decimals become the integer part, rounds that to an integer
// and scales back. With one decimal, 15.46896 becomes 154.6896, then 155, then 15.5.
double roundToPlaces (double value, int places)
{
    // Has to come before the logarithm below: log10 of zero is minus infinity, and converting that
    // to int is undefined.
    if (value == 0.0 || ! std::isfinite (value))
        return value;

    if (places < 0 || places > 22)
        return value;

    // Position of the leading digit: 116.49 has magnitude 2, which leaves 12 decimals within 15
    // significant digits; 0.5 has magnitude -1.
    const int magnitude = static_cast<int> (std::floor (std::log10 (std::fabs (value))));
    const int significantPlaces = 14 - magnitude; // decimals that keep 15 significant digits
    const double scale = intPow10[places];

    double x;

    // Holds when the requested decimal place lies within the value's 15 significant digits but
    // before the last of them. Outside that window, pre-rounding has nothing to correct: 0.04 to 0
    // places has magnitude -2, so 16 - 15 < 0 fails and the plain product is used.
    if (significantPlaces - 15 < places && places < significantPlaces)
    {
        // Pre-round to 15 significant digits: a product such as 2.4999999999999996
        // is meant as 2.5 and must round as 2.5.
        x = std::round (powerOfTen (significantPlaces) * value);
        // Negative by the condition above, between -14 and -1, hence the abs and the division. For
        // 116.49 to 0 places, 1.1649e14 is divided by 1e12, which leaves 116.49 scaled for the
        // final rounding.
        const int back = std::max (places - significantPlaces, -60);
        x = x / powerOfTen (std::abs (back));
    }
    else
    {
        x = value * scale;

        // Written as a negated "less than" so that a product that overflowed to infinity is caught
        // too, and the original value is returned rather than infinity.
        if (! (std::fabs (x) < 1e15))
            return value;
    }

    // The sign decides the direction so that halves move away from zero: 2.5 becomes floor(3.0) =
    // 3 and -2.5 becomes ceil(-3.0) = -3.
    x = x >= 0.0 ? std::floor (x + 0.5) : std::ceil (x - 0.5);
    // Dividing by an exact power gives the double nearest to the decimal result, so 155 / 10
    // prints as "15.5". Multiplying by 0.1, which is not exact, could miss it.
    return places > 0 ? x / scale : x * scale;
}

// Does no rounding to decimals of its own; callers wanting the report's text for a setting round
// first. The stream is local, so calls share no state.
std::string num (double value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (14);
    writeNumber (out, value);
    return out.str();
}

// Sharps only, with "m" added for minor: root 9 in minor gives "Am", root 10 in major "A#", and
// root -1 in minor wraps to 11 and gives "Bm".
std::string keyDisplayName (int keyRoot, bool major)
{
    std::string name (keyDisplayNames[wrapRoot (keyRoot)]);
    if (! major)
        name += 'm';
    return name;
}

// Derives the shared quantities once, then writes each section from them. The worked numbers in
// the comments below use the default inputs: A minor, 120 BPM, 440 Hz.
std::string generate (const Inputs& inputs)
{
    // The default key keeps F at 27.5; with 432 Hz tuning it becomes 27.5 * 432 / 440 = 27. T only
    // ever acts as this ratio, here and in D.
    const double T = inputs.tuning == 432 ? 432.0 : 440.0;
    const double F = (T / 440.0) * basePitchFor (wrapRoot (inputs.keyRoot), inputs.keyMajor);
    const double B = beatLengthMs (inputs.tempo);
    // Depends on tuning alone, not on key or tempo: about 21.35 at 440 Hz and 21.75 at 432 Hz.
    const double D = 100.0 / (220.0 * (T / 440.0)) * 46.979;
    // The divisor is the rounded lowcut frequency, and that shows in the text: 100 / 116 * 17.944
    // rounds to 15.5, whereas 100 / 116.49 * 17.944 would round to 15.4. Over all keys and both
    // tunings the divisor runs from 108 to 147, so it is never zero.
    const double A = 100.0 / r0 (F * 4.236); // deliberately not rounded itself

    // Every value below is evaluated in exactly the written order and with
    // every inner rounding: at exact halves a reordered product or a skipped
    // rounding changes the text.
    ReportWriter w;
    w.header ("BREVANT");

    w.section ("Enek");
    // Frequencies are F times a multiplier: 27.5 * 4.236 = 116.49, written as 116.
    w.value ("Enek lowcut", r0 (F * 4.236));
    w.text ("Enek lowcut Q", "12dB/octave");
    w.value ("Enek cut1", r0 (F * 11.09));
    w.text ("Enek cut1 Q", "5.0");
    w.value ("Enek cut2", r0 (F * 17.944));
    w.text ("Enek cut2 Q", "5.0");
    w.value ("Enek cut3", r0 (F * 29.034));
    w.text ("Enek cut3 Q", "5.0");
    w.value ("Enek boost1", r0 (F * 4.236));
    w.text ("Enek boost1 Q", "1.0");
    w.value ("Enek cut4", r0 (F * 76.013));
    w.text ("Enek cut4 Q", "5.0");
    w.value ("Enek boost2", r0 (F * 46.979));
    w.text ("Enek boost2 Q", "1.0");
    w.value ("Enek boost3", r0 (F * 122.992));
    w.text ("Enek boost3 Q", "1.0");
    // Has no section word in front, so the track filter can find it only through its bare-key
    // lookup. The same goes for "Delay", "Feedback", "Sub Resonance" and the other unprefixed
    // lines.
    w.value ("Air Saturation", r0 (F * 46.979));
    w.value ("Enek attack", r1 (A * 17.944));
    // Release times divide the beat, so they shrink as the tempo rises: 500 / 4.236 gives 118.
    w.value ("Enek release", r0 (B / 4.236));
    w.text ("Enek ratio", "2.6:1");
    w.text ("Enek knee", "soft");
    w.text ("Enek gain reduction", "-0.6");
    w.text ("Stability Attack", "60");
    w.text ("Stability Release", "400 ?>");
    w.value ("Vocal Deesser", r0 (F * 199.005));
    // An eighth of a beat plus a quarter of a beat, three eighths in all: 62.5 + 125 = 187.5 ms.
    w.value ("Delay", r1 (0.25 * B * 0.5 + 0.25 * B));
    w.text ("Feedback", "46");

    // Section words are for readers of the text and need not match the keys, which begin with
    // "Bass" here. Lookups depend on the keys alone.
    w.section ("Basszus");
    w.value ("Bass lowcut", r0 (F * 1.618));
    w.text ("Bass lowcut Q", "12dB/octave");
    w.value ("Bass cut1", r0 (F * 2.618));
    w.text ("Bass cut1 Q", "3.5");
    w.value ("Bass cut2", r0 (F * 4.236));
    w.text ("Bass cut2 Q", "3.5");
    w.value ("Bass boost1", r0 (F * 1.618));
    w.text ("Bass boost1 Q", "1.0");
    w.value ("Bass boost2", r0 (F * 17.944));
    w.text ("Bass boost2 Q", "1.0");
    w.value ("Bass highcut", r0 (F * 29.034));
    w.text ("Bass highcut Q", "6 dB/octave");
    w.value ("Bass duck", r0 (F * 2.618));
    w.text ("Bass duck Q", "1.6");
    w.value ("Bass attack", r1 (A * 17.944));
    w.value ("Bass release", r0 (B / 4.236));
    w.text ("Bass ratio", "4.2:1");
    w.text ("Bass knee", "soft");
    w.text ("Bass gain reduction", "-4.2");
    // The second compressor set repeats the first set's times under its own keys and differs only
    // in ratio and knee. A change to one formula does not carry over to the other.
    w.value ("Bass attack2", r1 (A * 17.944));
    w.value ("Bass release2", r0 (B / 4.236));
    w.text ("Bass ratio2", "1.6:1");
    w.text ("Bass knee2", "hard");

    w.section ("Kiseret");
    w.value ("Kiseret lowcut", r0 (F * 6.854));
    w.text ("Kiseret lowcut Q", "12dB/octave");
    w.value ("Kiseret cut", r0 (F * 46.979));
    w.text ("Kiseret cut Q", "3.5");
    w.value ("Kiseret boost", r0 (F * 76.013));
    w.text ("Kiseret boost Q", "1.0");
    w.value ("Kiseret highcut", r0 (F * 199.005));
    w.text ("Kiseret highcut Q", "6 dB/octave");
    w.value ("Kiseret attack", r1 (A * 6.854));
    w.value ("Kiseret release", r0 (B / 2.618));
    w.text ("Kiseret ratio", "1.62:1");
    w.text ("Kiseret knee", "soft");
    w.text ("Kiseret gain reduction", "-1.6");

    w.section ("Diszito");
    w.value ("Diszito lowcut", r0 (F * 11.09));
    w.text ("Diszito lowcut Q", "12dB/octave");
    w.value ("Diszito boost1", r0 (F * 29.034));
    w.text ("Diszito boost1 Q", "1.0");
    w.value ("Diszito boost2", r0 (F * 199.005));
    w.text ("Diszito boost2 Q", "1.0");
    w.value ("Diszito highcut", r0 (321.997 * F));
    w.text ("Diszito highcut Q", "6 dB/octave");
    w.value ("Diszito attack", r1 (A * 11.09));
    w.value ("Diszito release", r0 (B / 6.854));
    w.text ("Diszito ratio", "1.6:1");
    w.text ("Diszito knee", "soft");
    w.text ("Diszito gain reduction", "-1.6");

    w.section ("Labdob");
    // The bare base pitch is a case where the half rule shows: 27.5 is written as 28.
    w.value ("Labdob lowcut", r0 (F));
    w.text ("Labdob lowcut Q", "12dB/octave");
    w.value ("Labdob cut", r0 (F * 1.618));
    w.text ("Labdob cut Q", "3.5");
    w.value ("Labdob boost1", r0 (F * 2.618));
    w.text ("Labdob boost1 Q", "1.0");
    w.value ("Labdob boost2", r0 (F * 76.013));
    w.text ("Labdob boost2 Q", "1.0");
    w.value ("Labdob highcut", r0 (F * 199.005));
    w.text ("Labdob highcut Q", "6 dB/octave");
    w.value ("Sub Resonance", r0 (F * 2.618));
    w.value ("Labdob attack", r1 (A * 46.979));
    w.value ("Labdob release", r0 (B / 29.034));
    w.text ("Labdob ratio", "4.2:1");
    w.text ("Labdob knee", "soft");
    w.text ("Labdob gain reduction", "-2.6");
    w.value ("Labdob attack2", r1 (A * 46.979));
    w.value ("Labdob release2", r0 (B / 29.034));
    w.text ("Labdob ratio2", "1.6:1");
    w.text ("Labdob knee2", "hard");
    // Half of the beat divided by 1.618: 0.5 * 309.02 gives 154.5. Pergo and the four Tam sections
    // write the same value.
    w.value ("Labdob sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Pergo");
    w.value ("Pergo lowcut", r0 (F * 2.618));
    w.text ("Pergo lowcut Q", "12dB/octave");
    w.value ("Pergo boost1", r0 (F * 4.236));
    w.text ("Pergo boost1 Q", "1.0");
    w.value ("Pergo cut", r0 (F * 11.09));
    w.text ("Pergo cut Q", "3.5");
    w.value ("Pergo boost2", r0 (F * 76.013));
    w.text ("Pergo boost2 Q", "1.0");
    w.value ("Pergo boost3", r0 (F * 199.005));
    w.text ("Pergo boost3 Q", "0.6");
    w.value ("Pergo highcut", r0 (321.997 * F));
    w.text ("Pergo highcut Q", "6 dB/octave");
    w.value ("Snap Saturation", r0 (F * 76.013));
    // Takes the unrounded sustain time and divides it by 6.8: 154.51 / 6.8 gives 22.7.
    w.value ("SynthLayer decay", r1 (0.5 * (B / 1.618) / 6.8));
    w.value ("Snare SynthLayer", r0 (F * 199.005));
    w.value ("Pergo attack", r1 (A * 11.09));
    w.value ("Pergo release", r0 (B / 6.854));
    w.text ("Pergo ratio", "1.6:1");
    w.text ("Pergo knee", "soft");
    w.text ("Pergo gain reduction", "-2.6");
    w.value ("Pergo attack2", r1 (A * 11.09));
    w.value ("Pergo release2", r0 (B / 6.854));
    w.text ("Pergo ratio2", "1.6:1");
    w.text ("Pergo knee2", "hard");
    w.value ("Pergo sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Labcin");
    w.value ("Labcin lowcut", r0 (F * 11.09));
    w.text ("Labcin lowcut Q", "12dB/octave");
    w.value ("Labcin cut", r0 (F * 17.944));
    w.text ("Labcin cut Q", "3.5");
    w.value ("Labcin boost", r0 (F * 199.005));
    w.text ("Labcin boost Q", "1.0");
    w.value ("Labcin highcut", r0 (321.997 * F));
    w.text ("Labcin highcut Q", "6 dB/octave");
    w.value ("Labcin attack", r1 (4.236 * A));
    // A tab before the colon on this key and on "Dobbusz attack": the track
    // filter looks the keys up trimmed, and stored reports keep the tab.
    w.value ("Labcin release\t", r0 (B / 46.979));
    w.text ("Labcin ratio", "1.62:1");
    w.text ("Labcin knee", "soft");
    w.text ("Labcin gain reduction", "-1.6");

    // The four Tam sections share one layout. From Tam1 to Tam4 the multipliers of lowcut, both
    // boosts and highcut step down while that of the attack steps up: lowcuts of 116, 72, 44 and
    // 28 go with attacks of 9.6, 15.5, 25 and 40.5. The cuts, release, ratio and sustain stay the
    // same, so an edit to those belongs in all four.
    w.section ("Tam1");
    w.value ("Tam1 lowcut", r0 (F * 4.236));
    w.text ("Tam1 lowcut Q", "12dB/octave");
    w.value ("Tam1 cut1", r0 (F * 6.854));
    w.text ("Tam1 cut1 Q", "3.5");
    w.value ("Tam1 cut2", r0 (F * 11.09));
    w.text ("Tam1 cut2 Q", "3.5");
    w.value ("Tam1 boost1", r0 (F * 4.236));
    w.text ("Tam1 boost1 Q", "1.0");
    w.value ("Tam1 boost2", r0 (F * 76.013));
    w.text ("Tam1 boost2 Q", "1.0");
    w.value ("Tam1 highcut", r0 (F * 199.005));
    w.text ("Tam1 highcut Q", "6 dB/octave");
    w.value ("Tam1 attack", r1 (A * 11.09));
    w.value ("Tam1 release", r0 (B / 4.236));
    w.text ("Tam1 ratio", "4.24:1");
    w.text ("Tam1 knee", "soft");
    w.text ("Tam1 gain reduction", "-2.6");
    w.value ("Tam1 sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Tam2");
    w.value ("Tam2 lowcut", r0 (F * 2.618));
    w.text ("Tam2 lowcut Q", "12dB/octave");
    w.value ("Tam2 cut1", r0 (F * 6.854));
    w.text ("Tam2 cut1 Q", "3.5");
    w.value ("Tam2 cut2", r0 (F * 11.09));
    w.text ("Tam2 cut2 Q", "3.5");
    w.value ("Tam2 boost1", r0 (F * 2.618));
    w.text ("Tam2 boost1 Q", "1.0");
    w.value ("Tam2 boost2", r0 (F * 46.979));
    w.text ("Tam2 boost2 Q", "1.0");
    w.value ("Tam2 highcut", r0 (F * 122.992));
    w.text ("Tam2 highcut Q", "6 dB/octave");
    w.value ("Tam2 attack", r1 (A * 17.944));
    w.value ("Tam2 release", r0 (B / 4.236));
    w.text ("Tam2 ratio", "4.24:1");
    w.text ("Tam2 knee", "soft");
    w.text ("Tam2 gain reduction", "-2.6");
    w.value ("Tam2 sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Tam3");
    w.value ("Tam3 lowcut", r0 (F * 1.618));
    w.text ("Tam3 lowcut Q", "12dB/octave");
    w.value ("Tam3 cut1", r0 (F * 6.854));
    w.text ("Tam3 cut1 Q", "3.5");
    w.value ("Tam3 cut2", r0 (F * 11.09));
    w.text ("Tam3 cut2 Q", "3.5");
    w.value ("Tam3 boost1", r0 (F * 1.618));
    w.text ("Tam3 boost1 Q", "1.0");
    w.value ("Tam3 boost2", r0 (F * 29.034));
    w.text ("Tam3 boost2 Q", "1.0");
    w.value ("Tam3 highcut", r0 (F * 76.013));
    w.text ("Tam3 highcut Q", "6 dB/octave");
    w.value ("Tam3 attack", r1 (29.034 * A));
    w.value ("Tam3 release", r0 (B / 4.236));
    w.text ("Tam3 ratio", "4.24:1");
    w.text ("Tam3 knee", "soft");
    w.text ("Tam3 gain reduction", "-2.6");
    w.value ("Tam3 sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Tam4");
    w.value ("Tam4 lowcut", r0 (F));
    w.text ("Tam4 lowcut Q", "12dB/octave");
    w.value ("Tam4 cut1", r0 (F * 6.854));
    w.text ("Tam4 cut1 Q", "3.5");
    w.value ("Tam4 cut2", r0 (F * 11.09));
    w.text ("Tam4 cut2 Q", "3.5");
    w.value ("Tam4 boost1", r0 (F));
    w.text ("Tam4 boost1 Q", "1.0");
    w.value ("Tam4 boost2", r0 (F * 17.944));
    w.text ("Tam4 boost2 Q", "1.0");
    w.value ("Tam4 highcut", r0 (F * 46.979));
    w.text ("Tam4 highcut Q", "6 dB/octave");
    w.value ("Tam4 attack", r1 (A * 46.979));
    w.value ("Tam4 release", r0 (B / 4.236));
    w.text ("Tam4 ratio", "4.24:1");
    w.text ("Tam4 knee", "soft");
    w.text ("Tam4 gain reduction", "-2.6");
    w.value ("Tam4 sustain", r1 (0.5 * (B / 1.618)));

    w.section ("Overhead");
    w.value ("Overhead lowcut", r0 (F * 6.854));
    w.text ("Overhead lowcut Q", "12dB/octave");
    // Sits at the lowcut frequency, as boost2 sits at the highcut frequency further down; each
    // pair uses one multiplier.
    w.value ("Overhead boost1", r0 (F * 6.854));
    w.text ("Overhead boost1 Q", "1.0");
    w.value ("Overhead cut", r0 (F * 76.013));
    w.text ("Overhead cut Q", "3.5");
    w.value ("Overhead boost2", r0 (321.997 * F));
    w.text ("Overhead boost2 Q", "1.0");
    w.value ("Overhead highcut", r0 (321.997 * F));
    w.text ("Overhead highcut Q", "6 dB/octave");
    w.value ("Overhead attack", r1 (A * 6.854));
    w.value ("Overhead release", r0 (B / 2.618));
    w.text ("Overhead ratio", "1.62:1");
    w.text ("Overhead knee", "soft");
    w.text ("Overhead gain reduction", "-1.6");

    w.section ("Dobbusz");
    // The unit here is D, so this attack ignores the key: 21.4 at 440 Hz tuning, 21.7 at 432 Hz.
    // The release still follows the tempo.
    w.value ("Dobbusz attack\t", r1 (D));
    w.value ("Dobbusz release", r0 (B / 2.618));
    w.text ("Dobbusz ratio", "1.62:1");
    w.text ("Dobbusz knee", "soft");
    w.text ("Dobbusz gain reduction", "-1.6");

    w.section ("Backing Vocals Bus");
    w.value ("Backing Voc Low Cut", r0 (F * 11.09));
    w.text ("Backing Voc Low Cut Q", "12dB/octave");
    w.value ("Backing Voc Air", r0 (F * 122.992));
    w.value ("Backing Voc High Cut", r0 (321.997 * F));
    w.text ("Backing Voc High Cut Q", "6 dB/octave");
    // Two blanks before "Comp" on these three keys but not on "Comp Knee":
    // the track keys are written against exactly these texts.
    w.value ("Backing Voc  Comp Attack", r1 (A * 6.854));
    w.value ("Backing Voc  Comp Release", r0 (B / 2.618));
    w.text ("Backing Voc  Comp Ratio", "4.2:1");
    w.text ("Backing Voc Comp Knee", "soft");
    w.value ("Backing Voc DeEsser", r0 (F * 199.005));
    // Three roundings in a row, each feeding the next: 15.5, then 25.079 to 25.1, then 40.61 to
    // 40.6. Rounding only once at the end would give 40.5.
    w.value ("Backing Voc Predelay", r1 (1.618 * r1 (r1 (A * 17.944) * 1.618)));
    // The rounded beat fraction minus the predelay exactly as written in the line before: 73 -
    // 40.6 = 32.4, written as 32. The predelay expression is repeated in full, so both lines must
    // change together.
    w.value ("Backing Voc Decay", r0 (r0 (B / 6.854) - r1 (1.618 * r1 (r1 (A * 17.944) * 1.618))));
    w.value ("Backing Voc Room Low Cut", r0 (F * 17.944));
    w.text ("Backing Voc Room Low Cut Q", "12dB/octave");
    w.value ("Backing Voc Room High Cut", r0 (F * 199.005));
    w.text ("Backing Voc Room High Cut Q", "6 dB/octave");

    w.section ("Maszter");
    w.value ("Master lowcut", r0 (F));
    w.text ("Master lowcut Q", "12dB/octave");
    // Crossovers keep one decimal, unlike the other frequencies up to here: 116.5, 798.4 and
    // 5472.6. The growing multipliers keep them in ascending order.
    w.value ("Master crossover1", r1 (F * 4.236));
    w.value ("Master crossover2", r1 (F * 29.034));
    w.value ("Master crossover3", r1 (F * 199.005));
    // The attack is rounded before it is stretched by 1.618: 40.5 * 1.618 = 65.529, written as
    // 65.5.
    w.value ("Master band1 attack", r1 (r1 (A * 46.979) * 1.618));
    w.value ("Master band1 release", r0 (B / 4.236));
    w.text ("Master band1 ratio", "1.6:1");
    w.text ("Master band1 knee", "soft");
    w.text ("Master band1 gain reduction", "-1.6");
    w.value ("Master band2 attack", r1 (r1 (A * 11.09) * 1.618));
    w.value ("Master band2 release", r0 (B / 1.618));
    w.text ("Master band2 ratio", "1.6:1");
    w.text ("Master band2 knee", "soft");
    w.text ("Master band2 gain reduction", "-1.6");
    w.value ("Master band3 attack", r1 (2.618 * r1 (A * 17.944)));
    w.value ("Master band3 release", r0 (B / 2.618));
    w.text ("Master band3 ratio", "1.6:1");
    w.text ("Master band3 knee", "soft");
    w.text ("Master band3 gain reduction", "-1.6");
    w.value ("Master band4 attack", r1 (r1 (A * 6.854) * 1.618));
    w.value ("Master band4 release", r0 (B / 1.618));
    w.text ("Master band4 ratio", "1.6:1");
    w.text ("Master band4 knee", "soft");
    w.text ("Master band4 gain reduction", "-1.6");
    // These three start from the rounded base pitch, not from F: 76.013 * 28 gives 2128.4, while
    // 76.013 * 27.5 would give 2090.4.
    w.value ("Master mcut1", r1 (76.013 * r0 (F)));
    w.value ("Master mcut2", r1 (122.992 * r0 (F)));
    w.value ("Master mcut3", r1 (199.005 * r0 (F)));
    // One period of the base pitch in milliseconds plus one more: 36.36 + 1 gives 37.
    w.valueWithoutTrailingBlank ("Master lim release", r0 (1000.0 / F + 1.0));

    // Room keys share their first word with the strip's keys, so the inner "room" is what keeps
    // "Enek room lowcut" from replacing "Enek lowcut" in the parsed map.
    w.section ("Enek Room");
    w.value ("Enek predelay", r1 (r1 (A * 17.944) * 1.618));
    // Predelay and decay together fill the rounded beat fraction: 118 - 25.1 = 92.9, written as
    // 93.
    w.value ("Enek decay", r0 (r0 (B / 4.236) - r1 (r1 (A * 17.944) * 1.618)));
    w.value ("Enek room lowcut", r0 (F * 11.09));
    w.text ("Enek room lowcut Q", "12dB/octave");
    w.value ("Enek room highcut", r0 (F * 199.005));
    w.text ("Enek room highcut Q", "6 dB/octave");

    w.section ("Kisero Room");
    w.value ("Kisero predelay", r1 (r1 (A * 6.854) * 1.618));
    // The inner roundings can land exactly on a half: 45 - 9.5 = 35.5, which goes up to 36.
    w.value ("Kisero decay", r0 (r0 (B / 11.09) - r1 (r1 (A * 6.854) * 1.618)));
    w.value ("Kisero room lowcut", r0 (F * 6.854));
    w.text ("Kisero room lowcut Q", "12dB/octave");
    w.value ("Kisero room highcut", r0 (F * 46.979));
    w.text ("Kisero room highcut Q", "6 dB/octave");

    w.section ("Dob Room");
    // Built on D like the "Dobbusz attack" value: 21.4 * 1.618 gives 34.6 in any key.
    w.value ("Dob predelay", r1 (r1 (D) * 1.618));
    w.value ("Dob decay", r0 (r0 (B / 2.618) - r1 (r1 (D) * 1.618)));
    w.value ("Dob room lowcut", r0 (F * 4.236));
    w.text ("Dob room lowcut Q", "12dB/octave");
    w.value ("Dob room highcut", r0 (F * 199.005));
    w.text ("Dob room highcut Q", "6 dB/octave");

    w.section ("Diszito Room");
    // Predelay, decay and both room filters use the same formulas as the "Backing Voc" room lines,
    // so the two sets of numbers agree for any input.
    w.value ("Diszito predelay", r1 (1.618 * r1 (r1 (A * 17.944) * 1.618)));
    w.value ("Diszito decay", r0 (r0 (B / 6.854) - r1 (1.618 * r1 (r1 (A * 17.944) * 1.618))));
    w.value ("Diszito room lowcut", r0 (F * 17.944));
    w.text ("Diszito room lowcut Q", "12dB/octave");
    w.value ("Diszito room highcut", r0 (F * 199.005));
    w.text ("Diszito room highcut Q", "6 dB/octave");

    return w.result();
}
}
