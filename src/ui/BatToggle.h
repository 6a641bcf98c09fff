#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::ui
{
/** The chromed bat-handle toggle of the faceplate: a two-state button whose
    picture of each state is rendered once per render scale and kept in the
    shared image cache; a repaint draws the cached picture. The owner makes
    clicks toggle it and binds it. Message thread. */
class BatToggle : public juce::Button
{
public:
    /** A button with an empty name, as the base would be built. */
    BatToggle();

    /** A popup click (right button, or Ctrl with the left) is ignored, so the
        control menu never flips the switch. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The physical pixel scale rounded up to a quarter, within 1 to 8, so
        that small changes of the window scale reuse the cached pictures. */
    static float renderScale (float physicalPixelScale) noexcept;

    /** The cache key of a state's picture at a render scale. */
    static juce::String cacheKey (bool on, float scale);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatToggle)
};
} // namespace torva::ui
