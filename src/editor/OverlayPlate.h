#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** What every card laid over the editor shares: it covers its whole host
    and lies in front of it, draws the blurred picture of the host taken
    when it opened behind its card, and owns itself. close() hides it at
    once and deletes it from a later message-thread call; taken off its
    host (the host is destroyed, say) it deletes itself at once, since
    nothing can show it again and a posted deletion might never run.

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

    juce::Image backdrop;

protected:
    explicit OverlayPlate (juce::Image blurredBackdrop);

    /** Adds the plate to the host over its whole area and brings it to the
        front. */
    void showOver (juce::Component& host);

private:
    bool hosted = false;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE (OverlayPlate)
};
} // namespace torva::editor
