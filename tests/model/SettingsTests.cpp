// The settings file: one object per process, written through at once, with
// a file that is not ours kept aside instead of being overwritten.

#include "model/Settings.h"
#include "model/UserPresetsReader.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
// Spelt out by hand instead of being taken from the settings code, so a changed location fails the
// first test below.
juce::File settingsFile()
{
    return torva::test::home().getChildFile (".config/Orlu DSP/TORVA-52/settings.xml");
}

// What another process would see: the file parsed afresh from disk.
juce::String valueOnDisk (const juce::String& key)
{
    // Parsing the file again goes round the values held in memory by the settings object, so a
    // write that has not been saved cannot pass.
    auto xml = juce::parseXML (settingsFile());

    // The two marker texts keep a missing file, a missing key and a key stored with an empty value
    // apart in a failure message.
    if (xml == nullptr)
        return "<no file>";

    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == key)
            return e->getStringAttribute ("val");

    return "<absent>";
}
} // namespace

// Needs a home without a settings file. Asking for the object and reading through it must work on
// defaults alone.
TEST (Settings, theSettingsFileLivesInTheConfigFolderAndIsNotCreatedAtStartUp)
{
    auto* settings = torva::settings::get();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings, torva::settings::get());
    EXPECT_EQ (settings->getFile(), settingsFile());
    EXPECT_EQ (torva::settings::defaultFolder(), settingsFile().getParentDirectory());

    // Checked after get(), since making the object is the step that could have created the file.
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_TRUE (settings->getBoolValue ("checkForUpdates", true));
    EXPECT_EQ (settings->getValue ("lastUpdateCheck", "0"), "0");
}

// No test step calls save: each value is looked up on disk straight after setValue returns.
TEST (Settings, eachWriteIsOnDiskAtOnceAndLeavesNoTemporaryFile)
{
    auto* settings = torva::settings::get();

    // The value contains a line break, which has to survive being stored in an XML attribute.
    settings->setValue ("recentPresets", "F:Vocal Lift\nU:My Bass");
    EXPECT_EQ (valueOnDisk ("recentPresets"), "F:Vocal Lift\nU:My Bass");

    settings->setValue ("showHiddenPresets", true);
    // A bool is stored as the text "1" or "0", not as "true" or "false".
    EXPECT_EQ (valueOnDisk ("showHiddenPresets"), "1");

    settings->setValue ("recentPresets", "F:Other");
    EXPECT_EQ (valueOnDisk ("recentPresets"), "F:Other");

    // Hidden files are listed as well, because the flag that leaves them out is not given, so a
    // dotted temporary file would also be counted.
    const auto files = settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0], settingsFile());
}

// The fallback is false for each spelling, so only the key that was really written can answer
// true. containsKey then shows that the other spelling is absent, not stored as false.
TEST (Settings, keyNamesAreCaseSensitive)
{
    auto* settings = torva::settings::get();
    settings->setValue ("firstRunGuideDone", true);

    EXPECT_TRUE (settings->getBoolValue ("firstRunGuideDone", false));
    EXPECT_FALSE (settings->getBoolValue ("FirstRunGuideDone", false));
    EXPECT_FALSE (settings->getBoolValue ("firstrunguidedone", false));
    EXPECT_FALSE (settings->containsKey ("FIRSTRUNGUIDEDONE"));
}

TEST (Settings, anObjectMadeAfterShutdownReleasedTheOldOneReadsTheDisk)
{
    torva::settings::get()->setValue ("updateUrl", "https://first.invalid/u.json");

    // Another writer changes the file while this process holds its object.
    {
        auto options = juce::PropertiesFile::Options();
        // A negative delay turns automatic saving off, so the explicit save() below is what puts
        // the second value on disk.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile other (settingsFile(), options);
        other.setValue ("updateUrl", "https://second.invalid/u.json");
        ASSERT_TRUE (other.save());
    }

    // What framework shutdown does: the releaser deletes the object.
    juce::DeletedAtShutdown::deleteAll();

    auto* fresh = torva::settings::get();
    // Reading the second address also shows that the old object did not write its own stale value
    // back while being deleted.
    EXPECT_EQ (fresh->getValue ("updateUrl"), "https://second.invalid/u.json");

    // The fresh object is released again at the next shutdown, and a third
    // one once more reads what the second wrote.
    fresh->setValue ("updateUrl", "https://third.invalid/u.json");
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_EQ (torva::settings::get()->getValue ("updateUrl"), "https://third.invalid/u.json");
}

TEST (Settings, aScopedUseHoldsOffTheReleaseUntilItEnds)
{
    std::atomic<bool> released { false };
    juce::WaitableEvent inUse;

    // The job holds the settings for its whole body. The main thread starts the release during the
    // job's sleep, and must stay blocked until the second write is done and the scope ends.
    std::thread job ([&]
    {
        torva::settings::ScopedUse settings;
        settings->setValue ("lastUpdateCheck", "1234");
        inUse.signal();
        // Gives the main thread time to enter deleteAll while the scope is still open. Without the
        // pause both writes could finish before the release begins, and nothing would be tested.
        juce::Thread::sleep (100);
        // Still the live object: the release waits for this scope to end.
        settings->setValue ("lastUpdateCheck", released ? "released too early" : "5678");
    });

    // The release may start only once the job holds the settings. This is a non-fatal check
    // because returning here would destroy a joinable thread, which ends the process.
    EXPECT_TRUE (inUse.wait (10000)) << "the job never took the settings";
    juce::DeletedAtShutdown::deleteAll();
    // Set only after deleteAll has returned. If the release waited for the job, the job still saw
    // false and wrote "5678".
    released = true;
    job.join();

    EXPECT_EQ (valueOnDisk ("lastUpdateCheck"), "5678");
}

// A file that cannot be read as our settings is moved aside whole and the
// settings start from defaults; the next write does not destroy it.
struct UnreadableCase
{
    const char* name;
    const char* content; // nullptr: a folder stands where the file should be
};

// Found by the test framework through the argument's type, so failures show the case name instead
// of the raw bytes of the struct.
void PrintTo (const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableSettingsFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P (UnreadableSettingsFile, isKeptAsideAndReplacedByDefaults)
{
    const auto& c = GetParam();
    const auto file = settingsFile();
    // Asking for the settings creates nothing on disk, so the folder has to be made before a file
    // can be planted in it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());

    if (c.content == nullptr)
    {
        ASSERT_TRUE (file.createDirectory().wasOk());
    }
    else
    {
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, "\n"));
    }

    // Must come after the file has been planted, because the object reads the disk when it is
    // made.
    auto* settings = torva::settings::get();
    EXPECT_TRUE (settings->getBoolValue ("checkForUpdates", true));
    // Together with the line above this shows that true came from the fallback. The plain text
    // case has "checkForUpdates=0" in its content, which must not be picked up.
    EXPECT_FALSE (settings->containsKey ("checkForUpdates"));

    const auto aside = file.getSiblingFile ("settings.xml.unreadable");
    ASSERT_TRUE (aside.exists());

    // The folder case has no text to compare, so only the existence of the moved item is checked
    // for it.
    if (c.content != nullptr)
    {
        EXPECT_EQ (aside.loadFileAsString(), juce::String (c.content));
    }

    settings->setValue ("checkForUpdates", false);
    // For the folder case this also shows that the path is free again, since a file can now be
    // written and parsed there.
    EXPECT_EQ (valueOnDisk ("checkForUpdates"), "0");
    EXPECT_TRUE (aside.exists());
}

// The cases differ in how far they get: no XML at all, XML that breaks off, sound XML with the
// wrong root, and the right root behind a document type declaration. The last lambda turns the
// case name into the test name, so names must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (
    Settings, UnreadableSettingsFile,
    ::testing::Values (
        UnreadableCase { "plainText", "checkForUpdates=0\n" },
        UnreadableCase { "truncatedXml", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"a\" val=" },
        UnreadableCase { "otherRoot", "<?xml version=\"1.0\"?>\n<SETTINGS/>\n" },
        UnreadableCase { "entityExpansion",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]>\n"
                         "<PROPERTIES><VALUE name=\"x\" val=\"&a;\"/></PROPERTIES>\n" },
        UnreadableCase { "externalEntity",
                         "<?xml version=\"1.0\"?>\n<!doctype P SYSTEM \"/etc/passwd\">\n<PROPERTIES/>\n" },
        UnreadableCase { "folderInTheWay", nullptr }),
    [] (const ::testing::TestParamInfo<UnreadableCase>& p) { return std::string (p.param.name); });

// The counterpart of the cases above: an XML declaration, a blank line and CR LF line ends are no
// reason to move a file aside.
TEST (Settings, aReadableFileIsReadAndNotMovedAside)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                       "  <VALUE name=\"checkForUpdates\" val=\"0\"/>\r\n"
                                       "  <VALUE name=\"hiddenPresets\" val=\"A&#10;B\"/>\r\n"
                                       "</PROPERTIES>\r\n"));

    auto* settings = torva::settings::get();
    EXPECT_FALSE (settings->getBoolValue ("checkForUpdates", true));
    // The character reference &#10; in the file is decoded into a real line break.
    EXPECT_EQ (settings->getValue ("hiddenPresets"), "A\nB");
    EXPECT_FALSE (file.getSiblingFile ("settings.xml.unreadable").exists());
}
