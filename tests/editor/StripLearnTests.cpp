// The strip's LEARN lamp with the engine's learn flags, and its ADVANCED key
// with the editor's content and size.

#include "editor/StripTestKit.h"

#include <string>
#include <vector>

using torva::test::StripBench;

namespace
{
// The tables below fill these by position, so the member order is part of them: moving one would
// change the cases without a compile error. Flags {} is all false, the idle state.
struct Flags
{
    bool inputRequest, inputRunning, inputDone, reset, outputRequest, outputRunning, outputDone;
};

Flags flagsOf (const torva::dsp::Engine& e)
{
    return { e.inputLearnRequest.load(), e.inputLearnRunning.load(),  e.inputLearnDone.load(),
             e.learnReset.load(),        e.outputLearnRequest.load(), e.outputLearnRunning.load(),
             e.outputLearnDone.load() };
}

// Writes all seven, so it also wipes a request that an earlier click made.
void setFlags (torva::dsp::Engine& e, const Flags& f)
{
    e.inputLearnRequest = f.inputRequest;
    e.inputLearnRunning = f.inputRunning;
    e.inputLearnDone = f.inputDone;
    e.learnReset = f.reset;
    e.outputLearnRequest = f.outputRequest;
    e.outputLearnRunning = f.outputRunning;
    e.outputLearnDone = f.outputDone;
}

bool lampOn (TorvaEditor::Strip& strip)
{
    return strip.learnLamp->getToggleState();
}
} // namespace

TEST (StripLearn, aClickWhileIdleSavesTheLevelsRequestsTheInputMeasurementAndLightsTheLamp)
{
    // Idle, and idle with a reset the engine has not taken yet (no audio):
    // both start a new LEARN.
    for (const auto& before : { Flags {}, Flags { false, true, false, true, false, true, false } })
    {
        StripBench bench;
        auto& engine = bench.processor.engine;
        bench.setPlain ("input", 31.5f);
        bench.setPlain ("output", -4.0f);
        bench.setPlain ("output2", 2.5f);
        // In the second case both running flags are still set; the pending reset alone makes the
        // click a start instead of a cancel.
        setFlags (engine, before);

        StripBench::clickButton (*bench.strip->learnLamp);

        // Compared with the parameter's own value rather than 31.5, so the check does not depend
        // on how the range rounds it.
        EXPECT_FLOAT_EQ (bench.processor.preLearnInput, bench.plain ("input"));
        EXPECT_FLOAT_EQ (bench.processor.preLearnOutput, bench.plain ("output"));
        EXPECT_FLOAT_EQ (bench.processor.preLearnOutput2, bench.plain ("output2"));
        EXPECT_TRUE (engine.inputLearnRequest.load());
        EXPECT_FALSE (engine.learnReset.load());
        EXPECT_TRUE (lampOn (*bench.strip));
        EXPECT_TRUE (bench.strip->isTimerRunning());
        EXPECT_EQ (bench.strip->getTimerInterval(), 100);
        EXPECT_EQ (bench.undoSteps(), 0);
    }
}

TEST (StripLearn, aClickDuringAMeasurementCancelsAndPutsBackOnlyTheLevelsThatMoved)
{
    struct Case
    {
        const char* what;
        Flags during;
        float inputMove, outputMove, output2Move;
        int restoredSteps;
    };

    // The last number counts the levels that moved by more than the tolerance: 6, -2 and 1.5 give
    // 3 steps, while 0.00005 either way gives 0.
    const std::vector<Case> cases {
        { "input measured", { false, true, false, false, false, false, false }, 0.0f, 0.0f, 0.0f, 0 },
        { "input set, output requested", { false, false, false, false, true, false, false }, 6.0f, 0.0f, 0.0f, 1 },
        { "output measuring, all moved", { false, false, false, false, false, true, false }, 6.0f, -2.0f, 1.5f, 3 },
        { "within the tolerance", { true, false, false, false, false, false, false }, 5.0e-5f, 0.0f, -5.0e-5f, 0 },
    };

    for (const auto& c : cases)
    {
        StripBench bench;
        auto& engine = bench.processor.engine;
        bench.setPlain ("input", 30.0f);
        bench.setPlain ("output", -3.0f);
        bench.setPlain ("output2", 1.0f);

        StripBench::clickButton (*bench.strip->learnLamp);

        // What the processor would have applied so far, as a host change.
        bench.setPlain ("input", 30.0f + c.inputMove);
        bench.setPlain ("output", -3.0f + c.outputMove);
        bench.setPlain ("output2", 1.0f + c.output2Move);
        // Comes after the first click, because that click sets the input request and the case
        // needs its own phase.
        setFlags (engine, c.during);
        // Set in each case so that the cancel has a done flag to clear, even where the table
        // leaves it false.
        engine.inputLearnDone = true;

        StripBench::clickButton (*bench.strip->learnLamp);

        const auto f = flagsOf (engine);
        EXPECT_TRUE (f.reset) << c.what;
        EXPECT_FALSE (f.inputRequest || f.outputRequest || f.inputDone || f.outputDone) << c.what;
        EXPECT_FALSE (lampOn (*bench.strip)) << c.what;
        EXPECT_FALSE (bench.strip->isTimerRunning()) << c.what;

        // No restored step means the levels stay where the move left them; in the first case the
        // move is 0, so that is also the saved level.
        const auto within = c.restoredSteps == 0;
        EXPECT_NEAR (bench.plain ("input"), within ? 30.0f + c.inputMove : 30.0f, 1.0e-4f) << c.what;
        EXPECT_NEAR (bench.plain ("output"), -3.0f, 1.0e-4f) << c.what;
        EXPECT_NEAR (bench.plain ("output2"), within ? 1.0f + c.output2Move : 1.0f, 1.0e-4f) << c.what;
        // Each restored level is an undo step of its own. In the last case this count is what
        // shows that nothing was written, as 0.00005 is below the margin of the checks above.
        EXPECT_EQ (bench.undoSteps(), c.restoredSteps) << c.what;
    }
}

TEST (StripLearn, theLampGoesOutAtTheFirstTickThatFindsNothingRequestedOrRunning)
{
    struct Case
    {
        const char* what;
        Flags flags;
        bool stillOn;
    };

    // The lamp stays on for a request or a measurement in either phase, unless a reset is pending.
    // A done flag alone does not keep it on.
    const std::vector<Case> cases {
        { "input requested", { true, false, false, false, false, false, false }, true },
        { "input measuring", { false, true, false, false, false, false, false }, true },
        { "output requested", { false, false, false, false, true, false, false }, true },
        { "output measuring", { false, false, false, false, false, true, false }, true },
        { "between the phases", { false, false, true, false, false, false, false }, false },
        { "finished", { false, false, false, false, false, false, true }, false },
        { "reset pending", { false, true, false, true, false, false, false }, false },
    };

    for (const auto& c : cases)
    {
        StripBench bench;
        StripBench::clickButton (*bench.strip->learnLamp);
        setFlags (bench.processor.engine, c.flags);

        bench.strip->timerCallback();

        EXPECT_EQ (lampOn (*bench.strip), c.stillOn) << c.what;
        EXPECT_EQ (bench.strip->isTimerRunning(), c.stillOn) << c.what;
    }
}

TEST (StripAdvanced, twoClicksOpenAndCloseTheDrawerTheWindowFollowsAndTheChoiceIsKept)
{
    StripBench bench;
    // This strip belongs to the bench, apart from the editor's content, so its drawerOpen has to
    // be set by hand in the loop.
    auto& strip = *bench.strip;
    auto& content = *bench.editor->content;
    const auto closedHeight = bench.editor->getHeight();

    // The last pass leaves the drawer open, so the restored processor has to take true from the
    // saved state and not from its start value, which the first pass shows to be closed.
    for (auto open : { true, false, true })
    {
        StripBench::clickButton (strip.advancedKey);

        EXPECT_EQ (bench.processor.advancedOpen.load(), open);
        EXPECT_EQ (content.isDrawerOpen(), open);
        EXPECT_EQ (bench.editor->getHeight() > closedHeight, open);
        // The key never toggles itself; the content shows the drawer state.
        EXPECT_FALSE (strip.advancedKey.getToggleState());

        // What the content does for the strip when it opens or closes.
        strip.drawerOpen = content.isDrawerOpen();
    }

    // The drawer state is saved with the instance.
    juce::MemoryBlock state;
    bench.processor.getStateInformation (state);
    TorvaProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (restored.advancedOpen.load());
}
