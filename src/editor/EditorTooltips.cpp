/*
 * Decides which components a tip window answers for and puts the tip beside what it explains.
 * getTipFor stores the component's screen area in described, and Look::getTooltipBounds reads it
 * afterwards, so the order matters. Live windows share one list, whose front entry alone answers
 * for menu rows outside any editor.
 */
#include "editor/EditorTooltips.h"

#include "ui/Menus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace torva::editor
{
namespace
{
constexpr int tipDelayMs = 700;

/** The live tip windows, oldest first. Message thread. */
std::vector<const EditorTooltipWindow*>& liveWindows()
{
    static std::vector<const EditorTooltipWindow*> windows;
    return windows;
}
} // namespace

EditorTooltipWindow::EditorTooltipWindow (juce::Component& editorToExplain)
    : juce::TooltipWindow (nullptr, tipDelayMs), editor (editorToExplain)
{
    setLookAndFeel (&look);
    liveWindows().push_back (this);
}

EditorTooltipWindow::~EditorTooltipWindow()
{
    auto& windows = liveWindows();
    // If this was the front entry, the next oldest window takes over the menu rows.
    windows.erase (std::remove (windows.begin(), windows.end(), this), windows.end());
    hideTip();
    // The look is a member and is destroyed before the base class, which must not keep pointing at
    // it.
    setLookAndFeel (nullptr);
}

juce::String EditorTooltipWindow::getTipFor (juce::Component& c)
{
    described = c.getScreenBounds();

    if (const auto* area = dynamic_cast<const TipArea*> (&c))
        described = c.localAreaToGlobal (area->tipArea());

    if (editor.isParentOf (&c))
        return juce::TooltipWindow::getTipFor (c);

    const auto isMenuRow = dynamic_cast<torva::ui::TipRow*> (&c) != nullptr
                        && c.findParentComponentOfClass<juce::AudioProcessorEditor>() == nullptr;

    if (! isMenuRow || liveWindows().empty() || liveWindows().front() != this)
        return {};

    return juce::TooltipWindow::getTipFor (c);
}

juce::Rectangle<int> EditorTooltipWindow::Look::getTooltipBounds (const juce::String& tipText,
                                                                  juce::Point<int> screenPos,
                                                                  juce::Rectangle<int> parentArea)
{
    // The window's own coordinates are the screen's divided by its scale.
    const auto scale = window.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto inWindow = [scale] (juce::Rectangle<int> r) {
        // At scale 2, an area 1800 wide becomes 900; a scale of zero skips the division.
        return scale > 0.0f ? (r.toFloat() / scale).toNearestIntEdges() : r;
    };

    return tipBeside (tipText, screenPos, inWindow (window.described), inWindow (parentArea));
}
} // namespace torva::editor
