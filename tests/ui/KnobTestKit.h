#pragma once

// Shared by the knob and value-bubble tests: a processor with its undo
// history, an editor-sized surface holding the bubble, synthetic mouse
// events and a recorder of change gestures.

#include "processor/PluginProcessor.h"
#include "ui/Knob.h"
#include "ui/ValueBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace torva::test
{
/** Counts gesture begins, ends and value changes of one parameter. */
struct GestureLog : private juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    int begins = 0;
    int ends = 0;
    int changes = 0;

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

/** An editor surface 900 × 400 holding the shared bubble, over a fresh
    processor with an empty undo history. */
struct KnobBench
{
    TorvaProcessor processor;
    juce::Component surface;
    torva::ui::ValueBubble bubble;

    KnobBench()
    {
        surface.setSize (900, 400);
        surface.addChildComponent (bubble);
        processor.undoManager.clearUndoHistory();
    }

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    /** Sets a parameter as a host would and starts the undo history from
        there: the state tree is flushed first, or the next gesture's flush
        would record this change as its own. */
    void setPlain (const char* id, float v) { setNormalised (id, param (id).convertTo0to1 (v)); }

    void setNormalised (const char* id, float v)
    {
        param (id).setValueNotifyingHost (v);
        settle();
    }

    void settle()
    {
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
    }

    /** A knob on the surface, centred at (x, y), with the bubble. */
    std::unique_ptr<torva::ui::Knob> knob (const char* id, float radius = 42.0f, float x = 450.0f, float y = 200.0f)
    {
        auto k = std::make_unique<torva::ui::Knob> (param (id), &processor.undoManager, radius);
        surface.addAndMakeVisible (*k);
        k->setKnobCentre (x, y);
        k->bubble = &bubble;
        return k;
    }

    /** Undo steps available, counted by undoing them all and redoing them. */
    int undoSteps()
    {
        int steps = 0;
        while (processor.undoManager.canUndo())
        {
            processor.undoManager.undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            processor.undoManager.redo();
        return steps;
    }
};

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys leftShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys leftCommand { juce::ModifierKeys::leftButtonModifier
                                              | juce::ModifierKeys::commandModifier };
inline const juce::ModifierKeys leftCommandShift { juce::ModifierKeys::leftButtonModifier
                                                   | juce::ModifierKeys::commandModifier
                                                   | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             position,
             now,
             clicks,
             false };
}

/** Presses at the knob's centre, moves by each vertical offset in turn
    (negative is up) and releases. */
inline void drag (torva::ui::Knob& knob, std::initializer_list<float> moves, juce::ModifierKeys mods = left)
{
    auto position = knob.getLocalBounds().toFloat().getCentre();
    knob.mouseDown (mouseAt (knob, position, mods));
    for (auto dy : moves)
    {
        position.y += dy;
        knob.mouseDrag (mouseAt (knob, position, mods));
    }
    knob.mouseUp (mouseAt (knob, position, mods));
}

inline juce::MouseWheelDetails wheel (float dx, float dy)
{
    juce::MouseWheelDetails w;
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}
} // namespace torva::test
