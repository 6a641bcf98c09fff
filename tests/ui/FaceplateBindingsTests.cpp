/*
 * Exercises a Faceplate together with a real processor: which parameters its controls bind, where
 * they sit, and how one control carries others along. A FaceplateBench supplies the processor, the
 * bubble and the plate, built for a unit, a link state and an edited side. Values set before
 * build() check what the plate picks up at the start, and values set afterwards check that it
 * follows changes. Synthetic mouse events then work the controls, and the results are read from
 * parameters, gesture counts and undo steps. The edited side is 0 for left, 1 for both and 2 for
 * the side.
 */
#include "ui/FaceplateTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace torva::ui;
using torva::test::FaceplateBench;
using torva::test::GestureLog;

// A component without the property gives an empty string, which is how a control bound to no
// parameter shows up in the checks.
juce::String idOf (const juce::Component& c) { return c.getProperties()["paramId"].toString(); }

//==============================================================================
TEST (FaceplateBindings, eachControlBindsTheParameterThatTheUnitTheLinkAndTheEditedSideSelect)
{
    struct Case
    {
        int unit;
        bool linked;
        int edit;
        const char* output;
        const char* input;
        const char* attack;
        const char* release;
        const char* ratio;
        const char* era;
    };

    // A linked unit 2 uses unit 1's parameters for everything but its era. Editing both binds the
    // same parameters as editing the left, and the side follows by mirroring instead. Unit 2's
    // keys use the prefix "unit2Ratio" because "ratio2" is already key 2 of unit 1. The era has no
    // version for the side.
    const Case cases[] {
        { 1, true, 0, "output", "input", "attack", "release", "ratio", "era" },
        { 1, true, 1, "output", "input", "attack", "release", "ratio", "era" },
        { 1, false, 1, "output", "input", "attack", "release", "ratio", "era" },
        { 1, true, 2, "sideOutput", "sideInput", "sideAttack", "sideRelease", "sideRatio", "era" },
        { 2, true, 0, "output", "input", "attack", "release", "ratio", "era2" },
        { 2, true, 2, "sideOutput", "sideInput", "sideAttack", "sideRelease", "sideRatio", "era2" },
        { 2, false, 0, "output2", "input2", "attack2", "release2", "unit2Ratio", "era2" },
        { 2, false, 1, "output2", "input2", "attack2", "release2", "unit2Ratio", "era2" },
        { 2, false, 2, "side2Output", "side2Input", "side2Attack", "side2Release", "side2Ratio", "era2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.unit) + (c.linked ? " linked" : " unlinked") + " edit " + juce::String (c.edit));
        FaceplateBench bench;
        auto& plate = bench.build (c.unit, c.linked, c.edit);

        EXPECT_EQ (plate.output.getParameter().getParameterID(), c.output);
        EXPECT_EQ (plate.input.getParameter().getParameterID(), c.input);
        EXPECT_EQ (plate.attack.getParameter().getParameterID(), c.attack);
        EXPECT_EQ (plate.release.getParameter().getParameterID(), c.release);
        EXPECT_EQ (plate.eraSelector.param->getParameterID(), c.era);

        for (int n = 1; n <= 4; ++n)
        {
            // Keys are numbered from 1 in the parameter IDs and from 0 in the array: for n = 3 the
            // prefix "side2Ratio" gives "side2Ratio3", held by ratioKeys[2].
            const auto id = juce::String (c.ratio) + juce::String (n);
            auto& key = *plate.ratioKeys[static_cast<size_t> (n - 1)];
            EXPECT_EQ (idOf (key), id);

            // The key follows its parameter and a click writes it back.
            bench.setPlain (id.toRawUTF8(), 1.0f);
            EXPECT_TRUE (key.getToggleState());
            torva::test::click (key, { 10.0f, 10.0f }, torva::test::leftButton);
            // The parameter was set to 1 before the click, so one click has to bring it back to 0.
            // This covers both directions of the binding.
            EXPECT_LT (bench.plain (id.toRawUTF8()), 0.5f);
        }

        // Fully left, ATTACK switches "colorOnly" whichever side it edits.
        bench.setPlain ("colorOnly", 0.0f);
        // A positive distance drags downwards, and 400 px is meant to carry the knob to its lowest
        // position from wherever it starts.
        torva::test::drag (plate.attack, { 400.0f });
        EXPECT_GT (bench.plain ("colorOnly"), 0.5f);

        // Unit 1's switch has no parameter and so no ID. The serial attachment is the other way
        // round and exists for unit 1 alone.
        EXPECT_EQ (idOf (plate.panelToggle), c.unit == 2 ? "unit2On" : "");
        EXPECT_EQ (plate.serialAttachment != nullptr, c.unit == 1);
    }
}

TEST (FaceplateBindings, childrenSitWhereThePlateArtExpectsThem)
{
    FaceplateBench bench;
    auto& plate = bench.build();
    EXPECT_EQ (plate.getBounds(), juce::Rectangle<int> (0, 0, 900, 293));

    // Holds a reference to the plate's own knob, so the plate has to outlive the list of cases.
    struct KnobCase
    {
        Knob& knob;
        juce::Point<int> centre;
        float radius;
        int knobId;
        float fineFactor;
    };

    for (const auto& k : { KnobCase { plate.output, { 278, 128 }, 42.0f, 0, 3.5f },
                           KnobCase { plate.input, { 122, 128 }, 42.0f, 1, 3.5f },
                           KnobCase { plate.attack, { 388, 88 }, 21.0f, -1, 10.0f },
                           KnobCase { plate.release, { 388, 188 }, 21.0f, -1, 10.0f } })
    {
        SCOPED_TRACE (k.knob.getParameter().getParameterID());
        EXPECT_EQ (k.knob.getBounds().getCentre(), k.centre);
        EXPECT_FLOAT_EQ (k.knob.getRadius(), k.radius);
        // The light position shares the knob's x and lies 39 px further down. For OUTPUT, centred
        // on (278, 128), that is (278, 167).
        EXPECT_EQ (k.knob.lightPos, (juce::Point<float> (k.centre.toFloat().x, k.centre.toFloat().y + 39.0f)));
        EXPECT_EQ (k.knob.knobId, k.knobId);
        EXPECT_FLOAT_EQ (k.knob.fineFactor, k.fineFactor);
        EXPECT_EQ (k.knob.bubble, &bench.bubble);
        // The era tests call currentEra directly, and calling an empty std::function throws.
        ASSERT_TRUE (k.knob.currentEra);
    }

    struct Place
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    };

    // The four keys of a column are 49 high but only 37 apart, so neighbours overlap by 12 px.
    // With KeyButton's inset of 8, the first body runs from y 68 to 101 and the next starts at
    // 105, which leaves a gap of 4. The ratio column has key 4 at the top, while the meter column
    // starts with index 0.
    const std::vector<Place> places {
        { *plate.ratioKeys[3], { 458, 60, 38, 49 } },   { *plate.ratioKeys[2], { 458, 97, 38, 49 } },
        { *plate.ratioKeys[1], { 458, 134, 38, 49 } },  { *plate.ratioKeys[0], { 458, 171, 38, 49 } },
        { plate.allKey, { 458, 220, 38, 30 } },         { *plate.meterKeys[0], { 720, 60, 38, 49 } },
        { *plate.meterKeys[1], { 720, 97, 38, 49 } },   { *plate.meterKeys[2], { 720, 134, 38, 49 } },
        { *plate.meterKeys[3], { 720, 171, 38, 49 } },  { plate.meter, { 500, 34, 216, 196 } },
        { plate.panelToggle, { 808, 67, 34, 66 } },     { plate.logoTip, { 722, 252, 108, 26 } },
        { plate.eraSelector, { 781, 154, 76, 76 } },
    };

    for (const auto& p : places)
    {
        EXPECT_EQ (p.child.getBounds(), p.bounds);
        EXPECT_TRUE (p.child.isVisible());
        EXPECT_EQ (p.child.getParentComponent(), &plate);
    }

    // The top key of a column is ratioKeys[3] on the left but meterKeys[0] on the right, because
    // the two columns run in opposite directions.
    EXPECT_TRUE (plate.ratioKeys[3]->topKey);
    EXPECT_FALSE (plate.ratioKeys[0]->topKey);
    EXPECT_TRUE (plate.meterKeys[0]->topKey);
    EXPECT_TRUE (plate.meterKeys[3]->redLamp);
    EXPECT_FALSE (plate.meterKeys[0]->redLamp);

    // The era selector lies above the logo tip, which lies above the meter.
    EXPECT_GT (plate.getIndexOfChildComponent (&plate.eraSelector), plate.getIndexOfChildComponent (&plate.logoTip));
    // In JUCE a child with a higher index is painted later and is found first by the mouse, so
    // these orders decide which of two overlapping children gets a click.
    EXPECT_GT (plate.getIndexOfChildComponent (&plate.logoTip), plate.getIndexOfChildComponent (&plate.meter));
}

//==============================================================================
TEST (FaceplateLink, aShiftDragOfInputMovesOutputTheOtherWayAsOneUndoStep)
{
    // OUTPUT moves by the same number of dB as INPUT, with the sign turned. Near the end, -22 - 5
    // would be -27 and is held at -24, while INPUT still gets its full 5 dB.
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float outputStart;
        float inputAfter;
        float outputAfter;
    };

    // 20.8333 px up moves INPUT (0 to 48 dB over 200 px) by 5 dB.
    const Case cases[] { { "shift", torva::test::leftShift, 0.0f, 25.0f, -5.0f },
                         { "shift near the end", torva::test::leftShift, -22.0f, 25.0f, -24.0f },
                         { "plain", torva::test::left, 0.0f, 25.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        auto& plate = bench.build (1, true, 0);
        bench.setPlain ("input", 20.0f);
        bench.setPlain ("output", c.outputStart);
        // Created after the start values are set, so the counts cover the drag and nothing before
        // it.
        GestureLog outputGestures (bench.param ("output"));

        torva::test::drag (plate.input, { -20.8333f }, c.mods);

        EXPECT_NEAR (bench.plain ("input"), c.inputAfter, 1.0e-4f);
        EXPECT_NEAR (bench.plain ("output"), c.outputAfter, 1.0e-4f);
        // The plain drag expects a gesture on OUTPUT too, although its value stays put. The
        // gesture opens when INPUT is pressed, whatever the modifiers are.
        EXPECT_EQ (outputGestures.begins, 1);
        EXPECT_EQ (outputGestures.ends, 1);
        EXPECT_FALSE (plate.output.linkGesture);

        // Both parameters have to land in the same undo step. A single undo then brings back the
        // two start values, including -22 in the case that was held at the end.
        EXPECT_EQ (bench.undoSteps(), 1);
        bench.processor.undoManager.undo();
        EXPECT_NEAR (bench.plain ("input"), 20.0f, 1.0e-4f);
        EXPECT_NEAR (bench.plain ("output"), c.outputStart, 1.0e-4f);
    }
}

TEST (FaceplateMirror, whileBothSidesAreEditedWithTheSplitOnAKnobMovesItsSidePartnerByTheSameAmount)
{
    // The side moves by the same amount and is not set to the same value: with INPUT going from 20
    // to 25, a side at 18 goes to 23. From 45 it would reach 50 and is held at 48.
    struct Case
    {
        const char* name;
        int edit;
        bool split;
        float inputStart;
        float sideStart;
        float sideAfter;
    };

    const Case cases[] { { "both, split on", 1, true, 20.0f, 18.0f, 23.0f },
                         { "both, split on, clamped", 1, true, 40.0f, 45.0f, 48.0f },
                         { "both, split off", 1, false, 20.0f, 18.0f, 18.0f },
                         { "left only, split on", 0, true, 20.0f, 18.0f, 18.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        auto& plate = bench.build (1, true, c.edit);
        bench.setPlain ("stereoSplit", c.split ? 1.0f : 0.0f);
        bench.setPlain ("input", c.inputStart);
        bench.setPlain ("sideInput", c.sideStart);
        GestureLog sideGestures (bench.param ("sideInput"));

        // The two moves add up to 20.8333 px, or 5 dB. A mirror that followed just the last move
        // would leave the side short.
        torva::test::drag (plate.input, { -10.0f, -10.8333f });

        EXPECT_NEAR (bench.plain ("input"), c.inputStart + 5.0f, 1.0e-4f);
        EXPECT_NEAR (bench.plain ("sideInput"), c.sideAfter, 1.0e-4f);
        // Compares the two counts with each other and not with 1, because the same line also
        // serves the cases where the side is not mirrored.
        EXPECT_EQ (sideGestures.begins, sideGestures.ends);

        EXPECT_EQ (bench.undoSteps(), 1);
        bench.processor.undoManager.undo();
        EXPECT_NEAR (bench.plain ("sideInput"), c.sideStart, 1.0e-4f);
    }
}

TEST (FaceplateMirror, theSideFollowsALinkedOutputMoveAndAWheelStepAsItsOwnGesture)
{
    FaceplateBench bench;
    // An unlinked unit 2 with both sides edited, so the partners are the parameters of unit 2's
    // own side.
    auto& plate = bench.build (2, false, 1);
    bench.setPlain ("stereoSplit", 1.0f);
    bench.setPlain ("input2", 20.0f);
    bench.setPlain ("output2", 0.0f);
    bench.setPlain ("side2Output", 3.0f);
    bench.setPlain ("release2", 300.0f);
    bench.setPlain ("side2Release", 500.0f);

    // Two couplings act in a row here. The shift drag of INPUT takes output2 from 0 to -5, and
    // that move has to take side2Output from 3 to -2. Together they still make one undo step.
    torva::test::drag (plate.input, { -20.8333f }, torva::test::leftShift);
    EXPECT_NEAR (bench.plain ("output2"), -5.0f, 1.0e-4f);
    EXPECT_NEAR (bench.plain ("side2Output"), -2.0f, 1.0e-4f);
    EXPECT_EQ (bench.undoSteps(), 1);
    bench.settle();

    GestureLog sideRelease (bench.param ("side2Release"));
    plate.release.mouseWheelMove (torva::test::mouseAt (plate.release, { 20.0f, 20.0f }, torva::test::left),
                                  torva::test::wheel (0.0f, 1.0f));
    // The size of a wheel step is measured and not assumed. The assertion below makes sure that
    // the knob really moved, since a step of 0 would let the comparison with the side pass without
    // proving anything.
    const auto moved = bench.plain ("release2") - 300.0f;
    ASSERT_GT (std::abs (moved), 1.0f);
    EXPECT_NEAR (bench.plain ("side2Release"), 500.0f + moved, 0.01f);
    // A wheel step has no mouse down or mouse up to frame it, so the side's gesture has to be
    // opened and closed within the step itself.
    EXPECT_EQ (sideRelease.begins, 1);
    EXPECT_EQ (sideRelease.ends, 1);
}

TEST (FaceplateMirror, aSplitSwitchedOffDuringADragStillClosesTheSideGesture)
{
    FaceplateBench bench;
    auto& plate = bench.build (1, true, 1);
    bench.setPlain ("stereoSplit", 1.0f);
    GestureLog sideGestures (bench.param ("sideAttack"));

    const auto centre = plate.attack.getLocalBounds().toFloat().getCentre();
    plate.attack.mouseDown (torva::test::mouseAt (plate.attack, centre, torva::test::left));
    // The split goes off between mouse down and mouse up. The release has to close the gesture
    // because it was opened, not because the split is still on, or the host would be left with a
    // gesture that does not end.
    bench.param ("stereoSplit").setValueNotifyingHost (0.0f);
    plate.attack.mouseUp (torva::test::mouseAt (plate.attack, centre, torva::test::left));

    EXPECT_EQ (sideGestures.begins, 1);
    EXPECT_EQ (sideGestures.ends, 1);
}

TEST (FaceplateMirror, deletingAFaceplateInTheMiddleOfADragClosesEveryGestureItOpened)
{
    FaceplateBench bench;
    auto& plate = bench.build (1, true, 1);
    bench.setPlain ("stereoSplit", 1.0f);
    GestureLog output (bench.param ("output"));
    GestureLog sideInput (bench.param ("sideInput"));

    // A press without a release leaves two extra gestures open, one on OUTPUT for the link and one
    // on the side's INPUT for the mirror.
    plate.input.mouseDown (torva::test::mouseAt (plate.input, { 80.0f, 80.0f }, torva::test::left));
    ASSERT_EQ (output.begins, 1);
    ASSERT_EQ (sideInput.begins, 1);
    // Destroys the plate with the button still held, so the reference above must not be used from
    // here on. The logs watch parameters of the processor, which lives on, and can still count the
    // closing calls.
    bench.plate.reset();

    EXPECT_EQ (output.ends, 1);
    EXPECT_EQ (sideInput.ends, 1);
}

//==============================================================================
TEST (FaceplateRatioKeys, allLatchesEveryKeyAndAClickAgainBringsBackTheSelection)
{
    struct Case
    {
        const char* name;
        int start;
        std::vector<int> afterEachClick;
    };

    // Bit 0 stands for key 1, so 0b0101 is keys 1 and 3 and 15 is all four. ALL goes back to the
    // selection it replaced. Without a usable one, because the keys were all in from the start or
    // none was, it falls back to key 1, which is mask 1.
    const Case cases[] { { "keys 1 and 3", 0b0101, { 15, 0b0101, 15, 0b0101 } },
                         { "latched by hand", 15, { 1, 15, 1 } },
                         { "none in", 0, { 15, 1 } },
                         { "key 4 alone", 0b1000, { 15, 0b1000 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        // Set before the plate is built, so with a start of 15 the plate has not seen an earlier
        // selection it could bring back.
        bench.setRatioMask (c.start);
        auto& plate = bench.build (1, true, 0);
        EXPECT_EQ (plate.allKey.getToggleState(), c.start == 15);

        for (auto expected : c.afterEachClick)
        {
            torva::test::click (plate.allKey, { 10.0f, 10.0f }, torva::test::leftButton);
            EXPECT_EQ (bench.ratioMask(), expected);
            // ALL has to be lit exactly when the mask is 15, and the loop below checks that each
            // key shows its own bit of the mask.
            EXPECT_EQ (plate.allKey.getToggleState(), expected == 15);

            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ (plate.ratioKeys[i]->getToggleState(), ((expected >> i) & 1) != 0);
        }
    }
}

TEST (FaceplateRatioKeys, allLightsWheneverTheFourKeysAreInHoweverTheyGotThere)
{
    FaceplateBench bench;
    auto& plate = bench.build (2, false, 0);

    // Three keys are in, so ALL stays dark. The click on key 4 completes the mask to 15 without
    // ALL itself being touched.
    bench.setRatioMask (0b0111, "unit2Ratio");
    EXPECT_FALSE (plate.allKey.getToggleState());
    torva::test::click (*plate.ratioKeys[3], { 10.0f, 10.0f }, torva::test::leftButton);
    EXPECT_TRUE (plate.allKey.getToggleState());
    EXPECT_EQ (bench.ratioMask ("unit2Ratio"), 15);

    // Changes the parameter without a click, as host automation would. ALL has to go dark because
    // the keys changed, not because somebody pressed one.
    bench.param ("unit2Ratio2").setValueNotifyingHost (0.0f);
    EXPECT_FALSE (plate.allKey.getToggleState());
    EXPECT_EQ (bench.ratioMask(), 0b0001) << "unit 1's keys stay as they were";
}

TEST (FaceplateRatioKeys, releasingAKeyCopiesTheKeysToTheSideOnlyWhenBothAreEditedWithTheSplitOn)
{
    // A copy replaces the side's whole mask: 0b0101 with key 2 added gives 0b0111, and the side's
    // own key 4 goes out. In the other cases the side keeps 0b1000. Releasing at x 60 is off a key
    // 38 wide, and y -1 is just above it.
    struct Case
    {
        const char* name;
        int edit;
        bool split;
        juce::Point<float> release;
        juce::ModifierKeys mods;
        int sideAfter;
    };

    // Keys start as 1 and 3 in, the side as key 4 alone; key 2 is clicked.
    const Case cases[] { { "both, split on", 1, true, { 10.0f, 10.0f }, torva::test::leftButton, 0b0111 },
                         { "released off the key", 1, true, { 60.0f, 10.0f }, torva::test::leftButton, 0b1000 },
                         { "released above the key", 1, true, { 10.0f, -1.0f }, torva::test::leftButton, 0b1000 },
                         { "popup click", 1, true, { 10.0f, 10.0f }, torva::test::rightButton, 0b1000 },
                         { "split off", 1, false, { 10.0f, 10.0f }, torva::test::leftButton, 0b1000 },
                         { "left side edited", 0, true, { 10.0f, 10.0f }, torva::test::leftButton, 0b1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        auto& plate = bench.build (1, true, c.edit);
        bench.setRatioMask (0b0101);
        bench.setRatioMask (0b1000, "sideRatio");
        bench.setPlain ("stereoSplit", c.split ? 1.0f : 0.0f);

        auto& key = *plate.ratioKeys[1];
        const juce::Point<float> press { 10.0f, 10.0f };
        key.mouseDown (torva::test::mouseEvent (key, press, c.mods, press));
        key.mouseUp (torva::test::mouseEvent (key, c.release, c.mods, press));
        // The plate gets the release after the key has handled it. The click has then already
        // changed key 2, so the plate copies the new mask and not the old one. The event still
        // carries positions relative to the key, which is what tells a release on it from one
        // outside.
        plate.mouseUp (torva::test::mouseEvent (key, c.release, c.mods, press));

        EXPECT_EQ (bench.ratioMask ("sideRatio"), c.sideAfter);
    }
}

TEST (FaceplateRatioKeys, allCopiesTheKeysToTheSideOfTheUnshared2ndUnit)
{
    FaceplateBench bench;
    auto& plate = bench.build (2, false, 1);
    bench.setPlain ("stereoSplit", 1.0f);
    bench.setRatioMask (0b0010, "unit2Ratio");
    // Kept for comparison, since unit 1's side must not change when unit 2 has parameters of its
    // own.
    const auto unit1Side = bench.ratioMask ("sideRatio");

    torva::test::click (plate.allKey, { 10.0f, 10.0f }, torva::test::leftButton);
    EXPECT_EQ (bench.ratioMask ("side2Ratio"), 15);
    EXPECT_EQ (bench.ratioMask ("sideRatio"), unit1Side);

    torva::test::click (plate.allKey, { 10.0f, 10.0f }, torva::test::leftButton);
    // The second click brings back the selection, and the side has to follow that as well, not
    // just the latching of all four keys.
    EXPECT_EQ (bench.ratioMask ("side2Ratio"), 0b0010);
}

//==============================================================================
TEST (FaceplateMeterKeys, aMeterKeyStoresItsUnitsModeAndExactlyOneKeyIsLit)
{
    struct Case
    {
        int unit;
        int storedMode;
        std::vector<int> clicks;
    };

    // The first case clicks key 2 twice in a row. A key that is already lit has to stay lit, not
    // toggle off and leave none in.
    const Case cases[] { { 1, 0, { 2, 2, 3, 0 } }, { 2, 3, { 1, 3 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unit);
        FaceplateBench bench;
        // The modes are stored per unit from index 0, so unit 2 uses entry 1 and the other unit is
        // entry 0. That one is set to 1 and has to keep it to the end.
        const auto entry = static_cast<size_t> (c.unit - 1);
        const auto other = 1 - entry;
        bench.processor.meterMode[entry].store (c.storedMode);
        bench.processor.meterMode[other].store (1);
        auto& plate = bench.build (c.unit, false, 0);

        // Gives the index of the lit key, or -1 when none or more than one is lit, so a single
        // comparison checks both which key is lit and that it is alone.
        auto lit = [&] {
            int mode = -1, count = 0;
            for (size_t m = 0; m < 4; ++m)
                if (plate.meterKeys[m]->getToggleState())
                    mode = static_cast<int> (m), ++count;
            return count == 1 ? mode : -1;
        };

        EXPECT_EQ (lit(), c.storedMode);

        for (auto m : c.clicks)
        {
            torva::test::click (*plate.meterKeys[static_cast<size_t> (m)], { 10.0f, 10.0f }, torva::test::leftButton);
            EXPECT_EQ (bench.processor.meterMode[entry].load(), m);
            EXPECT_EQ (lit(), m);
        }

        EXPECT_EQ (bench.processor.meterMode[other].load(), 1) << "the other unit's mode is untouched";
        EXPECT_FALSE (bench.processor.undoManager.canUndo()) << "meter modes are not parameters";
    }
}

//==============================================================================
TEST (FaceplateEra, anEraChangeReachesTheFaceplateTheMeterAndTheKnobCaps)
{
    FaceplateBench bench;
    // Set before the build, so the checks that follow show that the plate takes its first era from
    // the parameter without waiting for a change.
    bench.setPlain ("era2", 3.0f);
    auto& plate = bench.build (2, false, 0);
    EXPECT_EQ (plate.era, 3);
    EXPECT_EQ (plate.meter.era, 3);
    EXPECT_EQ (plate.input.currentEra(), 3);

    plate.meter.faceImage = juce::Image (juce::Image::ARGB, 4, 4, true);
    bench.setPlain ("era", 0.0f);
    EXPECT_EQ (plate.era, 3) << "unit 2 follows era2 only";

    bench.setPlain ("era2", 0.0f);
    EXPECT_EQ (plate.era, 0);
    EXPECT_EQ (plate.meter.era, 0);
    EXPECT_EQ (plate.attack.currentEra(), 0);
    EXPECT_FALSE (plate.meter.faceImage.isValid());
}

//==============================================================================
TEST (FaceplateSerial, thePrintedSerialIsTheChosenUnitElseTheInstancesOwn)
{
    struct Case
    {
        bool chosen;
        int instance;
        float parameter;
        int shown;
    };

    // The parameter counts only when a unit was chosen: 733 is ignored in the first case and shown
    // in the third. A serial of 5252 is shown as 1967 whether it comes from the instance or from
    // the parameter.
    const Case cases[] { { false, 412, 733.0f, 412 }, { false, 5252, 1.0f, 1967 }, { true, 412, 733.0f, 733 },
                         { true, 412, 5252.0f, 1967 }, { true, 9000, 1.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chosen ? "chosen " : "instance ") + juce::String (c.parameter));
        FaceplateBench bench;
        bench.processor.unitChosen.store (c.chosen);
        bench.processor.instanceSerial.store (c.instance);
        bench.setPlain ("unitSerial", c.parameter);

        auto& plate = bench.build (1);
        EXPECT_EQ (plate.shownSerial, c.shown);
        EXPECT_EQ (plate.cachedEra, -1);

        // Unit 2's plate is built directly, next to the one the bench holds. The pointer given up
        // here is taken over by owner on the next line, which deletes the plate at the end of each
        // pass.
        auto& unit2 = *std::make_unique<Faceplate> (bench.processor, bench.bubble, 2, false, 0).release();
        std::unique_ptr<Faceplate> owner (&unit2);
        EXPECT_EQ (unit2.shownSerial, 412) << "unit 2 carries a fixed serial";
    }
}

TEST (FaceplateSerial, aLaterChangeOfTheSerialParameterReachesThePlate)
{
    FaceplateBench bench;
    bench.processor.unitChosen.store (true);
    auto& plate = bench.build (1);
    // Pretends that the plate has been drawn for era 2. The new serial has to set this back to -1,
    // or the drawing with the old number would stay in use.
    plate.cachedEra = 2;

    bench.setPlain ("unitSerial", 5252.0f);
    EXPECT_EQ (plate.shownSerial, 1967);
    EXPECT_EQ (plate.cachedEra, -1);
}

//==============================================================================
TEST (FaceplatePanelToggle, unit1sSwitchStartsOnBoundToNothingAndUnit2sSwitchesTheSecondUnit)
{
    FaceplateBench bench;
    auto& plate = bench.build (1);
    EXPECT_TRUE (plate.panelToggle.getToggleState());
    EXPECT_TRUE (plate.meter.lampOn());
    // Unit 1's switch works on the plate alone: it turns the meter lamp off, and since no
    // parameter changes there is nothing to undo.
    torva::test::click (plate.panelToggle, { 10.0f, 10.0f }, torva::test::leftButton);
    EXPECT_FALSE (plate.panelToggle.getToggleState());
    EXPECT_FALSE (plate.meter.lampOn());
    EXPECT_FALSE (bench.processor.undoManager.canUndo());

    // Set before unit 2's plate is built, so its switch has to start in the off position. The
    // click then turns the unit on as one undo step.
    bench.setPlain ("unit2On", 0.0f);
    auto& unit2 = bench.build (2, false, 0);
    EXPECT_FALSE (unit2.panelToggle.getToggleState());
    torva::test::click (unit2.panelToggle, { 10.0f, 10.0f }, torva::test::leftButton);
    EXPECT_GT (bench.plain ("unit2On"), 0.5f);
    EXPECT_EQ (bench.undoSteps(), 1);

    // Goes the opposite way, from the parameter to the switch, to show that the binding also
    // follows changes that did not come from a click.
    bench.param ("unit2On").setValueNotifyingHost (0.0f);
    EXPECT_FALSE (unit2.panelToggle.getToggleState());
}
} // namespace
