#include "plugin/CheckedText.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedText
{
    namespace
    {
        // Reads the whole of an open descriptor into `bytes` when it is a
        // regular file of at most maxBytes bytes.
        bool readRegularFile (int fd, size_t maxBytes, std::vector<char>& bytes)
        {
            struct stat opened {};
            if (::fstat (fd, &opened) != 0 || ! S_ISREG (opened.st_mode))
                return false;

            // One byte past the limit tells a file of exactly maxBytes from a
            // longer one without trusting the size the file system reports.
            const size_t limit = maxBytes < std::numeric_limits<size_t>::max() ? maxBytes + 1 : maxBytes;
            char chunk[4096];

            while (bytes.size() < limit)
            {
                const size_t wanted = std::min (sizeof (chunk), limit - bytes.size());
                const ssize_t got = ::read (fd, chunk, wanted);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return false;
                if (got == 0)
                    break;
                bytes.insert (bytes.end(), chunk, chunk + got);
            }

            return bytes.size() <= maxBytes && bytes.size() <= (size_t) std::numeric_limits<int>::max();
        }
    }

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
        if (file == juce::File())
            return false;

        // A blocking open of a FIFO waits for a writer that may never come, and
        // would stall the message thread with it. Opened without blocking, a
        // FIFO, a device or a socket is turned away by the check on the open
        // descriptor before anything is read; a symbolic link counts as what
        // it points to.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;

        std::vector<char> bytes;
        const bool read = readRegularFile (fd, maxBytes, bytes);
        ::close (fd);

        if (! read || ! isValidUtf8 (bytes.data(), bytes.size()))
            return false;

        // Some text editors start a UTF-8 file with a byte-order mark; it is
        // not part of the text.
        size_t start = 0;
        if (bytes.size() >= 3 && (unsigned char) bytes[0] == 0xef
             && (unsigned char) bytes[1] == 0xbb && (unsigned char) bytes[2] == 0xbf)
            start = 3;

        out = bytes.size() == start ? juce::String()
                                    : juce::String::fromUTF8 (bytes.data() + start, (int) (bytes.size() - start));
        return true;
    }
}
