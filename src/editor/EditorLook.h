#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** The look the editor installs on itself, so that everything placed inside
    it inherits it: tooltips on the parchment of the legends, and the glass
    buttons of alert windows, which are cards like the plates
    (EditorAlertWindow). The framework's own message boxes with a component
    of the editor as their associated component become such cards too.
    Message thread. */
class EditorLook : public juce::LookAndFeel_V4
{
public:
    EditorLook();

    //==============================================================================
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    //==============================================================================
    /** The framework's message boxes associated with a component of the
        editor: the editor's alert window, laid over the editor like the
        editor's own. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    /** Buttons of alert windows are the cards' glass buttons; others keep
        the framework's drawing. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** A label drawn wholly in transparent colours (an alert window's copy
        of its message for screen readers) draws nothing. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The tooltip text laid out as it is drawn, at most maxTipWidth wide. */
    static juce::TextLayout tipLayout (const juce::String& text, juce::Colour colour);

    /** Where a tip goes: beside the pointer horizontally, and below the
        area it describes, or above it where the room below is too short,
        so that it never covers what it explains; kept inside parentArea.
        An area taller than a third of parentArea (a whole panel) is not
        avoided: the tip then stays by the pointer. */
    static juce::Rectangle<int> tipBeside (const juce::String& tipText, juce::Point<int> pointer,
                                           juce::Rectangle<int> described, juce::Rectangle<int> parentArea);

    /** The tip's edge: dark enough to hold the light tip apart from the
        light faces it may lie over (the VU's paper, the light panels). */
    inline static const juce::Colour tipEdge { 0xff5a4214 };

    static constexpr float maxTipWidth = 320.0f;
};
} // namespace torva::editor
