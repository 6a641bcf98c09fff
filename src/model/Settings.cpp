#include "model/Settings.h"

#include "model/UserPresetsReader.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace torva::settings
{
namespace
{
// The settings file is small; anything near this size is not ours.
constexpr juce::int64 maxSettingsFileBytes = 1024 * 1024;

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings";
    o.filenameSuffix = ".xml";
    o.folderName = juce::String (makerFolder) + "/" + productFolder;
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

// The framework's default file lands directly in the home folder here, so
// the path is built from the options under the application-data folder.
juce::File fileFor (const juce::PropertiesFile::Options& o)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (o.folderName)
        .getChildFile (o.applicationName + o.filenameSuffix);
}

juce::CriticalSection& lock()
{
    static juce::CriticalSection cs;
    return cs;
}

std::unique_ptr<juce::PropertiesFile>& instance()
{
    static std::unique_ptr<juce::PropertiesFile> file;
    return file;
}

// A file the framework cannot read would come up as defaults and be
// overwritten by the next change; moved aside, the user's values survive for
// support. The framework's own parser is never given a file that declares
// entities (it follows and expands them).
void setAsideIfUnreadable (const juce::File& file)
{
    if (! file.exists() && ! file.isSymbolicLink())
        return;

    if (auto xml = torva::presets::readBoundedXml (file, maxSettingsFileBytes))
        if (xml->hasTagName ("PROPERTIES"))
            return;

    file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false));
}

class Releaser : public juce::DeletedAtShutdown
{
public:
    static bool& armed()
    {
        static bool flag = false;
        return flag;
    }

    ~Releaser() override
    {
        const juce::ScopedLock sl (lock());
        instance().reset();
        armed() = false;
    }
};
} // namespace

juce::PropertiesFile* get()
{
    const juce::ScopedLock sl (lock());
    auto& file = instance();

    if (file == nullptr)
    {
        migrateLegacyFolders();
        const auto o = options();
        const auto path = fileFor (o);
        setAsideIfUnreadable (path);
        file = std::make_unique<juce::PropertiesFile> (path, o);
    }

    if (! Releaser::armed() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        Releaser::armed() = true;
        new Releaser(); // owned by the framework's shutdown list
    }

    return file.get();
}

juce::File defaultFolder()
{
    return fileFor (options()).getParentDirectory();
}

ScopedUse::ScopedUse()
{
    lock().enter();
    file = get();
}

ScopedUse::~ScopedUse()
{
    lock().exit();
}
} // namespace torva::settings
