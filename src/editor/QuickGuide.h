#pragma once

#include "editor/OverlayPlate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <initializer_list>

namespace torva::ui
{
class Faceplate;
}

namespace torva::editor
{
/** The three-step tour of INPUT, OUTPUT and the ratio keys with ATTACK and
    RELEASE: a full-size overlay over the editor content that blurs and dims
    everything except a lit hole around the current step's control, with a
    card beside the hole. The targets and the blurred picture are taken once
    when each step begins: the owner may first bring the step's control into
    view (the rack scrolls), after which the spotlight stays where it is.
    It reads and writes no setting.

    Created on the heap by show(); owned by nobody but itself. Message
    thread only. */
class QuickGuide : public OverlayPlate
{
public:
    using Targets = std::array<juce::Rectangle<float>, 3>;

    /** Brings a step's control into view and returns its area in the
        guide's coordinates; called as each later step begins. */
    using Aim = std::function<juce::Rectangle<float> (int step)>;

    QuickGuide (juce::Image blurredBackdrop, const Targets& targetsInContent, Aim aimAtStep = {});
    ~QuickGuide() override;

    /** Opens a guide over the whole content at step 1, with a blurred
        snapshot of the content behind it, in front and with the keyboard
        focus. When aim is set, each later step takes its target from it,
        and the snapshot again when the target moved. Returns the guide,
        which deletes itself when closed. */
    static QuickGuide* show (juce::Component& content, const Targets& targets, Aim aim = {});

    /** The three targets in the content's coordinates: the INPUT knob, the
        OUTPUT knob and the union of the controls that shape the sound
        (empty rectangles and null controls take no part). */
    static Targets targetsIn (const juce::Component& content, const juce::Component* input,
                              const juce::Component* output, std::initializer_list<const juce::Component*> shaping);

    /** The targets on a unit faceplate shown in the content: its INPUT and
        OUTPUT knobs, and its ATTACK and RELEASE knobs with the ratio keys
        and ALL. */
    static Targets targetsOf (const juce::Component& content, const torva::ui::Faceplate& unit);

    /** The current step's body with its keywords highlighted, laid out at
        the given width. */
    juce::TextLayout bodyLayout (float width) const;

    /** The current step's body text, as bodyLayout lays it out. */
    juce::String bodyText() const;

    /** The click area of SKIP GUIDE / BACK. */
    juce::Rectangle<float> linkArea() const;

    /** The card and the NEXT / START button, from the current step and
        the guide's size. */
    juce::Rectangle<float> cardArea() const;
    juce::Rectangle<float> buttonArea() const;

    /** The lit hole around the current target. */
    juce::Path spotlight() const;

    /** The lit hole a step draws around a target: a circle round a knob, a
        rounded rectangle round the last step's area. */
    static juce::Path holeAround (int step, juce::Rectangle<float> target);

    /** How far the hole's glow reaches beyond the hole. */
    static constexpr float glowReach = 4.0f;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    Targets targets;
    int step = 1;
    bool hoverButton = false;
    bool hoverLink = false;

private:
    float cardHeight() const;
    void goTo (int newStep);
    /** The current step's target from the aim; when it moved (the view
        scrolled), the blurred picture is taken again to match. */
    void retarget();

    Aim aim;
    bool takingSnapshot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickGuide)
};
} // namespace torva::editor
