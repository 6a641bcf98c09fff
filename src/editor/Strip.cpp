/*
 * Builds the strip's controls, ties them to their parameters and runs LEARN. The constructor
 * places the controls, then creates attachments whose callbacks lead into updateStereo and
 * updateDualControls, so a change from the host or from undo refreshes the strip just as a click
 * does. LEARN goes through flags on the engine: learnClicked starts or cancels a run, and
 * timerCallback polls for its end. The levels a cancel restores are kept in the processor, so they
 * do not depend on this strip staying alive.
 */
#include "editor/Strip.h"

#include "editor/EditorContent.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/DragAlong.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
namespace ids = torva::ids;

using torva::choices::DualUnit;
using torva::choices::indexOf;
using torva::choices::StereoEdit;
using torva::choices::StereoMode;

// A restored level that moved less than this is left alone, so a cancel does
// not write (and make undo steps for) values nobody changed.
constexpr float learnRestoreTolerance = 1.0e-4f;

// The lamp can stay lit for about this long after a run has ended.
constexpr int learnTickMs = 100;

// The literals hold raw UTF-8 bytes, while juce::String's plain const char* constructor expects
// ASCII; hence the explicit conversion.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String advancedText (bool open)
{
    return utf8 (open ? "ADVANCED \xe2\x96\xb4" : "ADVANCED \xe2\x96\xbe");
}
} // namespace

TorvaEditor::Strip::Strip (TorvaEditor& editorToUse, TorvaProcessor& processorToUse,
                           torva::ui::ValueBubble& bubbleToUse)
    : Panel (processorToUse, bubbleToUse, 332.0f),
      editor (editorToUse)
{
    const auto dot = utf8 (" \xc2\xb7 ");

    // A click flips the toggle state, which the button attachment below passes on to the
    // "unitLink" parameter.
    linkKey.setClickingTogglesState (true);
    modeLabel.setTooltip ("STEREO" + dot + "L/R: left and right, M/S: mid and side. Click to switch");
    modeLabel.getProperties().set ("paramId", ids::stereoMode);

    for (auto [text, x] : { std::pair { "AUTO GAIN", 28.0f }, { "COLOR", 113.3f }, { "LEARN", 180.5f },
                            { "DUAL UNIT", 405.3f }, { "MIX", 631.2f } })
        captions.emplace_back (text, juce::Point<float> { x, 31.5f });

    lamp (ids::autoGain, 80.3f, 29.0f, "AUTO GAIN" + dot + "keeps loudness matched while you tweak");
    lamp (ids::colorOnly, 147.5f, 29.0f, "COLOR" + dot + "no compression, circuit colour only");
    // No parameter id is given: LEARN is an action, so learnClicked and timerCallback set this
    // lamp's state by hand.
    learnLamp = lamp (nullptr, 215.1f, 29.0f,
                      "LEARN" + dot
                          + "listens to your track, sets INPUT, then matches the level to bypass (about 6 s); "
                            "click again to cancel");
    learnLamp->onClick = [this] { learnClicked(); };

    addAndMakeVisible (modeLabel);
    modeLabel.setBounds (244, 17, 42, 30);
    modeLabel.currentEra = [this] { return torva::editor::panelEra (processor); };
    modeLabel.onClick = [this] { showStereoModeMenu(); };

    seg (ids::stereoEdit, 287.5f, 25.5f, { "LEFT", "=", "RIGHT" }, { 36.0f, 24.0f, 38.9f },
         "STEREO SIDE" + dot
             + "LEFT / MID or RIGHT / SIDE: the panel shows and sets only that side; = makes the other side the "
               "same as the active one and links them");
    // Has to be taken before the next seg call, after which back() would be the DUAL UNIT
    // selector.
    sideSelector = segments.back().get();
    sideSelector->onChange = [this] (int oldIndex, int newIndex) { sideChanged (oldIndex, newIndex); };

    // The callbacks ignore the value passed in and read the parameters again, because updateStereo
    // needs both "stereoMode" and "stereoEdit" whichever of them changed. No undo manager is
    // passed, as these attachments are used here for listening.
    stereoModeAttachment = std::make_unique<juce::ParameterAttachment> (
        processor.parameterById (ids::stereoMode), [this] (float) { updateStereo(); }, nullptr);
    stereoEditAttachment = std::make_unique<juce::ParameterAttachment> (
        processor.parameterById (ids::stereoEdit), [this] (float) { updateStereo(); }, nullptr);

    seg (ids::dualUnit, 457.6f, 25.5f, { "OFF", "SER", "PAR" }, { 29.6f, 29.9f, 30.1f },
         "DUAL UNIT" + dot + "SER / PAR add a second unit under the first (series or parallel)");

    addAndMakeVisible (linkKey);
    linkKey.setBounds (566, 25, 59, 26);
    linkKey.setTooltip ("UNIT LINK" + dot
                        + "on: both units share INPUT, OUTPUT, ATTACK, RELEASE and RATIO. Off: unit 2 has its own "
                          "(starting from unit 1's settings)");
    unitLinkAttachment = std::make_unique<juce::ButtonParameterAttachment> (processor.parameterById (ids::unitLink),
                                                                            linkKey, &processor.undoManager);
    linkKey.getProperties().set ("paramId", ids::unitLink);
    dualUnitAttachment = std::make_unique<juce::ParameterAttachment> (
        processor.parameterById (ids::dualUnit), [this] (float) { updateDualControls(); }, nullptr);
    // A ParameterAttachment does not call back when it is constructed, so the starting state is
    // applied here.
    updateDualControls();

    mixKnob = knob (ids::mix, 672.6f, 36.0f, { "0", "100" }, "MIX" + dot + "dry / compressed blend");
    // Takes the same place as mixKnob; updateStereo shows one of the two at a time.
    sideMixKnob = knob (ids::sideMix, 672.6f, 36.0f, { "0", "100" }, "MIX" + dot + "dry / compressed blend (right / side)");
    scales.pop_back(); // the pair shares one place and one baked scale

    // MIX carries the right/side MIX along only while the sides are edited
    // together yet still split, so that the one visible knob moves both.
    torva::ui::dragAlong (*mixKnob, processor.parameterById (ids::sideMix), [this] {
        return processor.parameterChoice<StereoEdit> (ids::stereoEdit) == StereoEdit::both
               && processor.parameterPlain (ids::stereoSplit) > 0.5f;
    }, torva::ui::DragAlongStep::samePlainStep);
    // Runs after both knobs exist, since updateStereo skips their visibility while either pointer
    // is null.
    updateStereo();

    addAndMakeVisible (advancedKey);
    advancedKey.setButtonText (advancedText (false));
    advancedKey.setBounds (783, 24, 91, 29);
    advancedKey.setTooltip ("ADVANCED" + dot + "sidechain, character and quality settings");
    advancedKey.onClick = [this] { advancedClicked(); };
}

TorvaEditor::Strip::~Strip()
{
    stopTimer();
}

void TorvaEditor::Strip::updateDualControls()
{
    const auto dual = processor.parameterChoice<DualUnit> (ids::dualUnit) != DualUnit::off;
    // Disables the key without writing "unitLink", so the link setting survives while the second
    // unit is off.
    linkKey.setEnabled (dual);
    linkKey.setAlpha (dual ? 1.0f : 0.4f);
    // The strip's era follows unit 2 while a second unit is in use.
    repaint();
}

void TorvaEditor::Strip::updateStereo()
{
    const auto midSide = processor.parameterChoice<StereoMode> (ids::stereoMode) == StereoMode::midSide;
    const auto edit = processor.parameterChoice<StereoEdit> (ids::stereoEdit);

    if (sideSelector != nullptr)
    {
        // LEFT and MID share one segment, as do RIGHT and SIDE: the text changes, the selected
        // index does not.
        sideSelector->labels = midSide ? juce::StringArray { "MID", "=", "SIDE" }
                                       : juce::StringArray { "LEFT", "=", "RIGHT" };
        sideSelector->repaint();
    }

    if (mixKnob != nullptr && sideMixKnob != nullptr)
    {
        // LEFT and "=" both show the left knob; under "=" it can carry the right one along through
        // dragAlong.
        mixKnob->setVisible (edit != StereoEdit::rightSide);
        sideMixKnob->setVisible (edit == StereoEdit::rightSide);
    }

    modeLabel.midSide = midSide;
    modeLabel.repaint();
    repaint();
}

void TorvaEditor::Strip::showStereoModeMenu()
{
    torva::editor::showStereoModeMenu (processor, modeLabel, *this, menuLook);
}

// oldIndex is the side that was active, the one the other side is matched to. LEFT to "=" passes
// the index of LEFT; LEFT to RIGHT does nothing here.
void TorvaEditor::Strip::sideChanged (int oldIndex, int newIndex)
{
    // Only leaving a single side for "=" needs the processor here; choosing
    // a single side splits the sides through the content and the processor.
    if (oldIndex != indexOf (StereoEdit::both) && newIndex == indexOf (StereoEdit::both))
        processor.equaliseStereoSides (oldIndex);
}

void TorvaEditor::Strip::learnClicked()
{
    auto& engine = processor.engine;
    // With a reset still pending the run counts as cancelled, so another click starts a new run
    // even if the engine still reports itself busy.
    if (! engine.learnReset.load() && engine.learnBusy())
    {
        engine.inputLearnRequest = false;
        engine.outputLearnRequest = false;
        engine.inputLearnDone = false;
        engine.outputLearnDone = false;
        // Raised after the request and done flags are down, so that the reset does not go up while
        // an old request still stands.
        engine.learnReset = true;

        const std::pair<const char*, float> saved[] { { ids::input, processor.preLearnInput },
                                                       { ids::output, processor.preLearnOutput },
                                                       { ids::output2, processor.preLearnOutput2 } };

        for (const auto& [id, value] : saved)
        {
            auto& p = processor.parameterById (id);

            // getValue is normalised, so it is converted to plain units first. A saved 12.0
            // against a current 12.00005 is left alone; against 12.5 it is written back. Each
            // value is a gesture of its own, so one cancel can add up to three undo steps.
            if (std::abs (p.convertFrom0to1 (p.getValue()) - value) > learnRestoreTolerance)
                torva::model::writePlainAsGesture (p, value);
        }

        learnLamp->setToggleState (false, juce::dontSendNotification);
        stopTimer();
        return;
    }

    // Stored before the request goes up; afterwards the engine may already be learning, and a
    // cancel could restore a learned level.
    processor.preLearnInput = processor.parameterPlain (ids::input);
    processor.preLearnOutput = processor.parameterPlain (ids::output);
    processor.preLearnOutput2 = processor.parameterPlain (ids::output2);

    // Withdraws the reset of an earlier cancel; left up, it would make the first timer tick put
    // the lamp out.
    engine.learnReset = false;
    engine.inputLearnRequest = true;

    learnLamp->setToggleState (true, juce::dontSendNotification);
    startTimer (learnTickMs);
}

void TorvaEditor::Strip::timerCallback()
{
    const auto& engine = processor.engine;
    if (engine.learnReset.load() || ! engine.learnBusy())
    {
        if (learnLamp != nullptr)
            learnLamp->setToggleState (false, juce::dontSendNotification);

        stopTimer();
    }
}

void TorvaEditor::Strip::advancedClicked()
{
    // drawerOpen is read but not set here, since the content writes it when it opens or closes the
    // drawer.
    const auto open = ! drawerOpen;
    processor.advancedOpen = open;

    if (editor.content != nullptr)
        editor.content->setOpen (open);

    // Resizes last, once the processor's flag and the content both have the new state.
    editor.updateSize();
}
