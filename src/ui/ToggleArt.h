#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torva::ui
{
/** The bat-handle toggle switch, drawn into a 30 × 58 design space (scale
    the context to render larger): a black mounting plate with its slot and
    a tapered chrome lever with a ball end, up when on, down when off. Every
    random detail comes from one generator seeded afresh for each call, so
    the picture is identical in every call and every run. Message thread. */
void drawToggleArt (juce::Graphics& g, bool on);
} // namespace torva::ui
