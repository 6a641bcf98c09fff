#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::ui
{
/** A row that opens the sub-menu: the text, id -1, enabled, no action, and a
    copy of the menu. The caller adds it as a tip row. */
juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& menu);

/** A row carrying a help text: the item drawn by a TipRow that shows the
    tip as its tooltip. */
juce::PopupMenu::Item tipItem (juce::PopupMenu::Item item, const juce::String& tip);

/** How the main menu is shown: in a window of its own that drops from the
    button, at the button's scale (the editor's), always in one column (on
    a display too short for all rows it scrolls), at least 236 wide. */
juce::PopupMenu::Options mainMenuOptions (juce::Component& button);
} // namespace torva::ui
