#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TorvaProcessor;

namespace torva::editor
{
class RackViewport;

/** The transparent layer over the whole editor content that marks MIDI
    bindings: a pulsing amber outline around the control armed for MIDI learn
    and a "CC n" badge on every control with a bound controller. Controls are
    found through their "paramId" property alone, whatever their kind.

    It lets every click through, repaints when the controller map changes and
    runs its 33 ms timer only while a learn target is armed. Message thread
    only; the learn target and the map are atomics of the processor, read on
    every paint. */
class MidiOverlay : public juce::Component,
                    public juce::Timer,
                    public juce::ChangeListener
{
public:
    /** Registers with the processor's midiChanged and makes itself visible;
        the caller adds it to the content after the viewport. */
    MidiOverlay (TorvaProcessor& processor, juce::Component& content, juce::Component& rack,
                 RackViewport& viewport);
    ~MidiOverlay() override;

    void paint (juce::Graphics& g) override;

    /** A learn target was just armed: pulse from now on (restarting the
        timer's count) and show the outline at once. */
    void learnArmed();

    /** Repaints; once the learn target is gone (the binding was made), stops. */
    void timerCallback() override;

    /** A binding, template, clear or restored state: the badges follow. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Where a control's marks go, in its own coordinates: a knob's cap
        circle, a key's inner face, a lamp's glass, else the whole control. */
    static juce::Rectangle<float> markArea (const juce::Component& control);

    /** Brightness of the learn outline at a high-resolution millisecond time:
        one cycle in about a second, between 0.55 and 1. */
    static float pulse (double milliseconds) noexcept;

    TorvaProcessor& processor;
    juce::Component& content;
    juce::Component& rack;
    RackViewport& viewport;

private:
    void paintMarks (juce::Graphics& g, juce::Component& control, const juce::String& paramId,
                     const juce::String& learnId, const std::vector<std::pair<int, juce::String>>& mappings,
                     float brightness);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOverlay)
};
} // namespace torva::editor
