#pragma once

#include "editor/Panel.h"
#include "editor/StereoModeLabel.h"
#include "editor/TorvaEditor.h"
#include "ui/Buttons.h"
#include "ui/Menus.h"

#include <memory>

/** The 900 × 73 brushed plate under the faceplate with the controls that
    concern the whole signal: AUTO GAIN, COLOR and LEARN lamps, the STEREO
    mode label, the stereo side selector, the DUAL UNIT selector, UNIT LINK,
    the MIX knob with its right/side twin and the ADVANCED key. The content
    creates it, places it under the faceplates and repaints it when an era
    changes.

    LEARN runs with the engine's learn flags as its only state: the strip
    raises the requests and the reset, and its timer (running only while a
    LEARN runs) puts the lamp out once nothing is requested or running.

    Message thread only. */
class TorvaEditor::Strip : public torva::editor::Panel,
                           public juce::Timer
{
public:
    using ModeLabel = torva::editor::StereoModeLabel;

    Strip (TorvaEditor& editor, TorvaProcessor& processor, torva::ui::ValueBubble& bubble);

    /** Stops the LEARN timer. */
    ~Strip() override;

    void paint (juce::Graphics& g) override;

    /** The amber pilot above the side being edited alone; nothing while both
        sides are edited together. */
    void paintOverChildren (juce::Graphics& g) override;

    void paintPlate (juce::Graphics& g, const torva::ui::StripLook& look) override;

    /** The 100 ms LEARN watch: puts the lamp out and stops once a reset is
        pending or nothing is requested or running. */
    void timerCallback() override;

    /** UNIT LINK is usable (full opacity) only while a second unit is in use;
        otherwise disabled at 40 %. */
    void updateDualControls();

    /** The side selector's labels, which MIX knob shows and the mode label,
        from "stereoMode" and "stereoEdit". */
    void updateStereo();

    /** The mode label's click: the stereo-mode menu, built from the state of
        this moment. */
    void showStereoModeMenu();

    TorvaEditor& editor;
    torva::ui::LampButton* learnLamp = nullptr;
    torva::editor::LensKey linkKey { "UNIT LINK" };
    ModeLabel modeLabel;
    torva::ui::A1MenuLookAndFeel menuLook;
    torva::ui::SegmentedControl* sideSelector = nullptr;
    torva::ui::Knob* mixKnob = nullptr;
    torva::ui::Knob* sideMixKnob = nullptr;
    std::unique_ptr<juce::ParameterAttachment> stereoModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> stereoEditAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> unitLinkAttachment;
    std::unique_ptr<juce::ParameterAttachment> dualUnitAttachment;
    torva::ui::LampButton advancedKey;
    /** Written by the content when it opens or closes the drawer. */
    bool drawerOpen = false;

private:
    void sideChanged (int oldIndex, int newIndex);
    void learnClicked();
    void advancedClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Strip)
};
