#pragma once

// The song as the user set it, and the one song shared by every instance in
// the host process.

#include <juce_core/juce_core.h>

#include <mutex>

struct SongSettings
{
    double tempo = 120.0; // beats per minute; 50.0 .. 180.0 with one decimal once normalised
    int tuning = 440;     // reference pitch in Hz; 432 or 440 once normalised
    int keyRoot = 9;      // 0 = C .. 11 = B once normalised
    bool keyMajor = false;
    bool applied = false; // a song was set at all (by the user, a restored state or the session song)

    // The one rule every entry point applies to a song (editor, processor,
    // restored state): a non-finite tempo becomes 120, any other is limited to
    // 50..180 and rounded to one decimal with halves away from zero; only
    // exactly 432 Hz survives as a tuning, anything else becomes 440; the key
    // root is brought into 0..11. The result is marked applied.
    SongSettings normalised() const;

    static double normaliseTempo (double tempo);
    static int normaliseTuning (int tuning);
    static int normaliseKeyRoot (int keyRoot);

    bool operator== (const SongSettings& other) const
    {
        return tempo == other.tempo && tuning == other.tuning && keyRoot == other.keyRoot
            && keyMajor == other.keyMajor && applied == other.applied;
    }
    bool operator!= (const SongSettings& other) const { return ! (*this == other); }
};

// The session song: the last song entered or restored in any instance of this
// host process, so that an instance added later starts with it. Holders of the
// mutex copy the whole record in or out and release it at once; nothing else
// (no generator run, no tree change, no file access) happens under it.
struct SongSettingsStore
{
    static std::mutex& getMutex();

    // Read and write only while getMutex() is held.
    static SongSettings& sessionValue();

    // Where the editor keeps the last song between runs of the host:
    // <application data>/Brevant/last-song.xml. Only builds the path; it
    // neither creates the folder nor checks for the file.
    //
    // When the user's home is not an existing absolute folder, or the
    // application-data folder would not lie inside it (an empty HOME would
    // otherwise put it at the file-system root), this returns an empty
    // juce::File. Writers must test for that and write nothing: the
    // framework's atomic replace would still put its temporary file into the
    // file-system root.
    static juce::File getFile();

    // The application-data folder "Brevant" under the same rule; empty when
    // the home directory is unusable.
    static juce::File getFolder();
};
