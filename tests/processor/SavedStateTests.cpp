// The saved state: a full round trip, the exact-value rule, migrations from
// older versions, clamps, and what a restore tells the editor and the host.

#include "StateTestKit.h"

#include "model/UserPresets.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace torva::test;
using SavedState = FreshHome;

namespace
{
// Values are text, not floats, so a case can store more digits than a float holds or text such as
// 31.5 dB. Nothing is escaped, so the text must already be fit for an XML attribute.
juce::String paramChildren (const std::vector<std::pair<const char*, juce::String>>& values)
{
    juce::String text;
    for (const auto& [id, value] : values)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    return text;
}

// Builds a state by hand, so a test can leave out or distort what a real save would write. The
// attributes go into the root tag as they are given.
juce::MemoryBlock stateText (const juce::String& rootAttributes, const juce::String& children = {})
{
    return wrapState ("<TORVA " + rootAttributes + ">" + children + "</TORVA>");
}

struct HostListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }
    int programChanges = 0;
};
} // namespace

TEST_F (SavedState, aRoundTripReproducesEveryParameterPropertyControllerAndSlot)
{
    TorvaProcessor source;

    moveEveryParameter (source, 1);
    // A new instance starts in slot 0. The slots are then visited in the order 1, 3, 2 and the
    // parameters moved after each switch, so the four slots get values of their own and slot 2 is
    // active at the end.
    source.selectSlot (1);
    moveEveryParameter (source, 2);
    source.selectSlot (3);
    moveEveryParameter (source, 3);
    source.selectSlot (2);
    moveEveryParameter (source, 4);
    // Gives the trims -2, -0.75, 0.5 and 1.75, which a float holds exactly, so they can be
    // compared for equality.
    for (size_t i = 0; i < 4; ++i)
        source.slotTrimDb[i].store (static_cast<float> (i) * 1.25f - 2.0f);

    source.vuCalibration.store (3);
    source.meterMode[0].store (2);
    source.meterMode[1].store (1);
    source.levelMatchAB.store (true);
    source.outputSafety.store (true);
    source.instanceSerial.store (4242);
    source.unitChosen.store (false);
    source.tooltipsOn.store (false);
    source.voicing.store (2);
    source.uiScale.store (1.25f);
    source.advancedOpen.store (true);
    source.presetName.set ("Not A Preset");
    // The first, a middle and the last of the 128 controller numbers. In memory a binding is the
    // position of a parameter, while the saved entry names the parameter by its id.
    source.ccParam[0].store (positionOf (source, "mix"));
    source.ccParam[64].store (positionOf (source, "input"));
    source.ccParam[127].store (positionOf (source, "side2Ratio4"));

    const auto block = stateOf (source);
    TorvaProcessor copy;
    restore (copy, block);

    const auto ids = allIds (source);
    const auto expectedValues = allValues (source);
    const auto restoredValues = allValues (copy);
    // A nonlinear range maps a plain value back to its normalised value only
    // to within float rounding; the stored plain values themselves come back
    // exactly, as the byte-identical state written again below shows.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_NEAR (restoredValues[i], expectedValues[i], 1.0e-6f) << ids[i];

    EXPECT_EQ (copy.vuCalibration.load(), 3);
    EXPECT_EQ (copy.meterMode[0].load(), 2);
    EXPECT_EQ (copy.meterMode[1].load(), 1);
    EXPECT_TRUE (copy.levelMatchAB.load());
    EXPECT_TRUE (copy.outputSafety.load());
    EXPECT_EQ (copy.instanceSerial.load(), 4242);
    EXPECT_FALSE (copy.unitChosen.load());
    EXPECT_FALSE (copy.tooltipsOn.load());
    EXPECT_EQ (copy.voicing.load(), 2);
    EXPECT_EQ (copy.uiScale.load(), 1.25f);
    EXPECT_TRUE (copy.advancedOpen.load());
    EXPECT_EQ (copy.presetName.get(), "Not A Preset");
    EXPECT_EQ (copy.currentPreset, -1);
    EXPECT_EQ (copy.getMidiMappings(), source.getMidiMappings());
    EXPECT_EQ (copy.activeSlot.load(), 2);

    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (copy.slots[i].isValid()) << i;
        EXPECT_TRUE (copy.slots[i].isEquivalentTo (source.slots[i])) << i;
        EXPECT_EQ (copy.slotTrimDb[i].load(), source.slotTrimDb[i].load()) << i;
    }

    // And written again, the state is the same state.
    const auto again = stateOf (copy);
    EXPECT_EQ (again, block);
}

TEST_F (SavedState, aStoredValueWithMoreDigitsThanAFloatIsWrittenBackUntilItsParameterMoves)
{
    TorvaProcessor p;
    // A float keeps about seven significant digits, so this text cannot be rebuilt from the
    // parameter; it must be remembered as it was read.
    restore (p, stateText ("stateVersion=\"3\"", paramChildren ({ { "input", "28.123456789012345" } })));

    auto xml = stateXml (p);
    auto* input = xml->getChildByAttribute ("id", "input");
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getStringAttribute ("value"), "28.123456789012345");

    // Once the parameter moves, the remembered text no longer describes it, and the value is
    // written from the parameter.
    hostSet (p, "input", 30.0f);
    // The new document replaces the one that input points into, so the element is looked up again,
    // not reused.
    xml = stateXml (p);
    EXPECT_EQ (xml->getChildByAttribute ("id", "input")->getStringAttribute ("value"), "30.0");

    // Text that only begins with a number is kept as the number it reads as.
    restore (p, stateText ("stateVersion=\"3\"", paramChildren ({ { "input", "31.5 dB" } })));
    xml = stateXml (p);
    EXPECT_EQ (xml->getChildByAttribute ("id", "input")->getStringAttribute ("value"), "31.5");
}

TEST_F (SavedState, olderVersionsAreMigrated)
{
    // The versions tell two separate steps apart. Below version 3, scHpf2 takes the value of
    // scHpf, here 150. Below version 2, headroomAuto is set to 0 as well. A version 3 state gets
    // neither step, so scHpf2 stays at 0 and headroomAuto at 1.
    struct Case
    {
        const char* versionAttribute;
        float expectedScHpf2;
        float expectedHeadroomAuto;
    };

    // The state sets scHpf to 150 Hz; unit 2's filter and the automatic
    // headroom are missing, as they were before those parameters existed.
    const Case cases[] {
        { "", 150.0f, 0.0f },
        { "stateVersion=\"1\"", 150.0f, 0.0f },
        { "stateVersion=\"2\"", 150.0f, 1.0f },
        { "stateVersion=\"3\"", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Parameters missing from a state keep their current values, so a shared processor would
        // carry one case's result into the next.
        TorvaProcessor p;
        restore (p, stateText (c.versionAttribute, paramChildren ({ { "scHpf", "150" } })));

        EXPECT_NEAR (plainOf (p, "scHpf"), 150.0f, 0.01f) << c.versionAttribute;
        EXPECT_NEAR (plainOf (p, "scHpf2"), c.expectedScHpf2, 0.01f) << c.versionAttribute;
        EXPECT_EQ (plainOf (p, "headroomAuto"), c.expectedHeadroomAuto) << c.versionAttribute;
    }
}

TEST_F (SavedState, aStateNamingOnlySomeParametersLeavesTheOthersAtTheirCurrentValues)
{
    // The same restore runs once on the message thread and once on a thread of its own, since a
    // host may call from either.
    for (const bool onHostThread : { false, true })
    {
        TorvaProcessor p;
        hostSet (p, "os", 1.0f);
        hostSet (p, "mix", 60.0f);
        hostSet (p, "era", 3.0f);
        const auto before = allValues (p);
        // attack is listed without a value and counts as not named: it must keep its value, not
        // become 0.
        const auto block = stateText ("stateVersion=\"3\"", paramChildren ({ { "input", "40" } })
                                                            + "<PARAM id=\"attack\"/>");

        if (onHostThread)
            std::thread ([&] { restore (p, block); }).join();
        else
            restore (p, block);

        const auto after = allValues (p);
        const auto ids = allIds (p);

        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (ids[i] != "input")
            {
                EXPECT_EQ (after[i], before[i]) << ids[i] << (onHostThread ? " on a host thread" : "");
            }
        }

        EXPECT_NEAR (plainOf (p, "input"), 40.0f, 0.001f);
        EXPECT_FALSE (p.undoManager.canUndo()) << (onHostThread ? "on a host thread" : "");

        // The kept values are what the instance saves next.
        const auto xml = stateXml (p);
        ASSERT_NE (xml, nullptr);
        EXPECT_NEAR (xml->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 60.0, 1.0e-4);
        EXPECT_NEAR (xml->getChildByAttribute ("id", "os")->getDoubleAttribute ("value"), 1.0, 1.0e-9);
    }
}

TEST_F (SavedState, theRetiredSerialIsReplacedWhereverItIsStored)
{
    TorvaProcessor p;
    // The parameter and the instance property are stored separately, so each must be replaced:
    // 5252 becomes 1967 in both.
    restore (p, stateText ("stateVersion=\"3\" instanceSerial=\"5252\" unitChosen=\"1\"",
                           paramChildren ({ { "unitSerial", "5252" } })));

    EXPECT_EQ (plainOf (p, "unitSerial"), 1967.0f);
    EXPECT_EQ (p.instanceSerial.load(), 1967);

    // The neighbouring number passes unchanged, so the replacement is not applied to a range
    // around 5252.
    restore (p, stateText ("stateVersion=\"3\" instanceSerial=\"5253\"", paramChildren ({ { "unitSerial", "5253" } })));
    EXPECT_EQ (plainOf (p, "unitSerial"), 5253.0f);
    EXPECT_EQ (p.instanceSerial.load(), 5253);
}

TEST_F (SavedState, everyPerInstancePropertyIsClampedOrDefaulted)
{
    // Each row gives the attributes to restore, the member to read and the value it must then
    // have. Reading as double, with flags as 1 or 0, lets one table hold integers, floats and
    // flags.
    struct Case
    {
        const char* attributes;
        std::function<double (TorvaProcessor&)> member;
        double expected;
    };

    const auto vu = [] (TorvaProcessor& p) { return static_cast<double> (p.vuCalibration.load()); };
    const auto meter = [] (TorvaProcessor& p) { return static_cast<double> (p.meterMode[0].load()); };
    const auto meter2 = [] (TorvaProcessor& p) { return static_cast<double> (p.meterMode[1].load()); };
    const auto voicing = [] (TorvaProcessor& p) { return static_cast<double> (p.voicing.load()); };
    const auto scale = [] (TorvaProcessor& p) { return static_cast<double> (p.uiScale.load()); };
    const auto chosen = [] (TorvaProcessor& p) { return p.unitChosen.load() ? 1.0 : 0.0; };
    const auto tips = [] (TorvaProcessor& p) { return p.tooltipsOn.load() ? 1.0 : 0.0; };
    const auto match = [] (TorvaProcessor& p) { return p.levelMatchAB.load() ? 1.0 : 0.0; };
    const auto safety = [] (TorvaProcessor& p) { return p.outputSafety.load() ? 1.0 : 0.0; };
    const auto advanced = [] (TorvaProcessor& p) { return p.advancedOpen.load() ? 1.0 : 0.0; };
    const auto serial = [] (TorvaProcessor& p) { return static_cast<double> (p.instanceSerial.load()); };
    const auto active = [] (TorvaProcessor& p) { return static_cast<double> (p.activeSlot.load()); };

    // Numbers out of range move to the nearest limit: vuCalibration 7 becomes 4 and -1 becomes 0,
    // voicing 0 becomes 1, uiScale 0.5 becomes 0.75, and instanceSerial 123456 becomes 9999.
    const std::vector<Case> cases {
        { "vuCalibration=\"7\"", vu, 4 },
        { "vuCalibration=\"-1\"", vu, 0 },
        { "", vu, 0 },
        { "meterMode=\"-2\"", meter, 0 },
        { "meterMode=\"9\"", meter, 3 },
        { "meterMode2=\"4\"", meter2, 3 },
        { "voicing=\"0\"", voicing, 1 },
        { "voicing=\"9\"", voicing, 5 },
        { "", voicing, 1 },
        { "uiScale=\"0.5\"", scale, 0.75 },
        { "uiScale=\"3.0\"", scale, 2.0 },
        { "uiScale=\"1.5\"", scale, 1.5 },
        { "", scale, 1.0 },
        { "", chosen, 1 },
        { "unitChosen=\"0\"", chosen, 0 },
        { "", tips, 1 },
        { "tooltips=\"0\"", tips, 0 },
        { "", match, 0 },
        { "levelMatchAB=\"1\"", match, 1 },
        { "", safety, 0 },
        { "outputSafety=\"1\"", safety, 1 },
        { "", advanced, 0 },
        { "advancedOpen=\"1\"", advanced, 1 },
        { "instanceSerial=\"0\"", serial, 1 },
        { "instanceSerial=\"123456\"", serial, 9999 },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        // Voicing 3 and scale 1.75 are expected by no row, so a restore that left these two
        // members alone could not pass their rows.
        p.voicing.store (3);
        p.uiScale.store (1.75f);
        p.tooltipsOn.store (false);
        p.unitChosen.store (false);
        restore (p, stateText (juce::String ("stateVersion=\"3\" ") + c.attributes));
        EXPECT_EQ (c.member (p), c.expected) << c.attributes;
    }

    struct SlotCase
    {
        const char* slots;
        double expectedActive;
        size_t filledSlot;
        float expectedTrim;
    };

    // Slot numbers are limited to 0 to 3, so index 9 fills slot 3 and index -2 fills slot 0; the
    // trim of 40 is kept as it is. Without activeSlot, slot 0 is active. When an index comes
    // twice, the later entry wins, here with trim 2.
    const SlotCase slotCases[] {
        { "<SLOTS activeSlot=\"9\"><SLOT index=\"9\" trimDb=\"40\" input=\"20\"/></SLOTS>", 3, 3, 40.0f },
        { "<SLOTS activeSlot=\"-4\"><SLOT index=\"-2\" trimDb=\"-1.5\" input=\"20\"/></SLOTS>", 0, 0, -1.5f },
        { "<SLOTS><SLOT index=\"1\" trimDb=\"1\" input=\"20\"/><SLOT index=\"1\" trimDb=\"2\" input=\"30\"/></SLOTS>", 0, 1, 2.0f },
    };

    for (const auto& c : slotCases)
    {
        TorvaProcessor p;
        restore (p, stateText ("stateVersion=\"3\"", c.slots));

        EXPECT_EQ (active (p), c.expectedActive) << c.slots;
        EXPECT_EQ (p.slotTrimDb[c.filledSlot].load(), c.expectedTrim) << c.slots;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (p.slots[i].isValid(), i == c.filledSlot) << c.slots << " slot " << i;
        // index and trimDb describe the saved entry. They are taken off on reading, so they are
        // not kept among the slot's parameter values.
        EXPECT_FALSE (p.slots[c.filledSlot].hasProperty ("index"));
        EXPECT_FALSE (p.slots[c.filledSlot].hasProperty ("trimDb"));
    }
}

TEST_F (SavedState, thePresetNameFindsAFactoryPresetThenAUserPresetElseNone)
{
    TorvaProcessor probe;
    const auto factoryName = torva::presets::factory()[12].name;
    const auto folder = torva::presets::userDirectory();
    folder.createDirectory();
    // In a fresh home this is the only user preset, so its combined index is factoryCount(),
    // directly after the factory presets. The file must exist before the processors below restore
    // a name that refers to it.
    folder.getChildFile ("Mine.torva52").replaceWithText ("<TORVA52PRESET/>");

    struct Case
    {
        juce::String name;
        int expected;
    };

    // The lookup respects letter case, so mine does not find Mine.
    const std::vector<Case> cases {
        { factoryName, 12 },
        { "Mine", factoryCount() },
        { "mine", -1 },
        { "Someone else's", -1 },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        // The element class escapes the name, which may hold an apostrophe; stateText would insert
        // it unescaped.
        juce::XmlElement root ("TORVA");
        root.setAttribute ("stateVersion", 3);
        root.setAttribute ("presetName", c.name);
        restore (p, wrapState (root.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine())));
        EXPECT_EQ (p.currentPreset, c.expected) << c.name;
        // The name is kept even when no preset bears it, so the index alone shows whether the
        // lookup succeeded.
        EXPECT_EQ (p.presetName.get(), c.name);
    }
}

TEST_F (SavedState, controllerEntriesOutsideTheMapOrNamingNoParameterBindNothing)
{
    TorvaProcessor p;
    // A binding from before the restore. It is absent from the expected list, because a restore
    // replaces the whole map.
    p.ccParam[50].store (3);

    // Controller numbers run from 0 to 127, so 200, 128 and -1 are refused. The entry without a
    // number must not fall back to controller 0, and 5 names an unknown parameter. The tag name is
    // not checked: the entry called OTHER binds 127.
    restore (p, stateText ("stateVersion=\"3\"",
                           "<MIDI>"
                           "<CC number=\"200\" param=\"input\"/>"
                           "<CC number=\"128\" param=\"input\"/>"
                           "<CC number=\"-1\" param=\"input\"/>"
                           "<CC param=\"input\"/>"
                           "<CC number=\"5\" param=\"nothing\"/>"
                           "<CC number=\"7\" param=\"mix\"/>"
                           "<OTHER number=\"127\" param=\"output\"/>"
                           "</MIDI>"));

    const std::vector<std::pair<int, juce::String>> expected { { 7, "mix" }, { 127, "output" } };
    EXPECT_EQ (p.getMidiMappings(), expected);
}

TEST_F (SavedState, aRestoreLeavesNoUndoHistoryTellsTheOverlayAndTheHostButNotTheToolbar)
{
    TorvaProcessor source;
    hostSet (source, "input", 40.0f);
    const auto block = stateOf (source);

    TorvaProcessor p;
    // A gesture leaves an undo step, so the empty history below can only come from the restore.
    gestureSet (p, "output", 2.0f);
    ASSERT_TRUE (p.undoManager.canUndo());

    ChangeCounter midi (p.midiChanged);
    ChangeCounter preset (p.presetChanged);
    HostListener host;
    p.addListener (&host);

    restore (p, block);
    // The listener is declared after the processor and destroyed first, so it must be removed
    // before the scope ends.
    p.removeListener (&host);

    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (midi.delivered(), 1);
    EXPECT_EQ (preset.delivered(), 0);
    EXPECT_EQ (host.programChanges, 1);
}

// A gesture end runs under the parameter's own lock and a restore notifies
// the parameters under the parameter state's lock: a host restoring on its
// own thread while the user lets go of a control must not deadlock.
TEST_F (SavedState, aRestoreOnAHostThreadWhileGesturesEndNeverDeadlocks)
{
#if defined(__SANITIZE_THREAD__)
    // The framework's parameter state records a restore's own writes in the
    // undo manager on the restoring thread; that race is the framework's and
    // would hide the deadlock this case is about.
    GTEST_SKIP() << "not meaningful under ThreadSanitizer";
#endif

    TorvaProcessor source;
    hostSet (source, "input", 40.0f);
    const auto block = stateOf (source);

    TorvaProcessor p;
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 100; ++i)
            restore (p, block);

        done = true;
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    // The test thread lets go of a control again and again while the restores run, with output
    // going from 0 to 9 and round again.
    for (int i = 0; ! done && juce::Time::getMillisecondCounter() < deadline; ++i)
        gestureSet (p, "output", static_cast<float> (i % 10));

    if (! done)
    {
        ADD_FAILURE() << "the restore did not finish: deadlock";
        // Leaves at once without running destructors: destroying a thread that was not joined
        // would call terminate, and that thread may still be using the processor.
        std::_Exit (1); // the host thread cannot be joined
    }

    host.join();
    // The gestures move only output, so input must hold the restored 40.
    EXPECT_FLOAT_EQ (param (p, "input").convertFrom0to1 (param (p, "input").getValue()), 40.0f);
}

TEST_F (SavedState, theLogNamesTheSizeAndVersionOfEveryRestore)
{
    TorvaProcessor source;
    const auto current = stateOf (source);
    const auto old = stateText ("");

    TorvaProcessor p;
    restore (p, current);
    restore (p, old);
    restore (p, wrapState ("<torva stateVersion=\"2\"/>"));

    // The size is that of the whole block handed to the restore, not of the XML text inside it. A
    // count of 1 also rules out a restore logged twice.
    EXPECT_EQ (countLinesContaining ("state: restored (" + juce::String (current.getSize()) + " bytes, state version 3)"), 1);
    EXPECT_EQ (countLinesContaining ("state: restored (" + juce::String (old.getSize()) + " bytes, state version 1)"), 1);
    EXPECT_EQ (countLinesContaining ("state version 2)"), 1) << "the root tag is matched in any letter case";
}

TEST_F (SavedState, aFreshInstanceWritesItsActiveSlot)
{
    TorvaProcessor p;
    const auto xml = stateXml (p);
    ASSERT_NE (xml, nullptr);

    auto* slots = xml->getChildByName ("SLOTS");
    ASSERT_NE (slots, nullptr);
    EXPECT_EQ (slots->getIntAttribute ("activeSlot"), 0);
    // Slots not yet filled are left out, so a new instance writes one entry, for the slot it is
    // in.
    ASSERT_EQ (slots->getNumChildElements(), 1);
    EXPECT_EQ (slots->getChildElement (0)->getIntAttribute ("index"), 0);
    EXPECT_EQ (slots->getChildElement (0)->getDoubleAttribute ("trimDb"), 0.0);
    // One attribute for each parameter, plus index and trimDb.
    EXPECT_EQ (slots->getChildElement (0)->getNumAttributes(), p.getParameters().size() + 2);

    auto* midi = xml->getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getNumChildElements(), 0);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 3);
}

TEST_F (SavedState, aProgramLoadUnderWayWhenAHostRestoresOnItsOwnThreadNeverOutlastsTheRestore)
{
    // A plug-in wrapper that tells its host of each change the message thread
    // makes, which takes a while: a program load then lasts longer than a
    // restore.
    struct SlowHostNotice : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            // Only the message thread is slowed, so the load drags on while the restore on the
            // host thread keeps its speed.
            if (juce::MessageManager::existsAndIsCurrentThread())
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    TorvaProcessor p;
    SlowHostNotice wrapper;
    p.addListener (&wrapper);
    juce::MemoryBlock original;
    // Saved while the default is loaded, so each round must end at program 0 with the two values
    // read below.
    p.getStateInformation (original);
    const auto input = p.parameterPlain ("input");
    const auto output = p.parameterPlain ("output");

    for (int round = 0; round < 12; ++round)
    {
        std::atomic<bool> restored { false };

        // The host asks for a program, then restores the moment the message
        // thread has taken the request: the restore meets the load mid-way.
        std::thread host ([&p, &original, &restored, round] {
            p.setCurrentProgram (1 + round % 12);

            // pendingProgram falls below 0 once the message thread has taken the number, which is
            // when the restore can meet the load. A failure is noted without leaving the thread,
            // because restored must still be set or the wait below would run to its end.
            if (! torva::test::waitUntil ([&p] { return p.pendingProgram.load() < 0; }))
                ADD_FAILURE() << "the message thread never took the program request in round " << round;

            p.setStateInformation (original.getData(), static_cast<int> (original.getSize()));
            restored.store (true);
        });

        // The load runs on this thread, so its message loop must keep turning; a plain join would
        // leave the request untaken.
        EXPECT_TRUE (torva::test::pumpUntil ([&restored] { return restored.load(); }))
            << "the host's restore did not return in round " << round;
        host.join();
        // Runs any update still waiting, so a load that comes late would show in the checks.
        p.handleUpdateNowIfNeeded();

        ASSERT_EQ (p.getCurrentProgram(), 0) << "round " << round;
        ASSERT_EQ (p.parameterPlain ("input"), input) << "round " << round;
        ASSERT_EQ (p.parameterPlain ("output"), output) << "round " << round;
    }

    p.removeListener (&wrapper);
}

TEST_F (SavedState, aPendingProgramChangeIsDroppedByAnyRestore)
{
    for (const bool readable : { true, false })
    {
        TorvaProcessor p;
        // Made off the message thread so that the request waits; on it, program 4 would load at
        // once.
        std::thread host ([&p] { p.setCurrentProgram (4); });
        host.join();

        // Four bytes of junk cannot be read as a state, yet they must drop the waiting request
        // just as a readable state does.
        if (readable)
            restore (p, stateText ("stateVersion=\"3\""));
        else
            restore (p, juce::MemoryBlock ("junk", 4));

        // Gives a request that survived the chance to load, so the checks below cannot pass merely
        // because nothing ran.
        p.handleUpdateNowIfNeeded();
        EXPECT_EQ (p.pendingProgram.load(), -1) << readable;
        EXPECT_EQ (p.currentPreset, -1) << readable;
    }
}
