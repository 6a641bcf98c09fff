#pragma once

// Input as the window system delivers it: mouse clicks and keys handed to a
// component's window (its peer), which routes them as it routes real ones,
// and the window's gain and loss of the system's keyboard focus.

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::test
{
/** Moves the pointer to the centre of the component (or to the point in its
    coordinates), presses the button there and releases it, through the
    component's window. */
inline void clickThroughWindow (juce::Component& c, juce::Point<float> at,
                                juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    auto* peer = c.getPeer();

    if (peer == nullptr)
        return;

    const auto position = peer->globalToLocal (c.localPointToGlobal (at));
    const auto send = [&] (juce::ModifierKeys mods) {
        // The window system notes the buttons held before it hands the
        // event on; popup menus read them there.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
            mods.getRawFlags());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    send ({});
    send (button);
    send ({});
}

inline void clickThroughWindow (juce::Component& c)
{
    clickThroughWindow (c, c.getLocalBounds().toFloat().getCentre());
}

/** A key pressed in the component's window: it goes to the component that
    has the keyboard focus and on up its parents, as a real key does.
    Returns whether anything used it. */
inline bool pressThroughWindow (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    auto* peer = anyInWindow.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}
} // namespace torva::test
