// Stereo split and side mirroring: a single lane is only edited while the
// lanes are split, "Both" merges them again, and both stay undoable.

#include "StateTestKit.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torva::test;
using StereoSplit = FreshHome;

namespace
{
namespace ids = torva::ids;
using torva::choices::indexOf;
using torva::choices::StereoEdit;
using torva::choices::StereoMode;
using torva::choices::toPlain;

// Ids of a mirrored pair with one test value for each lane. The values are plain, in the
// parameter's own units, so they can go straight to hostSet and be compared with plainOf.
struct Pair
{
    const char* main;
    const char* side;
    float mainValue;
    float sideValue;
};

// Every mirrored pair, with a main and a side value that differ from each
// other and from the defaults: the main value below the middle of its range,
// the side value above it, and each pair at its own place.
std::vector<Pair> pairsOf (TorvaProcessor& p)
{
    std::vector<Pair> pairs;
    for (const auto& [main, side] : ids::sideTwins)
    {
        // Read before the push, so the first pair gets k = 0 and sits at 0.2 and 0.8 of the
        // normalised range; the eleventh gets 0.15 and sits at 0.35 and 0.65. The two values would
        // meet at 0.5 for a twenty-first pair, so a much longer twin list needs a smaller step.
        const auto k = 0.015f * static_cast<float> (pairs.size());
        pairs.push_back ({ main, side, param (p, main).convertFrom0to1 (0.2f + k), param (p, side).convertFrom0to1 (0.8f - k) });
    }
    return pairs;
}

constexpr float modeLink = toPlain (StereoMode::link), dualMono = toPlain (StereoMode::dualMono),
                midSide = toPlain (StereoMode::midSide);
constexpr float leftMid = toPlain (StereoEdit::leftMid), both = toPlain (StereoEdit::both),
                rightSide = toPlain (StereoEdit::rightSide);

void setLanes (TorvaProcessor& p)
{
    for (const auto& pair : pairsOf (p))
    {
        hostSet (p, pair.main, pair.mainValue);
        hostSet (p, pair.side, pair.sideValue);
    }
}

enum class Copied { none, mainToSide, sideToMain };

// Recomputes the pairs rather than keeping them from setLanes. That works after the lanes have
// changed, because the test values come from each parameter's range and not from its current
// value.
void expectLanes (TorvaProcessor& p, Copied copied, const std::string& context)
{
    for (const auto& pair : pairsOf (p))
    {
        // A copy leaves both lanes with the source lane's value: after mainToSide the first pair
        // is expected at its main value twice. With none, each lane must still hold its own.
        const auto mainExpected = copied == Copied::sideToMain ? pair.sideValue : pair.mainValue;
        const auto sideExpected = copied == Copied::mainToSide ? pair.mainValue : pair.sideValue;
        EXPECT_NEAR (plainOf (p, pair.main), mainExpected, 1.0e-3f) << pair.main << ", " << context;
        EXPECT_NEAR (plainOf (p, pair.side), sideExpected, 1.0e-3f) << pair.side << ", " << context;
    }
}

/** The state after setLanes with the given mode, split and edit lane, with
    an empty undo history. */
void prepareLanes (TorvaProcessor& p, float mode, float split, float edit)
{
    setLanes (p);
    hostSet (p, "stereoMode", mode);
    hostSet (p, "stereoSplit", split);
    hostSet (p, "stereoEdit", edit);
    // Writes the waiting parameter changes into the state tree now, so that clearing the history
    // drops them too. Flushed later, they could show up as undo steps in a test that counts steps.
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();
}
} // namespace

TEST_F (StereoSplit, theTimerKeepsASingleEditedLaneSplitAsTheRuleTableSays)
{
    struct Case
    {
        float mode, split, edit;
        float expectedMode, expectedSplit;
        Copied copied;
    };

    // A single edited lane with the split off turns the split on and copies main to side, even
    // when the right/side lane is the one selected. Link becomes dual mono, while mid/side keeps
    // its mode. Lanes that are already split, or an edit lane of "Both", leave everything as it
    // was.
    const Case cases[] {
        { modeLink, 0.0f, leftMid, dualMono, 1.0f, Copied::mainToSide },
        { modeLink, 0.0f, rightSide, dualMono, 1.0f, Copied::mainToSide },
        { dualMono, 0.0f, leftMid, dualMono, 1.0f, Copied::mainToSide },
        { midSide, 0.0f, rightSide, midSide, 1.0f, Copied::mainToSide },
        { modeLink, 1.0f, rightSide, modeLink, 1.0f, Copied::none },
        { midSide, 1.0f, leftMid, midSide, 1.0f, Copied::none },
        { modeLink, 0.0f, both, modeLink, 0.0f, Copied::none },
        { dualMono, 0.0f, both, dualMono, 0.0f, Copied::none },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        prepareLanes (p, c.mode, c.split, c.edit);

        p.timerCallback();

        const auto context = "mode " + std::to_string (c.mode) + ", split " + std::to_string (c.split)
                           + ", edit " + std::to_string (c.edit);
        EXPECT_EQ (plainOf (p, "stereoMode"), c.expectedMode) << context;
        EXPECT_EQ (plainOf (p, "stereoSplit"), c.expectedSplit) << context;
        // The lane choice is the input to the rule, so the tick must not change it.
        EXPECT_EQ (plainOf (p, "stereoEdit"), c.edit) << context;
        expectLanes (p, c.copied, context);
    }
}

TEST_F (StereoSplit, returningToBothMergesTheLanesAsTheRuleTableSays)
{
    struct Case
    {
        float mode;
        // A choice index, not a plain float like the mode: equaliseStereoSides takes it in this
        // form.
        int previousEdit;
        float expectedMode;
        Copied copied;
    };

    // The lane edited last wins. Coming from right/side, its values overwrite main; coming from
    // left/mid, main is already right and the side values stay untouched. Dual mono falls back to
    // link, mid/side stays, and the split ends in each row.
    const Case cases[] {
        { dualMono, indexOf (StereoEdit::rightSide), modeLink, Copied::sideToMain },
        { midSide, indexOf (StereoEdit::rightSide), midSide, Copied::sideToMain },
        { dualMono, indexOf (StereoEdit::leftMid), modeLink, Copied::none },
        { midSide, indexOf (StereoEdit::leftMid), midSide, Copied::none },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        // The edit lane already reads "Both" here, so the lane that was left can only come from
        // the argument below.
        prepareLanes (p, c.mode, 1.0f, both);

        p.equaliseStereoSides (c.previousEdit);

        const auto context = "mode " + std::to_string (c.mode) + ", from edit " + std::to_string (c.previousEdit);
        EXPECT_EQ (plainOf (p, "stereoMode"), c.expectedMode) << context;
        EXPECT_EQ (plainOf (p, "stereoSplit"), 0.0f) << context;
        expectLanes (p, c.copied, context);
    }
}

TEST_F (StereoSplit, equalisingTheSidesIsOneUndoStep)
{
    TorvaProcessor p;
    prepareLanes (p, dualMono, 1.0f, both);
    const auto before = allValues (p);

    p.equaliseStereoSides (indexOf (StereoEdit::rightSide));
    // Without a visible change the comparison after the undo would pass for nothing.
    ASSERT_NE (allValues (p), before);

    ASSERT_TRUE (p.undoManager.undo());
    // An empty history after one undo shows that mode, split and the copied lanes shared a single
    // transaction.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (allValues (p), before);
}

TEST_F (StereoSplit, undoingAStereoEditChangeReallyGoesBack)
{
    // From the editor (a gesture on the lane selector) and from a host
    // (no gesture): either way one undo step restores the lanes, and the
    // timer does not split them again behind the user's back.
    for (const bool fromGesture : { true, false })
    {
        TorvaProcessor p;
        prepareLanes (p, modeLink, 0.0f, both);
        const auto before = allValues (p);

        if (fromGesture)
            gestureSet (p, "stereoEdit", rightSide);
        else
        {
            // The host's own change is flushed first: it is not ours to undo.
            hostSet (p, "stereoEdit", rightSide);
            // After this only what the timer does can be undone, so the host's lane choice has to
            // survive the undo below.
            p.apvts.copyState();
            p.undoManager.clearUndoHistory();
        }

        p.timerCallback();
        ASSERT_EQ (plainOf (p, "stereoSplit"), 1.0f) << fromGesture;
        expectLanes (p, Copied::mainToSide, "after the split");

        ASSERT_TRUE (p.undoManager.undo()) << fromGesture;
        EXPECT_FALSE (p.undoManager.canUndo()) << "one step holds the whole change, gesture " << fromGesture;

        // In the host case the undo leaves right/side selected with the split off, the very state
        // the rule normally corrects. These ticks must leave it alone.
        p.timerCallback();
        p.timerCallback();

        auto expected = before;
        // The gesture's lane change belongs to the undone step, so it goes back to "Both". The
        // host's does not, so right/side is still expected.
        if (! fromGesture)
            expected[static_cast<size_t> (positionOf (p, "stereoEdit"))] = param (p, "stereoEdit").convertTo0to1 (rightSide);

        EXPECT_EQ (allValues (p), expected) << "gesture " << fromGesture;

        // Redoing brings the split back, and a new lane choice obeys the
        // rule again.
        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_EQ (plainOf (p, "stereoSplit"), 1.0f);

        ASSERT_TRUE (p.undoManager.undo());
        // Differs from the lane left by the undo in both cases, so it counts as a new choice and
        // the split must return.
        hostSet (p, "stereoEdit", leftMid);
        p.timerCallback();
        EXPECT_EQ (plainOf (p, "stereoSplit"), 1.0f) << "gesture " << fromGesture;
    }
}

TEST_F (StereoSplit, theHostTurningTheSplitOffWhileOneLaneIsEditedIsUndoneWithinOneTick)
{
    TorvaProcessor p;
    prepareLanes (p, dualMono, 1.0f, leftMid);

    // Leaves dual mono, split off, left/mid selected: the third row of the rule table. The split
    // comes back, but the side lane's own values are replaced by main's.
    hostSet (p, "stereoSplit", 0.0f);
    p.timerCallback();

    EXPECT_EQ (plainOf (p, "stereoSplit"), 1.0f);
    expectLanes (p, Copied::mainToSide, "after the host's change");
}

TEST_F (StereoSplit, twinsThatAlreadyMatchProduceNoChange)
{
    TorvaProcessor p;
    prepareLanes (p, modeLink, 0.0f, leftMid);
    for (const auto& pair : pairsOf (p))
        hostSet (p, pair.side, pair.mainValue);

    struct Listener final : juce::AudioProcessorListener
    {
        // Records each notification, repeats included, in the order it arrives.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> changed;
    } listener;

    // Added only after the setup, so the list holds the tick's changes alone, and removed before
    // the listener goes out of scope.
    p.addListener (&listener);
    p.timerCallback();
    p.removeListener (&listener);

    // Compares order and number as well: the mode first, then the split, once each, and no entry
    // for a twin that already matches.
    EXPECT_EQ (listener.changed, juce::Array<int> ({ positionOf (p, "stereoMode"), positionOf (p, "stereoSplit") }));
}
