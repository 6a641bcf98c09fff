// The recent, hidden and favourite preset lists: the update rules every
// writer follows, what a recent line stands for, and how the favourites file
// is read and replaced.

#include "model/PresetLists.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Writes the value past the list rules, so a test can start from blank lines, repeats or too many
// entries that an update would not leave behind.
void storeRaw (const char* key, const juce::String& value)
{
    torva::settings::get()->setValue (key, value);
}

// The marker keeps a missing key apart from an empty value; removing the last hidden name must
// leave the key present and empty.
juce::String stored (const char* key)
{
    return torva::settings::get()->getValue (key, "<absent>");
}

// Opens the same file through a second object, because the shared settings object would answer
// from memory and hide a save that never happened.
juce::String onDisk (const char* key)
{
    juce::PropertiesFile::Options o;
    // A negative delay turns off timed saving, so this reader never writes to the file it
    // inspects.
    o.millisecondsBeforeSaving = -1;
    juce::PropertiesFile fresh (torva::settings::get()->getFile(), o);
    return fresh.getValue (key, "<absent>");
}
} // namespace

TEST (PresetLists, readersSplitTheStoredLinesAndOnlyTheRecentListDropsBlankOnes)
{
    // These checks need settings that hold neither list yet, so they come before the raw writes.
    EXPECT_TRUE (torva::presets::recentPresets().isEmpty());
    EXPECT_TRUE (torva::presets::hiddenFactoryPresets().isEmpty());

    // Lines of only spaces or tabs count as blank, and the carriage return must not stay attached
    // to "U:My Bass".
    storeRaw ("recentPresets", "F:Vocal Lift\n   \n\nU:My Bass\r\n\t");
    EXPECT_EQ (torva::presets::recentPresets().joinIntoString ("|"), "F:Vocal Lift|U:My Bass");

    // The double bar in the result is the empty middle line, which this reader keeps.
    storeRaw ("hiddenPresets", "Drum Smash\n\nBass Glue");
    EXPECT_EQ (torva::presets::hiddenFactoryPresets().joinIntoString ("|"), "Drum Smash||Bass Glue");
}

struct ListUpdate
{
    enum Kind { loadFactory, loadUser, hide, unhide } kind;
    const char* name;
};

// One scenario: the starting value, the updates in order, and the exact text that must be stored
// afterwards.
struct ListCase
{
    const char* name;
    const char* key;
    const char* initial; // nullptr: key absent
    std::vector<ListUpdate> updates;
    const char* expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as ListCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo (const ListCase& c, std::ostream* os) { *os << c.name; }

class PresetListUpdate : public ::testing::TestWithParam<ListCase> {};

TEST_P (PresetListUpdate, followsTheListRulesAndIsSavedAtOnce)
{
    const auto& c = GetParam();
    // With a null start the key is never written, which is a different state from an empty list.
    if (c.initial != nullptr)
        storeRaw (c.key, c.initial);

    for (const auto& u : c.updates)
    {
        switch (u.kind)
        {
            // The flag selects the prefix of the stored line: false gives "F:" for a factory
            // preset and true gives "U:" for a user preset.
            case ListUpdate::loadFactory: torva::presets::addRecentPreset (false, u.name); break;
            case ListUpdate::loadUser:    torva::presets::addRecentPreset (true, u.name); break;
            case ListUpdate::hide:        torva::presets::setFactoryPresetHidden (u.name, true); break;
            case ListUpdate::unhide:      torva::presets::setFactoryPresetHidden (u.name, false); break;
        }
    }

    EXPECT_EQ (stored (c.key), c.expected);
    // The test never asks for a save, so this passes only if the update itself has already written
    // the file.
    EXPECT_EQ (onDisk (c.key), c.expected);
}

namespace
{
// Loaded in this order, P11 is the newest and P1 the one that drops off the end.
std::vector<ListUpdate> elevenFactoryLoads()
{
    std::vector<ListUpdate> loads;
    static const char* names[] = { "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11" };
    for (const char* n : names)
        loads.push_back ({ ListUpdate::loadFactory, n });
    return loads;
}
} // namespace

// A load removes blank lines and lines equal to the new one, puts the new one on top and cuts the
// list to ten. Twelve stored lines plus a load of "5" become F:5, F:1 to F:4 and F:6 to F:10. A
// repeat of some other line stays, which is why F:A appears twice in one result. The case names
// become test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P (
    PresetLists, PresetListUpdate,
    ::testing::Values (
        ListCase { "firstLoadStartsTheList", "recentPresets", nullptr,
                   { { ListUpdate::loadFactory, "Vocal Lift" } }, "F:Vocal Lift" },
        ListCase { "theSamePresetTwiceStaysOnceAtTheTop", "recentPresets", "F:A\nF:B",
                   { { ListUpdate::loadFactory, "B" }, { ListUpdate::loadFactory, "B" } }, "F:B\nF:A" },
        ListCase { "elevenLoadsKeepTheTenNewest", "recentPresets", nullptr, elevenFactoryLoads(),
                   "F:P11\nF:P10\nF:P9\nF:P8\nF:P7\nF:P6\nF:P5\nF:P4\nF:P3\nF:P2" },
        ListCase { "factoryAndUserPresetsOfOneNameKeepTheirOwnLines", "recentPresets", nullptr,
                   { { ListUpdate::loadFactory, "Glue" }, { ListUpdate::loadUser, "Glue" }, { ListUpdate::loadFactory, "Glue" } },
                   "F:Glue\nU:Glue" },
        ListCase { "namesMatchWithLetterCase", "recentPresets", "F:glue",
                   { { ListUpdate::loadFactory, "Glue" } }, "F:Glue\nF:glue" },
        ListCase { "blankLinesAndRepeatsInTheStoredListGo", "recentPresets", "F:A\n \nF:B\nF:A\n\n",
                   { { ListUpdate::loadUser, "C" } }, "U:C\nF:A\nF:B\nF:A" },
        ListCase { "aLongStoredListIsCutToTen", "recentPresets", "F:1\nF:2\nF:3\nF:4\nF:5\nF:6\nF:7\nF:8\nF:9\nF:10\nF:11\nF:12",
                   { { ListUpdate::loadFactory, "5" } }, "F:5\nF:1\nF:2\nF:3\nF:4\nF:6\nF:7\nF:8\nF:9\nF:10" },
        ListCase { "hidingTwiceStoresTheNameOnce", "hiddenPresets", nullptr,
                   { { ListUpdate::hide, "Drum Smash" }, { ListUpdate::hide, "Bass Glue" }, { ListUpdate::hide, "Drum Smash" } },
                   "Drum Smash\nBass Glue" },
        ListCase { "unhidingRemovesEveryEqualLine", "hiddenPresets", "A\nB\nA",
                   { { ListUpdate::unhide, "A" } }, "B" },
        ListCase { "unhidingAPresetNotHiddenOnlyDropsBlankLines", "hiddenPresets", "A\n\n  \nB",
                   { { ListUpdate::unhide, "C" } }, "A\nB" },
        ListCase { "hidingIsCaseSensitive", "hiddenPresets", "drum smash",
                   { { ListUpdate::hide, "Drum Smash" } }, "drum smash\nDrum Smash" },
        ListCase { "unhidingTheLastNameLeavesAnEmptyValue", "hiddenPresets", "A",
                   { { ListUpdate::unhide, "A" } }, "" }),
    [] (const ::testing::TestParamInfo<ListCase>& p) { return std::string (p.param.name); });

// The result is an index into factory presets followed by user files. With four factory names,
// "U:Glue" is 4 + 0 and "U:Mine" is 4 + 1; the second Glue file, at 6, is never reached. Hiding
// affects factory presets only, so "U:Glue" is found although "Glue" is hidden, and a hidden
// "F:Glue" gives -1 without turning to the user file.
TEST (PresetLists, aRecentLineStandsForTheFirstPresetOfItsKindWithThatName)
{
    const juce::StringArray factory { "Glue", "Vocal Lift", "Drum Smash", "Glue" };
    const juce::Array<juce::File> user { juce::File ("/p/Glue.torva52"), juce::File ("/p/Mine.torva52"),
                                         juce::File ("/p/Glue.torva52") };
    const juce::StringArray hidden { "Drum Smash", "Glue" };

    struct Case
    {
        const char* line;
        bool showHidden;
        int expected;
    };

    const Case cases[] = {
        { "F:Vocal Lift", false, 1 },
        { "U:Glue", false, 4 },
        { "U:Mine", false, 5 },
        { "F:Glue", true, 0 },
        { "F:Glue", false, -1 },       // both factory entries are hidden
        { "F:Drum Smash", false, -1 },
        { "F:Drum Smash", true, 2 },
        { "X:Vocal Lift", false, 1 },  // any line but "U:" names a factory preset
        { "F:vocal lift", false, -1 },
        { "U:Vocal Lift", false, -1 },
        { "F:Mine", false, -1 },
        { "U:", false, -1 },
        { "", false, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::presets::recentPresetIndex (c.line, factory, user, hidden, c.showHidden), c.expected)
            << c.line << " showHidden=" << c.showHidden;
}

TEST (PresetLists, favouritesAreReplacedWholeAndAFavouritesPathThatIsNoRegularFileGivesNoneWithoutBlocking)
{
    EXPECT_TRUE (torva::presets::favouritePresets().isEmpty()) << "no folder yet";

    ASSERT_TRUE (torva::presets::storeFavouritePresets ({ "Vocal Lift", "  My Bass " }));
    const auto file = torva::presets::userDirectory().getChildFile ("favorites.txt");
    // Lines are joined by CR LF with none after the last, and spaces around a name are kept, since
    // they may belong to it.
    EXPECT_EQ (file.loadFileAsString(), "Vocal Lift\r\n  My Bass ");
    EXPECT_EQ (torva::presets::favouritePresets(), juce::StringArray ({ "Vocal Lift", "  My Bass " }));
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file is left beside the list";

    // The path must be free first, because mkfifo fails when something already exists there.
    ASSERT_TRUE (file.deleteFile());
    // Opening a pipe for reading waits for a writer, and none ever comes here, so a reader that
    // opened it would hang the test instead of failing it.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (torva::presets::favouritePresets().isEmpty()) << "a pipe is never opened";
}
