/*
 * Installs three callbacks on a knob so that its movements also drive a second parameter. The
 * start and end callbacks open and close that parameter's gesture, and the value callback writes
 * to it. They agree through one shared flag, which may be the caller's.
 */
#include "ui/DragAlong.h"

#include "model/ParameterWrite.h"

#include <memory>

namespace torva::ui
{
void dragAlong (Knob& knob, juce::RangedAudioParameter& other, std::function<bool()> enabled,
                DragAlongStep step, bool* gestureOpen)
{
    // Shared by the three callbacks; a caller's flag is aliased, not owned.
    auto open = gestureOpen != nullptr ? std::shared_ptr<bool> (std::shared_ptr<bool>(), gestureOpen)
                                       : std::make_shared<bool> (false);
    auto* target = &other;

    knob.onDragStart = [target, enabled, open, previous = knob.onDragStart] {
        if (previous)
            previous();

        if (*open || ! enabled())
            return;

        *open = true;
        target->beginChangeGesture();
    };

    knob.onDragEnd = [target, open, previous = knob.onDragEnd] {
        if (previous)
            previous();

        if (! *open)
            return;

        *open = false;
        target->endChangeGesture();
    };

    knob.onValueChange = [target, enabled, open, step] (float before, float after, bool complete) {
        if (! enabled())
            return;

        float plain = after;

        if (step == DragAlongStep::samePlainStep)
        {
            if (model::nearlyEqual (before, after))
                return;

            const auto& range = target->getNormalisableRange();
            // The step is added in plain units to where the other parameter stands now, so an
            // existing offset survives: a knob going from 3 to 5 takes 9 to 11, or to 10 in a
            // range ending there.
            plain = juce::jlimit (range.start, range.end, target->convertFrom0to1 (target->getValue()) + (after - before));
        }

        const auto normalised = target->convertTo0to1 (plain);

        if (complete)
            model::writeAsGesture (*target, normalised);
        else if (*open && ! model::nearlyEqual (target->getValue(), normalised))
            target->setValueNotifyingHost (normalised);
    };
}
} // namespace torva::ui
