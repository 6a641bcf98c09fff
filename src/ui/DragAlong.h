#pragma once

#include "ui/Knob.h"

#include <functional>

namespace torva::ui
{
/** How a knob's change carries the other parameter. */
enum class DragAlongStep
{
    samePlainStep, ///< by the knob's own plain step, clamped to the other's range
    samePlainValue ///< to the knob's own plain value
};

/** While `enabled` holds, the knob drags `other` along: a drag moves it
    inside one gesture of its own, opened at the drag's start and closed at
    its end; a wheel step, reset or typed value moves it as a complete
    gesture of its own (none when it already holds the value). `enabled` is
    read at each callback: a drag that began while it was false never moves
    the other parameter, and a gesture is only ended where one was begun.
    The knob's earlier drag callbacks still run first; its value callback is
    replaced. `gestureOpen`, when given, records the open gesture (it must
    outlive the knob's callbacks); otherwise the binding keeps its own. */
void dragAlong (Knob& knob, juce::RangedAudioParameter& other, std::function<bool()> enabled,
                DragAlongStep step, bool* gestureOpen = nullptr);
} // namespace torva::ui
