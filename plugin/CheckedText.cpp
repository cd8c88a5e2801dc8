#include "plugin/CheckedText.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace CheckedText
{
    bool isValidUtf8 (const void* data, size_t numBytes) noexcept
    {
        if (numBytes == 0)
            return true;
        if (data == nullptr)
            return false;

        const auto* bytes = static_cast<const unsigned char*> (data);
        size_t i = 0;

        while (i < numBytes)
        {
            const unsigned char lead = bytes[i];

            if (lead == 0)
                return false;

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // The allowed range of the first continuation byte narrows for the
            // leads that could otherwise spell an overlong form (E0, F0), a
            // surrogate (ED) or a code point above U+10FFFF (F4).
            size_t length = 0;
            unsigned char secondLow = 0x80, secondHigh = 0xbf;

            if (lead >= 0xc2 && lead <= 0xdf)       { length = 2; }
            else if (lead == 0xe0)                  { length = 3; secondLow = 0xa0; }
            else if (lead == 0xed)                  { length = 3; secondHigh = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef)  { length = 3; }
            else if (lead == 0xf0)                  { length = 4; secondLow = 0x90; }
            else if (lead >= 0xf1 && lead <= 0xf3)  { length = 4; }
            else if (lead == 0xf4)                  { length = 4; secondHigh = 0x8f; }
            else                                    { return false; } // 80..C1, F5..FF

            if (numBytes - i < length)
                return false;

            const unsigned char second = bytes[i + 1];
            if (second < secondLow || second > secondHigh)
                return false;

            for (size_t k = 2; k < length; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += length;
        }

        return true;
    }

    bool readSmallTextFile (const juce::File& file, size_t maxBytes, juce::String& out)
    {
        if (! file.existsAsFile())
            return false;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return false;

        // One byte past the limit tells a file of exactly maxBytes from a longer
        // one without trusting the size the file system reports.
        const size_t limit = maxBytes < std::numeric_limits<size_t>::max() ? maxBytes + 1 : maxBytes;
        std::vector<char> bytes;
        char chunk[4096];

        while (bytes.size() < limit)
        {
            const size_t wanted = std::min (sizeof (chunk), limit - bytes.size());
            const int got = stream.read (chunk, (int) wanted);
            if (got <= 0)
                break;
            bytes.insert (bytes.end(), chunk, chunk + got);
        }

        if (bytes.size() > maxBytes || bytes.size() > (size_t) std::numeric_limits<int>::max())
            return false;
        if (! isValidUtf8 (bytes.data(), bytes.size()))
            return false;

        out = bytes.empty() ? juce::String() : juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        return true;
    }
}
