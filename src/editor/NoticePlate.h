#pragma once

#include "editor/OverlayPlate.h"
#include "editor/PlateCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** A short message card with an OK button, laid over its whole parent: a
    parent carries at most one, and a new notice replaces the open one. It
    follows the parent's size while open and closes when the parent goes.

    Created on the heap by attach(); owned by nobody but itself. Message
    thread only. */
class NoticePlate : public OverlayPlate,
                    private juce::ComponentListener
{
public:
    NoticePlate (juce::Component& parent, juce::String titleText, juce::String bodyText);
    ~NoticePlate() override;

    /** Closes the parent's open notice, if any, and shows a new one over the
        whole parent, in front, with the keyboard focus.
        Returns the plate, which deletes itself when closed. */
    static NoticePlate* attach (juce::Component& parent, const juce::String& title, const juce::String& body);

    /** The body text laid out at the card's text width. */
    juce::TextLayout bodyLayout() const;

    /** The card's rectangle for the plate's current size, in whole pixels. */
    juce::Rectangle<float> card() const;

    /** The OK button's rectangle. */
    juce::Rectangle<float> okButton() const;

    /** Where the card, its body and its OK button go. */
    plate::MessageCardLayout layout() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::String title;
    const juce::String body;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    juce::Component::SafePointer<juce::Component> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticePlate)
};
} // namespace torva::editor
