/*
 * Draws the clickable stereo-mode caption and the lens-shaped toggle key, and builds the menu that
 * switches between left/right and mid/side. A click on the label just runs its callback;
 * showStereoModeMenu opens a menu whose rows write the "stereoMode" parameter themselves, so no
 * result has to be read afterwards. Both components drop popup clicks before their own click
 * handling. The label has no link to the parameter: its midSide flag has to be set from outside,
 * followed by a repaint.
 */
#include "editor/StereoModeLabel.h"

#include "editor/Panel.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/PopupClick.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace torva::editor
{
namespace
{
using choices::indexOf;
using choices::StereoEdit;
using choices::StereoMode;

// Reads the current plain (not normalised) value. The id has to name an existing parameter, as the
// pointer is dereferenced directly.
float plain (TorvaProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Sets a choice by its index as one complete gesture (one undo step);
    nothing happens when it already holds that choice. */
void setChoiceAsGesture (TorvaProcessor& processor, const char* id, int index)
{
    auto* parameter = processor.apvts.getParameter (id);

    if (parameter != nullptr)
        torva::model::writePlainAsGesture (*parameter, static_cast<float> (index));
}

} // namespace

void drawLensCaption (juce::Graphics& g, const juce::String& text, float centreX, float height, bool lit)
{
    const auto f = torva::ui::font (torva::ui::FontStyle::condensedSemiBold, 11.0f, 0.04f);
    const auto textWidth = f.getStringWidthFloat (text);
    const auto boxHeight = std::max (height - 6.0f, 0.0f);
    g.setFont (f);

    // The box starts half a text width left of centreX, which centres the left-justified text; the
    // 4 extra pixels are slack at its right end.
    auto draw = [&] (juce::Colour colour, float y) {
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<float> (centreX - textWidth / 2.0f, y, textWidth + 4.0f, boxHeight),
                    juce::Justification::centredLeft, false);
    };

    if (lit)
    {
        draw (torva::ui::colours::slate, 3.0f);
    }
    else
    {
        // The shadow goes first and one pixel higher, so the light ink drawn over it leaves a dark
        // upper edge.
        draw (juce::Colour (0x99000000), 2.0f);
        draw (juce::Colour (0xffd8d2c2), 3.0f);
    }
}

//==============================================================================
StereoModeLabel::~StereoModeLabel() = default;

void StereoModeLabel::mouseDown (const juce::MouseEvent& e)
{
    if (torva::ui::isPopupClick (e.mods))
        return;

    if (onClick)
        onClick();
}

void StereoModeLabel::paint (juce::Graphics& g)
{
    const auto& look = torva::ui::stripLook (currentEra ? currentEra() : 1);

    // The small word above the mode: 7 px in the bold face and the era's
    // full caption ink. At this size thin strokes never reach their colour:
    // a toned-down ink or the semi-bold face read about 4:1 on the screen on
    // the light panels (a fixed grey read as little as 1.4:1).
    const juce::String word ("STEREO");
    const auto small = torva::ui::font (torva::ui::FontStyle::condensedBold, 7.0f, 0.2f);
    g.setFont (small);
    g.setColour (look.ink);
    g.drawText (word, juce::Rectangle<float> (4.0f, 3.0f, small.getStringWidthFloat (word) + 4.0f, 8.0f),
                juce::Justification::centredLeft, false);

    const juce::String mode (midSide ? "M/S" : "L/R");
    torva::ui::stripCaption (g, mode, 4.0f, 14.5f, look);

    // The caption starts at x = 4, so w + 8 leaves a gap of about 4 px before the arrow. A 20 px
    // wide text gives a triangle from x = 28 to 34 with its tip at 31.
    const auto w = torva::ui::font (torva::ui::FontStyle::condensedSemiBold, 11.0f, 0.2f).getStringWidthFloat (mode);
    juce::Path arrow;
    arrow.addTriangle (w + 8.0f, 18.5f, w + 14.0f, 18.5f, w + 11.0f, 22.0f);
    g.setColour (look.ink);
    g.fillPath (arrow);
}

//==============================================================================
LensKey::LensKey (const juce::String& caption) : juce::Button (caption) {}

LensKey::~LensKey() = default;

void LensKey::mouseDown (const juce::MouseEvent& e)
{
    if (torva::ui::isPopupClick (e.mods))
        return;

    juce::Button::mouseDown (e);
}

void LensKey::mouseUp (const juce::MouseEvent& e)
{
    // Filtered like the press, so that the button does not handle a release whose press it was not
    // given.
    if (torva::ui::isPopupClick (e.mods))
        return;

    juce::Button::mouseUp (e);
}

void LensKey::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = std::max (static_cast<float> (getHeight()) - 1.0f, 0.0f);
    torva::ui::drawLensWell (g, w, h);

    const auto on = getToggleState();
    torva::ui::drawLensKey (g, { 3.0f, 3.0f, std::max (w - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f) }, on);
    // The lens is inset by 3 px on each side, and its middle is the caption's centre: w = 59 gives
    // 53 / 2 + 3 = 29.5.
    drawLensCaption (g, getButtonText(), (w - 6.0f) / 2.0f + 3.0f, h, on);
}

//==============================================================================
int leftRightStereoMode (TorvaProcessor& processor)
{
    const auto split = plain (processor, ids::stereoSplit) > 0.5f;
    // The stored float is rounded to an index before it is compared. Leaving M/S while one side is
    // edited alone therefore gives Dual Mono even with "stereoSplit" off.
    const auto oneSide = std::lround (plain (processor, ids::stereoEdit)) != indexOf (StereoEdit::both);
    return indexOf ((split || oneSide) ? StereoMode::dualMono : StereoMode::link);
}

juce::PopupMenu stereoModeMenu (TorvaProcessor& processor, bool midSide, juce::LookAndFeel& menuLook)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);

    // The actions read the state when chosen, not when the menu opened: the
    // lane selection may change while the menu is up.
    juce::PopupMenu::Item leftRight ("L/R");
    // Choosing the row that is already ticked can still write: with Link set and the sides split,
    // the action moves the parameter to Dual Mono.
    leftRight.setEnabled (true).setTicked (! midSide);
    leftRight.shortcutKeyDescription = juce::String::fromUTF8 ("LEFT \xc2\xb7 RIGHT");
    // The processor is captured by reference and has to outlive the open menu; the same holds for
    // the M/S row.
    leftRight.setAction (
        [&processor] { setChoiceAsGesture (processor, ids::stereoMode, leftRightStereoMode (processor)); });
    menu.addItem (std::move (leftRight));

    juce::PopupMenu::Item midSideItem ("M/S");
    midSideItem.setEnabled (true).setTicked (midSide);
    midSideItem.shortcutKeyDescription = juce::String::fromUTF8 ("MID \xc2\xb7 SIDE");
    midSideItem.setAction (
        [&processor] { setChoiceAsGesture (processor, ids::stereoMode, indexOf (StereoMode::midSide)); });
    menu.addItem (std::move (midSideItem));

    return menu;
}

juce::PopupMenu::Options stereoModeMenuOptions (juce::Component& owner, juce::Component& label)
{
    // With a parent component the menu opens inside that component instead of as a desktop window
    // of its own.
    return juce::PopupMenu::Options()
        .withParentComponent (owner.getTopLevelComponent())
        .withMinimumWidth (170)
        .withTargetComponent (&label);
}

void showStereoModeMenu (TorvaProcessor& processor, StereoModeLabel& label, juce::Component& owner,
                         juce::LookAndFeel& menuLook)
{
    stereoModeMenu (processor, label.midSide, menuLook).showMenuAsync (stereoModeMenuOptions (owner, label));
}
} // namespace torva::editor
