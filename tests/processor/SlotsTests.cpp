// Unit slots A to D and user preset saving.

#include "StateTestKit.h"

#include "model/UserPresets.h"
#include "support/ReadOnlyFolder.h"

#include <gtest/gtest.h>

using namespace torva::test;
using Slots = FreshHome;

TEST_F (Slots, switchingSlotsKeepsEachSlotsSettingsAndEachSwitchIsOneUndoStep)
{
    TorvaProcessor p;
    p.undoManager.clearUndoHistory();
    const auto original = allValues (p);

    p.selectSlot (1);
    EXPECT_EQ (p.activeSlot.load(), 1);
    EXPECT_EQ (allValues (p), original) << "a slot used for the first time copies the live settings";
    // Leaving a slot stores its snapshot and entering an unused one fills it, so a single switch
    // makes both valid.
    EXPECT_TRUE (p.slots[0].isValid());
    EXPECT_TRUE (p.slots[1].isValid());

    // Session parameters travel with the slot.
    hostSet (p, "input", 41.0f);
    hostSet (p, "os", 0.0f);
    hostSet (p, "tolerance", 2.0f);
    // Parameter changes reach the state tree with a delay, and copyState writes the pending ones
    // into it. Doing so before the history is cleared keeps these three edits from turning up
    // later as undo steps of their own.
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();
    const auto changed = allValues (p);

    p.selectSlot (0);
    EXPECT_EQ (allValues (p), original);

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FALSE (p.undoManager.canUndo()) << "the switch is one step";
    EXPECT_EQ (allValues (p), changed);

    ASSERT_TRUE (p.undoManager.redo());
    // The redo put slot A's values back first. Without it the live values would already equal the
    // changed ones, and switching to B would prove nothing.
    p.selectSlot (1);
    EXPECT_EQ (allValues (p), changed);
}

TEST_F (Slots, slotNumbersOutsideTheFourAreClampedAndTheActiveKeyDoesNothing)
{
    struct Case
    {
        int from, requested, expectedActive;
    };

    // Clamping comes before the comparison with the active slot: -3 becomes 0, which is already
    // active in the first row, so that call must do nothing, just like 1 to 1.
    const Case cases[] { { 0, -3, 0 }, { 0, 7, 3 }, { 2, std::numeric_limits<int>::max(), 3 },
                         { 3, std::numeric_limits<int>::min(), 0 }, { 1, 1, 1 } };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        // The slot is set directly and not through selectSlot, which would already have taken a
        // snapshot and spoiled the check below.
        p.activeSlot.store (c.from);
        // Level match is on so that a switch would arm the timer; a due time of 0 then shows that
        // no switch took place.
        p.levelMatchAB.store (true);

        p.selectSlot (c.requested);

        EXPECT_EQ (p.activeSlot.load(), c.expectedActive) << c.requested;

        if (c.expectedActive == c.from)
        {
            EXPECT_FALSE (p.slots[static_cast<size_t> (c.from)].isValid()) << "no snapshot taken";
            EXPECT_EQ (p.slotMatchDueMs, 0.0) << "no level match armed";
        }
    }
}

TEST_F (Slots, aSwitchArmsTheLevelMatchOnlyWhileItIsOn)
{
    for (const bool levelMatch : { true, false })
    {
        TorvaProcessor p;
        p.levelMatchAB.store (levelMatch);
        p.engine.outputLevelDbfs.store (-17.5f);
        // A leftover due time makes both outcomes visible: it must be replaced when level match is
        // on and cleared when it is off.
        p.slotMatchDueMs = 12345.0;

        // The due time is the moment of the switch plus 500 ms. That moment is known only to lie
        // between these two readings, so the check uses both as bounds.
        const auto before = juce::Time::getMillisecondCounterHiRes();
        p.selectSlot (2);
        const auto after = juce::Time::getMillisecondCounterHiRes();

        // The level before the switch is noted in both cases, whether or not a match follows.
        EXPECT_EQ (p.slotSwitchRefDb, -17.5f);

        if (levelMatch)
        {
            EXPECT_GE (p.slotMatchDueMs, before + 500.0);
            EXPECT_LE (p.slotMatchDueMs, after + 500.0);
        }
        else
        {
            EXPECT_EQ (p.slotMatchDueMs, 0.0) << "a switch without level match clears a pending match";
        }
    }
}

TEST_F (Slots, copyingAToBCopiesTheSettingsAndTheTrimAndAppliesThemWhenBIsActive)
{
    struct Case
    {
        bool aUsedBefore;
        bool bActive;
    };

    for (const auto& c : { Case { false, false }, Case { true, false }, Case { true, true } })
    {
        TorvaProcessor p;

        if (c.aUsedBefore)
        {
            hostSet (p, "input", 36.0f);
            // Leaving A stores its snapshot with input 36. B is now active, and the further switch
            // to slot 2 makes it inactive again for the second case.
            p.selectSlot (1); // A keeps input 36
            if (! c.bActive)
                p.selectSlot (2);
        }

        // The live input now differs from the 36 stored in A, which shows where the copy comes
        // from. In the first case A is active and has no snapshot, so the live 22 is copied.
        hostSet (p, "input", 22.0f);
        p.slotTrimDb[0].store (2.5f);

        p.copySlot (0, 1);

        const auto expectedInput = c.aUsedBefore ? 36.0 : 22.0;
        ASSERT_TRUE (p.slots[1].isValid());
        EXPECT_NEAR (static_cast<double> (p.slots[1]["input"]), expectedInput, 1.0e-6);
        EXPECT_EQ (p.slotTrimDb[1].load(), 2.5f);
        // Only an active B changes what is heard: in the third case the live input goes from 22 to
        // 36, in the second it stays at 22 on slot 2.
        EXPECT_NEAR (plainOf (p, "input"), c.bActive ? 36.0f : 22.0f, 1.0e-4f) << "B active " << c.bActive;
    }
}

TEST_F (Slots, theActiveSlotKeepsStoredValuesThatStillMatch)
{
    TorvaProcessor p;
    juce::ValueTree base { "SLOT" };
    // The text has more digits than a float can hold. Compared at float precision it still matches
    // the live parameter, so the snapshot keeps the text and loses no digits to a round trip.
    base.setProperty ("input", "28.123456789012345", nullptr);
    base.setProperty ("output", 3.0, nullptr);
    hostSet (p, "input", 28.123456789012345f);
    hostSet (p, "output", 5.0f);

    const auto snapshot = p.snapshotParameters (base);

    EXPECT_EQ (snapshot["input"], juce::var ("28.123456789012345")) << "kept as stored, text and all";
    EXPECT_EQ (static_cast<double> (snapshot["output"]), 5.0) << "a moved parameter is taken afresh";
    // The base holds two properties, but the snapshot must have one for each parameter.
    EXPECT_EQ (snapshot.getNumProperties(), p.getParameters().size());
}

TEST_F (Slots, savingAUserPresetWritesALegalFileInThePresetFolder)
{
    struct Case
    {
        juce::String name;
        juce::String expectedName; // empty: check only that it is legal
    };

    // Between them the names hold path separators, a leading tilde, which JUCE reads as the home
    // folder, a way out of the folder, control characters, and 300 two-byte letters, 600 bytes in
    // all.
    const std::vector<Case> cases {
        { "  Warm Bus  ", "Warm Bus" },
        { "Kick: in/out?", "" },
        { "~root", "" },
        { "../../escape", "" },
        { juce::String ("bell") + juce::String::charToString (7) + "tab\tend", "" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300), "" },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        ChangeCounter changes (p.presetChanged);

        ASSERT_TRUE (p.saveUserPreset (c.name)) << c.name;

        const auto name = p.presetName.get();
        const auto file = torva::presets::userDirectory().getChildFile (name + ".torva52");

        if (c.expectedName.isNotEmpty())
        {
            EXPECT_EQ (name, c.expectedName);
        }

        EXPECT_TRUE (file.existsAsFile()) << name;
        // getChildFile resolves separators and "..", so a name that kept them would give a file
        // with another parent.
        EXPECT_EQ (file.getParentDirectory(), torva::presets::userDirectory()) << name;
        EXPECT_FALSE (name.startsWith ("~")) << name;
        EXPECT_FALSE (name.containsAnyOf ("/\\:?*\"<>|")) << name;
        for (const auto ch : name)
            EXPECT_GE (static_cast<int> (ch), 32) << name;
        // The limit counts UTF-8 bytes, not characters: 200 bytes hold at most 100 of the accented
        // letters. That leaves room for the extension under the usual 255-byte limit on file
        // names.
        EXPECT_LE (static_cast<int> (name.getNumBytesAsUTF8()), 200) << name;
        // Preset numbers run through the factory presets first and then the user list. Files from
        // earlier cases stay in the folder, so the position is looked up and not assumed.
        EXPECT_EQ (p.currentPreset, factoryCount() + p.userPresets.indexOf (file)) << name;
        EXPECT_EQ (changes.delivered(), 1) << name;
    }
}

TEST_F (Slots, aNameThatIsOnlyBlanksOrDotsSavesNothing)
{
    TorvaProcessor p;

    for (const auto* name : { "", "   ", "\t \n", ".", "..", "...", " . . ", "~..", "/" })
    {
        EXPECT_FALSE (p.saveUserPreset (name)) << name;
        EXPECT_EQ (p.presetName.get(), "Default");
        EXPECT_EQ (p.currentPreset, -1);
    }

    EXPECT_TRUE (torva::presets::userPresetFiles().isEmpty());
    // Either no folder or an empty one will do, as the test doesn't demand that a refused save
    // leaves the folder uncreated.
    const auto folder = torva::presets::userDirectory();
    EXPECT_TRUE (! folder.exists() || folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        << "no hidden dot-file either";
}

TEST_F (Slots, aSaveIntoAFolderThatCannotBeWrittenFailsAndLeavesTheOldFileWhole)
{
    TorvaProcessor p;
    hostSet (p, "input", 12.0f);
    ASSERT_TRUE (p.saveUserPreset ("Mine"));
    torva::presets::UserMeta meta;
    meta.description = "First";
    const auto file = torva::presets::userDirectory().getChildFile ("Mine.torva52");
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));
    const auto before = file.loadFileAsString();
    // Moving to another preset first means that a failed save which still took over the name or
    // number would be noticed.
    p.loadPreset (4);
    hostSet (p, "input", 30.0f);

    ReadOnlyFolder locked (torva::presets::userDirectory());

    // A process running as root, for example, is not stopped by folder permissions, and then the
    // failure can't be provoked.
    if (! locked.holds())
        GTEST_SKIP() << "this process can write into any folder";

    ChangeCounter changes (p.presetChanged);
    const auto changesBefore = changes.delivered();

    // "Mine" would replace an existing file and "Other" would create one; both must fail without
    // touching the current preset.
    for (const auto* name : { "Mine", "Other" })
    {
        EXPECT_FALSE (p.saveUserPreset (name)) << name;
        EXPECT_EQ (p.currentPreset, 4) << name;
        EXPECT_EQ (p.presetName.get(), torva::presets::factory()[4].name) << name;
    }

    meta.description = "Second";
    EXPECT_FALSE (torva::presets::writeUserMeta (file, meta));

    EXPECT_EQ (changes.delivered(), changesBefore);
    EXPECT_EQ (file.loadFileAsString(), before);
    // The count includes any temporary file a failed save might leave behind.
    EXPECT_EQ (torva::presets::userDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing written beside it";
}

TEST_F (Slots, aSavedFileHoldsTheFiftyEightPresetParametersAndLoadsBackExactly)
{
    TorvaProcessor p;
    moveEveryParameter (p, 11);
    const auto saved = allValues (p);
    ASSERT_TRUE (p.saveUserPreset ("Everything"));

    const auto xml = juce::parseXML (torva::presets::userDirectory().getChildFile ("Everything.torva52"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TORVA52PRESET");
    // The count is fixed on purpose: adding or removing a preset parameter means changing this
    // number too.
    EXPECT_EQ (xml->getNumAttributes(), 58);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_FALSE (torva::presets::isSessionParameter (xml->getAttributeName (i))) << xml->getAttributeName (i);

    // A second instance has none of the saved values in memory, so they can only come from the
    // file. Its list must be refreshed before loading, and factoryCount() is then the number of
    // the first user preset, the only one here.
    TorvaProcessor other;
    other.refreshUserPresets();
    other.loadPreset (factoryCount());

    const auto loaded = allValues (other);
    const auto ids = allIds (p);
    // The values and ids are matched by position. Session parameters are left out because the file
    // doesn't hold them.
    for (size_t i = 0; i < saved.size(); ++i)
    {
        if (! torva::presets::isSessionParameter (ids[i]))
        {
            EXPECT_EQ (loaded[i], saved[i]) << ids[i];
        }
    }
}

TEST_F (Slots, savingOverADescribedPresetKeepsItsDescriptionAndOneListEntry)
{
    TorvaProcessor p;
    ASSERT_TRUE (p.saveUserPreset ("Described"));
    const auto file = torva::presets::userDirectory().getChildFile ("Described.torva52");

    torva::presets::UserMeta meta;
    meta.category = "Drums";
    meta.tags = juce::StringArray { "punchy", "room" };
    meta.description = "Loud room";
    // The description is written straight to the file, behind the processor's back, so the second
    // save must pick it up from there to keep it.
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));

    hostSet (p, "input", 44.0f);
    ASSERT_TRUE (p.saveUserPreset ("Described"));

    const auto reread = torva::presets::readUserMeta (file);
    EXPECT_EQ (reread.category, "Drums");
    EXPECT_EQ (reread.tags, meta.tags);
    EXPECT_EQ (reread.description, "Loud room");
    EXPECT_EQ (p.userPresets.size(), 1);
    // The settings must be the new ones, which shows that the file was really rewritten and not
    // just left alone.
    EXPECT_NEAR (juce::parseXML (file)->getDoubleAttribute ("input"), 44.0, 1.0e-4);
}
