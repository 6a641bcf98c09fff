#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torva::ui
{
/** The small dark label shown above a knob while it moves: the parameter's
    name on the left, its value on the right, fading out shortly after the
    last change. It also hosts the field through which a value is typed.

    One per editor; the owner adds it to the editor's content and never sizes
    it (place does). It stays on top of its siblings and lets mouse clicks
    through, except while typing. Message thread only. */
class ValueBubble : public juce::Component,
                    public juce::Timer
{
public:
    ValueBubble();
    ~ValueBubble() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Sizes and positions the bubble over the area (in the owner's
        coordinates), in the coordinates of the bubble's parent. Does nothing
        while the bubble has no parent. */
    void place (juce::Component& owner, juce::Rectangle<float> area);

    /** Opens the type-in field for the parameter over the area, cancelling a
        type-in that is still open. */
    void typeIn (juce::Component& owner, juce::Rectangle<float> area, juce::RangedAudioParameter& parameter);

    /** Ends the type-in (nothing happens without one). With commit, a
        non-blank text sets the parameter to the parameter's own reading of it,
        in one change gesture. The field is deleted asynchronously, because
        this runs inside the field's own key and focus callbacks. */
    void finishTyping (bool commit);

    /** True while the type-in field is open. */
    bool isTyping() const noexcept { return editor != nullptr; }

    /** Restarts the 16 ms fade timer. */
    void startFading() { startTimer (16); }

    bool isFading() const noexcept { return isTimerRunning(); }

    /** Width of the name text in its font. */
    float nameWidth() const;

    /** Width of the value part: 64 while typing, else the value text's width. */
    float valueWidth() const;

    // Written by knobs (see Knob::showValue).
    juce::String nameText;
    juce::String valueText;
    float alpha = 0.0f;
    float targetAlpha = 0.0f;
    double hideAtMs = 0.0; // high-resolution milliseconds; 0 = no fade scheduled

    std::unique_ptr<juce::TextEditor> editor;
    juce::RangedAudioParameter* editedParam = nullptr;

    static constexpr int bubbleHeight = 27;
    static constexpr float bodyHeight = 21.0f;
    static constexpr int tickMs = 16;
    static constexpr double fadeDelayMs = 700.0;
    static constexpr double typedFadeDelayMs = 900.0;
};
} // namespace torva::ui
