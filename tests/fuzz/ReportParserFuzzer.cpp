// Feeds arbitrary text to the report parser and narrows the result to every
// track type, as a restored state's report text would be. Text reaches the
// parser only as a juce::String built from well-formed UTF-8, so other bytes
// are passed over.

#include "engine/MixplanData.h"
#include "plugin/CheckedText.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() || ! CheckedText::isValidUtf8 (data, size))
        return -1;

    const auto text = size == 0 ? juce::String() : juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto whole = MixplanDataParser::parse (text);

    static const auto trackTypes = getAllTrackTypes();
    for (const auto& type : trackTypes)
        MixplanDataParser::filterForTrackType (whole, type);

    return 0;
}
