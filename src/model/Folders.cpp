#include "model/Folders.h"

#include <mutex>

#include <sys/stat.h>

namespace torva::settings
{
namespace
{
enum class EntryKind { missing, link, folder, regular, special };

// lstat, not stat: the kind of the entry itself, so that a link is seen as a
// link and never followed by the copy.
EntryKind kindOf (const juce::File& f)
{
    struct stat info {};

    if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return EntryKind::missing;

    if (S_ISLNK (info.st_mode)) return EntryKind::link;
    if (S_ISDIR (info.st_mode)) return EntryKind::folder;
    if (S_ISREG (info.st_mode)) return EntryKind::regular;
    return EntryKind::special;
}

bool copyFileWhole (const juce::File& from, const juce::File& to)
{
    // A short write (full disk, file size limit) must count as a failure: the
    // framework's copy does not always notice it, so the sizes are compared.
    return from.copyFileTo (to) && to.getSize() == from.getSize();
}

bool copyTree (const juce::File& from, const juce::File& to)
{
    if (! to.createDirectory().wasOk())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (from, false, "*",
                                                             juce::File::findFilesAndDirectories,
                                                             juce::File::FollowSymlinks::no))
    {
        const auto child = entry.getFile();
        const auto target = to.getChildFile (child.getFileName());

        switch (kindOf (child))
        {
            case EntryKind::folder:
                if (! copyTree (child, target))
                    return false;
                break;

            case EntryKind::regular:
                if (! copyFileWhole (child, target))
                    return false;
                break;

            case EntryKind::missing:
            case EntryKind::link:
            case EntryKind::special:
                // Links may loop or point anywhere; pipes and devices would
                // block the copy. None of them is user data worth carrying.
                break;
        }
    }

    return true;
}

void migrateBase (const juce::File& base)
{
    migrateFolder (base.getChildFile (legacyMakerFolder).getChildFile (productFolder),
                   base.getChildFile (makerFolder).getChildFile (productFolder));
}
} // namespace

juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (makerFolder)
        .getChildFile (productFolder);
}

void migrateLegacyFolders()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        migrateBase (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
        migrateBase (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    });
}

void migrateFolder (const juce::File& from, const juce::File& to)
{
    // An existing target, even a dangling link or a plain file, is the
    // user's: never merged into or replaced.
    if (kindOf (to) != EntryKind::missing)
        return;

    if (! from.isDirectory())
        return;

    const auto parent = to.getParentDirectory();
    parent.createDirectory();

    const auto partial = parent.getChildFile ("." + to.getFileName() + ".partial");

    // Left over from a copy that failed part-way: it was never renamed into
    // place, so it holds nothing the user relies on.
    if (kindOf (partial) != EntryKind::missing)
        partial.deleteRecursively (false);

    if (copyTree (from, partial) && partial.moveFileTo (to))
        return;

    partial.deleteRecursively (false);
}
} // namespace torva::settings
