#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::test
{
/** Modifier sets of the clicks the controls tell apart. */
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrlLeftButton { juce::ModifierKeys::leftButtonModifier
                                                 | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys shiftLeftButton { juce::ModifierKeys::leftButtonModifier
                                                  | juce::ModifierKeys::shiftModifier };

/** A mouse event on the component from the main mouse source, as the
    framework would deliver it, with the press at mouseDownAt. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                                    juce::Point<float> mouseDownAt, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, mouseDownAt, now, 1, dragged);
}

/** Press and release at one point with the given modifiers; the release
    carries the buttons that were down, as the framework's does. */
inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    c.mouseDown (mouseEvent (c, at, mods, at));
    c.mouseUp (mouseEvent (c, at, mods, at));
}
} // namespace torva::test
