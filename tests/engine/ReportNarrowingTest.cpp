// The parser and the track filter against reports the generator really
// writes: which line each track type's key meets, and which keys no line
// carries. Expected values are worked out by hand from the report's formulas.

#include <gtest/gtest.h>

#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "support/GeneratedReport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Song
{
    const char* what;
    double tempo;
    int tuning, keyRoot;
    bool major;
};

// Both 440 Hz songs are minor and both 432 Hz songs are major. The first is also the song behind
// the hand-worked values in the last test.
const std::vector<Song> songs {
    { "120 BPM, 440 Hz, A minor", 120.0, 440, 9, false },
    { "90 BPM, 432 Hz, G major", 90.0, 432, 7, true },
    { "174 BPM, 440 Hz, C# minor", 174.0, 440, 1, false },
    { "97.3 BPM, 432 Hz, F# major", 97.3, 432, 6, true },
};

TrackTypeDef typeNamed (const char* name)
{
    for (auto& t : getAllTrackTypes())
        if (t.name == name)
            return t;
    // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The test therefore carries on with a default-constructed type.
    ADD_FAILURE() << "no track type " << name;
    return {};
}

using KeySets = std::map<std::string, std::set<std::string>>;

// Keys met through an unprefixed line.
const KeySets bareKeys {
    { "Vocal", { "Air Saturation", "Stability Attack", "Stability Release", "Vocal Deesser", "Delay", "Feedback" } },
    { "Backing Vocals Bus", { "Stability Attack", "Stability Release" } },
    { "Melody Bus", { "Delay", "Feedback" } },
    { "Kick", { "Sub Resonance", "Bass duck", "Bass duck Q" } },
    { "Snare", { "Snap Saturation", "SynthLayer decay", "Snare SynthLayer" } },
};

// Keys that no report line carries.
const std::set<std::string> roomCompressorKeys { "room attack", "room release", "room ratio", "room knee", "room gain reduction" };
const std::set<std::string> roomKeys { "predelay", "decay", "room lowcut", "room lowcut Q", "room highcut", "room highcut Q" };
// Copies the two sets above during its own initialisation, so they must stay defined before it.
// The key sets are matched literally: "Comp Attack" here is a different key from " Comp Attack"
// with a leading blank.
const KeySets emptyKeys {
    { "Vocal", { "Comp Rider Attack", "Comp Rider Release", "InstrBus duck", "InstrBus duck Q" } },
    { "Backing Vocals Bus", { "Comp Attack", "Comp Release", "Comp Ratio", "gain reduction", "Comp Rider Attack", "Comp Rider Release" } },
    { "Melody Bus", { "Melody Bus Duck Attack", "Melody Bus Duck Release" } },
    { "Snare", { "Overhead duck", "Overhead duck Q" } },
    { "Vocal Room", roomCompressorKeys },
    { "Instrument Room", roomCompressorKeys },
    { "Snare Room", roomKeys },
    { "Tom Room", roomKeys },
};

// Answers false both for a type without an entry and for a key missing from its set. The caller
// then expects an ordinary prefixed line.
bool listed (const KeySets& sets, const juce::String& type, const juce::String& key)
{
    auto it = sets.find (type.toStdString());
    return it != sets.end() && it->second.count (key.toStdString()) > 0;
}
} // namespace

TEST (ReportNarrowing, ParsingAReportGivesEveryKeyLine)
{
    for (const auto& s : songs)
    {
        SCOPED_TRACE (s.what);
        const auto text = generatedReport (s.tempo, s.tuning, s.keyRoot, s.major);
        const auto m = MixplanDataParser::parse (text);
        // A map keeps one entry per key, so this size also shows that no two lines collapse into
        // one after parsing.
        EXPECT_EQ (m.size(), 296u);

        // The header and the section headers leave nothing behind.
        for (const char* header : { "BREVANT", "Enek", "Basszus", "Maszter", "Backing Vocals Bus", "Enek Room" })
            EXPECT_EQ (m.count (header), 0u) << header;

        // The report line ends in a blank that the parsed value no longer has. The ratio below
        // shows that a second colon stays in the value.
        EXPECT_EQ (m.at ("Stability Release"), "400 ?>");
        EXPECT_EQ (m.at ("Enek ratio"), "2.6:1");
        // In the report this key and the next are followed by a tab before the colon; looking them
        // up without it shows that the tab is stripped.
        EXPECT_EQ (m.count ("Labcin release"), 1u);
        EXPECT_EQ (m.count ("Dobbusz attack"), 1u);
        // Blanks inside a key are kept, so the spelling with two blanks is found and the one with
        // a single blank is not.
        EXPECT_EQ (m.count ("Backing Voc  Comp Attack"), 1u);
        EXPECT_EQ (m.count ("Backing Voc Comp Attack"), 0u);

        // Other line-end styles give the same map.
        EXPECT_EQ (MixplanDataParser::parse (text.replace ("\n", "\r\n")), m);
        // replace returns a changed copy, so this starts from the original line feeds again and
        // not from the "\r\n" text.
        EXPECT_EQ (MixplanDataParser::parse (text.replace ("\n", "\r")), m);
    }
}

TEST (ReportNarrowing, EveryTrackKeyMeetsItsLineOrStaysEmpty)
{
    for (const auto& s : songs)
    {
        SCOPED_TRACE (s.what);
        const auto all = MixplanDataParser::parse (generatedReport (s.tempo, s.tuning, s.keyRoot, s.major));

        for (const auto& type : getAllTrackTypes())
        {
            SCOPED_TRACE (type.name.toStdString());
            const auto narrowed = MixplanDataParser::filterForTrackType (all, type);
            // Keys without a line still get an entry, so the sizes must agree. A key listed twice
            // in a type would make the map smaller and fail here.
            ASSERT_EQ ((int) narrowed.size(), type.keys.size());

            for (const auto& key : type.keys)
            {
                SCOPED_TRACE ("key '" + key.toStdString() + "'");
                ASSERT_EQ (narrowed.count (key), 1u);
                const auto& value = narrowed.at (key);
                // Exactly one blank joins prefix and key. That is why a key with a leading blank,
                // " Comp Attack", meets a report line with two blanks.
                const auto prefixed = type.prefix + " " + key;

                if (listed (emptyKeys, type.name, key))
                {
                    // Neither spelling may occur in the report, which proves that the empty value
                    // comes from a missing line and not from a failed lookup.
                    EXPECT_EQ (all.count (prefixed), 0u);
                    EXPECT_EQ (all.count (key), 0u);
                    EXPECT_TRUE (value.isEmpty());
                }
                else if (listed (bareKeys, type.name, key))
                {
                    // With no prefixed line present, the value can only have come from the bare
                    // one.
                    EXPECT_EQ (all.count (prefixed), 0u);
                    ASSERT_EQ (all.count (key), 1u);
                    EXPECT_EQ (value, all.at (key));
                    EXPECT_TRUE (value.isNotEmpty());
                }
                else
                {
                    // Keys in neither table land here, so a key newly added to a track type must
                    // have a prefixed line or be entered in one of the tables.
                    ASSERT_EQ (all.count (prefixed), 1u);
                    EXPECT_EQ (value, all.at (prefixed));
                    EXPECT_TRUE (value.isNotEmpty());
                }
            }
        }
    }
}

TEST (ReportNarrowing, NarrowedValuesForTheFirstSong)
{
    const auto all = MixplanDataParser::parse (generatedReport (120.0, 440, 9, false));

    // In the remarks below, R0 rounds to a whole number and R1 to one decimal: 500 / 46.979 =
    // 10.64 becomes 11, and 100 / 116 * 6.854 = 5.91 becomes 5.9. An empty value marks a key that
    // is present in the narrowed map but has no line.
    struct Case
    {
        const char* type;
        const char* key;
        const char* value;
    };
    // 120 BPM at 440 Hz in A minor: F = 27.5 Hz, B = 500 ms, A = 100 / 116.
    for (const auto& c : std::vector<Case> {
             { "Drum Bus", "attack", "21.4" },          // R1 (100 / 220 * 46.979), line with a tab
             { "Drum Bus", "release", "191" },          // R0 (500 / 2.618)
             { "Drum Bus", "ratio", "1.62:1" },
             { "Drum Bus", "knee", "soft" },
             { "Drum Bus", "gain reduction", "-1.6" },
             { "Hihat", "release", "11" },              // R0 (500 / 46.979), line with a tab
             { "Kick", "Bass duck", "72" },             // the bass section's line, R0 (27.5 * 2.618)
             { "Kick", "Bass duck Q", "1.6" },
             { "Kick", "Sub Resonance", "72" },
             { "Kick", "sustain", "154.5" },            // R1 (0.5 * 500 / 1.618)
             { "Snare", "SynthLayer decay", "22.7" },
             { "Vocal", "Delay", "187.5" },             // 0.25 * 500 * 0.5 + 0.25 * 500
             { "Vocal", "attack", "15.5" },
             { "Vocal", "ratio", "2.6:1" },
             { "Vocal", "Stability Release", "400 ?>" },
             { "Vocal", "Comp Rider Attack", "" },
             { "Melody Bus", "Delay", "187.5" },
             { "Melody Bus", "highcut", "8855" },
             { "Melody Bus", "Melody Bus Duck Attack", "" },
             { "Backing Vocals Bus", " Comp Attack", "5.9" }, // R1 (A * 6.854)
             { "Backing Vocals Bus", "Comp Attack", "" },
             { "Backing Vocals Bus", "gain reduction", "" },
             { "Backing Vocals Bus", "Predelay", "40.6" },
             { "Backing Vocals Bus", "Decay", "32" },
             { "Backing Vocal Room", "Predelay", "40.6" },
             { "Backing Vocal Room", "Decay", "32" },
             { "Vocal Room", "predelay", "25.1" },
             { "Vocal Room", "decay", "93" },
             { "Vocal Room", "room attack", "" },
             { "Instrument Room", "decay", "36" },
             { "Drum Room", "predelay", "34.6" },
             { "Snare Room", "predelay", "" },
             { "Tom Room", "decay", "" },
             { "Master", "crossover1", "116.5" },
             { "Master", "band3 attack", "40.6" },
             { "Master", "lim release", "37" },
         })
    {
        SCOPED_TRACE (std::string (c.type) + " / '" + c.key + "'");
        const auto narrowed = MixplanDataParser::filterForTrackType (all, typeNamed (c.type));
        // Separates a key with an empty value from one that is absent, and stops before at() would
        // throw on the latter.
        ASSERT_EQ (narrowed.count (c.key), 1u);
        EXPECT_EQ (narrowed.at (c.key).toStdString(), c.value);
    }

    // The narrowed map is ordered by key, not by the type's key list.
    std::vector<std::string> drumBusOrder;
    for (const auto& kv : MixplanDataParser::filterForTrackType (all, typeNamed ("Drum Bus")))
        drumBusOrder.push_back (kv.first.toStdString());
    // Code that needs the type's own order has to walk type.keys and look each key up, as the test
    // above does.
    EXPECT_EQ (drumBusOrder, (std::vector<std::string> { "attack", "gain reduction", "knee", "ratio", "release" }));
}
