#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torva::ui
{
/** The square hardware key with a lens that lights while the key is toggled
    on. It carries no text and no parameter: owners bind it and decide whether
    a click toggles it. Message thread. */
class KeyButton : public juce::Button
{
public:
    /** A button with an empty name, as the base would be built. */
    KeyButton();

    /** The lit lens glows red-orange instead of warm white. */
    bool redLamp = false;

    /** The key heads its column: a darker, longer shade across its top. */
    bool topKey = false;

    /** A popup click (right button, or Ctrl with the left) is ignored, so the
        control menu never toggles the key. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyButton)
};

/** A push button drawn as a rectangular lamp with its caption (the button
    text) printed on the glass; lit while toggled on. Message thread. */
class LampButton : public juce::Button
{
public:
    /** A button with an empty name, as the base would be built. */
    LampButton();

    /** A popup click is ignored, as on KeyButton. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LampButton)
};

/** The flat toolbar button: its text, a glyph drawn by the owner, or, when
    latching and toggled on, an ivory pill. Message thread. */
class ToolButton : public juce::Button
{
public:
    /** The label becomes the button text; the cursor is the pointing hand. */
    ToolButton (const juce::String& label, bool latching);

    /** When set, draws the face into the given area in the given colour
        instead of the text. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> drawIcon;

    /** The toggled-on state is drawn as a filled pill with dark text. */
    bool latching;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolButton)
};
} // namespace torva::ui
