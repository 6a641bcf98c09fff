#pragma once

#include "editor/EditorLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** The editor's tooltip window. A window of its own on the desktop, so that
    it also explains the rows of the main menu, which opens in a window of
    its own too; drawn at the scale of the component it explains (the
    editor's UI scale) and kept inside the display.

    It shows the tips of its own editor's components and, for the first live
    editor of the process only (so that two open editors never show one tip
    twice), those of help rows in menus outside any editor. Message thread. */
class EditorTooltipWindow final : public juce::TooltipWindow
{
public:
    /** Tips appear after 700 ms. */
    explicit EditorTooltipWindow (juce::Component& editorToExplain);
    ~EditorTooltipWindow() override;

    juce::String getTipFor (juce::Component&) override;

private:
    /** The editor's look with the tip kept inside the display: the framework
        hands a scaled tip window the display's area unscaled. */
    struct Look final : EditorLook
    {
        explicit Look (juce::Component& w) : window (w) {}
        juce::Rectangle<int> getTooltipBounds (const juce::String&, juce::Point<int>, juce::Rectangle<int>) override;
        juce::Component& window;
    };

    juce::Component& editor;
    Look look { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTooltipWindow)
};
} // namespace torva::editor
