#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace torva::ui
{
/** A row of lens keys in a dark well, one per choice of a choice parameter;
    a click selects a choice as one undoable gesture. The control follows the
    parameter when it changes elsewhere. Message thread. */
class SegmentedControl : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    /** Binds to p (its plain value is the segment index) with the undo
        manager, sizes itself to fit the segments (height 25) and names the
        parameter in the property "paramId". Owners place it. */
    SegmentedControl (juce::RangedAudioParameter& p, juce::UndoManager* um, juce::StringArray labels,
                      std::vector<float> widths);

    /** Called after a click has set the parameter, also when the clicked
        segment was already selected (then with equal indices). */
    std::function<void (int oldIndex, int newIndex)> onChange;

    juce::RangedAudioParameter* param;
    juce::ParameterAttachment attachment;
    juce::StringArray labels;
    std::vector<float> widths;
    int index = 0;

    /** Left edge of segment i: 3-pixel margin and 3-pixel gaps. */
    float left (int i) const noexcept;

    /** The segment a click at x selects: the first whose following gap
        middle lies right of x; the last one beyond. -1 without segments. */
    int segmentAt (float x) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};

/** The four-position rotary era switch of a faceplate: dragged up and down
    like a lever (22 pixels a step) or clicked to step to the next era. Every
    step is one undoable gesture. Message thread. */
class EraSelector : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    /** Binds to p ("era" or "era2"), 76 × 76, up-down cursor, "paramId". */
    EraSelector (juce::RangedAudioParameter& p, juce::UndoManager* um);

    /** Called on every report of the parameter, also an unchanged one. */
    std::function<void (int newIndex)> onChange;

    juce::RangedAudioParameter* param;
    juce::ParameterAttachment attachment;
    int index = 1;
    float dragStartY = 0.0f;
    int dragStartIndex = 0;
    bool dragged = false;
    bool popupClick = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EraSelector)
};
} // namespace torva::ui
