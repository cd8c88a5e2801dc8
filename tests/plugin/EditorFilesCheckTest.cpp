// The two small files the editor reads, "last-song.xml" and "ui_scale.txt",
// are outside input like a saved state: damaged or crafted content gives the
// defaults, and nothing outside the file's bytes is read. Kept with the
// processor tests so that they run in the AddressSanitizer stage.

#include "ui/LastSongFile.h"
#include "ui/UiScaleFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string b (std::initializer_list<unsigned char> list)
    {
        return std::string (list.begin(), list.end());
    }

    struct BadFileCase
    {
        const char* what;
        std::string bytes;
    };

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

    const BadFileCase badLastSongFiles[] = {
        { "lone F4 at the end of an attribute", "<SONG tempo=\"" + b ({ 0xf4 }) },
        { "0xFF run between attributes", "<SONG tempo=\"97.5\" " + std::string (8, (char) 0xff) + " tuning=\"432\"/>" },
        { "overlong < in the tag", b ({ 0xc0, 0xbc }) + "SONG tempo=\"97.5\"/>" },
        { "surrogate in an attribute", "<SONG tempo=\"97.5" + b ({ 0xed, 0xa0, 0x80 }) + "\"/>" },
        { "embedded zero", std::string ("<SONG tempo=\"97.5\"/>\0<SONG/>", 27) },
        { "hex reference cut by the end of the file", declaration + "<SONG tempo=\"97.5\">&#x1" },
        { "hex reference cut in an attribute", declaration + "<SONG tempo=\"&#x" },
        { "entity named like markup", declaration + "<SONG tempo=\"97.5\">&<a>&#x1;</SONG>" },
        { "entity from a document type declaration", "<!DOCTYPE SONG [<!ENTITY e \"<a>&#x1\">]><SONG tempo=\"97.5\">&e;</SONG>" },
        { "processing instruction followed by text", declaration + "<SONG tempo=\"97.5\"><?p?>x</SONG>" },
    };
}

TEST (EditorFilesCheck, DamagedLastSongFilesGiveTheDefaultSong)
{
    ScratchFolder scratch ("editor-files");
    SongSettings defaults; // 120, 440, A minor, not applied

    for (const auto& c : badLastSongFiles)
        EXPECT_EQ (LastSongFile::read (scratch.write ("file", c.bytes)), defaults) << c.what;

    // The same file without the damage is read.
    const auto song = LastSongFile::read (scratch.write ("file", declaration + "<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>\r\n"));
    EXPECT_EQ (song.tempo, 97.5);
    EXPECT_EQ (song.tuning, 432);
    EXPECT_EQ (song.keyRoot, 10);
}

TEST (EditorFilesCheck, DamagedScaleFilesGiveScaleOne)
{
    ScratchFolder scratch ("editor-files");

    const BadFileCase cases[] = {
        { "lone lead byte after the number", "1.250" + b ({ 0xc3 }) },
        { "0xF4 alone", b ({ 0xf4 }) },
        { "run of 0xFF", std::string (16, (char) 0xff) },
        { "overlong digit", b ({ 0xc0, 0xb1 }) + ".250" },
        { "embedded zero", std::string ("1.250\0" "9", 7) },
        { "one byte over the limit", "1.250" + std::string (UiScaleFile::maxBytes - 4, ' ') },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UiScaleFile::read (scratch.write ("file", c.bytes)), 1.0f) << c.what;

    EXPECT_EQ (UiScaleFile::read (scratch.write ("file", "1.250" + std::string (UiScaleFile::maxBytes - 5, ' '))), 1.25f)
        << "exactly the limit";
}
