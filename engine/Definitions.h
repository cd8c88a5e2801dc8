#pragma once

// The constant tables that say what the plug-in can sit on: channel-strip kinds
// with their equaliser bands, room (reverb return) kinds, and the track types
// with the report keys each one reads.
//
// Alignment the rest of the code relies on: track-type rows 0..13 are the
// channel-strip kinds in strip-table order, rows 14..20 the room kinds in
// room-table order, row 21 is "Master"; names and prefixes are equal across the
// tables, so a track index below 14 is also a strip index.
//
// Every table function builds a fresh vector on each call: callers own their
// copies, and nothing is cached or shared, so the functions are safe to call
// from any thread at any time.

#include <juce_core/juce_core.h>

#include <vector>

struct EqBandDef
{
    juce::String freqKey;   // report key of the band's frequency (names a boost band's gain parameter too)
    juce::String qKey;      // freqKey + " Q"
    juce::String label;     // "Cut 1".."Cut 4" / "Cut" for cuts, "Character" for boosts
    float gainScale = 1.0f; // a cut band's gain is gainScale times the strip's cut-gain knob
};

struct ChannelStripDef
{
    juce::String id;     // lower-camel, prefix of the strip's parameter identifiers
    juce::String name;   // display name, equal to the matching track type's name
    juce::String prefix; // report prefix, equal to the matching track type's prefix
    bool hasLowCut = false;
    bool hasHighCut = false;
    std::vector<EqBandDef> cutBands;
    std::vector<EqBandDef> boostBands;
    bool hasCompressor = false;
    bool hasPreCompressor = false;
    bool hasDeEsser = false;
    bool hasSustain = false;
    bool hasSubResonance = false;
    bool hasSnapSaturation = false;
    bool hasTubeSaturation = false;
    bool hasAirSaturation = false;
    bool hasDelay = false;
    bool hasPingPong = false;
    bool hasRoom = false;
};

struct RoomDef
{
    juce::String id;
    juce::String name;
    juce::String prefix;
    bool hasCompressor = false;
};

struct TrackTypeDef
{
    juce::String name;       // unique display name; what the routing map reports and the state keeps
    juce::String prefix;     // the word that begins this type's report keys
    juce::StringArray keys;  // the report keys this type reads, without prefix
};

// The 14 channel-strip kinds, in table order.
std::vector<ChannelStripDef> getAllChannelStripTypes();

// The 7 room kinds, in table order.
std::vector<RoomDef> getAllRoomTypes();

// The 22 track types: the 14 strips, the 7 rooms, then "Master".
std::vector<TrackTypeDef> getAllTrackTypes();
