#pragma once

#include "editor/Panel.h"
#include "editor/TorvaEditor.h"

#include <functional>

/** The 900 × 194 brushed plate under the strip with the settings a user needs
    less often: the sidechain row (HPF with its unit picker, slope, tilt,
    external key, listen, DELTA, DRY, stereo LINK), the character row and the
    quality and second-unit row. The content creates it, places it under the
    strip and shows it while the drawer is open.

    It keeps ERA 2 and UNIT BLEND enabled only where they take effect, shows
    LINK only in linked stereo, and lets the HPF knob set unit 1, unit 2 or
    both. Message thread only. */
class TorvaEditor::Advanced : public torva::editor::Panel
{
public:
    /** The small U1 / U2 lens pair choosing which units the HPF knob sets.
        At least one unit stays selected; the choice is not saved. */
    class UnitPicker : public juce::Component,
                       public juce::SettableTooltipClient
    {
    public:
        ~UnitPicker() override;

        /** Run after a click changed the choice. */
        std::function<void()> onChange;

        bool unit1Selected = true;
        bool unit2Selected = false;
        /** The choice can be changed: a second unit is in use, UNIT LINK off. */
        bool active = false;
        /** A second unit is in use with UNIT LINK on: both lenses lit, clicks
            ignored. */
        bool linked = false;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
    };

    Advanced (TorvaProcessor& processor, torva::ui::ValueBubble& bubble);
    ~Advanced() override;

    void paint (juce::Graphics& g) override;
    void paintPlate (juce::Graphics& g, const torva::ui::StripLook& look) override;

    /** Re-reads "dualUnit" and "unitLink": ERA 2 and BLEND enabling and
        tooltips, the picker's state, which HPF knob shows. */
    void updateHpfKnobs();

    torva::ui::SegmentedControl* era2Selector = nullptr;
    torva::ui::Knob* unitBlendKnob = nullptr;
    juce::Point<float> linkPos { 762.0f, 30.0f };
    torva::ui::Knob* linkKnob = nullptr;
    torva::ui::Knob* hpfKnob = nullptr;
    torva::ui::Knob* hpf2Knob = nullptr;
    UnitPicker unitPicker;

    // Read-only listeners; declared last so they stop before anything they
    // touch is destroyed.
    juce::ParameterAttachment stereoModeAttachment;
    juce::ParameterAttachment dualUnitAttachment;
    juce::ParameterAttachment unitLinkAttachment;

private:
    void stereoModeChanged (float newValue);

    /** While both units are picked, the HPF knob `from` carries the other
        unit's parameter along, in the same gesture. */
    void mirrorHpf (torva::ui::Knob& from, torva::ui::Knob& to);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Advanced)
};
