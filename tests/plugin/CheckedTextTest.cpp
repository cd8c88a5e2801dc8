/*
 * Runs tables of byte strings and files through CheckedText::isValidUtf8 and
 * CheckedText::readSmallTextFile and compares the results with values fixed by hand. The first
 * half hands raw byte ranges to the validator; the second builds real files, links, a socket and a
 * FIFO in a scratch folder and reads them under a byte limit. A refused read must return false and
 * also leave the output string as it was, so the file tests fill it with a marker beforehand. Rows
 * are checked with non-fatal expectations that print the row's description, so one failing row
 * does not hide those after it.
 */
#include "plugin/CheckedText.h"

#include "support/FifoRead.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    struct Utf8Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };

    // Takes unsigned char so that values from 0x80 up can stand in the braces without a narrowing
    // error where char is signed. The length comes from the list, so nothing depends on a
    // terminator.
    std::string b (std::initializer_list<unsigned char> list)
    {
        return std::string (list.begin(), list.end());
    }

    // The rows sit on both sides of the UTF-8 range limits. E0 A0 80 decodes to 0x20 << 6 =
    // U+0800, the lowest value that needs three bytes, while E0 80 AF would give 0x2F, which fits
    // in one byte and so is overlong. F4 8F BF BF is U+10FFFF; F4 90 80 80 would be U+110000, one
    // past the last code point. A zero byte is refused too, and those rows pass an explicit length
    // because a plain literal would end at the zero.
    const Utf8Case utf8Cases[] = {
        { "empty", "", true },
        { "plain ASCII", "<PARAMETERS a=\"1\"/>", true },
        { "two-byte e acute", b ({ 'c', 0xc3, 0xa9 }), true },
        { "three-byte middle dot", b ({ 0xc2, 0xb7, 0xe2, 0x80, 0x93 }), true },
        { "lowest three-byte without overlong, U+0800", b ({ 0xe0, 0xa0, 0x80 }), true },
        { "last before the surrogates, U+D7FF", b ({ 0xed, 0x9f, 0xbf }), true },
        { "first after the surrogates, U+E000", b ({ 0xee, 0x80, 0x80 }), true },
        { "lowest four-byte, U+10000", b ({ 0xf0, 0x90, 0x80, 0x80 }), true },
        { "highest code point, U+10FFFF", b ({ 0xf4, 0x8f, 0xbf, 0xbf }), true },

        { "lone two-byte lead at the end", b ({ 'a', 'b', 0xc3 }), false },
        { "lone three-byte lead at the end", b ({ 'a', 0xe2 }), false },
        { "0xF4 followed by nothing", b ({ 0xf4 }), false },
        { "0xF4 at the end of a quoted attribute", std::string ("<A b=\"") + b ({ 0xf4 }), false },
        { "run of 0xFF", b ({ 'x', 0xff, 0xff, 0xff, 0xff }), false },
        { "0xFE", b ({ 0xfe }), false },
        { "0xF5 lead", b ({ 0xf5, 0x80, 0x80, 0x80 }), false },
        { "stray continuation byte", b ({ 'a', 0x80, 'b' }), false },
        { "lead followed by ASCII", b ({ 0xc3, 'a' }), false },
        { "overlong slash, C0 AF", b ({ 0xc0, 0xaf }), false },
        { "overlong C1 BF", b ({ 0xc1, 0xbf }), false },
        { "overlong slash, E0 80 AF", b ({ 0xe0, 0x80, 0xaf }), false },
        { "overlong four-byte, F0 80 80 AF", b ({ 0xf0, 0x80, 0x80, 0xaf }), false },
        { "high surrogate, ED A0 80", b ({ 0xed, 0xa0, 0x80 }), false },
        { "low surrogate, ED BF BF", b ({ 0xed, 0xbf, 0xbf }), false },
        { "above U+10FFFF, F4 90 80 80", b ({ 0xf4, 0x90, 0x80, 0x80 }), false },
        { "three-byte sequence cut after two bytes", b ({ 'a', 0xe2, 0x80 }), false },
        { "four-byte sequence cut after three bytes", b ({ 0xf0, 0x9f, 0x98 }), false },
        { "four-byte sequence with a bad last byte", b ({ 0xf0, 0x9f, 0x98, 'x' }), false },
        { "embedded zero", std::string ("ab\0cd", 5), false },
        { "zero at the end", std::string ("ab\0", 3), false },
    };
}

TEST (CheckedText, Utf8Table)
{
    for (const auto& c : utf8Cases)
    {
        // A buffer of exactly the text's size, so that AddressSanitizer sees any
        // read past its end.
        std::unique_ptr<unsigned char[]> exact (new unsigned char[c.bytes.size() + (c.bytes.empty() ? 1 : 0)]);
        // No terminator is copied, so a validator that looked for one, or for the missing tail of
        // a cut sequence, would step outside the allocation. The empty row gets a one-byte buffer
        // but still passes length 0.
        std::copy (c.bytes.begin(), c.bytes.end(), exact.get());

        EXPECT_EQ (CheckedText::isValidUtf8 (exact.get(), c.bytes.size()), c.valid) << c.what;
    }
}

// Bytes behind the given length must not complete a sequence. The text is 'a', E2 80 93, 'b':
// length 2 ends after E2 and length 3 after 80, both inside the three-byte sequence, while length
// 4 ends right behind it.
TEST (CheckedText, ASequenceCutByTheRangeIsInvalidEvenWhenItsBytesFollow)
{
    const auto text = b ({ 'a', 0xe2, 0x80, 0x93, 'b' });
    EXPECT_TRUE (CheckedText::isValidUtf8 (text.data(), text.size()));
    EXPECT_FALSE (CheckedText::isValidUtf8 (text.data(), 2));
    EXPECT_FALSE (CheckedText::isValidUtf8 (text.data(), 3));
    EXPECT_TRUE (CheckedText::isValidUtf8 (text.data(), 4));
    // An empty range counts as valid even with a null pointer, so the length has to be looked at
    // before the pointer is read.
    EXPECT_TRUE (CheckedText::isValidUtf8 (nullptr, 0));
}

namespace
{
    struct FileCase
    {
        const char* what;
        juce::File file;
        // Counted in bytes of the file, not in characters: the row with x, C2 B7, y has three
        // characters and needs a limit of 4.
        size_t maxBytes;
        bool ok;
        juce::String expected; // the text read, or the untouched output
    };
}

namespace
{
    // The target is given as a full path, so the link does not depend on the folder it lies in.
    // The target need not exist, since symlink stores the path unchecked; the dangling link is
    // made that way.
    juce::File makeSymlink (const juce::File& folder, const char* name, const juce::File& to)
    {
        const auto link = folder.getChildFile (name);
        // The call fails if the name is already taken, so each link in a folder needs a name of
        // its own.
        EXPECT_EQ (::symlink (to.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << name;
        return link;
    }

    // A Unix domain socket bound to a name in the folder; the name outlives the
    // descriptor.
    juce::File makeSocket (const juce::File& folder, const char* name)
    {
        const auto file = folder.getChildFile (name);
        const auto path = file.getFullPathName().toStdString();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The path array is short and of fixed size; strictly less leaves room for the terminator.
        // ASSERT_LT would not compile here, because it returns without a value and this function
        // returns a file.
        EXPECT_LT (path.size(), sizeof (address.sun_path)) << "socket path too long";
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);

        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        EXPECT_GE (fd, 0);
        // Binding is what creates the name in the file system. No listen call is needed, as
        // nothing connects to the socket.
        EXPECT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0) << name;
        ::close (fd);
        return file;
    }

    const std::string bom = "\xef\xbb\xbf";
}

TEST (CheckedText, ReadSmallTextFileTable)
{
    ScratchFolder scratch ("checked-text");
    // Different from the empty string on purpose: reading an empty file succeeds with "", and a
    // refusal has to be told apart from that.
    const juce::String untouched ("untouched");

    const auto eightBytes = scratch.write ("eight.txt", "1.250000");
    const auto utf8 = scratch.write ("utf8.txt", b ({ 'x', 0xc2, 0xb7, 'y' }));
    const auto withBom = scratch.write ("bom.txt", bom + "1.25\n"); // 8 bytes
    const auto folder = scratch.folder.getChildFile ("folder");
    folder.createDirectory();

    // The files, links and socket are created while this table is initialised, so they all exist
    // before the first read and must not share a name. The limit is inclusive: eight.txt holds 8
    // bytes and passes at 8 but not at 7, and bom.txt has 3 + 5 = 8 bytes and behaves the same.
    // The literal "1\0" "2" is split because \02 would be taken as one octal escape.
    const FileCase cases[] = {
        { "missing file", scratch.folder.getChildFile ("missing.txt"), 64, false, untouched },
        { "a folder", scratch.folder, 64, false, untouched },
        { "exactly maxBytes", eightBytes, 8, true, "1.250000" },
        { "maxBytes + 1", eightBytes, 7, false, untouched },
        { "far over maxBytes", eightBytes, 2, false, untouched },
        { "maxBytes of zero, non-empty file", eightBytes, 0, false, untouched },
        { "empty file", scratch.write ("empty.txt", ""), 16, true, "" },
        { "valid multi-byte text", utf8, 4, true, juce::String::fromUTF8 ("x\xc2\xb7y") },
        { "lone lead byte at the end", scratch.write ("lead.txt", b ({ '1', '.', 0xf4 })), 64, false, untouched },
        { "run of 0xFF", scratch.write ("ff.txt", b ({ 0xff, 0xff, 0xff })), 64, false, untouched },
        { "overlong slash", scratch.write ("overlong.txt", b ({ 0xc0, 0xaf })), 64, false, untouched },
        { "embedded zero", scratch.write ("zero.txt", std::string ("1\0" "2", 3)), 64, false, untouched },

        // A leading byte-order mark is not text, but its bytes count.
        { "byte-order mark, exactly maxBytes", withBom, 8, true, "1.25\n" },
        { "byte-order mark, one over maxBytes", withBom, 7, false, untouched },
        { "byte-order mark alone", scratch.write ("bom-only.txt", bom), 3, true, "" },
        { "two byte-order marks: the second is text", scratch.write ("bom2.txt", bom + bom + "a"), 64, true,
          juce::String::fromUTF8 ("\xef\xbb\xbf" "a") },
        { "byte-order mark after text stays", scratch.write ("bom-late.txt", "a" + bom), 64, true,
          juce::String::fromUTF8 ("a\xef\xbb\xbf") },
        { "byte-order mark cut short", scratch.write ("bom-cut.txt", "\xef\xbb" "1.25"), 64, false, untouched },

        // Only regular files are read; a symbolic link is what it points to.
        { "link to a regular file", makeSymlink (scratch.folder, "link-file", eightBytes), 64, true, "1.250000" },
        { "link to a regular file, over maxBytes", makeSymlink (scratch.folder, "link-long", eightBytes), 7, false, untouched },
        { "link to a folder", makeSymlink (scratch.folder, "link-folder", folder), 64, false, untouched },
        { "dangling link", makeSymlink (scratch.folder, "link-none", scratch.folder.getChildFile ("none")), 64, false, untouched },
        { "a character device", juce::File ("/dev/null"), 64, false, untouched },
        { "a socket", makeSocket (scratch.folder, "socket"), 64, false, untouched },
        { "no file at all", juce::File(), 64, false, untouched },
    };

    for (const auto& c : cases)
    {
        // Set again for each row, so that text left by an earlier successful read cannot be
        // mistaken for this row's result.
        juce::String out = untouched;
        EXPECT_EQ (CheckedText::readSmallTextFile (c.file, c.maxBytes, out), c.ok) << c.what;
        EXPECT_EQ (out, c.expected) << c.what;
    }
}

// Opening a FIFO for reading normally waits until something opens it for writing, so a plain open
// would hang. It is tried directly and through a link, because a check of the link alone would not
// reveal what lies behind it.
TEST (CheckedText, AFifoIsNotAFileAndNeverBlocksTheRead)
{
    ScratchFolder scratch ("checked-text");
    const auto fifo = makeFifo (scratch.folder, "fifo.txt");
    const auto link = makeSymlink (scratch.folder, "link-fifo.txt", fifo);

    for (const auto& file : { fifo, link })
    {
        // The FIFO itself is the first argument in both rounds, even when the callable reads the
        // link that leads to it.
        const auto outcome = readBesideFifo (fifo, [file]
        {
            juce::String out ("untouched");
            const bool ok = CheckedText::readSmallTextFile (file, 64, out);
            return std::make_pair (ok, out);
        });

        EXPECT_FALSE (outcome.blocked) << file.getFileName() << ": the read waited for a writer";
        EXPECT_FALSE (outcome.value.first) << file.getFileName();
        EXPECT_EQ (outcome.value.second, juce::String ("untouched")) << file.getFileName();
    }
}
