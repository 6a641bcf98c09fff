// The knob's input handling: value mapping, drag sensitivity and modifiers,
// gestures and undo steps, the detent, wheel, double-click, links to other
// controls and what it hands to the value bubble.

#include "ui/KnobTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace torva::test;
using torva::ui::Knob;

// "input" runs 0 to 48 dB in 0.01 dB steps: half a step is the tolerance.
constexpr float inputStep = 0.005f;

TEST (KnobGeometry, sizeAndHitAreaFollowTheCapRadius)
{
    KnobBench bench;

    struct Case
    {
        float radius;
        int side;
    };

    for (const auto& c : std::vector<Case> { { 42.0f, 164 }, { 21.0f, 84 }, { 13.0f, 53 } })
    {
        SCOPED_TRACE (c.radius);
        // The knob is built directly rather than through bench.knob, so it has no parent and no
        // bubble, and nothing but the constructor has set its size.
        Knob knob (bench.param ("input"), &bench.processor.undoManager, c.radius);
        knob.setTopLeftPosition (30, 40);
        // Setting the size the knob already has must leave both the size and the position (30, 40)
        // as they were.
        knob.setSize (knob.getWidth(), knob.getHeight());
        EXPECT_EQ (knob.getWidth(), c.side);
        EXPECT_EQ (knob.getHeight(), c.side);
        EXPECT_EQ (knob.getPosition(), juce::Point<int> (30, 40)) << "the top-left corner is kept";

        const auto centre = c.side / 2;
        // The hit circle reaches 2 pixels past the cap. For radius 42 the centre is 82 and the
        // reach 44, so x = 126 hits and 127 misses; for radius 13 the centre is 26 and the reach
        // 15, so 41 hits and 42 misses.
        const auto reach = static_cast<int> (std::floor (c.radius + 2.0f));
        EXPECT_TRUE (knob.hitTest (centre + reach, centre));
        EXPECT_FALSE (knob.hitTest (centre + reach + 1, centre));
        EXPECT_FALSE (knob.hitTest (0, 0)) << "the corners of the square are not the knob";
    }
}

TEST (KnobGeometry, knobCentreIsPlacedOnWholePixelsAndTheParamIdIsPublished)
{
    KnobBench bench;
    auto knob = bench.knob ("release", 21.0f, 388.4f, 188.6f);
    // A radius of 21 gives an even side of 84, so the integer centre is exact: 388.4 rounds down
    // to 388 and 188.6 rounds up to 189.
    EXPECT_EQ (knob->getBounds().getCentre(), juce::Point<int> (388, 189));
    EXPECT_EQ (knob->getProperties()["paramId"].toString(), "release");
}

TEST (KnobDrag, travelPerPixelFollowsTheFineKeyWhichShiftLinkingMovesToTheCommandKey)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool linked;
        float fineFactor;
        float expectedTravel; // after 100 pixels up from the bottom
        bool withBubble = true;
    };

    // Travel is pixels divided by the pixels per sweep, which is 200 times the fine factor when
    // the fine key is down. A plain 100 pixels is 0.5 or 24 dB; with factor 3.5 it is 100/700 or
    // about 6.86 dB; with factor 10 it is 0.05 or 2.4 dB.
    const std::vector<Case> cases {
        { "plain drag: 200 pixels per sweep", left, false, 3.5f, 0.5f },
        { "Shift is the fine key: 700 pixels", leftShift, false, 3.5f, 100.0f / 700.0f },
        { "fine factor 10: 2000 pixels", leftShift, false, 10.0f, 0.05f },
        { "with a link, Shift drags at normal speed", leftShift, true, 3.5f, 0.5f },
        { "with a link, the command key is the fine key", leftCommand, true, 3.5f, 100.0f / 700.0f, false },
        { "with a link, command and Shift drag finely and linked", leftCommandShift, true, 3.5f, 100.0f / 700.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobBench bench;
        // Starting at the bottom makes the final value equal to the travel times the 48 dB range,
        // so the check below needs no offset.
        bench.setPlain ("input", 0.0f);
        auto knob = bench.knob ("input");
        knob->fineFactor = c.fineFactor;

        if (! c.withBubble)
            knob->bubble = nullptr; // else the command click types

        // Having an onShiftDrag callback is what makes a knob linked. An empty one is enough to
        // change which key is the fine key.
        if (c.linked)
            knob->onShiftDrag = [] (float) {};

        // The 100 pixels come in two unequal moves, so the result must depend on the sum of the
        // moves and not on how many events carried them.
        drag (*knob, { -60.0f, -40.0f }, c.mods);
        EXPECT_FALSE (bench.bubble.isTyping()) << "a drag never opens the type-in";
        EXPECT_NEAR (bench.plain ("input"), 48.0f * c.expectedTravel, inputStep);
    }
}

TEST (KnobDrag, dragsBeyondAnEndRespondAtOnceWhenTheyTurnBack)
{
    KnobBench bench;
    bench.setPlain ("input", 24.0f);
    auto knob = bench.knob ("input");

    // 24 dB is travel 0.5. Moving 300 pixels down asks for -1.0 and is held at 0, then 20 pixels
    // up gives 0.1 or 4.8 dB. If the overshoot were remembered, the knob would still be at 0 after
    // turning back.
    drag (*knob, { 300.0f, -20.0f }); // 150 % of the travel down, then 10 % up
    EXPECT_NEAR (bench.plain ("input"), 4.8f, inputStep);

    // The same at the top: from 0.1, 500 pixels up is held at 1.0, and 40 pixels down leaves 0.8
    // or 38.4 dB.
    drag (*knob, { -500.0f, 40.0f });
    EXPECT_NEAR (bench.plain ("input"), 38.4f, inputStep);
}

TEST (KnobDrag, aDragIsOneGestureAndOneUndoStepWithCallbacksAroundIt)
{
    // The bench is declared first so that it is destroyed last: the knob and the log both refer to
    // a parameter that its processor owns, and the log removes itself as a listener in its
    // destructor.
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    auto knob = bench.knob ("input");
    // The log starts only after setPlain, otherwise the change that prepares the test would be
    // counted with those of the drag.
    GestureLog log (bench.param ("input"));

    std::vector<std::string> calls;
    std::vector<std::pair<float, float>> changes;
    knob->onDragStart = [&] { calls.push_back ("start"); };
    knob->onDragEnd = [&] { calls.push_back ("end"); };
    knob->onValueChange = [&] (float before, float after, bool complete) {
        EXPECT_FALSE (complete) << "changes inside a drag belong to its gesture";
        changes.emplace_back (before, after);
    };

    drag (*knob, { -10.0f, -10.0f, -10.0f });

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.changes, 3);
    EXPECT_EQ (calls, (std::vector<std::string> { "start", "end" }));
    ASSERT_EQ (changes.size(), 3u);
    EXPECT_NEAR (changes[0].first, 10.0f, inputStep);
    // Each 10 pixels is 0.05 of the travel or 2.4 dB, so three moves take 10 dB to 17.2 dB. The
    // callback reports plain units, not normalised ones.
    EXPECT_NEAR (changes[2].second, 10.0f + 3.0f * 0.05f * 48.0f, inputStep);
    EXPECT_NEAR (changes[1].first, changes[0].second, inputStep) << "each step reports from where the last ended";

    // undoSteps undoes the whole history and redoes it, so the parameter is back at 17.2 dB before
    // the single undo that follows. The recorded calls are checked before this, while they hold
    // only what the drag produced.
    EXPECT_EQ (bench.undoSteps(), 1);
    bench.processor.undoManager.undo();
    EXPECT_NEAR (bench.plain ("input"), 10.0f, inputStep);
    EXPECT_NEAR (bench.param ("input").convertFrom0to1 (knob->getValue()), 10.0f, inputStep)
        << "the knob follows the undone value";
}

TEST (KnobDrag, aClickWithoutMovementChangesNothingAndLeavesNoUndoStep)
{
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    auto knob = bench.knob ("input");
    GestureLog log (bench.param ("input"));

    // An empty list sends a press and a release with no move between them.
    drag (*knob, {});
    // 0.001 pixels is 0.000005 of the travel, about 0.00024 dB. It disappears when the value snaps
    // to the 0.01 dB grid, and must then not be reported as a change to the same value.
    drag (*knob, { -0.001f }); // far below a 0.01 dB step

    EXPECT_EQ (log.changes, 0);
    EXPECT_EQ (bench.undoSteps(), 0);
}

TEST (KnobDrag, popupClicksAndDisabledKnobsReachNoHandler)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool disableParent;
    };

    // Each case goes through both a drag and a double-click. The command case matters on its own
    // because the bench's knob has a bubble, and a command press on an enabled knob would open the
    // type-in.
    for (const auto& c : std::vector<Case> { { "right button", right, false },
                                             { "disabled ancestor", left, true },
                                             { "disabled ancestor, command", leftCommand, true } })
    {
        SCOPED_TRACE (c.what);
        KnobBench bench;
        bench.setPlain ("input", 10.0f);
        auto knob = bench.knob ("input");
        GestureLog log (bench.param ("input"));
        // Only the surface is disabled, not the knob itself. A JUCE component counts as enabled
        // only while its ancestors are too, so the knob has to ask for the effective state.
        bench.surface.setEnabled (! c.disableParent);

        drag (*knob, { -50.0f }, c.mods);
        // The handlers are called directly, without the framework's event dispatch, so it is the
        // knob's own checks that must turn the events away.
        knob->mouseDoubleClick (mouseAt (*knob, { 80.0f, 80.0f }, c.mods, 2));

        EXPECT_FALSE (knob->isDragging());
        EXPECT_EQ (log.begins, 0);
        EXPECT_FALSE (bench.bubble.isVisible());
        EXPECT_FALSE (bench.bubble.isTyping());
        EXPECT_FLOAT_EQ (bench.plain ("input"), 10.0f);
    }
}

TEST (KnobDrag, shiftDragOnALinkedKnobReportsEachStepsChangeInPlainUnits)
{
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    auto knob = bench.knob ("input");

    std::vector<float> deltas;
    knob->onShiftDrag = [&] (float d) { deltas.push_back (d); };

    // On a linked knob Shift does not slow the drag: 10 pixels up is +2.4 dB to 12.4, then 20
    // pixels down is -4.8 dB to 7.6. The last move of 0 pixels still sends a drag event, but must
    // report no change.
    drag (*knob, { -10.0f, 20.0f, 0.0f }, leftShift);
    ASSERT_EQ (deltas.size(), 2u) << "a step that changes nothing reports nothing";
    // A delta is the difference of two values that may each be off by half a step, so the
    // tolerance is a whole step.
    EXPECT_NEAR (deltas[0], 2.4f, 2.0f * inputStep);
    EXPECT_NEAR (deltas[1], -4.8f, 2.0f * inputStep);

    drag (*knob, { -10.0f }, left);
    EXPECT_EQ (deltas.size(), 2u) << "without Shift the link stays still";
}

//==============================================================================
struct AttackDetent
{
    // The bench comes before the knob because members are destroyed in reverse order, and the knob
    // must go before the parameters, undo manager and bubble it uses.
    KnobBench bench;
    std::unique_ptr<Knob> knob;

    AttackDetent()
    {
        knob = bench.knob ("attack", 21.0f);
        auto& attack = bench.param ("attack");
        knob->fineFactor = 10.0f;
        // The lowest seventh of the travel belongs to the switch, and the other six sevenths carry
        // the whole range of ATTACK: its normalised value is (travel - 1/7) * 7/6. The range ends
        // are passed in plain units, hence the conversions.
        knob->setDetent (bench.param ("colorOnly"), "OFF", 1.0f / 7.0f, attack.convertFrom0to1 (0.0f),
                         attack.convertFrom0to1 (1.0f), &bench.processor.undoManager);
    }

    // This is the normalised value from 0 to 1, unlike bench.plain, which reads the parameter's
    // own units.
    float attackValue() { return bench.param ("attack").getValue(); }
    bool colourOnly() { return bench.param ("colorOnly").getValue() > 0.5f; }
};

TEST (KnobDetent, theFirstHalfZoneSwitchesTheDetentOnceAndLeavesTheMainParameterAlone)
{
    AttackDetent d;
    // ATTACK at 0 with the switch off is not the bottom of the knob: it rests at 1/7, about
    // 0.1429, with the zone still below it.
    d.bench.setNormalised ("attack", 0.0f); // travel 1/7
    GestureLog switchLog (d.bench.param ("colorOnly"));
    GestureLog attackLog (d.bench.param ("attack"));

    auto position = d.knob->getLocalBounds().toFloat().getCentre();
    // The drag helper would release the button at its end, so the moves are sent one at a time to
    // allow checks while the button is held. Positive is down, which lowers the travel.
    const auto step = [&] (float dy) {
        position.y += dy;
        d.knob->mouseDrag (mouseAt (*d.knob, position, left));
    };

    // 200 pixels per sweep; the switch point is at 1/14 ≈ 0.0714.
    d.knob->mouseDown (mouseAt (*d.knob, position, left));
    step (10.0f); // 0.0929
    EXPECT_FALSE (d.colourOnly());
    step (6.0f); // 0.0629
    EXPECT_TRUE (d.colourOnly());
    EXPECT_EQ (d.bench.bubble.valueText, "OFF");
    step (10.0f);
    // The travel is 0.0129 before this move, and 50 pixels would take it 0.25 lower. It stops at
    // 0, which is why 16 pixels up reaches 0.08 next.
    step (50.0f); // held at 0
    EXPECT_FLOAT_EQ (d.attackValue(), 0.0f) << "inside the zone ATTACK itself is not changed";
    EXPECT_EQ (switchLog.begins, 1) << "one complete gesture switched it on";

    step (-16.0f); // 0.08: the upper half of the zone
    EXPECT_FALSE (d.colourOnly());
    EXPECT_FLOAT_EQ (d.attackValue(), 0.0f) << "between 1/14 and 1/7 ATTACK sits at the start of its range";
    EXPECT_NE (d.bench.bubble.valueText, "OFF");
    step (-20.0f); // 0.18
    // Travel 0.18 is 0.0371 past the zone, and times 7/6 that is about 0.0433 of ATTACK's range.
    EXPECT_NEAR (d.attackValue(), (0.18f - 1.0f / 7.0f) * 7.0f / 6.0f, 1.0e-4f);
    d.knob->mouseUp (mouseAt (*d.knob, position, left));

    // The switch has had one gesture for on and one for off, both opened and closed while the
    // button was still held for the drag on ATTACK.
    EXPECT_EQ (switchLog.begins, 2);
    EXPECT_EQ (switchLog.ends, 2);
    EXPECT_EQ (attackLog.begins, 1) << "the drag on ATTACK is still one gesture";
    EXPECT_EQ (attackLog.ends, 1);
}

TEST (KnobDetent, travelAndPointerPositionFollowTheSwitchAndTheMappedRange)
{
    AttackDetent d;

    struct Case
    {
        float attack;
        bool switchOn;
        float travel;
    };

    // Half of ATTACK's range sits at 1/7 + 0.5 * 6/7 = 4/7. In the last case the same ATTACK value
    // gives travel 0, because the switch decides the position whenever it is on.
    for (const auto& c : std::vector<Case> { { 0.0f, false, 1.0f / 7.0f },
                                             { 1.0f, false, 1.0f },
                                             { 0.5f, false, 1.0f / 7.0f + 3.0f / 7.0f },
                                             { 0.5f, true, 0.0f } })
    {
        d.bench.setNormalised ("attack", c.attack);
        // Both parameters are set for each case, so no case depends on the switch state the
        // previous one left.
        d.bench.setNormalised ("colorOnly", c.switchOn ? 1.0f : 0.0f);
        EXPECT_NEAR (d.knob->currentTravel(), c.travel, 1.0e-6f);
    }
}

TEST (KnobDetent, theWheelEntersAndLeavesTheZoneInOneStepEachWay)
{
    AttackDetent d;
    d.bench.setNormalised ("attack", 0.0f); // travel 1/7: the start of ATTACK's range
    GestureLog switchLog (d.bench.param ("colorOnly"));
    GestureLog attackLog (d.bench.param ("attack"));
    const auto centre = d.knob->getLocalBounds().toFloat().getCentre();
    const auto turn = [&] (float dy) { d.knob->mouseWheelMove (mouseAt (*d.knob, centre, {}), wheel (0.0f, dy)); };

    // An ordinary step of 0.04 would land at about 0.103, above the switch point of 0.0714, and
    // leave the switch off. Inside the zone the wheel must therefore jump from stop to stop.
    turn (-1.0f);
    EXPECT_TRUE (d.colourOnly()) << "one step down from the range's start reaches OFF";
    EXPECT_EQ (switchLog.begins, 1);
    EXPECT_EQ (attackLog.begins, 0) << "ATTACK itself is left alone";
    EXPECT_EQ (d.bench.bubble.valueText, "OFF");

    turn (-1.0f);
    EXPECT_EQ (switchLog.begins, 1) << "already on: no second gesture";

    // In the same way 0.04 up from travel 0 would still be below the switch point, so leaving OFF
    // has to jump to 1/7.
    turn (1.0f);
    EXPECT_FALSE (d.colourOnly()) << "one step up leaves OFF";
    EXPECT_FLOAT_EQ (d.attackValue(), 0.0f) << "at the start of the range";
    EXPECT_EQ (attackLog.begins, 0);

    turn (1.0f);
    // Above the zone a step is 0.04 of the whole travel, which is 0.04 * 7/6 or about 0.0467 of
    // ATTACK's range.
    EXPECT_NEAR (d.attackValue(), 0.04f * 7.0f / 6.0f, 1.0e-4f) << "then 0.04 of the travel per step";
    turn (1.0f);
    EXPECT_NEAR (d.attackValue(), 0.08f * 7.0f / 6.0f, 1.0e-4f);

    // These two steps go back over the two just made, from about 0.223 to 0.183 and on to 1/7. The
    // second must stop there, and only a further step may enter the zone.
    turn (-1.0f);
    turn (-1.0f);
    EXPECT_FALSE (d.colourOnly()) << "coming down, the range's start is a stop of its own";
    EXPECT_NEAR (d.attackValue(), 0.0f, 1.0e-4f);
    turn (-1.0f);
    EXPECT_TRUE (d.colourOnly());

    EXPECT_EQ (attackLog.begins, attackLog.ends);
    // The switch went on, off and on again, which makes three gestures.
    EXPECT_EQ (switchLog.begins, 3);
    EXPECT_EQ (d.bench.undoSteps(), switchLog.begins + attackLog.begins) << "every gesture is its own undo step";
}

TEST (KnobDetent, doubleClickRestoresTheMainDefaultAndTheSwitchDefault)
{
    AttackDetent d;
    auto& attack = d.bench.param ("attack");
    d.bench.setNormalised ("attack", 0.9f);
    d.bench.setNormalised ("colorOnly", 1.0f);

    d.knob->mouseDoubleClick (mouseAt (*d.knob, { 40.0f, 40.0f }, left, 2));
    EXPECT_FLOAT_EQ (attack.getValue(), attack.getDefaultValue());
    EXPECT_FALSE (d.colourOnly());
    // The reset changes two parameters and each gets its own undo step, so undoing a double-click
    // fully takes two undos.
    EXPECT_EQ (d.bench.undoSteps(), 2);
}

//==============================================================================
TEST (KnobWheel, eachEventIsOneStepWhateverItsSizeAndOnlyVerticalMotionCounts)
{
    struct Case
    {
        const char* what;
        float dx, dy;
        juce::ModifierKeys mods;
        float fineFactor;
        float expectedMoveDb;
    };

    // One event is 0.04 of the travel or 1.92 dB, whether deltaY is 0.02 or 8. Shift divides that
    // by the fine factor: about 0.55 dB at 3.5 and 0.192 dB at 10. The "down" case also carries a
    // deltaX, which must not alter the result.
    const std::vector<Case> cases {
        { "small up", 0.0f, 0.02f, {}, 3.5f, 0.04f * 48.0f },
        { "large up", 0.0f, 8.0f, {}, 3.5f, 0.04f * 48.0f },
        { "down", 0.3f, -0.5f, {}, 3.5f, -0.04f * 48.0f },
        { "horizontal only", 1.0f, 0.0f, {}, 3.5f, 0.0f },
        { "Shift is fine", 0.0f, 1.0f, juce::ModifierKeys::shiftModifier, 3.5f, 0.04f / 3.5f * 48.0f },
        { "Shift with fine factor 10", 0.0f, 1.0f, juce::ModifierKeys::shiftModifier, 10.0f, 0.004f * 48.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobBench bench;
        bench.setPlain ("input", 20.0f);
        auto knob = bench.knob ("input");
        knob->fineFactor = c.fineFactor;
        knob->onShiftDrag = [] (float) {}; // the wheel's fine key is Shift on every knob
        GestureLog log (bench.param ("input"));

        std::vector<bool> completes;
        // A wheel step stands alone, so its change is reported as complete. Changes inside a drag
        // are reported as not complete.
        knob->onValueChange = [&] (float, float, bool complete) { completes.push_back (complete); };
        knob->mouseWheelMove (mouseAt (*knob, { 80.0f, 80.0f }, c.mods), wheel (c.dx, c.dy));

        EXPECT_NEAR (bench.plain ("input"), 20.0f + c.expectedMoveDb, inputStep);
        // The comparison with zero is exact because the horizontal case holds a literal 0. With no
        // movement there must be no gesture, callback, undo step or bubble.
        const auto moved = c.expectedMoveDb != 0.0f;
        EXPECT_EQ (log.begins, moved ? 1 : 0);
        EXPECT_EQ (log.ends, log.begins);
        EXPECT_EQ (completes, moved ? std::vector<bool> { true } : std::vector<bool> {});
        EXPECT_EQ (bench.undoSteps(), moved ? 1 : 0);
        EXPECT_EQ (bench.bubble.isVisible(), moved);
    }
}

TEST (KnobWheel, aDisabledKnobHandsTheWheelToItsNearestEnabledAncestor)
{
    struct Recorder : juce::Component
    {
        int events = 0;
        juce::Point<float> where;
        // The override does not call the base class, so the event ends here instead of travelling
        // on to the surface.
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
        {
            ++events;
            where = e.position;
        }
    };

    KnobBench bench;
    bench.setPlain ("input", 20.0f);
    Recorder scroller;
    juce::Component group;
    bench.surface.addAndMakeVisible (scroller);
    scroller.setBounds (0, 0, 900, 400);
    scroller.addAndMakeVisible (group);
    group.setBounds (100, 50, 400, 300);
    // bench.knob would place the knob straight on the surface. Here it needs two ancestors, so
    // that the disabled one can be told from the enabled one above it.
    Knob knob (bench.param ("input"), &bench.processor.undoManager, 42.0f);
    group.addAndMakeVisible (knob);
    knob.setTopLeftPosition (10, 20);
    // Disabling the group disables the knob inside it. The nearest enabled ancestor is then the
    // scroller, and the group must be passed over.
    group.setEnabled (false);

    // The point is shifted by the knob's and the group's offsets: x = 5 + 10 + 100 = 115 and y = 6
    // + 20 + 50 = 76.
    knob.mouseWheelMove (mouseAt (knob, { 5.0f, 6.0f }, {}), wheel (0.0f, 1.0f));
    EXPECT_FLOAT_EQ (bench.plain ("input"), 20.0f);
    EXPECT_EQ (scroller.events, 1);
    EXPECT_EQ (scroller.where, juce::Point<float> (115.0f, 76.0f)) << "in the ancestor's coordinates";
}

//==============================================================================
TEST (KnobReset, doubleClickResetsToTheDefaultAsOneUndoStepAndNothingWhenAlreadyThere)
{
    KnobBench bench;
    bench.setPlain ("output", -3.0f);
    auto knob = bench.knob ("output");
    GestureLog log (bench.param ("output"));
    std::vector<std::tuple<float, float, bool>> calls;
    knob->onValueChange = [&] (float a, float b, bool complete) { calls.emplace_back (a, b, complete); };

    const auto click = [&] { knob->mouseDoubleClick (mouseAt (*knob, { 80.0f, 80.0f }, left, 2)); };
    click();

    const auto defaultDb = bench.param ("output").convertFrom0to1 (bench.param ("output").getDefaultValue());
    EXPECT_NEAR (bench.plain ("output"), defaultDb, 1.0e-4f);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_NEAR (std::get<0> (calls[0]), -3.0f, 1.0e-4f);
    EXPECT_NEAR (std::get<1> (calls[0]), defaultDb, 1.0e-4f);
    EXPECT_TRUE (std::get<2> (calls[0]));
    EXPECT_EQ (bench.undoSteps(), 1);

    const auto hideAt = bench.bubble.hideAtMs;
    // The clock is read after the click, so the deadline can be at most 700 ms from now. The lower
    // bound of 600 allows 100 ms for the checks in between.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GT (hideAt, now + 600.0) << "the bubble stays about 700 ms";
    EXPECT_LE (hideAt, now + 700.0);

    click();
    EXPECT_EQ (log.begins, 1) << "a reset at the default opens no gesture";
    EXPECT_EQ (bench.undoSteps(), 1) << "and adds no undo step";
}

TEST (KnobReset, aRealDoubleClickWithItsTwoPressesIsStillOneUndoStep)
{
    KnobBench bench;
    bench.setPlain ("output", -3.0f);
    auto knob = bench.knob ("output");
    GestureLog log (bench.param ("output"));
    const juce::Point<float> at { 82.0f, 82.0f };

    knob->mouseDown (mouseAt (*knob, at, left));
    knob->mouseUp (mouseAt (*knob, at, left));
    knob->mouseDown (mouseAt (*knob, at, left, 2));
    // The double-click arrives while the second press is still held, so the reset must fit in with
    // a press in progress and with the release that follows it.
    knob->mouseDoubleClick (mouseAt (*knob, at, left, 2));
    knob->mouseUp (mouseAt (*knob, at, left, 2));

    EXPECT_FLOAT_EQ (bench.param ("output").getValue(), bench.param ("output").getDefaultValue());
    // The number of gestures is left open, since the presses may have their own. What matters is
    // that they balance and that the undo history holds one step.
    EXPECT_EQ (log.begins, log.ends) << "every gesture the host saw was closed";
    EXPECT_EQ (bench.undoSteps(), 1);
    bench.processor.undoManager.undo();
    EXPECT_NEAR (bench.plain ("output"), -3.0f, 1.0e-4f);
}

TEST (KnobDrag, aKnobDestroyedWhileHeldClosesItsGesture)
{
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    GestureLog log (bench.param ("input"));
    {
        auto knob = bench.knob ("input");
        knob->mouseDown (mouseAt (*knob, { 82.0f, 82.0f }, left));
        knob->mouseDrag (mouseAt (*knob, { 82.0f, 62.0f }, left));
    }
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (bench.undoSteps(), 1);
}

//==============================================================================
TEST (KnobBubble, dragShowsNameAndValueAndMouseUpSchedulesTheFade)
{
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    auto knob = bench.knob ("input");
    auto position = knob->getLocalBounds().toFloat().getCentre();

    knob->mouseDown (mouseAt (*knob, position, left));
    EXPECT_TRUE (bench.bubble.isVisible());
    EXPECT_TRUE (bench.bubble.isFading()) << "the fade timer runs while shown";
    EXPECT_EQ (bench.bubble.nameText, "INPUT");
    EXPECT_EQ (bench.bubble.valueText, bench.param ("input").getCurrentValueAsText());
    EXPECT_FLOAT_EQ (bench.bubble.targetAlpha, 1.0f);
    // A deadline of 0 means that no hiding is scheduled, which must hold for as long as the button
    // is down.
    EXPECT_EQ (bench.bubble.hideAtMs, 0.0);
    // The knob's centre is at y = 200 and its cap radius is 42, so the bubble's bottom edge is at
    // 200 - 42 - 5 = 153. Both are children of the surface and share its coordinates.
    EXPECT_EQ (bench.bubble.getBottom(), knob->getBounds().getCentreY() - 42 - 5)
        << "the tail's tip sits 5 pixels above the cap";

    position.y -= 20.0f;
    knob->mouseDrag (mouseAt (*knob, position, left));
    EXPECT_EQ (bench.bubble.valueText, bench.param ("input").getCurrentValueAsText());
    EXPECT_EQ (bench.bubble.hideAtMs, 0.0);

    // The clock is read on both sides of the release, so the deadline is checked exactly however
    // long the call takes.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    knob->mouseUp (mouseAt (*knob, position, left));
    const auto after = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (bench.bubble.hideAtMs, before + 700.0);
    EXPECT_LE (bench.bubble.hideAtMs, after + 700.0);
}

TEST (KnobBubble, commandClickOpensTheTypeInUnlessShiftLinksAndTheKnobLeavesATypingBubbleAlone)
{
    KnobBench bench;
    bench.setPlain ("input", 10.0f);
    auto input = bench.knob ("input", 42.0f, 122.0f, 128.0f);
    auto output = bench.knob ("output", 42.0f, 278.0f, 128.0f);
    input->onShiftDrag = [] (float) {};

    input->mouseDown (mouseAt (*input, { 82.0f, 82.0f }, leftCommandShift));
    EXPECT_TRUE (input->isDragging()) << "Cmd+Shift on a linked knob is a fine, linked drag";
    EXPECT_FALSE (bench.bubble.isTyping());
    // The release ends the first drag, so the next press is judged by its own modifiers and
    // isDragging does not still hold the earlier state.
    input->mouseUp (mouseAt (*input, { 82.0f, 82.0f }, leftCommandShift));

    input->mouseDown (mouseAt (*input, { 82.0f, 82.0f }, leftCommand));
    EXPECT_FALSE (input->isDragging());
    ASSERT_TRUE (bench.bubble.isTyping());
    EXPECT_EQ (bench.bubble.editedParam, &bench.param ("input"));
    EXPECT_EQ (bench.bubble.nameText, "INPUT");

    // Another knob moving meanwhile leaves the open field alone.
    output->mouseWheelMove (mouseAt (*output, { 82.0f, 82.0f }, {}), wheel (0.0f, 1.0f));
    EXPECT_EQ (bench.bubble.nameText, "INPUT");
    EXPECT_TRUE (bench.bubble.isTyping());
    EXPECT_EQ (bench.bubble.hideAtMs, 0.0);

    // The type-in is ended while the knob, the parameter and the bubble it belongs to still exist.
    bench.bubble.finishTyping (false);
}

TEST (KnobBubble, theDetentLabelReplacesTheValueWhileTheSwitchIsOn)
{
    AttackDetent d;
    // The switch is set without settling the undo history, which this test does not look at.
    // showValue then fills the bubble without any mouse event.
    d.bench.param ("colorOnly").setValueNotifyingHost (1.0f);
    d.knob->showValue();
    EXPECT_EQ (d.bench.bubble.nameText, "ATTACK");
    EXPECT_EQ (d.bench.bubble.valueText, "OFF");

    d.bench.param ("colorOnly").setValueNotifyingHost (0.0f);
    d.knob->showValue();
    EXPECT_EQ (d.bench.bubble.valueText, d.bench.param ("attack").getCurrentValueAsText());
}

TEST (KnobTooltip, ownTextGainsTheTypeInHintAndNoTextStaysEmpty)
{
    KnobBench bench;
    auto knob = bench.knob ("release", 21.0f);
    EXPECT_TRUE (knob->getTooltip().isEmpty());
    // The two escaped bytes are a middle dot in UTF-8. They need fromUTF8 because juce::String
    // expects plain ASCII when given a bare char pointer.
    knob->setTooltip (juce::String::fromUTF8 ("RELEASE \xc2\xb7 clockwise = faster"));
    EXPECT_EQ (knob->getTooltip(),
               juce::String::fromUTF8 ("RELEASE \xc2\xb7 clockwise = faster \xc2\xb7 Ctrl+click to type a value"));
}

TEST (KnobAttachment, changesFromElsewhereReachTheKnob)
{
    KnobBench bench;
    auto knob = bench.knob ("output");
    bench.param ("output").setValueNotifyingHost (0.25f);
    // No message loop runs between the change and this check, so the knob must have been updated
    // within the call itself.
    EXPECT_FLOAT_EQ (knob->getValue(), 0.25f);
    // Without a detent the travel is simply the normalised value.
    EXPECT_NEAR (knob->currentTravel(), 0.25f, 1.0e-6f);
}
} // namespace
