// What the editor writes into its two small files, byte for byte, and that a
// file it cannot replace costs one quick failure and leaves nothing behind.

#include "ui/LastSongFile.h"
#include "ui/UiScaleFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    SongSettings song (double tempo, int tuning, int keyRoot, bool major)
    {
        SongSettings s;
        s.tempo = tempo;
        s.tuning = tuning;
        s.keyRoot = keyRoot;
        s.keyMajor = major;
        // Set although the file has no place for it: the expected bytes below show that the flag
        // is not written.
        s.applied = true;
        return s;
    }
}

TEST (EditorFilesWrite, ScaleFileHoldsThreeDecimalsAndNoLineEnding)
{
    ScratchFolder scratch ("editor-files");
    const auto file = scratch.folder.getChildFile ("Brevant/ui_scale.txt"); // folder made on the way

    struct ScaleCase
    {
        float scale;
        const char* bytes;
        // Kept apart from the scale because three decimals lose precision: 1.3157895 is stored as
        // 1.316 and comes back as that.
        float readBack;
    };

    const ScaleCase cases[] = {
        { 1.5f, "1.500", 1.5f },
        { 0.7f, "0.700", 0.7f },
        { 2.0f, "2.000", 2.0f },
        { 1.3157895f, "1.316", 1.316f }, // 1000 / 760
        { 1.25f, "1.250", 1.25f },
    };

    // The rows share one file. The first write has to create the folder and the file; the later
    // ones must replace the content completely.
    for (const auto& c : cases)
    {
        EXPECT_TRUE (UiScaleFile::write (file, c.scale)) << c.bytes;
        EXPECT_EQ (bytesOf (file), c.bytes);
        EXPECT_EQ (UiScaleFile::read (file), c.readBack) << c.bytes;
    }

    // The listing must hold just the folder and the file, so a temporary file left over from any
    // of the writes would show up here.
    EXPECT_EQ (namesBelow (scratch.folder), juce::StringArray ({ "Brevant", "Brevant/ui_scale.txt" }));
}

TEST (EditorFilesWrite, LastSongFileIsTheFrameworksXmlDocument)
{
    ScratchFolder scratch ("editor-files");
    const auto file = scratch.folder.getChildFile ("Brevant/last-song.xml");

    struct SongCase
    {
        SongSettings song;
        std::string bytes;
    };

    // The tempo keeps a decimal even when it is whole, as in 120.0, and the mode is written as 0
    // or 1.
    const SongCase cases[] = {
        { song (97.5, 432, 10, false),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>\r\n" },
        { song (120.0, 440, 0, true),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SONG tempo=\"120.0\" tuning=\"440\" keyRoot=\"0\" major=\"1\"/>\r\n" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (LastSongFile::write (file, c.song));
        EXPECT_EQ (bytesOf (file), c.bytes);
    }

    EXPECT_EQ (namesBelow (scratch.folder), juce::StringArray ({ "Brevant", "Brevant/last-song.xml" }));
}

TEST (EditorFilesWrite, AFileThatCannotBeReplacedFailsAndLeavesNothingBehind)
{
    ScratchFolder scratch ("editor-files");

    // A non-empty folder under each file's name: no file can be renamed over it.
    scratch.folder.getChildFile ("Brevant/ui_scale.txt/keep").createDirectory();
    scratch.folder.getChildFile ("Brevant/last-song.xml/keep").createDirectory();
    // A file where the folder should be.
    scratch.write ("NotAFolder", "x");

    // Taken after the obstacles are in place and before the first write, so that the comparison at
    // the end shows only what the failed writes changed.
    const auto before = namesBelow (scratch.folder);
    const auto brevant = scratch.folder.getChildFile ("Brevant");
    const auto notAFolder = scratch.folder.getChildFile ("NotAFolder");

    EXPECT_FALSE (UiScaleFile::write (brevant.getChildFile ("ui_scale.txt"), 1.5f));
    EXPECT_FALSE (LastSongFile::write (brevant.getChildFile ("last-song.xml"), song (97.5, 432, 10, false)));
    EXPECT_FALSE (UiScaleFile::write (notAFolder.getChildFile ("ui_scale.txt"), 1.5f));
    EXPECT_FALSE (LastSongFile::write (notAFolder.getChildFile ("last-song.xml"), song (97.5, 432, 10, false)));
    // A default-constructed juce::File has an empty path, so there is no place to write to; this
    // must be an ordinary failure too.
    EXPECT_FALSE (UiScaleFile::write (juce::File(), 1.5f));
    EXPECT_FALSE (LastSongFile::write (juce::File(), song (97.5, 432, 10, false)));

    // Covers temporary files as well as the obstacles themselves: the folders and the plain file
    // must still be there under the same names.
    EXPECT_EQ (namesBelow (scratch.folder), before);
    EXPECT_EQ (bytesOf (notAFolder), "x");
}
