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
    target (the menu button, or the MenuAnchor over it), at the target's
    scale, always in one column, at least 236 wide. */
juce::PopupMenu::Options mainMenuOptions (juce::Component& target);

/** The framework keeps a menu this many (menu) pixels shorter than its
    display; a taller menu scrolls. */
inline constexpr int menuDisplayMargin = 24;

/** The scale a menu of the content height (at scale 1) is shown at: the
    editor's, or less where the work area is too short for all its rows at
    the editor's scale, so that it never has to scroll; not below the
    smallest UI scale (a display shorter than that scrolls). */
float fittingMenuScale (float editorScale, int contentHeight, int workAreaHeight) noexcept;

/** What a menu drops from when it is to open at another scale than the
    component it belongs to: a transparent cover over that component, scaled
    by `scale` / the component's own scale (the framework takes a menu's
    scale from the component it drops from) and sized so that it covers the
    component exactly on screen. While the menu is open it takes the clicks
    on the component, so a click there closes the menu instead of opening it
    again. Message thread. */
class MenuAnchor : public juce::Component
{
public:
    MenuAnchor (juce::Component& owner, float scale);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace torva::ui
