#pragma once

#include "editor/EditorLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** A control whose tip describes a part of it (a row of a list, with what
    the row shows over its neighbours) names that part, so that the tip is
    placed beside it rather than over it. */
class TipArea
{
public:
    virtual ~TipArea() = default;

    /** The part the current tip describes, in the control's coordinates. */
    virtual juce::Rectangle<int> tipArea() const = 0;
};

/** The editor's tooltip window. A window of its own on the desktop, so that
    it also explains the rows of the main menu, which opens in a window of
    its own too; drawn at the scale of the component it explains (the
    editor's UI scale), placed below or above what it describes rather than
    over it, and kept inside the display.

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
        explicit Look (EditorTooltipWindow& w) : window (w) {}
        juce::Rectangle<int> getTooltipBounds (const juce::String&, juce::Point<int>, juce::Rectangle<int>) override;
        EditorTooltipWindow& window;
    };

    juce::Component& editor;
    Look look { *this };
    /** What the tip being shown describes, on the screen. */
    juce::Rectangle<int> described;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTooltipWindow)
};
} // namespace torva::editor
