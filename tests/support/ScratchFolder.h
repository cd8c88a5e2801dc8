#pragma once

// A temporary folder for tests that read files: created empty, removed with
// everything in it when the test ends. Files are written byte for byte, so a
// test can hand a reader exactly the damaged bytes it means.

#include <juce_core/juce_core.h>

#include <string>

struct ScratchFolder
{
    explicit ScratchFolder (const char* prefix = "scratch")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "", false))
    {
        folder.createDirectory();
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
