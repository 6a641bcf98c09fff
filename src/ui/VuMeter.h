#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TorvaProcessor;

namespace torva::ui
{
/** The needle meter in a faceplate's window: the unit's gain reduction, its
    output against one of two reference levels, or nothing, as the unit's
    meter mode says. The needle is a damped spring that trembles while signal
    flows, a red peak needle holds the deepest gain reduction for 2 seconds,
    and the lamp behind the face follows the panel switch and the host
    bypass. The bezel, face and glass are rendered once per display scale and
    era into two images. Message thread; the processor's meter values are
    atomics read once per step. */
class VuMeter : public juce::Component,
                public juce::SettableTooltipClient,
                public juce::Timer
{
public:
    /** 216 × 196, the needle at rest on the current reading of unit 1; the
        33 ms timer starts at once. */
    explicit VuMeter (TorvaProcessor& processor);
    ~VuMeter() override;

    /** Whether the unit's panel switch is on; empty counts as on. */
    std::function<bool()> lampOn;

    /** The unit shown: 1 or 2. */
    int unit = 1;

    TorvaProcessor& processor;

    /** Era index of the face tint; the owner releases faceImage after a
        change so the face is rendered again. */
    int era = 1;

    /** Degrees: -44 the left stop, +44 the right stop, 0 straight up. */
    float needleAngle = 0.0f;
    float needleVelocity = 0.0f;
    float lamp = 1.0f;
    float flicker = 1.0f;
    float peakGr = 0.0f;
    double peakTime = 0.0;
    juce::Random random;
    juce::Image faceImage;
    juce::Image glassImage;
    float imageScale = 0.0f;

    /** Needle angle in degrees for a reading in VU dB: linear in voltage from
        -20 VU (-44) to +3 VU (+44), pinned beyond; NaN rests on the left. */
    static float angleFor (float vuDb) noexcept;

    /** The current reading of this unit in VU dB for its meter mode. */
    float reading() const noexcept;

    /** One meter step; true when the needle, lamp or flicker moved enough
        to be worth a repaint. */
    bool step() noexcept;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Renders the bezel, paper face, scales and brand into g, in component
        coordinates. */
    void drawFace (juce::Graphics& g);

    /** Renders the sheen, inner shadows, dust, glare, smudges and bevel. */
    void drawGlassOverlay (juce::Graphics& g);

private:
    /** The unit's gain reduction in dB, as the processor gives it. */
    float gainReduction() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};
} // namespace torva::ui
