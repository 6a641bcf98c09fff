#pragma once

#include "ui/ValueBubble.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace torva::ui
{
/** The rotary control of a continuous parameter. Vertical drags, wheel steps
    and double-clicks change the bound parameter inside change gestures, so
    that each user action is one undo step; a command-click opens the value
    bubble's type-in field. An optional detent lets the first part of the
    travel drive a second, on/off parameter (a knob's "OFF" or "AUTO"
    position). The knob draws itself as a lit metal cap (see KnobArt.h).

    Message thread only; parameter changes from other threads arrive through
    the attachments, which forward them to the message thread. */
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    /** Binds the knob to the parameter for its whole life and sizes it from
        the cap radius (side round(2 × (1.9 × radius + 2)), top-left kept). */
    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, float capRadius);

    /** Ends a drag gesture that is still open. */
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    /** Lets the first `zone` of the travel drive the on/off switch (on below
        half the zone). lo and hi are plain values of the main parameter at the
        end of the zone and at the top of the travel. */
    void setDetent (juce::RangedAudioParameter& switchParameter, const juce::String& label, float zone, float lo,
                    float hi, juce::UndoManager* undoManager);

    /** Centres the knob on the point of its parent, rounded to whole pixels. */
    void setKnobCentre (float x, float y);

    /** Shows the name and value in the bubble (no bubble: nothing; typing:
        the bubble is left alone). */
    void showValue();

    /** Position along the whole travel, detent zone included (0 while the
        detent switch is on). */
    float currentTravel() const;

    /** The cap's square, centre ± radius, in the knob's coordinates. */
    juce::Rectangle<float> capArea() const;

    juce::RangedAudioParameter& getParameter() const noexcept { return param; }
    float getRadius() const noexcept { return radius; }
    float getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }

    //==============================================================================
    // Set by the owner after construction.

    /** During a linked (Shift) drag: the change of this knob's parameter in
        its plain units. Its presence makes the command key the fine key. */
    std::function<void (float)> onShiftDrag;
    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    /** After every change: (old plain, new plain, complete). complete is true
        for a change that was a gesture of its own (wheel step, reset), false
        inside a drag. */
    std::function<void (float, float, bool)> onValueChange;
    ValueBubble* bubble = nullptr;
    float fineFactor = 3.5f;

    /** Render inputs (see KnobArt.h); an owner that changes lightPos, knobId
        or the radius after the first paint clears capImage. */
    juce::Point<float> lightPos;
    int knobId = -1;
    std::function<int()> currentEra;

    juce::Image capImage;
    float capImageScale = 0.0f;
    int capImageEra = -1;

    /** Read and written only by an owner that opens a gesture on this
        knob's parameter from another control. */
    bool linkGesture = false;

    /** Full sweep in pixels of vertical drag. */
    static constexpr float dragPixels = 200.0f;
    static constexpr float wheelStep = 0.04f;
    static constexpr double bubbleHideDelayMs = 700.0;
    /** Travel difference below which a position counts as the detent's lo. */
    static constexpr float travelTolerance = 1.0e-4f;

private:
    bool isFineDrag (const juce::ModifierKeys& mods) const;
    bool hasDetent() const noexcept { return detentParam != nullptr; }
    bool detentOn() const;
    float plainNow() const;

    /** Main parameter's normalised value for a travel beyond the switch. */
    float mapTravel (float t) const;

    /** Sets the detent switch for the travel when it changes state, as a
        complete gesture. */
    void updateDetentSwitch (float t);

    /** Sets the main parameter within the open gesture or as a complete one,
        only when it changes beyond float tolerance; returns the target's
        plain value. */
    float setMain (float normalised, bool complete);

    void scheduleBubbleHide();

    juce::RangedAudioParameter& param;
    juce::ParameterAttachment attachment;
    float radius;
    float value = 0.0f;
    float travel = 0.0f;
    float lastDragY = 0.0f;
    bool dragging = false;

    juce::RangedAudioParameter* detentParam = nullptr;
    std::unique_ptr<juce::ParameterAttachment> detentAttachment;
    juce::String detentLabel;
    float detentZone = 0.0f;
    float detentLo = 0.0f;
    float detentHi = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace torva::ui
