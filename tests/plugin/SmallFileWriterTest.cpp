// The editor's small files are replaced in one attempt that never waits: a
// target that cannot be replaced costs one failed rename and nothing more, and
// no temporary file is ever left behind.

#include "plugin/SmallFileWriter.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

namespace
{
    // The rename seam: every call is counted; the refusing one fails the way a
    // target held by another program or marked immutable does.
    int renameCalls = 0;

    int countingRename (const char* from, const char* to)
    {
        ++renameCalls;
        return std::rename (from, to);
    }

    int refusingRename (const char*, const char*)
    {
        ++renameCalls;
        errno = EPERM;
        return -1;
    }

    bool replace (const juce::File& target, const std::string& bytes, SmallFileWriter::RenameFunction rename)
    {
        return SmallFileWriter::replace (target, bytes.data(), bytes.size(), rename);
    }
}

TEST (SmallFileWriter, ReplacesTheWholeContentWithOneRename)
{
    ScratchFolder scratch ("small-file-writer");

    struct WriteCase
    {
        const char* what;
        const char* target;   // below the scratch folder
        std::string before;   // "<none>": no file there yet
        std::string bytes;
    };

    const WriteCase cases[] = {
        { "new file", "a.txt", "<none>", "1.250" },
        { "longer content replaced by shorter", "b.txt", "0123456789\r\n", "0.700" },
        { "shorter content replaced by longer", "c.txt", "1", "<?xml version=\"1.0\"?>\r\n\r\n<SONG/>\r\n" },
        { "empty content", "d.txt", "1.500", "" },
        { "missing folder", "new/e.txt", "<none>", "2.000" },
        { "missing folders", "new/deeper/f.txt", "<none>", "1.000" },
    };

    for (const auto& c : cases)
    {
        const auto target = scratch.folder.getChildFile (c.target);
        if (c.before != "<none>")
            scratch.write (c.target, c.before);

        renameCalls = 0;
        EXPECT_TRUE (replace (target, c.bytes, &countingRename)) << c.what;
        EXPECT_EQ (renameCalls, 1) << c.what;
        EXPECT_TRUE (target.existsAsFile()) << c.what;
        EXPECT_EQ (bytesOf (target), c.bytes) << c.what;
    }

    // Nothing but the targets is left.
    EXPECT_EQ (namesBelow (scratch.folder),
               juce::StringArray ({ "a.txt", "b.txt", "c.txt", "d.txt", "new", "new/deeper", "new/deeper/f.txt", "new/e.txt" }));
}

TEST (SmallFileWriter, AFailureIsOneAttemptAndLeavesNothingBehind)
{
    ScratchFolder scratch ("small-file-writer");

    // A file where a folder should be, and a non-empty folder where the target
    // should be (a file cannot be renamed over a folder).
    scratch.write ("plain-file", "x");
    scratch.folder.getChildFile ("taken/inside").createDirectory();
    scratch.write ("locked.txt", "1.250");

    struct FailureCase
    {
        const char* what;
        juce::File target;
        SmallFileWriter::RenameFunction rename;
        int renames;          // calls of the rename step
    };

    const FailureCase cases[] = {
        { "target is a non-empty folder", scratch.folder.getChildFile ("taken"), &countingRename, 1 },
        { "target's folder is a file", scratch.folder.getChildFile ("plain-file/ui_scale.txt"), &countingRename, 0 },
        { "a folder above the target is a file", scratch.folder.getChildFile ("plain-file/Brevant/ui_scale.txt"), &countingRename, 0 },
        { "target cannot be replaced", scratch.folder.getChildFile ("locked.txt"), &refusingRename, 1 },
        { "no target", juce::File(), &countingRename, 0 },
    };

    const auto before = namesBelow (scratch.folder);

    for (const auto& c : cases)
    {
        renameCalls = 0;
        EXPECT_FALSE (replace (c.target, "1.500", c.rename)) << c.what;
        EXPECT_EQ (renameCalls, c.renames) << c.what;
        EXPECT_EQ (namesBelow (scratch.folder), before) << c.what << ": something was left behind";
    }

    EXPECT_EQ (bytesOf (scratch.folder.getChildFile ("plain-file")), "x");
    EXPECT_EQ (bytesOf (scratch.folder.getChildFile ("locked.txt")), "1.250");
    EXPECT_TRUE (scratch.folder.getChildFile ("taken/inside").isDirectory());
}

TEST (SmallFileWriter, NewFilesAreReadableByEveryoneAsTheFrameworksAre)
{
    ScratchFolder scratch ("small-file-writer");
    const auto target = scratch.folder.getChildFile ("ui_scale.txt");

    const mode_t previous = ::umask (022);
    const bool written = SmallFileWriter::replace (target, "1.250", 5);
    ::umask (previous);

    ASSERT_TRUE (written);
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0644u);
}
