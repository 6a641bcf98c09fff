#pragma once

// A folder nothing can be written into for as long as the guard lives, also
// when the tests run as root (who ignores the write bits): the write bits go
// off, and where the process may set it, the file system's immutable flag
// goes on. Both are undone when the guard ends, so the temporary home can be
// cleared.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torva::test
{
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
    {
        ::chmod (path(), 0555);

        if (writable())
            immutable = setImmutable (true);
    }

    ~ReadOnlyFolder()
    {
        if (immutable)
            setImmutable (false);

        ::chmod (path(), 0755);
    }

    /** False when neither way could keep this process from writing there;
        a test then skips, saying why. */
    bool holds() const { return ! writable(); }

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }

    bool writable() const
    {
        const auto probe = folder.getChildFile (".write-probe").getFullPathName();
        const auto fd = ::open (probe.toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY, 0600);

        if (fd < 0)
            return false;

        ::close (fd);
        ::unlink (probe.toRawUTF8());
        return true;
    }

    bool setImmutable (bool on) const
    {
        const auto fd = ::open (path(), O_RDONLY | O_DIRECTORY);

        if (fd < 0)
            return false;

        int flags = 0;
        auto done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;
};
} // namespace torva::test
