// The definition tables are a contract with the report, the parameter
// identifiers and saved states: every row below is typed in by hand from the
// agreed tables, never derived from the code under test.

#include <gtest/gtest.h>

#include "engine/Definitions.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Keys = std::vector<std::string>;

// Copies the array in order into plain standard strings, so EXPECT_EQ can compare whole key lists
// and print both sides when they differ. A key that is present but in the wrong place fails too.
std::vector<std::string> toStd (const juce::StringArray& a)
{
    std::vector<std::string> v;
    for (auto& s : a)
        v.push_back (s.toStdString());
    return v;
}

// Holds no Q key: the strip test derives it by adding " Q" to freqKey, so "cut1" is expected to
// come with "cut1 Q".
struct ExpectedBand
{
    std::string freqKey;
    std::string label;
};

// The rows of expectedStrips fill these members by position. The first three are all strings, so
// reordering them here would still compile and silently swap columns in the table.
struct ExpectedStrip
{
    std::string id, name, prefix;
    bool lowCut, highCut;
    std::vector<ExpectedBand> cuts;
    // Just the frequency keys, because a boost band's label is expected to be "Character" in every
    // row and its Q key is again the frequency key plus " Q".
    std::vector<std::string> boosts;
    // compressor, preCompressor, deEsser, sustain, subResonance, snap, tube, air, delay, pingPong, room
    std::string switches;
};

const std::vector<ExpectedBand> cut1to4 { { "cut1", "Cut 1" }, { "cut2", "Cut 2" }, { "cut3", "Cut 3" }, { "cut4", "Cut 4" } };
const std::vector<ExpectedBand> cut1to2 { { "cut1", "Cut 1" }, { "cut2", "Cut 2" } };
// A strip with one cut band uses the unnumbered key "cut", so its Q key is "cut Q" and not "cut1
// Q".
const std::vector<ExpectedBand> singleCut { { "cut", "Cut" } };

//                                   C P D S R N T A Y G M   (compressor .. room)
const std::vector<ExpectedStrip> expectedStrips {
    { "vocal", "Vocal", "Enek", true, false, cut1to4, { "boost1", "boost2", "boost3" }, "CPD....AY.M" },
    { "backingVocalBus", "Backing Vocals Bus", "Backing Voc", true, true, {}, {}, "C.D....A..M" },
    { "bass", "Bass", "Bass", true, true, cut1to2, { "boost1", "boost2" }, "CP....T...." },
    { "instrumentBus", "Instrument Bus", "Kiseret", true, true, singleCut, { "boost" }, "C.........M" },
    { "melodyBus", "Melody Bus", "Diszito", true, true, {}, { "boost1", "boost2" }, "C........GM" },
    { "drumBus", "Drum Bus", "Dobbusz", false, false, {}, {}, "C......A..M" },
    { "kick", "Kick", "Labdob", true, true, singleCut, { "boost1", "boost2" }, "CP.SR......" },
    { "snare", "Snare", "Pergo", true, true, singleCut, { "boost1", "boost2", "boost3" }, "CP.S.N....." },
    { "hihat", "Hihat", "Labcin", true, true, singleCut, { "boost" }, "C.........." },
    { "tom1", "Tom 1", "Tam1", true, true, cut1to2, { "boost1", "boost2" }, "C..S......." },
    { "tom2", "Tom 2", "Tam2", true, true, cut1to2, { "boost1", "boost2" }, "C..S......." },
    { "tom3", "Tom 3", "Tam3", true, true, cut1to2, { "boost1", "boost2" }, "C..S......." },
    { "tom4", "Tom 4", "Tam4", true, true, cut1to2, { "boost1", "boost2" }, "C..S......." },
    { "overhead", "Overhead", "Overhead", true, true, singleCut, { "boost1", "boost2" }, "C.........." },
};

// Packs the eleven flags into one string with a fixed place for each, a letter when set and a dot
// when not, so a single comparison covers them and the position of a difference names the flag. A
// strip with compressor, pre-compressor and tube saturation gives "CP....T....", the bass row. The
// order of these lines must stay that of the switches column in expectedStrips.
std::string switchesOf (const ChannelStripDef& s)
{
    std::string r;
    r += s.hasCompressor ? 'C' : '.';
    r += s.hasPreCompressor ? 'P' : '.';
    r += s.hasDeEsser ? 'D' : '.';
    r += s.hasSustain ? 'S' : '.';
    r += s.hasSubResonance ? 'R' : '.';
    r += s.hasSnapSaturation ? 'N' : '.';
    r += s.hasTubeSaturation ? 'T' : '.';
    r += s.hasAirSaturation ? 'A' : '.';
    r += s.hasDelay ? 'Y' : '.';
    r += s.hasPingPong ? 'G' : '.';
    r += s.hasRoom ? 'M' : '.';
    return r;
}

// There is no compressor member here, because the room test expects hasCompressor to be false for
// every row.
struct ExpectedRoom
{
    std::string id, name, prefix;
};

// Same order as rows 14 to 20 of expectedTracks. A room's prefix need not equal that of the
// related bus: Instrument Room has "Kisero" where Instrument Bus has "Kiseret", and Drum Room has
// "Dob" where Drum Bus has "Dobbusz".
const std::vector<ExpectedRoom> expectedRooms {
    { "vocalRoom", "Vocal Room", "Enek" },
    { "backingVocalRoom", "Backing Vocal Room", "Backing Voc" },
    { "snareRoom", "Snare Room", "Pergo" },
    { "tomRoom", "Tom Room", "Tam" },
    { "instrumentRoom", "Instrument Room", "Kisero" },
    { "melodyRoom", "Melody Room", "Diszito" },
    { "drumRoom", "Drum Room", "Dob" },
};

// The keys are written without the prefix, and are compared in order and by exact spelling,
// including case and leading blanks.
struct ExpectedTrack
{
    std::string name, prefix;
    Keys keys;
};

// Thirteen keys, expected for both Instrument Bus and Hihat. A change here alters what is demanded
// of both rows.
const Keys busKeys { "lowcut", "lowcut Q", "cut", "cut Q", "boost", "boost Q", "highcut", "highcut Q",
                     "attack", "release", "ratio", "knee", "gain reduction" };
// Eighteen keys, the same for the four toms; only the prefix, "Tam1" to "Tam4", tells their report
// values apart.
const Keys tomKeys { "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "boost1", "boost1 Q",
                     "boost2", "boost2 Q", "highcut", "highcut Q", "attack", "release", "ratio", "knee",
                     "gain reduction", "sustain" };
// The six entries of roomKeys followed by five compressor values, 11 in all, for Vocal Room and
// Instrument Room.
const Keys roomCompKeys { "predelay", "decay", "room lowcut", "room lowcut Q", "room highcut", "room highcut Q",
                          "room attack", "room release", "room ratio", "room knee", "room gain reduction" };
const Keys roomKeys { "predelay", "decay", "room lowcut", "room lowcut Q", "room highcut", "room highcut Q" };

// Row order matters: 0 to 13 are the channel strips, 14 to 20 the rooms and 21 the master, and
// later tests index by these numbers. The leading blank in " Comp Attack" of the backing vocals is
// part of the key. It keeps that key distinct from "Comp Attack" in the same list, and joined to
// the prefix it gives "Backing Voc  Comp Attack" with two blanks.
const std::vector<ExpectedTrack> expectedTracks {
    { "Vocal", "Enek",
      { "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "cut3", "cut3 Q", "cut4", "cut4 Q",
        "boost1", "boost1 Q", "boost2", "boost2 Q", "boost3", "boost3 Q", "attack", "release", "ratio", "knee",
        "gain reduction", "Comp Rider Attack", "Comp Rider Release", "Stability Attack", "Stability Release",
        "Air Saturation", "InstrBus duck", "InstrBus duck Q", "Vocal Deesser", "Delay", "Feedback" } },
    { "Backing Vocals Bus", "Backing Voc",
      { "Low Cut", "Low Cut Q", "Air", "High Cut", "High Cut Q", " Comp Attack", " Comp Release", " Comp Ratio",
        "Comp Attack", "Comp Release", "Comp Ratio", "Comp Knee", "gain reduction", "Comp Rider Attack",
        "Comp Rider Release", "Stability Attack", "Stability Release", "DeEsser", "Predelay", "Decay",
        "Room Low Cut", "Room Low Cut Q", "Room High Cut", "Room High Cut Q" } },
    { "Bass", "Bass",
      { "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "boost1", "boost1 Q", "boost2", "boost2 Q",
        "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction", "attack2", "release2",
        "ratio2", "knee2" } },
    { "Instrument Bus", "Kiseret", busKeys },
    { "Melody Bus", "Diszito",
      { "lowcut", "lowcut Q", "boost1", "boost1 Q", "boost2", "boost2 Q", "highcut", "highcut Q", "attack",
        "release", "ratio", "knee", "gain reduction", "Delay", "Feedback", "Melody Bus Duck Attack",
        "Melody Bus Duck Release" } },
    { "Drum Bus", "Dobbusz", { "attack", "release", "ratio", "knee", "gain reduction" } },
    { "Kick", "Labdob",
      { "lowcut", "lowcut Q", "cut", "cut Q", "boost1", "boost1 Q", "boost2", "boost2 Q", "highcut", "highcut Q",
        "attack", "release", "ratio", "knee", "gain reduction", "attack2", "release2", "ratio2", "knee2",
        "sustain", "Sub Resonance", "Bass duck", "Bass duck Q" } },
    { "Snare", "Pergo",
      { "lowcut", "lowcut Q", "boost1", "boost1 Q", "cut", "cut Q", "boost2", "boost2 Q", "boost3", "boost3 Q",
        "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction", "attack2", "release2",
        "ratio2", "knee2", "sustain", "Snap Saturation", "Overhead duck", "Overhead duck Q",
        "SynthLayer decay", "Snare SynthLayer" } },
    { "Hihat", "Labcin", busKeys },
    { "Tom 1", "Tam1", tomKeys },
    { "Tom 2", "Tam2", tomKeys },
    { "Tom 3", "Tam3", tomKeys },
    { "Tom 4", "Tam4", tomKeys },
    { "Overhead", "Overhead",
      { "lowcut", "lowcut Q", "boost1", "boost1 Q", "cut", "cut Q", "boost2", "boost2 Q", "highcut", "highcut Q",
        "attack", "release", "ratio", "knee", "gain reduction" } },
    { "Vocal Room", "Enek", roomCompKeys },
    { "Backing Vocal Room", "Backing Voc",
      { "Predelay", "Decay", "Room Low Cut", "Room Low Cut Q", "Room High Cut", "Room High Cut Q" } },
    { "Snare Room", "Pergo", roomKeys },
    { "Tom Room", "Tam", roomKeys },
    { "Instrument Room", "Kisero", roomCompKeys },
    { "Melody Room", "Diszito", roomKeys },
    { "Drum Room", "Dob", roomKeys },
    { "Master", "Master",
      { "lowcut", "lowcut Q", "crossover1", "crossover2", "crossover3",
        "band1 attack", "band1 release", "band1 ratio", "band1 knee", "band1 gain reduction",
        "band2 attack", "band2 release", "band2 ratio", "band2 knee", "band2 gain reduction",
        "band3 attack", "band3 release", "band3 ratio", "band3 knee", "band3 gain reduction",
        "band4 attack", "band4 release", "band4 ratio", "band4 knee", "band4 gain reduction",
        "lim release", "mcut1", "mcut2", "mcut3" } },
};

// Key counts as the table states them, kept apart from the lists above so a
// slip in typing a list shows up as a count mismatch.
const std::vector<int> expectedKeyCounts { 31, 24, 21, 13, 17, 5, 23, 27, 13, 18, 18, 18, 18, 15, 11, 6, 6, 6, 11, 6, 6, 29 };
} // namespace

// Compares row by row and position by position, so a strip that moved fails just as one that
// changed.
TEST (ChannelStripTable, EveryRowMatches)
{
    const auto strips = getAllChannelStripTypes();
    // An ASSERT, since the loop indexes expectedStrips with the row number of the other table and
    // would read past its end if the sizes differed.
    ASSERT_EQ (strips.size(), expectedStrips.size());

    for (size_t i = 0; i < strips.size(); ++i)
    {
        const auto& s = strips[i];
        const auto& e = expectedStrips[i];
        // Adds the row number and id to each failure inside this pass of the loop; the bare
        // comparisons below would not say which strip they belong to.
        SCOPED_TRACE ("strip row " + std::to_string (i) + " " + e.id);

        EXPECT_EQ (s.id.toStdString(), e.id);
        EXPECT_EQ (s.name.toStdString(), e.name);
        EXPECT_EQ (s.prefix.toStdString(), e.prefix);
        EXPECT_EQ (s.hasLowCut, e.lowCut);
        EXPECT_EQ (s.hasHighCut, e.highCut);
        EXPECT_EQ (switchesOf (s), e.switches);

        // A wrong band count ends the whole test here, so the rows after it go unchecked until the
        // count is put right. Going on would index a band that may not exist.
        ASSERT_EQ (s.cutBands.size(), e.cuts.size());
        for (size_t b = 0; b < e.cuts.size(); ++b)
        {
            EXPECT_EQ (s.cutBands[b].freqKey.toStdString(), e.cuts[b].freqKey);
            EXPECT_EQ (s.cutBands[b].qKey.toStdString(), e.cuts[b].freqKey + " Q");
            EXPECT_EQ (s.cutBands[b].label.toStdString(), e.cuts[b].label);
            // Exact comparison is sound, as 1.0f has an exact float representation and nothing is
            // calculated here.
            EXPECT_EQ (s.cutBands[b].gainScale, 1.0f);
        }

        ASSERT_EQ (s.boostBands.size(), e.boosts.size());
        for (size_t b = 0; b < e.boosts.size(); ++b)
        {
            EXPECT_EQ (s.boostBands[b].freqKey.toStdString(), e.boosts[b]);
            EXPECT_EQ (s.boostBands[b].qKey.toStdString(), e.boosts[b] + " Q");
            EXPECT_EQ (s.boostBands[b].label.toStdString(), "Character");
            EXPECT_EQ (s.boostBands[b].gainScale, 1.0f);
        }
    }
}

// Rules that must hold for the strip table as a whole, whatever its rows say. They still speak up
// when someone edits the table and the typed-in rows together.
TEST (ChannelStripTable, InvariantsHold)
{
    int boostBandCount = 0;
    for (const auto& s : getAllChannelStripTypes())
    {
        SCOPED_TRACE (s.id.toStdString());
        EXPECT_TRUE (s.hasCompressor);
        // A strip may have the delay or the ping-pong, or neither, but not both. In the expected
        // rows only the vocal has the first and only the melody bus the second.
        EXPECT_FALSE (s.hasDelay && s.hasPingPong);
        boostBandCount += (int) s.boostBands.size();
    }
    // One gain parameter per boost band: the parameter layout relies on 24.
    EXPECT_EQ (boostBandCount, 24);
}

TEST (RoomTable, EveryRowMatches)
{
    const auto rooms = getAllRoomTypes();
    ASSERT_EQ (rooms.size(), expectedRooms.size());
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        SCOPED_TRACE ("room row " + std::to_string (i));
        EXPECT_EQ (rooms[i].id.toStdString(), expectedRooms[i].id);
        EXPECT_EQ (rooms[i].name.toStdString(), expectedRooms[i].name);
        EXPECT_EQ (rooms[i].prefix.toStdString(), expectedRooms[i].prefix);
        // Holds even for the rooms whose track type lists "room attack", "room ratio" and the
        // like: the flag and the key list are checked separately.
        EXPECT_FALSE (rooms[i].hasCompressor);
    }
}

TEST (TrackTypeTable, EveryRowMatches)
{
    const auto types = getAllTrackTypes();
    ASSERT_EQ (types.size(), expectedTracks.size());
    // The loop indexes all three tables with one counter, so the hand-typed counts need as many
    // entries as there are rows.
    ASSERT_EQ (expectedKeyCounts.size(), expectedTracks.size());

    for (size_t i = 0; i < types.size(); ++i)
    {
        SCOPED_TRACE ("track row " + std::to_string (i) + " " + expectedTracks[i].name);
        EXPECT_EQ (types[i].name.toStdString(), expectedTracks[i].name);
        EXPECT_EQ (types[i].prefix.toStdString(), expectedTracks[i].prefix);
        // Checked against the separate count before the full comparison, so a length error is
        // reported as two numbers, next to the long printout of both lists.
        EXPECT_EQ (types[i].keys.size(), expectedKeyCounts[i]);
        EXPECT_EQ (toStd (types[i].keys), expectedTracks[i].keys);
    }
}

// Only names must be unique across types. Prefixes repeat by design of the table: Vocal and Vocal
// Room both have "Enek".
TEST (TrackTypeTable, NamesAreUniqueAndKeysDistinctWithinAType)
{
    const auto types = getAllTrackTypes();
    juce::StringArray names;
    for (const auto& t : types)
    {
        EXPECT_FALSE (names.contains (t.name)) << t.name;
        names.add (t.name);

        juce::StringArray seen;
        for (auto& k : t.keys)
        {
            // The comparison is case-sensitive and trims nothing, so " Comp Attack" and "Comp
            // Attack" count as two keys. Filtering a report into a map by key relies on this: a
            // duplicate would leave the map with fewer entries than the type has keys.
            EXPECT_FALSE (seen.contains (k)) << t.name << ": " << k;
            seen.add (k);
        }
    }
}

// Ties the three tables together by position: track type i is strip i for the first 14 rows, then
// come the 7 rooms, then the master, 14 + 7 + 1 = 22.
TEST (TrackTypeTable, AlignsWithStripAndRoomTables)
{
    const auto types = getAllTrackTypes();
    const auto strips = getAllChannelStripTypes();
    const auto rooms = getAllRoomTypes();
    // These three sizes make the fixed indexes 14 + i and 21 below valid, so they have to stop the
    // test when wrong.
    ASSERT_EQ (types.size(), 22u);
    ASSERT_EQ (strips.size(), 14u);
    ASSERT_EQ (rooms.size(), 7u);

    for (size_t i = 0; i < strips.size(); ++i)
    {
        SCOPED_TRACE (strips[i].id.toStdString());
        EXPECT_EQ (types[i].name, strips[i].name);
        EXPECT_EQ (types[i].prefix, strips[i].prefix);

        // Every band's keys must be listed by the strip's track type, or the
        // narrowed report would never carry the band's frequency and Q.
        for (const auto* bands : { &strips[i].cutBands, &strips[i].boostBands })
            for (const auto& b : *bands)
            {
                // For the kick's single cut band this asks for "cut" and "cut Q" in the Kick row.
                // The match is exact, so a band keyed "lowcut" would not be satisfied by "Low
                // Cut".
                EXPECT_TRUE (types[i].keys.contains (b.freqKey)) << b.freqKey;
                EXPECT_TRUE (types[i].keys.contains (b.qKey)) << b.qKey;
            }
    }
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        // Room 0 is track type 14 and room 6 is track type 20, directly before the master.
        EXPECT_EQ (types[14 + i].name, rooms[i].name);
        EXPECT_EQ (types[14 + i].prefix, rooms[i].prefix);
    }
    EXPECT_EQ (types[21].name, "Master");
    EXPECT_EQ (types[21].prefix, "Master");
}

// Callers may alter what they get. The test changes returned tables at several depths and then
// asks again; a function handing out shared data would show the changes in the second result.
TEST (DefinitionTables, EachCallReturnsAnIndependentCopy)
{
    auto strips = getAllChannelStripTypes();
    // Three kinds of change: a member of a row, a vector nested inside a row, and the number of
    // rows.
    strips[0].name = "changed";
    strips[0].cutBands.clear();
    strips.pop_back();
    const auto stripsAgain = getAllChannelStripTypes();
    EXPECT_EQ (stripsAgain.size(), 14u);
    EXPECT_EQ (stripsAgain[0].name, "Vocal");
    EXPECT_EQ (stripsAgain[0].cutBands.size(), 4u);

    auto rooms = getAllRoomTypes();
    rooms[3].prefix = "changed";
    EXPECT_EQ (getAllRoomTypes()[3].prefix, "Tam");

    // Types that share a key list must not share storage.
    auto types = getAllTrackTypes();
    // Row 3 (Instrument Bus) has the same list as row 8 (Hihat), and row 9 (Tom 1) the same as row
    // 10 (Tom 2). One of each pair is changed and the other must keep its keys.
    types[3].keys.set (0, "changed");
    types[9].keys.clear();
    EXPECT_EQ (types[8].keys[0], "lowcut");
    EXPECT_EQ (types[10].keys.size(), 18);
    // The first checks looked at neighbours within one table; this fresh table shows that the
    // source the rows are built from was not changed either.
    const auto typesAgain = getAllTrackTypes();
    EXPECT_EQ (typesAgain[3].keys[0], "lowcut");
    EXPECT_EQ (typesAgain[9].keys.size(), 18);
}

TEST (DefinitionTables, SafeToBuildFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // The threads only count, and the one gtest check runs on the main thread after they have
    // ended. The counter is atomic because all four may raise it at once.
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&mismatches] {
            for (int n = 0; n < 200; ++n)
            {
                const auto types = getAllTrackTypes();
                const auto strips = getAllChannelStripTypes();
                // The sizes are tested first, and || stops at the first true operand, so types[21]
                // and strips[12] are read only when those rows exist.
                if (types.size() != 22 || strips.size() != 14 || types[21].keys.size() != 29
                    || strips[12].name != "Tom 4")
                    ++mismatches;
            }
        });
    // Joining comes before the result is read, and is also required because destroying a
    // std::thread that is still joinable terminates the program.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (mismatches.load(), 0);
}
