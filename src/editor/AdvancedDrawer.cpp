/*
 * Fills the drawer plate with its captions and controls at fixed plate coordinates and keeps those
 * that depend on the stereo and dual-unit settings in step with the parameters. The constructor
 * builds everything first and then brings it up to date once; after that the parameter attachments
 * call stereoModeChanged and updateHpfKnobs on each change. The picker's flags are the shared
 * state: updateHpfKnobs sets whether it may be used and resets its choice, a click changes the
 * choice and comes back through onChange, and mirrorHpf reads it to decide whether both HPF
 * parameters move. When painting, the baked picture goes down first and LINK's caption and scale
 * are drawn live on top.
 */
#include "editor/AdvancedDrawer.h"

#include "editor/StereoModeLabel.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"
#include "ui/DragAlong.h"
#include "ui/PopupClick.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ids = torva::ids;
using torva::choices::DualUnit;
using torva::choices::indexOf;

// The middle dot is written as its two UTF-8 bytes, which a juce::String built straight from a
// char pointer would not decode.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A 1-pixel dark groove with its 1-pixel light edge. */
void groove (juce::Graphics& g, juce::Rectangle<float> dark, juce::Rectangle<float> light)
{
    g.setColour (juce::Colour (0x6e000000));
    g.fillRect (dark);
    g.setColour (juce::Colour (0x14ffffff));
    g.fillRect (light);
}
} // namespace

//==============================================================================
TorvaEditor::Advanced::UnitPicker::~UnitPicker() = default;

// Each press toggles one lens, so going from U1 to U2 takes two: from U1 alone, a press on U2
// selects both, and a press on U1 then leaves U2 alone. A further press on U2 does nothing.
void TorvaEditor::Advanced::UnitPicker::mouseDown (const juce::MouseEvent& e)
{
    if (torva::ui::isPopupClick (e.mods) || linked)
        return;

    // The U1 lens is drawn from x 3 to 27 and U2 from 30 to 54, so the gap between them counts as
    // U1.
    const auto unit1 = e.position.x < 30.0f;

    // With one unit in use only U1 gets past here, and as updateHpfKnobs has left U1 selected
    // alone, the test below then stops it too.
    if (! unit1 && ! active)
        return;

    // A reference, so that the toggle below writes the member itself; the other flag is only read.
    auto& clicked = unit1 ? unit1Selected : unit2Selected;
    const auto other = unit1 ? unit2Selected : unit1Selected;

    // One unit must always stay selected, or the knob would set nothing.
    if (clicked && ! other)
        return;

    clicked = ! clicked;
    repaint();

    // Runs after the flag has changed, since the drawer's handler reads the new choice to pick the
    // visible knob.
    if (onChange)
        onChange();
}

void TorvaEditor::Advanced::UnitPicker::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    torva::ui::drawLensWell (g, w, h);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 3.0f, 1.0f);

    // Linked lights both lenses whatever the stored choice is, which updateHpfKnobs holds at U1
    // alone meanwhile.
    const auto lit1 = linked || unit1Selected;
    torva::ui::drawLensKey (g, { 3.0f, 3.0f, 24.0f, h - 6.0f }, lit1);
    torva::editor::drawLensCaption (g, "U1", 15.0f, h, lit1);

    const auto lit2 = linked || unit2Selected;
    const auto dimmed = ! active && ! linked;

    // The layer fades lens and caption as one picture. It has to be closed under the same
    // condition, or later drawing would end up inside it.
    if (dimmed)
        g.beginTransparencyLayer (0.45f);

    torva::ui::drawLensKey (g, { 30.0f, 3.0f, 24.0f, h - 6.0f }, lit2);
    torva::editor::drawLensCaption (g, "U2", 42.0f, h, lit2);

    if (dimmed)
        g.endTransparencyLayer();
}

//==============================================================================
TorvaEditor::Advanced::Advanced (TorvaProcessor& processorToUse, torva::ui::ValueBubble& bubbleToUse)
    : Panel (processorToUse, bubbleToUse, 405.0f),
      stereoModeAttachment (processorToUse.parameterById (ids::stereoMode), [this] (float v) { stereoModeChanged (v); },
                            nullptr),
      dualUnitAttachment (processorToUse.parameterById (ids::dualUnit), [this] (float) { updateHpfKnobs(); }, nullptr),
      unitLinkAttachment (processorToUse.parameterById (ids::unitLink), [this] (float) { updateHpfKnobs(); }, nullptr)
{
    unitPicker.setBounds (0, 0, 57, 25);
    unitPicker.setTooltip ("SC HPF UNIT " + utf8 ("\xc2\xb7")
                           + " which units the HPF knob sets: U1, U2 or both (Dual Unit, UNIT LINK off)");

    // The three rows lie 64 pixels apart: captions at y 25.5, 89.5 and 153.5, knobs at 30, 94 and
    // 158. Moving a row means moving its controls here and its grooves in paintPlate as well.
    for (auto [text, x] : { std::pair { "HPF", 94.0f }, { "SLOPE", 168.8f }, { "TILT", 304.3f }, { "EXT", 381.1f },
                            { "LISTEN", 442.0f }, { "DELTA", 530.0f }, { "DRY", 614.6f } })
        captions.emplace_back (text, juce::Point<float> { x, 25.5f });

    for (auto [text, x] : { std::pair { "FET DRIVE", 32.0f }, { "XFMR", 135.2f }, { "NOISE", 216.4f },
                            { "HEADROOM", 299.4f }, { "NUKE", 404.4f }, { "PUNCH", 485.9f }, { "CATCH", 570.9f } })
        captions.emplace_back (text, juce::Point<float> { x, 89.5f });

    for (auto [text, x] : { std::pair { "OS", 32.0f }, { "RENDER", 151.2f }, { "TRACKING", 332.9f },
                            { "ERA 2", 433.6f }, { "BLEND", 595.7f } })
        captions.emplace_back (text, juce::Point<float> { x, 153.5f });

    const auto dot = utf8 (" \xc2\xb7 ");

    hpfKnob = knob (ids::scHpf, 136.8f, 30.0f, { "OFF", "500" }, "SIDECHAIN HPF" + dot + "less bass triggering the compressor");
    // Sits exactly on top of the unit 1 knob; updateHpfKnobs shows one of the two at a time.
    hpf2Knob = knob (ids::scHpf2, 136.8f, 30.0f, { "OFF", "500" },
                     "SIDECHAIN HPF, UNIT 2" + dot + "less bass triggering unit 2");
    // Must directly follow the knob call whose scale it drops, as it removes whichever entry came
    // last.
    scales.pop_back(); // the pair shares one place and one baked scale
    mirrorHpf (*hpfKnob, *hpf2Knob);
    mirrorHpf (*hpf2Knob, *hpfKnob);

    addAndMakeVisible (unitPicker);
    unitPicker.setTopLeftPosition (22, 19);
    // A click only gets this far while the picker is active or leaves U1 selected, so the update
    // keeps the new choice and just swaps the knobs.
    unitPicker.onChange = [this] { updateHpfKnobs(); };

    seg (ids::scHpfSlope, 202.3f, 19.5f, { "6", "12", "24" }, { 26.0f, 26.0f, 26.0f },
         "SIDECHAIN HPF SLOPE" + dot + "dB per octave");
    knob (ids::scTilt, 349.1f, 30.0f, { "-6", "+6" }, "SIDECHAIN TILT");
    lamp (ids::scExt, 404.0f, 23.0f, "EXTERNAL SIDECHAIN");
    lamp (ids::scListen, 479.0f, 23.0f, "SIDECHAIN LISTEN");
    lamp (ids::delta, 576.6f, 23.0f, "DELTA" + dot + "hear only what the compressor takes away");
    knob (ids::dryGain, 657.7f, 30.0f, { "OFF", "+6" },
          "DRY" + dot + "adds the uncompressed signal on top (parallel compression), as far as MIX is up");

    knob (ids::fetDrive, 103.2f, 94.0f, { "0", "100" }, "FET DRIVE" + dot + "amount of FET distortion");
    knob (ids::xfmrDrive, 184.4f, 94.0f, { "0", "100" }, "TRANSFORMER" + dot + "saturation");
    lamp (ids::noise, 248.4f, 87.0f, "NOISE" + dot + "vintage hiss");
    auto* headroom = knob (ids::headroom, 372.4f, 94.0f, { "AUTO", "-6" },
                           "HEADROOM" + dot + "internal operating level; fully left = AUTO (set per Era)");
    // AUTO is a parameter of its own, not a value of the headroom parameter, so this one knob
    // works two parameters and is given the undo manager for it.
    headroom->setDetent (processor.parameterById (ids::headroomAuto), "AUTO", 0.12f, -24.0f, -6.0f,
                         &processor.undoManager);
    knob (ids::nukeBlend, 453.9f, 94.0f, { "0", "100" }, "NUKE" + dot + "parallel all-buttons layer");
    knob (ids::punch, 539.5f, 94.0f, { "0", "100" },
          "PUNCH" + dot + "gives transients back at high ratios and with all buttons (0 = off)");
    knob (ids::catchTime, 624.5f, 94.0f, { "OFF", "2" }, "CATCH" + dot + "short lookahead (fixed latency)");

    seg (ids::os, 49.2f, 147.5f, { "1x", "2x", "4x" }, { 26.0f, 26.0f, 26.0f }, "OVERSAMPLING" + dot + "during playback");
    seg (ids::osRender, 191.6f, 147.5f, { "SAME", "2x", "4x", "8x" }, { 36.3f, 26.0f, 26.0f, 26.0f },
         "RENDER OVERSAMPLING" + dot + "offline bounce");
    lamp (ids::tracking, 382.6f, 151.0f, "TRACKING" + dot + "zero latency for recording");
    // ERA 2 and UNIT BLEND get no tooltip here because theirs depends on the dual-unit mode;
    // updateHpfKnobs sets it.
    seg (ids::era2, 464.7f, 147.5f, { "A", "D", "F", "AE" }, { 26.0f, 26.0f, 26.0f, 26.0f }, {});
    // Valid only right after the seg call above, which added the last entry. The pointer does not
    // own the control; the segments list does.
    era2Selector = segments.back().get();
    unitBlendKnob = knob (ids::unitBlend, 650.2f, 158.0f, { "1", "2" }, {});

    // LINK's caption and scale are drawn live, since they come and go with
    // the stereo mode.
    linkKnob = knob (ids::link, linkPos.x, linkPos.y, { "0", "100" },
                     "LINK" + dot + "how much the two sides share one detector (100 = fully linked)");
    scales.pop_back();

    // Both updates need the controls made above, so they come last. The dual-unit and link
    // attachments share one handler, so a single direct call stands in for an initial update of
    // each.
    stereoModeAttachment.sendInitialUpdate();
    updateHpfKnobs();
}

TorvaEditor::Advanced::~Advanced() = default;

void TorvaEditor::Advanced::stereoModeChanged (float newValue)
{
    // The choice arrives as a float holding its index and is rounded before the comparison; index
    // 0 is the mode that shows LINK.
    if (linkKnob != nullptr)
        linkKnob->setVisible (std::lround (newValue) == 0);

    // The caption and scale belong to this component's painting, not to the knob, so hiding the
    // knob alone would leave them on screen.
    repaint();
}

// Reads both parameters afresh instead of taking a value, so the attachments, the picker and the
// constructor can all call it, in any order and as often as they like.
void TorvaEditor::Advanced::updateHpfKnobs()
{
    const auto dual = std::lround (processor.parameterPlain (ids::dualUnit));
    const auto linked = processor.parameterPlain (ids::unitLink) > 0.5f;
    const auto dot = utf8 (" \xc2\xb7 ");

    if (era2Selector != nullptr)
    {
        // ERA 2 applies in series and in parallel, UNIT BLEND further down in parallel only.
        // Disabling blocks input, the lower alpha shows it, and the tooltip then says how to
        // enable the control.
        const auto on = dual != indexOf (DualUnit::off);
        era2Selector->setEnabled (on);
        era2Selector->setAlpha (on ? 1.0f : 0.4f);
        era2Selector->setTooltip (on ? "ERA 2" + dot + "revision of the second unit (Dual Unit)"
                                     : juce::String ("Era of unit 2. Turn DUAL UNIT on (SER or PAR) to use it."));
    }

    if (unitBlendKnob != nullptr)
    {
        const auto on = dual == indexOf (DualUnit::parallel);
        unitBlendKnob->setEnabled (on);
        unitBlendKnob->setAlpha (on ? 1.0f : 0.4f);
        unitBlendKnob->setTooltip (on ? "UNIT BLEND" + dot + "balance of the two units in parallel"
                                      : juce::String ("Unit 1/unit 2 balance in PAR mode. Set DUAL UNIT to PAR to use it."));
    }

    // At most one of the two flags is true: one unit gives neither, two units give active with
    // UNIT LINK off and linked with it on.
    unitPicker.active = dual != indexOf (DualUnit::off) && ! linked;
    unitPicker.linked = dual != indexOf (DualUnit::off) && linked;

    if (! unitPicker.active)
    {
        // Linking also lands here. With U2 alone picked, turning UNIT LINK on selects U1, and
        // turning it off again starts from U1 rather than from the earlier choice.
        unitPicker.unit1Selected = true;
        unitPicker.unit2Selected = false;
    }

    unitPicker.repaint();

    if (hpfKnob != nullptr && hpf2Knob != nullptr)
    {
        // With both units picked the unit 1 knob is the one shown, and mirrorHpf carries unit 2's
        // parameter along with it.
        hpfKnob->setVisible (unitPicker.unit1Selected);
        hpf2Knob->setVisible (! unitPicker.unit1Selected);
    }
}

// The condition looks at the picker each time it is called, so the link is set up once and follows
// later clicks by itself.
void TorvaEditor::Advanced::mirrorHpf (torva::ui::Knob& from, torva::ui::Knob& to)
{
    // The open gesture on the other parameter is recorded in that knob's
    // linkGesture, so a drag that began with one unit picked never ends a
    // gesture it did not begin.
    torva::ui::dragAlong (from, to.getParameter(),
                          [this] { return unitPicker.unit1Selected && unitPicker.unit2Selected; },
                          torva::ui::DragAlongStep::samePlainValue, &to.linkGesture);
}

//==============================================================================
void TorvaEditor::Advanced::paint (juce::Graphics& g)
{
    paintBaked (g, "drawer");

    // The knob's own visibility, set by stereoModeChanged, decides, so knob, caption and scale
    // come and go together.
    if (linkKnob != nullptr && linkKnob->isVisible())
    {
        const auto& look = torva::ui::stripLook (torva::editor::panelEra (processor));
        torva::ui::stripCaption (g, "LINK", linkPos.x - 43.0f, 25.5f, look);
        torva::ui::drawKnobScale (g, linkPos, 13.0f, { "0", "100" }, 11, false, look.ink, nullptr);
    }
}

void TorvaEditor::Advanced::paintPlate (juce::Graphics& g, const torva::ui::StripLook& look)
{
    brushedPlate (g, { 0.0f, 0.0f, 900.0f, 194.0f }, look, 0.024f, 0.035f);

    // A shadow along the top edge, about 45 percent black at y 0 and gone at y 11.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x73000000), 0.0f, juce::Colours::transparentBlack, 11.0f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 900.0f, 11.0f));

    torva::ui::stripScrew (g, 10.0f, 14.0f);
    torva::ui::stripScrew (g, 879.0f, 14.0f);

    // Row separators, then the group breaks within the rows at DELTA,
    // HEADROOM and ERA 2.
    groove (g, { 16.0f, 64.0f, 868.0f, 1.0f }, { 16.0f, 65.0f, 868.0f, 1.0f });
    groove (g, { 16.0f, 128.0f, 868.0f, 1.0f }, { 16.0f, 129.0f, 868.0f, 1.0f });
    // Each group break starts 12 pixels into its 64-pixel row and is 40 high, leaving 12 below. It
    // stands 13 pixels left of the caption it precedes: 517 for DELTA at 530, 286.4 for HEADROOM
    // at 299.4.
    groove (g, { 517.0f, 12.0f, 1.0f, 40.0f }, { 518.0f, 12.0f, 1.0f, 40.0f });
    groove (g, { 286.4f, 76.0f, 1.0f, 40.0f }, { 287.4f, 76.0f, 1.0f, 40.0f });
    groove (g, { 420.6f, 140.0f, 1.0f, 40.0f }, { 421.6f, 140.0f, 1.0f, 40.0f });
}
