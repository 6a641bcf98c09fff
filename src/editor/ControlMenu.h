#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** The control that a press on `clicked` belongs to: the nearest component
    from `clicked` up to (not including) `content` that carries a non-empty
    "paramId" property; null when there is none or `clicked` is the content. */
juce::Component* findControlFor (juce::Component* clicked, const juce::Component& content);

/** True when the control or any of its ancestors is disabled. */
bool isEffectivelyDisabled (const juce::Component& control);

/** A press that asks for the control menu: the right button, or the left
    button with Ctrl held on anything but a knob. On this platform Ctrl is the
    command key, and Ctrl with the left button on a knob types a value: the
    one click must never do both. */
bool opensControlMenu (const juce::ModifierKeys& mods, const juce::Component& control);
} // namespace torva::editor
