#pragma once

#include "model/UnitSerials.h"
#include "ui/BatToggle.h"
#include "ui/Buttons.h"
#include "ui/Knob.h"
#include "ui/Menus.h"
#include "ui/SegmentedControl.h"
#include "ui/ValueBubble.h"
#include "ui/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TorvaProcessor;

namespace torva::ui
{
/** One drawn hardware unit, 900 × 293: the four knobs, the ratio keys and
    ALL, the meter keys, the VU meter, the panel switch, the era selector and
    the brand's help area, each bound for the faceplate's whole life to the
    parameter that the unit, the unit link and the stereo side being edited
    select. The owner rebuilds a faceplate instead of rebinding it when the
    side being edited or the link changes.

    A click on the serial tag of unit 1 opens the unit menu; a 33 ms timer
    drives the panel lamp from the output level. Message thread only; the
    processor's meter modes, unit choice, output level and bypass flag are
    atomics read or written here. */
class Faceplate : public juce::Component,
                  public juce::Timer
{
public:
    /** The named units in menu order (serials::namedUnits). */
    static constexpr const auto& namedUnits = serials::namedUnits;

    /** Carries the brand's help text over the brand mark; draws nothing. */
    class LogoTip : public juce::Component,
                    public juce::SettableTooltipClient
    {
    };

    /** Builds and binds every child and starts the lamp timer. unit is 1 or
        2; linked (unit 2 only) shares unit 1's parameters; stereoEdit is the
        rounded "stereoEdit" choice (0 L / Mid, 1 Both, 2 R / Side) and never
        changes for this faceplate. The bubble must outlive the faceplate. */
    Faceplate (TorvaProcessor& processor, ValueBubble& bubble, int unit, bool linked, int stereoEdit);
    ~Faceplate() override;

    /** Opens the unit menu for a plain click on unit 1's serial tag. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** The release of a ratio key (the faceplate listens to their mouse
        events): copies the keys onto the other side while both are edited. */
    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** One lamp step. */
    void timerCallback() override;

    /** Copies the ratio keys onto the side ratio parameters, each changed key
        as a gesture of its own; only while both sides are edited with the
        stereo split on. */
    void mirrorRatioKeys();

    /** Moves the panel lamp one step towards the output level; repaints the
        lamp only when it visibly changed. */
    void updateLamp();

    /** The unit menu as it would open now: built from the shown serial. */
    juce::PopupMenu buildUnitMenu();

    /** Builds the unit menu and shows it asynchronously beside the tag. */
    void showUnitMenu();

    /** Marks the instance as having a chosen unit and sets "unitSerial" to
        the serial in one gesture; the tag shows it at the next paint. */
    void chooseUnit (int serial);

    /** A serial in 2 .. 9999 that is none of the named ones and not 5252,
        from draws of below (9998) (an integer from 0 to 9997). */
    static int randomSerial (const std::function<int (int)>& below);

    /** Re-reads the serial to print and makes the plate be fetched again. */
    void refreshSerial();

    /** How the unit menu is shown; empty shows it asynchronously. Lets an
        owner without a screen (a test) receive the menu instead. */
    std::function<void (juce::PopupMenu, juce::PopupMenu::Options)> presentMenu;

    //==============================================================================
    int shownSerial = 412;
    std::unique_ptr<juce::ParameterAttachment> serialAttachment;
    std::unique_ptr<A1MenuLookAndFeel> menuLook;
    float lampGlow = 0.0f;
    bool lampLit = true;
    TorvaProcessor& processor;
    int era = 1;
    int unit;
    int dualMode = 0;
    int stereoEdit;
    bool linked;
    juce::Image plateImage, channelsImage, overImage;
    juce::Rectangle<float> channelsArea { 448.0f, 50.0f, 324.0f, 206.0f };
    float cachedScale = 0.0f;
    int cachedEra = -1;
    Knob output, input, attack, release;
    std::array<std::unique_ptr<KeyButton>, 4> ratioKeys;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 4> ratioAttachments;
    std::array<juce::RangedAudioParameter*, 4> ratioParams {};
    KeyButton allKey;
    int savedRatioMask = 1;
    std::array<std::unique_ptr<KeyButton>, 4> meterKeys;
    VuMeter meter;
    BatToggle panelToggle;
    std::unique_ptr<juce::ButtonParameterAttachment> unit2OnAttachment;
    EraSelector eraSelector;
    LogoTip logoTip;

    /** Where the serial tag takes clicks, in faceplate coordinates. */
    static constexpr int tagLeft = 4, tagRight = 30, tagTop = 72, tagBottom = 222;

private:
    void mirrorKnob (Knob& knob, const char* sideId);
    void linkInputToOutput();
    void addRatioKeys();
    void addMeterKeys();
    void ratioKeyChanged();
    void allKeyClicked();
    void meterKeyClicked (int mode);
    void lightMeterKeys();
    void eraChanged (int newEra);

    /** Bit n - 1 set for each ratio key n whose parameter is in. */
    int ratioMask() const;
    bool stereoSplitOn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Faceplate)
};
} // namespace torva::ui
