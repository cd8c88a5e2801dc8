#pragma once

// The settings report as a key/value map, and its narrowing to one track type.

#include "engine/Definitions.h"

#include <juce_core/juce_core.h>

#include <map>

// Report key -> value, ordered by the string's own comparison (code-point
// order, case-sensitive). A plain value: every operation returns a fresh map.
using MixplanData = std::map<juce::String, juce::String>;

// Stateless: safe to call from any thread, the results are owned by the caller.
struct MixplanDataParser
{
    // Every "key: value" line of the report. Lines end at LF, CR or CR LF;
    // blanks and tabs around a line, a key and a value are trimmed; blank lines
    // and lines without a colon (the report's header and section headers) are
    // skipped. The value is everything after the first colon, so it may hold
    // colons itself ("2.6:1"); a later line replaces an earlier one's value.
    static MixplanData parse (const juce::String& reportText);

    // Exactly the keys of one track type, without prefix: each is looked up as
    // "<prefix> <key>" first, then as the bare key (lines shared between
    // sections), else it is present with an empty value, which a module reads
    // as "leave this setting as it is".
    static MixplanData filterForTrackType (const MixplanData& source, const TrackTypeDef& trackType);
};
