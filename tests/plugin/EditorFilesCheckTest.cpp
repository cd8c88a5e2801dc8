// The two small files the editor reads, "last-song.xml" and "ui_scale.txt",
// are outside input like a saved state: damaged or crafted content gives the
// defaults, and nothing outside the file's bytes is read. Kept with the
// processor tests so that they run in the AddressSanitizer stage.

#include "ui/LastSongFile.h"
#include "ui/UiScaleFile.h"

#include "support/FifoRead.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace
{
    // The unnamed namespace gives the helper internal linkage, so another test file in the same
    // program can define its own function of this name.
    std::string b (std::initializer_list<unsigned char> list)
    {
        return std::string (list.begin(), list.end());
    }

    // No expected result is stored, because the tables of this type hold only input that must give
    // the reader's default.
    struct BadFileCase
    {
        const char* what;
        std::string bytes;
    };

    // The two line breaks belong to the text: this is the same opening that the write tests expect
    // byte for byte from LastSongFile::write.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

    // The first five rows are not acceptable text, through bad UTF-8 or a zero byte; the last five
    // are valid UTF-8 whose markup has to be refused. C0 BC shows why overlong forms matter: a
    // lenient decoder would turn it into 0x3C, '<', and see a proper SONG element. Most rows carry
    // a tempo of 97.5, so a file accepted in part would differ from the default tempo of 120.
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

// The rows share one file name, so each must be written and read before the next one is written.
TEST (EditorFilesCheck, DamagedLastSongFilesGiveTheDefaultSong)
{
    ScratchFolder scratch ("editor-files");
    SongSettings defaults; // 120, 440, A minor, not applied

    for (const auto& c : badLastSongFiles)
        EXPECT_EQ (LastSongFile::read (scratch.write ("file", c.bytes)), defaults) << c.what;

    // The same file without the damage is read.
    const auto song = LastSongFile::read (scratch.write ("file", declaration + "<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>\r\n"));
    // The tempo and tuning differ from the defaults of 120 and 440, so a reader that refused
    // everything would fail here. Comparing with == is exact, since 97.5 has an exact binary form.
    EXPECT_EQ (song.tempo, 97.5);
    EXPECT_EQ (song.tuning, 432);
    EXPECT_EQ (song.keyRoot, 10);
}

TEST (EditorFilesCheck, DamagedScaleFilesGiveScaleOne)
{
    ScratchFolder scratch ("editor-files");

    // Where a row holds a readable number it is 1.250, so the expected 1.0 shows that the whole
    // file is refused, not read up to the damage. A lenient decoder would turn C0 B1 into 0x31,
    // '1', and find 1.250 as well. The zero row has 5 + 1 + 1 = 7 bytes and needs that explicit
    // length.
    const BadFileCase cases[] = {
        { "lone lead byte after the number", "1.250" + b ({ 0xc3 }) },
        { "0xF4 alone", b ({ 0xf4 }) },
        { "run of 0xFF", std::string (16, (char) 0xff) },
        { "overlong digit", b ({ 0xc0, 0xb1 }) + ".250" },
        { "embedded zero", std::string ("1.250\0" "9", 7) },
        { "byte-order mark cut short", b ({ 0xef, 0xbb }) + "1.250" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UiScaleFile::read (scratch.write ("file", c.bytes)), 1.0f) << c.what;
}

namespace
{
    struct ScaleTextCase
    {
        std::string text;
        // Compared with ==, so the parser must arrive at the same float as the literal, and the
        // limits must be exactly 0.7f and 2.0f.
        float scale;
    };

    // Worked out from the rule: the trimmed text's leading decimal number
    // (optional sign, digits, at most one point, no exponent), limited to
    // 0.7..2.0 when above 0; anything else 1.0.
    const ScaleTextCase scaleTextCases[] = {
        { "1.25", 1.25f },
        { "1.25abc", 1.25f },
        { "1,5", 1.0f },
        { "0.5", 0.7f },
        { "3", 2.0f },
        { "abc", 1.0f },
        { "0", 1.0f },
        { "-1", 1.0f },
        { "", 1.0f },
        { "  1.25 \n", 1.25f },
        { "\t\r\n1.500\r\n\r\n", 1.5f },
        { "+1.25", 1.25f },
        { ".8", 0.8f },
        { "2.", 2.0f },
        { "1.2.3", 1.2f },
        { "0.699", 0.7f },
        { "2.001", 2.0f },
        { ".", 1.0f },
        { "+", 1.0f },
        { "-.5", 1.0f },
        { "- 1", 1.0f },
        { "0.000", 1.0f },
        { "1" + std::string (400, '0'), 2.0f },            // a huge number is above 2.0
        // Not numbers, whatever their case or sign.
        { "inf", 1.0f },
        { "INF", 1.0f },
        { "-inf", 1.0f },
        { "+Inf", 1.0f },
        { "nan", 1.0f },
        { "NaN", 1.0f },
        { "-nan", 1.0f },
        { "Infinity", 1.0f },
        { "-infinity", 1.0f },
        { "+INFINITY", 1.0f },
        // An exponent is not part of the number.
        { "1.2e0", 1.2f },
        { "5e-1", 2.0f },
        { "1.5E+0", 1.5f },
        { "1e99999999999999999999", 1.0f },
    };
}

// Calls the parser without a file, so neither the size limit nor the byte-order mark plays a part.
// In "5e-1" the number ends before the e, so 5 is limited to 2.0 and not read as 0.5; in the long
// 1e99... row it is 1 for the same reason. "0.699" is raised to 0.7, while "0.000" is not above
// zero and gives 1.0.
TEST (EditorFilesCheck, ScaleTextTable)
{
    // Passing only c_str() is enough here because no row contains a zero byte.
    for (const auto& c : scaleTextCases)
        EXPECT_EQ (UiScaleFile::scaleFromText (juce::String::fromUTF8 (c.text.c_str())), c.scale) << "\"" << c.text << "\"";
}

TEST (EditorFilesCheck, ScaleFilesTable)
{
    ScratchFolder scratch ("editor-files");
    const std::string bom = b ({ 0xef, 0xbb, 0xbf });

    struct ScaleFileCase
    {
        const char* what;
        std::string bytes;
        float scale;
    };

    // The limit is 8192 bytes, with a byte-order mark included: 3 + 5 + 8184 blanks is just
    // accepted, and one blank more is not. The rows over the limit start with 1.250 and still
    // expect 1.0, so a long file must be refused, not cut to the limit and parsed. The long note
    // shows that text behind the number does no harm below it.
    const ScaleFileCase cases[] = {
        { "plain", "1.250", 1.25f },
        { "byte-order mark", bom + "1.25", 1.25f },
        { "byte-order mark, blanks and CR LF", bom + "  1.25\r\n", 1.25f },
        { "byte-order mark twice", bom + bom + "1.25", 1.0f }, // the second one is text, not a number
        { "60 blanks after the number", "1.25" + std::string (60, ' '), 1.25f },
        { "blank lines after the number", "1.25\n" + std::string (200, '\n'), 1.25f },
        { "blanks before the number", std::string (300, ' ') + "1.25", 1.25f },
        { "a note after the number", "1.25 # set by hand, " + std::string (500, 'x') + "\n", 1.25f },
        { "exactly 8192 bytes", "1.250" + std::string (8192 - 5, ' '), 1.25f },
        { "8193 bytes", "1.250" + std::string (8193 - 5, ' '), 1.0f },
        { "8192 bytes with a byte-order mark", bom + "1.250" + std::string (8192 - 8, ' '), 1.25f },
        { "8193 bytes with a byte-order mark", bom + "1.250" + std::string (8193 - 8, ' '), 1.0f },
        { "inf", "inf", 1.0f },
        { "byte-order mark and -Infinity", bom + "-Infinity", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UiScaleFile::read (scratch.write ("ui_scale.txt", c.bytes)), c.scale) << c.what;
}

TEST (EditorFilesCheck, OnlyARegularScaleFileIsRead)
{
    ScratchFolder scratch ("editor-files");
    const auto target = scratch.write ("stored.txt", "1.5");
    const auto link = scratch.folder.getChildFile ("link.txt");
    // Fatal, because without the link the read below would only test a missing file.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The stored 1.5 is not the fallback of 1.0, so this passes only if the target was really
    // read.
    EXPECT_EQ (UiScaleFile::read (link), 1.5f) << "a link to a regular file is that file";

    const auto folder = scratch.folder.getChildFile ("folder");
    folder.createDirectory();
    EXPECT_EQ (UiScaleFile::read (folder), 1.0f);

    // The FIFO carries the name of a scale file, so that only its type can give it away.
    const auto fifo = makeFifo (scratch.folder, "ui_scale.txt");
    const auto outcome = readBesideFifo (fifo, [fifo] { return UiScaleFile::read (fifo); });
    EXPECT_FALSE (outcome.blocked) << "reading a FIFO waited for a writer";
    EXPECT_EQ (outcome.value, 1.0f);
}

namespace
{
    // Also the template for the rows with one replaced attribute, so each attribute has to keep
    // the form name="value".
    const std::string songElement = "<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>\r\n";

    // A SONG document edited by hand: a comment and line breaks between the
    // attributes, the comment padded so that the whole is `size` bytes.
    std::string handEditedSong (size_t size)
    {
        // Head and tail together take 77 + 88 = 165 bytes, which is the smallest size this
        // function can build. Below that, the unsigned subtraction for the padding would wrap
        // round and the resize would fail.
        const std::string head = declaration + "<!-- the song of the last session; ";
        const std::string tail = " -->\r\n"
                                 "<SONG\r\n"
                                 "    tempo=\"97.5\"\r\n"
                                 "    tuning=\"432\"\r\n"
                                 "    keyRoot=\"10\"\r\n"
                                 "    major=\"0\"\r\n"
                                 "/>\r\n\r\n";
        std::string padding;
        // Grows in steps of three until the size is reached or passed, then the resize cuts the
        // excess. For 1205 bytes the padding must be 1040: the loop stops at 1041 and one byte is
        // dropped. The padding must not contain two hyphens in a row, which XML forbids inside a
        // comment.
        while (head.size() + padding.size() + tail.size() < size)
            padding += "la ";
        padding.resize (size - head.size() - tail.size());
        return head + padding + tail;
    }
}

TEST (EditorFilesCheck, LastSongFilesTable)
{
    ScratchFolder scratch ("editor-files");
    const std::string bom = b ({ 0xef, 0xbb, 0xbf });

    SongSettings written; // the song of songElement
    written.tempo = 97.5;
    written.tuning = 432;
    written.keyRoot = 10;
    written.keyMajor = false;
    // A song read from the file is expected as not applied; the document has no attribute for it.
    written.applied = false;
    const SongSettings defaults; // 120, 440, A minor, not applied

    const auto hand1205 = handEditedSong (1205);
    // The sizes are checked before the table is built, because the rows at 8192 and 8193 bytes
    // test the limit only if the documents have exactly those lengths.
    ASSERT_EQ (hand1205.size(), 1205u);
    const auto hand8192 = handEditedSong (8192);
    ASSERT_EQ (hand8192.size(), 8192u);
    const auto hand8193 = handEditedSong (8193);
    ASSERT_EQ (hand8193.size(), 8193u);

    struct SongFileCase
    {
        const char* what;
        std::string bytes;
        SongSettings song;
    };

    // The written song with one attribute's text replaced.
    const auto withAttribute = [] (const std::string& name, const std::string& text)
    {
        auto element = songElement;
        // Finds the first character behind the opening quote; the next line replaces up to the
        // closing one. For tempo the name is found at 6, so start is 6 + 5 + 2 = 13, the closing
        // quote is at 17, and the four characters of 97.5 are exchanged. The name must be present
        // in songElement, as the result of find is not checked.
        const auto start = element.find (name + "=\"") + name.size() + 2;
        element.replace (start, element.find ('"', start) - start, text);
        return declaration + element;
    };
    // Starts from the written song, so that the mode and the applied flag stay as they are and a
    // row names only the three numbers.
    const auto song = [&written] (double tempo, int tuning, int keyRoot)
    {
        auto s = written;
        s.tempo = tempo;
        s.tuning = tuning;
        s.keyRoot = keyRoot;
        return s;
    };
    // Long enough to overflow any number type, yet short enough for the file limit: the document
    // around them takes about 100 bytes, so these rows reach the number parsing and are not
    // refused for their size. In the row with zeros in front, 975 stands 5003 places behind the
    // point, and the exponent of 5002 brings it back to 97.5.
    const std::string zeros (5000, '0'), nines (5000, '9');

    const SongFileCase cases[] = {
        { "as written", declaration + songElement, written },
        { "hand-edited, 1,205 bytes", hand1205, written },
        { "byte-order mark", bom + declaration + songElement, written },
        { "byte-order mark, no declaration", bom + songElement, written },
        { "hand-edited, exactly 8192 bytes", hand8192, written },
        { "hand-edited, 8193 bytes", hand8193, defaults },
        { "2,000 blanks after the element", declaration + songElement + std::string (2000, ' '), written },
        { "byte-order mark twice", bom + bom + declaration + songElement, defaults },
        // Numbers of any length: overflow is not finite, so 120; underflow is 0,
        // held at 50; integers saturate (2147483647 mod 12 = 7, -2147483648
        // mod 12 = -8, so 4) and only 432 is a tuning.
        { "tempo with a huge exponent", withAttribute ("tempo", "1e99999999999"), song (120.0, 432, 10) },
        { "tempo with a huge negative exponent", withAttribute ("tempo", "-1e99999999999"), song (120.0, 432, 10) },
        { "tempo that underflows", withAttribute ("tempo", "1e-99999999999"), song (50.0, 432, 10) },
        { "tempo of 5001 digits", withAttribute ("tempo", "1" + zeros), song (120.0, 432, 10) },
        { "tempo after 5000 zeros", withAttribute ("tempo", "0." + zeros + "975e5002"), song (97.5, 432, 10) },
        { "tuning of 5000 nines", withAttribute ("tuning", nines), song (97.5, 440, 10) },
        { "key root of 5000 nines", withAttribute ("keyRoot", nines), song (97.5, 432, 7) },
        { "key root of minus 5000 nines", withAttribute ("keyRoot", "-" + nines), song (97.5, 432, 4) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LastSongFile::read (scratch.write ("last-song.xml", c.bytes)), c.song) << c.what;
}

// The last-song reader must treat links, folders and FIFOs as the scale reader does, with the
// default song as its fallback.
TEST (EditorFilesCheck, OnlyARegularLastSongFileIsRead)
{
    ScratchFolder scratch ("editor-files");
    const SongSettings defaults;

    const auto target = scratch.write ("stored.xml", declaration + songElement);
    const auto link = scratch.folder.getChildFile ("link.xml");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The tempo alone is enough to tell the stored song from the default one, which has 120.
    EXPECT_EQ (LastSongFile::read (link).tempo, 97.5) << "a link to a regular file is that file";

    const auto folder = scratch.folder.getChildFile ("folder");
    folder.createDirectory();
    EXPECT_EQ (LastSongFile::read (folder), defaults);

    const auto fifo = makeFifo (scratch.folder, "last-song.xml");
    // The callable returns the song itself, so the outcome carries both whether the read waited
    // and what it gave.
    const auto outcome = readBesideFifo (fifo, [fifo] { return LastSongFile::read (fifo); });
    EXPECT_FALSE (outcome.blocked) << "reading a FIFO waited for a writer";
    EXPECT_EQ (outcome.value, defaults);
}
