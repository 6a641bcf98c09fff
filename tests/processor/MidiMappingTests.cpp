// The MIDI controller map: learning, templates, lookups, and controller
// values reaching the parameters on the message thread.

#include "StateTestKit.h"

#include <gtest/gtest.h>

using namespace torva::test;
using MidiMapping = FreshHome;

namespace
{
// The order is part of the rule: entry k belongs to controller first + k. With first at 21, mix is
// entry 4 and lands on 25, and xfmrDrive is entry 7 and lands on 28.
const char* const templateIds[] { "input", "output", "attack", "release", "mix", "era", "fetDrive", "xfmrDrive" };

// Reads ccParam directly, so an index that names no parameter would count as bound here, although
// the processor's own lookups leave it out. The list comes out in ascending order, ready to
// compare with a literal.
std::vector<int> boundControllers (TorvaProcessor& p)
{
    std::vector<int> bound;
    for (int cc = 0; cc < 128; ++cc)
        if (p.ccParam[static_cast<size_t> (cc)].load() >= 0)
            bound.push_back (cc);
    return bound;
}
} // namespace

TEST_F (MidiMapping, bothTemplatesBindTheirEightParametersAndDropEveryOtherBinding)
{
    for (const int first : { 21, 70 })
    {
        TorvaProcessor p;
        // Controller 1 lies outside both ranges, 21 to 28 and 70 to 77, so it can only turn to -1
        // if loading clears the whole map first.
        p.ccParam[1].store (positionOf (p, "noise"));
        ChangeCounter changes (p.midiChanged);

        p.loadMidiTemplate (first);

        EXPECT_EQ (changes.delivered(), 1) << first;
        EXPECT_EQ (p.ccParam[1].load(), -1) << first;

        std::vector<std::pair<int, juce::String>> expected;
        for (int k = 0; k < 8; ++k)
            expected.emplace_back (first + k, templateIds[k]);
        EXPECT_EQ (p.getMidiMappings(), expected) << first;
    }
}

TEST_F (MidiMapping, aTemplateThatWouldNotFitBelowController128IsIgnored)
{
    // The last controller used is first + 7, so 120 ends at 127 and still fits, while 121 would
    // need 128.
    for (const int first : { -1, 121, 127, 128, 1000, std::numeric_limits<int>::min() })
    {
        TorvaProcessor p;
        p.ccParam[5].store (positionOf (p, "mix"));
        ChangeCounter changes (p.midiChanged);

        p.loadMidiTemplate (first);

        // The old binding must survive, so the range has to be checked before the map is cleared.
        EXPECT_EQ (boundControllers (p), std::vector<int> { 5 }) << first;
        EXPECT_EQ (changes.delivered(), 0) << first;
    }

    TorvaProcessor p;
    p.loadMidiTemplate (120);
    EXPECT_EQ (p.getMidiCcFor ("xfmrDrive"), 127) << "the highest template that fits";
}

TEST_F (MidiMapping, lookupsListControllersInOrderAndFindTheLowestOne)
{
    TorvaProcessor p;
    p.ccParam[74].store (positionOf (p, "attack"));
    p.ccParam[30].store (positionOf (p, "input"));
    p.ccParam[12].store (positionOf (p, "input"));
    p.ccParam[7].store (positionOf (p, "release"));
    // The index is not negative, so a lookup that only tests for -1 would go on to use it. It has
    // to be checked against the number of parameters too.
    p.ccParam[99].store (5000); // no such parameter: counts as unbound

    const std::vector<std::pair<int, juce::String>> expected {
        { 7, "release" }, { 12, "input" }, { 30, "input" }, { 74, "attack" }
    };
    EXPECT_EQ (p.getMidiMappings(), expected);
    EXPECT_EQ (p.getMidiCcFor ("input"), 12);
    EXPECT_EQ (p.getMidiCcFor ("attack"), 74);
    EXPECT_EQ (p.getMidiCcFor ("output"), -1);
    EXPECT_EQ (p.getMidiCcFor (""), -1);
}

TEST_F (MidiMapping, theLearnTargetIsNamedOnlyWhileAValidParameterIsArmed)
{
    TorvaProcessor p;
    EXPECT_EQ (p.getMidiLearnParam(), "");

    p.learnParam.store (positionOf (p, "mix"));
    EXPECT_EQ (p.getMidiLearnParam(), "mix");

    for (const auto invalid : { -5, 68, 100000 })
    {
        p.learnParam.store (invalid);
        EXPECT_EQ (p.getMidiLearnParam(), "") << invalid;
    }
}

TEST_F (MidiMapping, capturedControllerValuesReachTheirParametersOnTheNextTickWithoutUndoSteps)
{
    TorvaProcessor p;
    p.loadMidiTemplate (21);
    // Starts from an empty history, so that canUndo at the end speaks for the controller moves
    // alone.
    p.undoManager.clearUndoHistory();

    struct Move
    {
        int controller;
        std::vector<int> values; // as captured within one tick, in order
        const char* id;
    };

    // A controller has one value slot, so later values overwrite earlier ones. For mix, 10 and 90
    // are lost and the tick sees 64 / 127, about 0.504.
    const Move moves[] {
        { 21, { 127 }, "input" },
        { 22, { 0 }, "output" },
        { 25, { 10, 90, 64 }, "mix" },
        { 26, { 127, 0 }, "era" },
        { 40, { 100 }, nullptr }, // unbound
    };

    // What the audio thread leaves: the value first, then the mark.
    for (const auto& move : moves)
    {
        for (const auto value : move.values)
        {
            // With these two stores swapped, a tick between them would clear the mark and apply
            // the old value, and the new one would stay unapplied.
            p.ccValue[static_cast<size_t> (move.controller)].store (static_cast<float> (value) / 127.0f);
            p.ccPending[static_cast<size_t> (move.controller)].store (true);
        }
    }

    p.timerCallback();

    for (const auto& move : moves)
    {
        if (move.id == nullptr)
            continue;

        auto& parameter = param (p, move.id);
        // Going to the real range and back snaps the value to one the parameter can hold, so
        // stepped parameters compare equal as well.
        const auto expected = parameter.convertTo0to1 (parameter.convertFrom0to1 (static_cast<float> (move.values.back()) / 127.0f));
        EXPECT_FLOAT_EQ (parameter.getValue(), expected) << move.id;
    }

    // This includes unbound controller 40, whose mark must not linger and apply an old value once
    // it is bound.
    for (auto& pending : p.ccPending)
        EXPECT_FALSE (pending.load());

    EXPECT_FALSE (p.undoManager.canUndo()) << "controller moves make no undo steps of their own";
}

TEST_F (MidiMapping, aLearnBindingNotifiesOnceWithinOneTick)
{
    TorvaProcessor p;
    ChangeCounter changes (p.midiChanged);

    p.midiLearned.store (true);
    p.timerCallback();
    // The first tick must have taken the flag down, or this one would notify again.
    p.timerCallback();

    EXPECT_EQ (changes.delivered(), 1);
}

TEST_F (MidiMapping, learningThroughTheAudioPathBindsTheNextControllerAndItsValueArrivesWithinOneTick)
{
    TorvaProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    const auto attack = positionOf (p, "attack");
    // Attack already sits on controller 3, so learning a new one has an old binding to remove.
    p.ccParam[3].store (attack);
    p.learnParam.store (attack);
    ChangeCounter changes (p.midiChanged);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // One event does both jobs: it binds controller 9 to attack and leaves 127 as its pending
    // value, which the tick turns into 1.0.
    midi.addEvent (juce::MidiMessage::controllerEvent (10, 9, 127), 5);
    midi.addEvent (juce::MidiMessage::controllerEvent (10, 12, 0), 6); // after the learn: unbound
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.ccParam[9].load(), attack);
    EXPECT_EQ (p.ccParam[3].load(), -1) << "the parameter keeps one learned controller";
    EXPECT_EQ (p.ccParam[12].load(), -1);
    EXPECT_EQ (p.learnParam.load(), -1);
    EXPECT_EQ (param (p, "attack").getValue(), param (p, "attack").getDefaultValue()) << "not before the tick";

    p.timerCallback();

    EXPECT_EQ (changes.delivered(), 1);
    EXPECT_EQ (p.getMidiCcFor ("attack"), 9);
    EXPECT_FLOAT_EQ (param (p, "attack").getValue(), 1.0f);
}

