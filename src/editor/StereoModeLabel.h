#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TorvaProcessor;

namespace torva::editor
{
/** The strip's STEREO label: "L/R" or "M/S" engraved in the strip's look
    with a small menu arrow. A plain click runs onClick (the strip opens the
    stereo-mode menu); a popup click is left to the control menu. Message
    thread. */
class StereoModeLabel : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    ~StereoModeLabel() override;

    /** Run on a plain click; may be empty. */
    std::function<void()> onClick;

    /** The era whose strip look is used; era 1 when empty. */
    std::function<int()> currentEra;

    /** Shows "M/S" when true, "L/R" when false. */
    bool midSide = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};

/** A latching push button drawn as a lens in a dark well with its caption
    (the button text) on the glass. A popup click never reaches the button,
    so the control menu never toggles it. Message thread. */
class LensKey : public juce::Button
{
public:
    explicit LensKey (const juce::String& caption);
    ~LensKey() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The caption of a lens key centred on centreX in a well `height` high:
    engraved (shadow, then light ink) on a dark lens, dark print on a lit one. */
void drawLensCaption (juce::Graphics& g, const juce::String& text, float centreX, float height, bool lit);

/** The "stereoMode" value that leaving mid/side chooses: Dual Mono (1) while
    the two sides carry separate settings ("stereoSplit" on, or one side being
    edited), Link (0) otherwise. */
int leftRightStereoMode (TorvaProcessor& processor);

/** The stereo-mode menu: "L/R" and "M/S" rows, the current one (from
    midSide) ticked, each carrying its own action, which sets "stereoMode" as
    one complete change gesture when it changes. Drawn with menuLook. */
juce::PopupMenu stereoModeMenu (TorvaProcessor& processor, bool midSide, juce::LookAndFeel& menuLook);

/** Where the menu opens: inside the top-level ancestor of `owner`, next to
    the label, at least 170 pixels wide. */
juce::PopupMenu::Options stereoModeMenuOptions (juce::Component& owner, juce::Component& label);

/** Builds the menu from the state of this moment and shows it without a
    result callback (the rows carry their actions). */
void showStereoModeMenu (TorvaProcessor& processor, StereoModeLabel& label, juce::Component& owner,
                         juce::LookAndFeel& menuLook);
} // namespace torva::editor
