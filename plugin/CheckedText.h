#pragma once

// Checks text that comes from outside the plug-in (saved states, files the
// editor keeps) before any of JUCE's string or XML functions walk it. JUCE's
// UTF-8 readers trust a lead byte's announced length and can step over the end
// of a buffer that stops in the middle of a sequence; text that passes here
// can never make them do so.
//
// Threads: both functions are free of shared state. isValidUtf8 may run on any
// thread; readSmallTextFile does file I/O and never runs on the audio thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace CheckedText
{
    // True when [data, data + numBytes) is complete, well-formed UTF-8: no stray
    // continuation bytes, no truncated sequence, no overlong forms, no UTF-16
    // surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no 0xC0/0xC1/0xF5..0xFF.
    // Reads nothing outside the range. An embedded zero byte counts as invalid.
    bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

    // Reads a small text file whole. Returns false, leaving `out` untouched, when the
    // file is missing, is not a regular file (a folder, FIFO, socket or device; a
    // symbolic link counts as what it points to), cannot be opened, holds more than
    // maxBytes bytes, or is not valid UTF-8 (see isValidUtf8). Never blocks on a
    // FIFO and never reads more than maxBytes + 1 bytes. A leading UTF-8 byte-order
    // mark is left out of `out` (it still counts towards maxBytes).
    bool readSmallTextFile (const juce::File& file, size_t maxBytes, juce::String& out);
}
