#pragma once

#include "editor/CardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** What every card laid over the editor shares: it covers its whole host
    and lies in front of it, draws the blurred picture of the host taken
    when it opened behind its card, and owns itself. close() hides it at
    once and deletes it from a later message-thread call; taken off its
    host (the host is destroyed, say) it deletes itself at once, since
    nothing can show it again and a posted deletion might never run. From
    the moment it is shown until it closes it holds the keyboard focus
    (plate::CardFocus), however it was opened.

    Created on the heap; owned by nobody but itself. Message thread only. */
class OverlayPlate : public juce::Component
{
public:
    ~OverlayPlate() override;

    /** Hides the plate and deletes it later. Runs once; later calls do
        nothing. */
    void close();

    bool isClosing() const noexcept { return closing; }

    void parentHierarchyChanged() override;

    /** Escape without modifiers closes the plate; every key stops here, so
        that none reaches the editor behind it. Plates with more keys add
        theirs. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** While open the plate blocks what it covers, and only that. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    juce::Image backdrop;

protected:
    explicit OverlayPlate (juce::Image blurredBackdrop);

    /** Adds the plate to the host over its whole area, brings it to the
        front and gives the focus to focusTarget(), keeping it there while
        the plate is open. */
    void showOver (juce::Component& host);

    /** The component that takes the keyboard focus: the plate itself
        unless a plate has a field to type in at once. */
    virtual juce::Component& focusTarget() { return *this; }

private:
    plate::CardFocus focus;
    bool hosted = false;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE (OverlayPlate)
};
} // namespace torva::editor
