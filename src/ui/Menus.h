#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torva::ui
{
/** The look of every popup menu: a dark translucent glass panel with rounded
    corners and faint scan lines, engraved capitals, an amber bar on ticked
    rows and amber "ON" notes. Message thread. */
class A1MenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    A1MenuLookAndFeel();

    /** The glass panel filling the area (also the preset browser's panel). */
    static void paintBody (juce::Graphics& g, juce::Rectangle<float> area);

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item,
                                       const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options& options) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options) override;
};

/** Draws the text in capitals, engraved (a shadow pass 1 pixel up, then the
    colour), shortened with an ellipsis when it does not fit. */
void menuText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, juce::Colour colour, float size);

/** A popup-menu row that carries a help text: drawn exactly like an ordinary
    row of the look it inherits from its menu window (else the default look),
    it shows the help as a tooltip and triggers its item when clicked. */
class TipRow : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient
{
public:
    /** Copies the item without its custom component, so the row never holds
        itself. */
    TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& tip);

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    /** The size the row asks for when its menu is drawn with the look. */
    void getIdealSizeIn (juce::LookAndFeel& look, int& idealWidth, int& idealHeight) const;

    const juce::PopupMenu::Item& getRowItem() const noexcept { return rowItem; }

private:
    juce::PopupMenu::Item rowItem;
};

/** The height, at scale 1, that the framework gives the window of the menu
    drawn with the look when it lays the menu out in one column: each row's
    ideal height (a trailing separator is left out, as the framework leaves
    it out) and the border above and below. */
int menuContentHeight (const juce::PopupMenu& menu, juce::LookAndFeel& look, const juce::PopupMenu::Options& options);

/** A menu row's action that runs only once every popup-menu window is gone
    and the windows it lay over have painted again what it covered, so that
    a card or plate the action opens never shows beside a leftover picture
    of the menu. The framework posts a chosen row's action while the menu's
    window may still be on the screen, and on X11 the exposure of the area
    under a closed window can wait in the client's queue until some other
    event arrives, and a window's repaint waits while the server still takes
    its last picture. An empty action stays empty. Message thread. */
std::function<void()> afterMenusClose (std::function<void()> action);

/** True while a popup-menu window of this process is on the screen. */
bool anyMenuWindowShowing();
} // namespace torva::ui
