#pragma once

// "last-song.xml": the last song entered with CALCULATE in any instance, kept
// between runs of the host so that a new editor can offer it again. Message
// thread only; instances of one process never write it at the same time, and
// SmallFileWriter's replace-by-rename keeps writers of other processes from
// leaving a half-written file.
//
// The document, each line ended by "\r\n":
//     <?xml version="1.0" encoding="UTF-8"?>
//     (empty line)
//     <SONG tempo="97.5" tuning="432" keyRoot="10" major="0"/>

#include "plugin/SongSettings.h"

#include <juce_core/juce_core.h>

namespace LastSongFile
{
    // The file, or an empty juce::File when the home folder is unusable.
    juce::File location();

    // Far more than a well-formed file needs, with room for the blanks, line
    // breaks and comments a person may add by hand. Anything larger is not
    // this file.
    constexpr size_t maxBytes = 8192;

    // Writes the song (already normalised by the processor), creating the
    // folder when it is missing, in one attempt that never waits (see
    // SmallFileWriter). Returns false when the folder or the file cannot be
    // written; nothing else happens then.
    bool write (const juce::File& file, const SongSettings& song);

    // The song the file holds, normalised, with `applied` false: 120, 440 Hz,
    // A minor where the file is missing, not a regular file (a folder, a FIFO),
    // larger than maxBytes, not valid UTF-8 (a leading byte-order mark is fine),
    // not XML (or markup JUCE's XML reader mishandles, see CheckedXml) or not a
    // SONG document; per attribute the same defaults where an attribute is
    // missing.
    SongSettings read (const juce::File& file);
}
