/*
 * Splits the report text into a map and narrows that map to one track type. parse walks the bytes
 * once, cutting at line ends, and hands each slice to parseLine, which trims it, splits it at the
 * first colon and stores the pair. filterForTrackType then runs over such a map without touching
 * the text again.
 */
#include "engine/MixplanData.h"

namespace
{
// Works on the UTF-8 bytes directly: every character the format cares about
// (line ends, blank, tab, colon) is ASCII, and ASCII bytes never occur inside a
// multi-byte sequence, so slicing at them always yields whole characters.
bool isTrimmable (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Narrows the range in place; an all-blank range ends with begin equal to end, which callers test
// for emptiness.
void trim (const char*& begin, const char*& end) noexcept
{
    while (begin < end && isTrimmable (*begin))
        ++begin;
    while (end > begin && isTrimmable (*(end - 1)))
        --end;
}

juce::String makeString (const char* begin, const char* end)
{
    if (begin == end)
        return {};
    return juce::String::fromUTF8 (begin, (int) (end - begin));
}

void parseLine (const char* begin, const char* end, MixplanData& result)
{
    trim (begin, end);
    if (begin == end)
        return;

    const char* colon = begin;
    while (colon < end && *colon != ':')
        ++colon;
    if (colon == end)
        return;

    const char* keyBegin = begin;
    const char* keyEnd = colon;
    const char* valueBegin = colon + 1;
    const char* valueEnd = end;
    trim (keyBegin, keyEnd);
    trim (valueBegin, valueEnd);

    // Assignment rather than insert lets a later line win. "Labcin release\t: 11 " is stored as
    // "Labcin release" with "11".
    result[makeString (keyBegin, keyEnd)] = makeString (valueBegin, valueEnd);
}
} // namespace

MixplanData MixplanDataParser::parse (const juce::String& reportText)
{
    MixplanData result;

    const char* p = reportText.toRawUTF8();
    const char* const end = p + reportText.getNumBytesAsUTF8();

    const char* lineBegin = p;
    while (p < end)
    {
        const char c = *p;
        if (c == '\n' || c == '\r')
        {
            parseLine (lineBegin, p, result);
            ++p;
            if (c == '\r' && p < end && *p == '\n')
                ++p; // CR LF is one line end
            lineBegin = p;
        }
        else
        {
            ++p;
        }
    }
    // Text after the last line end still counts as a line; if there is none, the range is empty
    // and parseLine ignores it.
    parseLine (lineBegin, end, result);

    return result;
}

MixplanData MixplanDataParser::filterForTrackType (const MixplanData& source, const TrackTypeDef& trackType)
{
    MixplanData result;

    for (const auto& key : trackType.keys)
    {
        juce::String value;
        // A prefixed line wins even when its value is empty; the bare key is tried only if the
        // prefixed one is absent.
        if (auto it = source.find (trackType.prefix + " " + key); it != source.end())
            value = it->second;
        else if (auto bare = source.find (key); bare != source.end())
            value = bare->second;

        result[key] = value;
    }

    return result;
}
