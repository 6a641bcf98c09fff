/*
 * Appends time-stamped lines to a size-limited log and shortens paths for reports. Each write lets
 * the settings migration finish, then holds one mutex through folder creation, rotation and
 * append, so threads in this process cannot interleave lines or rotate twice. The file is opened
 * and closed per line.
 */
#include "model/Log.h"

#include "model/Settings.h"

#include <mutex>

namespace torva::support
{
namespace
{
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

juce::File rotatedLog (const juce::File& folder, int generation)
{
    return folder.getChildFile ("torva." + juce::String (generation) + ".log");
}
} // namespace

juce::File logFolder()
{
    return torva::settings::defaultFolder().getChildFile ("logs");
}

void log (const juce::String& text)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S ");
    const auto line = stamp + text.replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ') + "\n";
    // UTF-8 bytes without the terminator, the unit of both the size limit and the write.
    const auto lineBytes = static_cast<juce::int64> (line.getNumBytesAsUTF8());

    // Creating the log folder creates the settings folder, which must not
    // exist before the old settings folder has been copied over.
    torva::settings::migrateLegacyFolders();

    const std::lock_guard<std::mutex> guard (lock());

    const auto folder = logFolder();

    if (! folder.createDirectory().wasOk())
        return;

    const auto current = folder.getChildFile ("torva.log");

    // A missing file counts as 0 bytes. At 1048500 bytes, a 76-byte line still fits; 77 bytes
    // rotate.
    if (current.getSize() + lineBytes > maxLogFileBytes)
    {
        // Oldest first, so generation 1 is moved on before the current log takes its name.
        rotatedLog (folder, 2).deleteFile();
        rotatedLog (folder, 1).moveFileTo (rotatedLog (folder, 2));
        current.moveFileTo (rotatedLog (folder, 1));
    }

    // Starts at the end of an existing file. Destroyed before the guard, so buffered bytes are
    // flushed under the lock.
    juce::FileOutputStream out (current, 16384);

    if (out.openedOk())
        out.write (line.toRawUTF8(), static_cast<size_t> (lineBytes));
}

juce::String anonymisedPath (const juce::File& file)
{
    struct Base
    {
        juce::File::SpecialLocationType location;
        const char* replacement;
    };

    // The first match wins, so home, which usually contains the other two, comes last.
    static constexpr Base bases[] = {
        { juce::File::userApplicationDataDirectory, "~/.config" },
        { juce::File::userDocumentsDirectory, "~/Documents" },
        { juce::File::userHomeDirectory, "~" },
    };

    const auto path = file.getFullPathName();

    for (const auto& base : bases)
    {
        const auto basePath = juce::File::getSpecialLocation (base.location).getFullPathName();

        if (basePath.isNotEmpty() && path.startsWithIgnoreCase (basePath))
            return base.replacement + path.substring (basePath.length());
    }

    return file.getFileName();
}
} // namespace torva::support
