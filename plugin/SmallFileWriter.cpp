#include "plugin/SmallFileWriter.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace SmallFileWriter
{
    namespace
    {
        // A name no one else picks: hidden, so that a folder listing does not
        // show it in the moment it exists, with the process id and a random part
        // so that writers in other processes never collide.
        juce::File temporaryBeside (const juce::File& target)
        {
            const auto unique = juce::String::toHexString ((juce::int64) ::getpid()) + "-"
                              + juce::String::toHexString (juce::Random().nextInt64());
            return target.getSiblingFile ("." + target.getFileName() + "-" + unique + ".tmp");
        }

        bool writeAll (int fd, const char* data, size_t numBytes)
        {
            while (numBytes > 0)
            {
                const ssize_t written = ::write (fd, data, numBytes);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                data += written;
                numBytes -= (size_t) written;
            }

            return true;
        }

        // Writes the bytes through a descriptor of a new file and closes it.
        bool writeAndClose (int fd, const void* data, size_t numBytes)
        {
            // Flushed to the disk before the rename, so that a crash right after
            // it cannot leave an empty file under the target's name.
            const bool ok = writeAll (fd, static_cast<const char*> (data), numBytes) && ::fsync (fd) == 0;
            return ::close (fd) == 0 && ok;
        }
    }

    bool replace (const juce::File& target, const void* data, size_t numBytes, RenameFunction rename)
    {
        if (target == juce::File() || (data == nullptr && numBytes > 0) || rename == nullptr)
            return false;

        const auto folder = target.getParentDirectory();
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;

        const auto temporary = temporaryBeside (target);
        const auto temporaryPath = temporary.getFullPathName();

        // O_EXCL: never write through a file or link that is already there (and
        // so never remove one that is not ours below).
        const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0)
            return false;

        if (! writeAndClose (fd, data, numBytes))
        {
            ::unlink (temporaryPath.toRawUTF8());
            return false;
        }

        if (rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            ::unlink (temporaryPath.toRawUTF8());
            return false;
        }

        return true;
    }
}
