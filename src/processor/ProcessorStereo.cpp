// Stereo split and side mirroring: a single lane can only be edited while the
// lanes are split, and returning to "Both" merges them again.

#include "processor/PluginProcessor.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/RangedParameters.h"

namespace
{
namespace ids = torva::ids;
using torva::choices::indexOf;
using torva::choices::StereoEdit;
using torva::choices::StereoMode;

bool switchOn (const TorvaProcessor& processor, const char* id)
{
    return processor.parameterPlain (id) > 0.5f;
}

void copyParameter (TorvaProcessor& processor, const char* from, const char* to)
{
    processor.setParameterPlain (to, processor.parameterPlain (from));
}

/** Rides in the undo step of an automatic split. Undoing that step would
    otherwise be pointless: the next timer tick would find a single lane
    edited with the split off and split the lanes again. Undoing holds the
    rule back for that edit lane until the lane selection or the split
    changes; redoing releases it. */
class SplitHold final : public juce::UndoableAction
{
public:
    SplitHold (TorvaProcessor& p, int editLane) : processor (p), edit (editLane) {}

    bool perform() override
    {
        processor.stereoSplitHeld = false;
        return true;
    }

    bool undo() override
    {
        processor.stereoSplitHeld = true;
        processor.stereoSplitHeldEdit = edit;
        return true;
    }

private:
    TorvaProcessor& processor;
    const int edit;
};

/** The rule's condition: a single lane is edited while the lanes are not
    split, and an undo has not held the rule back for this lane. */
bool splitIsDue (TorvaProcessor& processor)
{
    const auto edit = processor.parameterChoice<StereoEdit> (ids::stereoEdit);

    if (edit == StereoEdit::both || switchOn (processor, ids::stereoSplit))
    {
        processor.stereoSplitHeld = false;
        return false;
    }

    if (processor.stereoSplitHeld && indexOf (edit) == processor.stereoSplitHeldEdit)
        return false;

    processor.stereoSplitHeld = false;
    return true;
}

/** Splits the lanes with every side twin starting as a copy of its main
    parameter; the caller has set applyingBatch, so the changes land in the
    open undo transaction, together with the hold marker. */
void splitLanes (TorvaProcessor& processor)
{
    if (processor.parameterChoice<StereoMode> (ids::stereoMode) == StereoMode::link)
        processor.setParameterPlain (ids::stereoMode, torva::choices::toPlain (StereoMode::dualMono));

    for (const auto& pair : ids::sideTwins)
        copyParameter (processor, pair.from, pair.to);

    processor.setParameterPlain (ids::stereoSplit, 1.0f);

    // The marker must follow the parameter changes into the same
    // transaction, so they are written into the state tree first.
    processor.flushParametersForUndo();
    const auto edit = processor.parameterChoice<StereoEdit> (ids::stereoEdit);
    processor.undoManager.perform (new SplitHold (processor, indexOf (edit)));
}
} // namespace

void TorvaProcessor::updateStereoSplit()
{
    if (! splitIsDue (*this))
        return;

    const ScopedUndoStep step (*this);
    splitLanes (*this);
}

void TorvaProcessor::updateStereoSplitInGesture (int parameterIndex)
{
    auto* ranged = torva::model::rangedAt (getParameters(), parameterIndex);

    if (ranged == nullptr || ranged->paramID != ids::stereoEdit || ! splitIsDue (*this))
        return;

    // No transaction of its own: the gesture end that called this closes the
    // transaction that holds the lane selection and the split together.
    const auto previousBatch = applyingBatch;
    applyingBatch = true;
    splitLanes (*this);
    applyingBatch = previousBatch;
}

void TorvaProcessor::equaliseStereoSides (int previousEdit)
{
    const ScopedUndoStep step (*this);

    if (previousEdit == indexOf (StereoEdit::rightSide))
        for (const auto& pair : ids::sideTwins)
            copyParameter (*this, pair.to, pair.from);

    setParameterPlain (ids::stereoSplit, 0.0f);

    if (parameterChoice<StereoMode> (ids::stereoMode) == StereoMode::dualMono)
        setParameterPlain (ids::stereoMode, torva::choices::toPlain (StereoMode::link));
}
