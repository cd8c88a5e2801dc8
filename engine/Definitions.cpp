/*
 * Builds three fixed tables as plain data: the channel strips with their bands and stage flags,
 * the rooms, and the track types, which pair a name and a text prefix with a list of keys. Small
 * helpers fill one row or key list each; the three getters gather the rows and return them by
 * value, so there is no shared state and no order of calls. The tables are tied only by equal
 * strings: each strip and room has a track type of the same name and prefix, and a band's keys
 * stand in that track type's list. Nothing here checks this, so a rename has to be made on both
 * sides.
 */
#include "engine/Definitions.h"

#include <initializer_list>

namespace
{
EqBandDef band (const char* freqKey, const char* label)
{
    EqBandDef b;
    b.freqKey = freqKey;
    // Derived, never passed in: "cut1" gives "cut1 Q", which is how the key lists below spell it.
    // The member is used because two plain C strings cannot be added with +.
    b.qKey = b.freqKey + " Q";
    b.label = label;
    b.gainScale = 1.0f;
    return b;
}

EqBandDef cutBand (const char* freqKey, const char* label) { return band (freqKey, label); }
// Boost bands in a strip share one label, so only freqKey tells boost1 from boost2.
EqBandDef boostBand (const char* freqKey) { return band (freqKey, "Character"); }

// Sets what every strip has. Flags not set here keep the struct's own defaults, and the rows below
// only ever switch flags on, so a new flag should default to off. The two bools sit side by side
// and swap without a compile error: low cut comes first.
ChannelStripDef strip (const juce::String& id, const juce::String& name, const juce::String& prefix,
                       bool hasLowCut, bool hasHighCut)
{
    ChannelStripDef s;
    s.id = id;
    s.name = name;
    s.prefix = prefix;
    s.hasLowCut = hasLowCut;
    s.hasHighCut = hasHighCut;
    s.hasCompressor = true; // every strip kind has its main compressor
    return s;
}

RoomDef room (const char* id, const char* name, const char* prefix)
{
    RoomDef r;
    r.id = id;
    r.name = name;
    r.prefix = prefix;
    r.hasCompressor = false;
    return r;
}

// Copies the literals into a list in the order given, without dropping duplicates. Some keys begin
// others ("cut1" and "cut1 Q", "attack" and "attack2"), so testing only how a text begins would
// confuse them.
juce::StringArray keyList (std::initializer_list<const char*> keys)
{
    juce::StringArray list;
    list.ensureStorageAllocated ((int) keys.size());
    for (auto* k : keys)
        list.add (k);
    return list;
}

// Key lists shared by several track types.
juce::StringArray busKeys()
{
    // Used by Instrument Bus and Hihat, whose strips have one cut and one boost band each, hence
    // the unnumbered keys. An edit here changes both.
    return keyList ({ "lowcut", "lowcut Q", "cut", "cut Q", "boost", "boost Q", "highcut", "highcut Q",
                      "attack", "release", "ratio", "knee", "gain reduction" });
}

juce::StringArray tomKeys()
{
    return keyList ({ "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "boost1", "boost1 Q",
                      "boost2", "boost2 Q", "highcut", "highcut Q", "attack", "release", "ratio", "knee",
                      "gain reduction", "sustain" });
}

juce::StringArray roomWithCompressorKeys()
{
    return keyList ({ "predelay", "decay", "room lowcut", "room lowcut Q", "room highcut", "room highcut Q",
                      "room attack", "room release", "room ratio", "room knee", "room gain reduction" });
}

juce::StringArray plainRoomKeys()
{
    return keyList ({ "predelay", "decay", "room lowcut", "room lowcut Q", "room highcut", "room highcut Q" });
}

// Takes the list by value and moves it into the row, so a freshly built list is handed on without
// copying its strings.
TrackTypeDef trackType (const juce::String& name, const juce::String& prefix, juce::StringArray keys)
{
    TrackTypeDef t;
    t.name = name;
    t.prefix = prefix;
    t.keys = std::move (keys);
    return t;
}
} // namespace

// Every call builds the whole table again and allocates for it; the caller owns the result. The
// rows stand in the same order as the first fourteen track types.
std::vector<ChannelStripDef> getAllChannelStripTypes()
{
    std::vector<ChannelStripDef> rows;
    // Nine single strips, four toms and the overhead make 14. A row more would still work, at the
    // price of a reallocation.
    rows.reserve (14);

    {
        auto s = strip ("vocal", "Vocal", "Enek", true, false);
        s.cutBands = { cutBand ("cut1", "Cut 1"), cutBand ("cut2", "Cut 2"), cutBand ("cut3", "Cut 3"), cutBand ("cut4", "Cut 4") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2"), boostBand ("boost3") };
        s.hasPreCompressor = true;
        s.hasDeEsser = true;
        s.hasAirSaturation = true;
        s.hasDelay = true;
        s.hasRoom = true;
        rows.push_back (std::move (s));
    }
    {
        // No bands are set here, in step with its track type, which lists low and high cut keys
        // but none for cut or boost bands.
        auto s = strip ("backingVocalBus", "Backing Vocals Bus", "Backing Voc", true, true);
        s.hasDeEsser = true;
        s.hasAirSaturation = true;
        s.hasRoom = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("bass", "Bass", "Bass", true, true);
        s.cutBands = { cutBand ("cut1", "Cut 1"), cutBand ("cut2", "Cut 2") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2") };
        s.hasPreCompressor = true;
        s.hasTubeSaturation = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("instrumentBus", "Instrument Bus", "Kiseret", true, true);
        s.cutBands = { cutBand ("cut", "Cut") };
        s.boostBands = { boostBand ("boost") };
        s.hasRoom = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("melodyBus", "Melody Bus", "Diszito", true, true);
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2") };
        s.hasPingPong = true;
        s.hasRoom = true;
        rows.push_back (std::move (s));
    }
    {
        // Neither cut filter is present: the Drum Bus track type has just five keys, all of them
        // compressor settings.
        auto s = strip ("drumBus", "Drum Bus", "Dobbusz", false, false);
        s.hasAirSaturation = true;
        s.hasRoom = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("kick", "Kick", "Labdob", true, true);
        s.cutBands = { cutBand ("cut", "Cut") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2") };
        s.hasPreCompressor = true;
        s.hasSustain = true;
        s.hasSubResonance = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("snare", "Snare", "Pergo", true, true);
        s.cutBands = { cutBand ("cut", "Cut") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2"), boostBand ("boost3") };
        s.hasPreCompressor = true;
        s.hasSustain = true;
        s.hasSnapSaturation = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("hihat", "Hihat", "Labcin", true, true);
        s.cutBands = { cutBand ("cut", "Cut") };
        s.boostBands = { boostBand ("boost") };
        rows.push_back (std::move (s));
    }
    for (int n = 1; n <= 4; ++n)
    {
        // For n = 1 this gives "tom1", "Tom 1" and "Tam1"; only the name has a blank. The number
        // must be wrapped in a String, since "tom" + n would merely move the literal's pointer.
        auto s = strip ("tom" + juce::String (n), "Tom " + juce::String (n), "Tam" + juce::String (n), true, true);
        s.cutBands = { cutBand ("cut1", "Cut 1"), cutBand ("cut2", "Cut 2") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2") };
        s.hasSustain = true;
        rows.push_back (std::move (s));
    }
    {
        auto s = strip ("overhead", "Overhead", "Overhead", true, true);
        s.cutBands = { cutBand ("cut", "Cut") };
        s.boostBands = { boostBand ("boost1"), boostBand ("boost2") };
        rows.push_back (std::move (s));
    }

    return rows;
}

std::vector<RoomDef> getAllRoomTypes()
{
    // Prefixes are written out because they do not follow from the buses: Instrument Room has
    // "Kisero" where Instrument Bus has "Kiseret". "Tam" and "Dob" also begin "Tam1" and
    // "Dobbusz", so a prefix test alone cannot tell those apart.
    return {
        room ("vocalRoom", "Vocal Room", "Enek"),
        room ("backingVocalRoom", "Backing Vocal Room", "Backing Voc"),
        room ("snareRoom", "Snare Room", "Pergo"),
        room ("tomRoom", "Tom Room", "Tam"),
        room ("instrumentRoom", "Instrument Room", "Kisero"),
        room ("melodyRoom", "Melody Room", "Diszito"),
        room ("drumRoom", "Drum Room", "Dob"),
    };
}

std::vector<TrackTypeDef> getAllTrackTypes()
{
    std::vector<TrackTypeDef> rows;
    // Fourteen strips, seven rooms and the master make 22.
    rows.reserve (22);

    // Has no highcut keys, matching the vocal strip, which is built without a high cut. The prefix
    // is not unique: Vocal Room uses "Enek" too, so only the name identifies a row.
    rows.push_back (trackType ("Vocal", "Enek",
        keyList ({ "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "cut3", "cut3 Q", "cut4", "cut4 Q",
                   "boost1", "boost1 Q", "boost2", "boost2 Q", "boost3", "boost3 Q",
                   "attack", "release", "ratio", "knee", "gain reduction",
                   "Comp Rider Attack", "Comp Rider Release", "Stability Attack", "Stability Release",
                   "Air Saturation", "InstrBus duck", "InstrBus duck Q", "Vocal Deesser", "Delay", "Feedback" })));

    // The report writes this bus's compressor lines with a blank after the
    // prefix, so the keys that meet them begin with a blank; the forms without
    // it are kept as well.
    rows.push_back (trackType ("Backing Vocals Bus", "Backing Voc",
        keyList ({ "Low Cut", "Low Cut Q", "Air", "High Cut", "High Cut Q",
                   " Comp Attack", " Comp Release", " Comp Ratio",
                   "Comp Attack", "Comp Release", "Comp Ratio", "Comp Knee", "gain reduction",
                   "Comp Rider Attack", "Comp Rider Release", "Stability Attack", "Stability Release",
                   "DeEsser", "Predelay", "Decay", "Room Low Cut", "Room Low Cut Q", "Room High Cut", "Room High Cut Q" })));

    rows.push_back (trackType ("Bass", "Bass",
        keyList ({ "lowcut", "lowcut Q", "cut1", "cut1 Q", "cut2", "cut2 Q", "boost1", "boost1 Q", "boost2", "boost2 Q",
                   "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction",
                   "attack2", "release2", "ratio2", "knee2" })));

    rows.push_back (trackType ("Instrument Bus", "Kiseret", busKeys()));

    rows.push_back (trackType ("Melody Bus", "Diszito",
        keyList ({ "lowcut", "lowcut Q", "boost1", "boost1 Q", "boost2", "boost2 Q", "highcut", "highcut Q",
                   "attack", "release", "ratio", "knee", "gain reduction", "Delay", "Feedback",
                   "Melody Bus Duck Attack", "Melody Bus Duck Release" })));

    rows.push_back (trackType ("Drum Bus", "Dobbusz",
        keyList ({ "attack", "release", "ratio", "knee", "gain reduction" })));

    rows.push_back (trackType ("Kick", "Labdob",
        keyList ({ "lowcut", "lowcut Q", "cut", "cut Q", "boost1", "boost1 Q", "boost2", "boost2 Q",
                   "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction",
                   "attack2", "release2", "ratio2", "knee2", "sustain", "Sub Resonance", "Bass duck", "Bass duck Q" })));

    rows.push_back (trackType ("Snare", "Pergo",
        keyList ({ "lowcut", "lowcut Q", "boost1", "boost1 Q", "cut", "cut Q", "boost2", "boost2 Q", "boost3", "boost3 Q",
                   "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction",
                   "attack2", "release2", "ratio2", "knee2", "sustain", "Snap Saturation",
                   "Overhead duck", "Overhead duck Q", "SynthLayer decay", "Snare SynthLayer" })));

    rows.push_back (trackType ("Hihat", "Labcin", busKeys()));

    for (int n = 1; n <= 4; ++n)
        rows.push_back (trackType ("Tom " + juce::String (n), "Tam" + juce::String (n), tomKeys()));

    rows.push_back (trackType ("Overhead", "Overhead",
        keyList ({ "lowcut", "lowcut Q", "boost1", "boost1 Q", "cut", "cut Q", "boost2", "boost2 Q",
                   "highcut", "highcut Q", "attack", "release", "ratio", "knee", "gain reduction" })));

    rows.push_back (trackType ("Vocal Room", "Enek", roomWithCompressorKeys()));
    // Cannot share plainRoomKeys(): "Room Low Cut" and "room lowcut" differ by a blank as well as
    // by case. The same six keys also stand in the Backing Vocals Bus row under the same prefix,
    // so change both together.
    rows.push_back (trackType ("Backing Vocal Room", "Backing Voc",
        keyList ({ "Predelay", "Decay", "Room Low Cut", "Room Low Cut Q", "Room High Cut", "Room High Cut Q" })));
    rows.push_back (trackType ("Snare Room", "Pergo", plainRoomKeys()));
    rows.push_back (trackType ("Tom Room", "Tam", plainRoomKeys()));
    rows.push_back (trackType ("Instrument Room", "Kisero", roomWithCompressorKeys()));
    rows.push_back (trackType ("Melody Room", "Diszito", plainRoomKeys()));
    rows.push_back (trackType ("Drum Room", "Dob", plainRoomKeys()));

    // The one track type with neither a strip nor a room row. Its three crossovers part the four
    // bands.
    rows.push_back (trackType ("Master", "Master",
        keyList ({ "lowcut", "lowcut Q", "crossover1", "crossover2", "crossover3",
                   "band1 attack", "band1 release", "band1 ratio", "band1 knee", "band1 gain reduction",
                   "band2 attack", "band2 release", "band2 ratio", "band2 knee", "band2 gain reduction",
                   "band3 attack", "band3 release", "band3 ratio", "band3 knee", "band3 gain reduction",
                   "band4 attack", "band4 release", "band4 ratio", "band4 knee", "band4 gain reduction",
                   "lim release", "mcut1", "mcut2", "mcut3" })));

    return rows;
}
