#pragma once

// A temporary folder for tests that read files: created empty, removed with
// everything in it when the test ends. Files are written byte for byte, so a
// test can hand a reader exactly the damaged bytes it means.
//
// The folder is made with a unique name in one step: CTest runs test
// processes side by side, and two that picked the same free name would share
// one folder and delete it under each other.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

struct ScratchFolder
{
    explicit ScratchFolder (const char* prefix = "scratch")
        : folder (makeUniqueFolder (prefix))
    {
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    // Replaces any file of that name.
    juce::File write (const char* name, const std::string& bytes) const
    {
        auto f = folder.getChildFile (name);
        f.deleteFile();
        if (bytes.empty())
            f.create(); // replaceWithData deletes the file when given no bytes
        else
            f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    const juce::File folder;

private:
    static juce::File makeUniqueFolder (const char* prefix)
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile (juce::String (prefix) + "-XXXXXX")
                        .getFullPathName()
                        .toStdString();
        if (::mkdtemp (path.data()) == nullptr)
            return {};
        return juce::File (path);
    }
};

// A file's bytes as they are on disk.
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return "<unreadable>";
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// Every name below a folder, hidden ones too, so that a temporary file left
// anywhere shows.
inline juce::StringArray namesBelow (const juce::File& root)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (root));
    names.sort (false);
    return names;
}
