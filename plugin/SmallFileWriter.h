#pragma once

// Replaces the whole content of one of the small files the editor keeps, in a
// single attempt that never waits: the bytes go into a new hidden file beside
// the target, which is then renamed over it once. A reader, in this process or
// another, sees either the old content or the new one, never a part. When any
// step fails, the temporary file is removed and the call returns false at
// once; the framework's own replace operations instead retry a failed rename
// with pauses, which would stall the message thread behind a target that
// cannot be replaced (an immutable or locked file).
//
// Threads: free of shared state; does file I/O, so never on the audio thread.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdio>

namespace SmallFileWriter
{
    // The rename step, the one call that replaces the target. Tests pass a
    // stand-in that counts or refuses the calls.
    using RenameFunction = int (*) (const char* from, const char* to);

    // Creates the target's folder when it is missing, writes the bytes to a
    // temporary file in that folder (mode 0644 less the umask, as the framework
    // creates files) and renames it over the target with one call of `rename`.
    // Returns true when the target now holds exactly these bytes; false, with no
    // temporary file left and the target untouched, when the folder cannot be
    // made, the temporary file cannot be written or the rename fails.
    bool replace (const juce::File& target, const void* data, size_t numBytes,
                  RenameFunction rename = &std::rename);
}
