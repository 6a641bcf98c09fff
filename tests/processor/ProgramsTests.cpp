// Programs over the factory presets, preset loading as one undo step, user
// preset files that cannot be trusted, and the recent list.

#include "StateTestKit.h"

#include "model/PresetLists.h"
#include "model/UserPresets.h"

#include <gtest/gtest.h>

#include <thread>

using namespace torva::test;
using Programs = FreshHome;

namespace
{
const char* const sessionIds[] { "os", "osRender", "tracking", "scExt", "scListen",
                                 "scale", "delta", "tolerance", "unitSerial", "stereoEdit" };

// The folder is created first because a fresh home may not have it. An existing file of the same
// name is replaced, so a loop can reuse one name with new content. The file name without its
// extension becomes the preset name.
juce::File writeUserPreset (const juce::String& name, const juce::String& content)
{
    const auto folder = torva::presets::userDirectory();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".torva52");
    file.replaceWithText (content);
    return file;
}

// loadPreset takes one index over two lists, the factory presets first and the user presets after
// them. With 90 factory presets, the first user file has index 90.
int userIndexOf (TorvaProcessor& p, const juce::File& file)
{
    p.refreshUserPresets();
    const auto position = p.userPresets.indexOf (file);
    // Adding the count to a failed lookup would give 90 - 1 = 89, a valid factory preset, so -1 is
    // passed on as it is.
    return position < 0 ? -1 : factoryCount() + position;
}
} // namespace

TEST_F (Programs, theProgramsAreTheDefaultFollowedByTheFactoryPresetsNamedByCategoryAndName)
{
    TorvaProcessor p;
    const auto& factory = torva::presets::factory();

    EXPECT_EQ (p.getNumPrograms(), 91);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // Program 0 is the default, so program n stands for factory entry n - 1: program 1 is entry 0
    // and program 90 is entry 89.
    for (int program = 1; program <= 90; ++program)
    {
        const auto& preset = factory[static_cast<size_t> (program - 1)];
        EXPECT_EQ (p.getProgramName (program), juce::String (preset.category) + " - " + preset.name);
    }

    // 91 is the first number past the end. The smallest int checks that the range test comes
    // before the subtraction of 1, which would overflow.
    for (const auto outside : { -1, 91, 1000, std::numeric_limits<int>::min() })
        EXPECT_TRUE (p.getProgramName (outside).isEmpty()) << outside;
}

TEST_F (Programs, aProgramOutsideTheListIsIgnored)
{
    TorvaProcessor p;
    hostSet (p, "input", 40.0f);
    const auto before = allValues (p);

    for (const auto outside : { -1, 91, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (outside);
        // -1 means that no request is waiting, so a refused number is not parked for a later load
        // either.
        EXPECT_EQ (p.pendingProgram.load(), -1) << outside;
        EXPECT_EQ (p.currentPreset, -1) << outside;
        EXPECT_EQ (allValues (p), before) << outside;
    }
}

// The test runs on the message thread, where the load happens inside the call, so no pending
// update has to be handled before the checks. Program 1 gives preset index 0, and program 0 gives
// index -1.
TEST_F (Programs, aProgramChosenOnTheMessageThreadLoadsItsFactoryPresetAtOnce)
{
    TorvaProcessor p;
    p.setCurrentProgram (1);

    EXPECT_EQ (p.currentPreset, 0);
    EXPECT_EQ (p.getCurrentProgram(), 1);
    EXPECT_EQ (p.presetName.get(), torva::presets::factory()[0].name);

    p.setCurrentProgram (0);
    EXPECT_EQ (p.currentPreset, -1);
    EXPECT_EQ (p.presetName.get(), "Default");
}

TEST_F (Programs, ofTwoRequestsFromAnotherThreadOnlyTheLaterOneIsLoaded)
{
    TorvaProcessor p;

    // Off the message thread a request is only noted in pendingProgram, which holds one number, so
    // 6 replaces 3. Joining the thread makes sure both requests are in before the update is
    // handled.
    std::thread host ([&p] {
        p.setCurrentProgram (3);
        p.setCurrentProgram (6);
    });
    host.join();

    EXPECT_EQ (p.currentPreset, -1) << "nothing is loaded off the message thread";

    p.handleUpdateNowIfNeeded();

    EXPECT_EQ (p.getCurrentProgram(), 6);
    // A factory load adds a recent entry, so this list shows what really ran: program 6 is entry
    // 5, and a load of program 3 would have left entry 2 here as well.
    EXPECT_EQ (torva::presets::recentPresets(),
               juce::StringArray ("F:" + torva::presets::factory()[5].name))
        << "the earlier request never loaded";
}

TEST_F (Programs, theDefaultProgramWhileAUserPresetIsLoadedChangesNothing)
{
    TorvaProcessor p;
    const auto file = writeUserPreset ("Mine", "<TORVA52PRESET input=\"33\"/>");
    p.loadPreset (userIndexOf (p, file));
    // A user preset has no program number of its own and reports 0, the same as the default. A
    // host that sends back the number it was given must not wipe the loaded preset.
    ASSERT_EQ (p.getCurrentProgram(), 0);

    hostSet (p, "output", 3.0f);
    p.setCurrentProgram (0);

    EXPECT_FLOAT_EQ (plainOf (p, "output"), 3.0f);
    EXPECT_EQ (p.presetName.get(), "Mine");
}

TEST_F (Programs, aPresetLoadIsExactlyOneUndoStepAndUndoingItRestoresEveryParameter)
{
    for (const int preset : { 0, 17, 45, 89 })
    {
        TorvaProcessor p;
        moveEveryParameter (p, preset + 1);
        // copyState writes parameter values still waiting into the tree. Without it the moves
        // above could be recorded after the history is cleared and end up in the same undo step as
        // the load.
        p.apvts.copyState();
        p.undoManager.clearUndoHistory();
        const auto before = allValues (p);

        p.loadPreset (preset);
        ASSERT_NE (allValues (p), before) << preset;

        ASSERT_TRUE (p.undoManager.undo()) << preset;
        // One undo must use up the whole history; a load split over two steps would leave one
        // here.
        EXPECT_FALSE (p.undoManager.canUndo()) << preset;

        const auto after = allValues (p);
        const auto ids = allIds (p);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_FLOAT_EQ (after[i], before[i]) << ids[i] << " after undoing preset " << preset;
    }
}

TEST_F (Programs, aLoadSetsThePresetsValuesOverTheDefaultsAndLeavesSessionParametersAlone)
{
    TorvaProcessor p;
    // Moving everything first lets a missed reset to the default show up as well as a touched
    // session parameter.
    moveEveryParameter (p, 7);

    std::vector<float> sessionBefore;
    for (const auto* id : sessionIds)
        sessionBefore.push_back (param (p, id).getValue());

    const auto& preset = torva::presets::factory()[30];
    p.loadPreset (30);

    for (size_t i = 0; i < std::size (sessionIds); ++i)
        EXPECT_EQ (param (p, sessionIds[i]).getValue(), sessionBefore[i]) << sessionIds[i];

    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);

        if (torva::presets::isSessionParameter (ranged.paramID))
            continue;

        auto expected = ranged.convertFrom0to1 (ranged.getDefaultValue());
        for (const auto& [id, value] : preset.values)
            if (ranged.paramID == id)
                expected = value;

        // The expected value goes to normalised form and back, as the parameter's own value does,
        // so that snapping and rounding in the range affect both sides alike.
        EXPECT_FLOAT_EQ (plainOf (p, ranged.paramID), ranged.convertFrom0to1 (ranged.convertTo0to1 (expected)))
            << ranged.paramID;
    }
}

TEST_F (Programs, aUserPresetFileLoadsItsParametersAndIgnoresEverythingElse)
{
    TorvaProcessor p;
    hostSet (p, "os", 2.0f);
    hostSet (p, "noise", 1.0f);

    // The root tag is in lower case and is still accepted. The number 1e999 is larger than a
    // double can hold, so it must be caught before the range limit turns it into the maximum.
    const auto file = writeUserPreset ("Odd Numbers",
                                       "<torva52preset input=\"  30.5abc\" output=\"nan\" attack=\"1e999\""
                                       " release=\"-5\" mix=\"abc\" os=\"0\" presetCategory=\"Drums\""
                                       " unknown=\"3\"/>");
    p.loadPreset (userIndexOf (p, file));

    EXPECT_EQ (p.presetName.get(), "Odd Numbers");
    EXPECT_FLOAT_EQ (plainOf (p, "input"), 30.5f) << "leading number of the text";
    EXPECT_FLOAT_EQ (plainOf (p, "output"), param (p, "output").convertFrom0to1 (param (p, "output").getDefaultValue()))
        << "a value that is not a number keeps the default";
    EXPECT_FLOAT_EQ (plainOf (p, "attack"), param (p, "attack").convertFrom0to1 (param (p, "attack").getDefaultValue()))
        << "an overflowing value keeps the default";
    EXPECT_FLOAT_EQ (plainOf (p, "release"), param (p, "release").getNormalisableRange().start)
        << "a finite value outside the range is limited to it";
    EXPECT_FLOAT_EQ (plainOf (p, "mix"), 0.0f) << "text without a number reads as 0";
    EXPECT_FLOAT_EQ (plainOf (p, "os"), 2.0f) << "session parameters are never read from a file";
    EXPECT_FLOAT_EQ (plainOf (p, "noise"), 0.0f) << "parameters the file lacks return to their defaults";

    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST_F (Programs, malformedHostileOrForeignPresetFilesChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String content;
    };

    // Several cases carry input 40, so a partly read file would show in the values. The large file
    // is well formed under the right root, which leaves its size as the only ground for refusal.
    // The nested one would take a parser that recurses once per level 100,000 calls deep.
    const std::vector<Case> cases {
        { "empty file", "" },
        { "not XML", "input=40 output=3" },
        { "truncated", "<?xml version=\"1.0\"?>\r\n<TORVA52PRES" },
        { "foreign root", "<OTHERPRESET input=\"40\"/>" },
        { "external entity",
          "<!DOCTYPE TORVA52PRESET [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><TORVA52PRESET input=\"&x;\"/>" },
        { "entity expansion",
          "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><TORVA52PRESET input=\"40\" x=\"&b;\"/>" },
        { "too large", "<TORVA52PRESET input=\"40\" pad=\"" + juce::String::repeatedString ("x", 1100000) + "\"/>" },
        { "deeply nested", juce::String::repeatedString ("<a>", 100000) + "<TORVA52PRESET input=\"40\"/>" },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        p.loadPreset (3);
        const auto before = allValues (p);
        // The recent list is not part of the processor, so the snapshot is taken after preset 3
        // has entered it.
        const auto recentBefore = torva::presets::recentPresets();
        ChangeCounter changes (p.presetChanged);
        const auto changesBefore = changes.delivered();

        const auto file = writeUserPreset ("Bad", c.content);
        p.loadPreset (userIndexOf (p, file));

        EXPECT_EQ (allValues (p), before) << c.what;
        EXPECT_EQ (p.currentPreset, 3) << c.what;
        EXPECT_EQ (p.presetName.get(), torva::presets::factory()[3].name) << c.what;
        EXPECT_EQ (torva::presets::recentPresets(), recentBefore) << c.what;
        EXPECT_EQ (changes.delivered(), changesBefore) << c.what;

        file.deleteFile();
    }
}

TEST_F (Programs, anIndexOutsideTheCombinedListIsIgnored)
{
    TorvaProcessor p;
    hostSet (p, "input", 40.0f);
    const auto before = allValues (p);

    // The middle value is the first index past the last user preset.
    for (const auto index : { -1, factoryCount() + p.userPresets.size(), std::numeric_limits<int>::max() })
    {
        p.loadPreset (index);
        EXPECT_EQ (allValues (p), before) << index;
        EXPECT_EQ (p.currentPreset, -1) << index;
    }

    EXPECT_TRUE (torva::presets::recentPresets().isEmpty());
}

TEST_F (Programs, theRecentListKeepsTheTenNewestWithoutDuplicatesAndFactoryApartFromUser)
{
    TorvaProcessor p;
    const auto& factory = torva::presets::factory();

    p.loadPreset (2);
    p.loadPreset (2);
    EXPECT_EQ (torva::presets::recentPresets(), juce::StringArray ("F:" + factory[2].name));

    // Eleven different presets, 0 to 10, go into a list of ten. The oldest, 0, drops out, and
    // preset 2, already listed, moves to its new place without a second entry.
    for (int i = 0; i < 11; ++i)
        p.loadPreset (i);

    juce::StringArray expected;
    for (int i = 10; i >= 1; --i)
        expected.add ("F:" + factory[static_cast<size_t> (i)].name);
    EXPECT_EQ (torva::presets::recentPresets(), expected);

    // A user file that bears a factory preset's name is a preset of its own.
    const auto file = writeUserPreset (factory[10].name, "<TORVA52PRESET input=\"20\"/>");
    p.loadPreset (userIndexOf (p, file));

    const auto recent = torva::presets::recentPresets();
    ASSERT_EQ (recent.size(), 10);
    // The prefix keeps the two apart: U for a user file, F for a factory preset. The new entry
    // goes to the front and pushes out the oldest, so the size stays at ten.
    EXPECT_EQ (recent[0], "U:" + factory[10].name);
    EXPECT_EQ (recent[1], "F:" + factory[10].name);
}

TEST_F (Programs, theDefaultLoadResetsEverythingButTheSessionParametersWithoutARecentEntry)
{
    TorvaProcessor p;
    // This load makes the one recent entry that the last check counts; the default load must add
    // none.
    p.loadPreset (5);
    hostSet (p, "os", 0.0f);
    hostSet (p, "input", 44.0f);

    p.loadDefaultPreset();

    EXPECT_EQ (p.currentPreset, -1);
    EXPECT_EQ (p.presetName.get(), "Default");
    EXPECT_FLOAT_EQ (plainOf (p, "os"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, "input"), param (p, "input").convertFrom0to1 (param (p, "input").getDefaultValue()));
    EXPECT_EQ (torva::presets::recentPresets().size(), 1);
}
