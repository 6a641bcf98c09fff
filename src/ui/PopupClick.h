#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::ui
{
/** A click that asks for the control menu instead of operating the control:
    the right button, or the left button with Ctrl held. Switch-like controls
    ignore it, so that the menu opening never also flips the control. */
inline bool isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || (mods.isCtrlDown() && mods.isLeftButtonDown());
}
} // namespace torva::ui
