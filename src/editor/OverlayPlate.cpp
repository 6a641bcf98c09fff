/*
 * Runs the life of a plate over its host: showOver() places it and starts the focus hold, close()
 * reverses that and posts the deletion, and parentHierarchyChanged() deletes it at once when it
 * loses its host.
 */
#include "editor/OverlayPlate.h"

#include "editor/PlateCard.h"

namespace torva::editor
{
OverlayPlate::OverlayPlate (juce::Image blurredBackdrop)
    : backdrop (std::move (blurredBackdrop)),
      focus (*this, [this]() -> juce::Component& { return focusTarget(); })
{
    setWantsKeyboardFocus (true);
}

OverlayPlate::~OverlayPlate() = default;

void OverlayPlate::showOver (juce::Component& host)
{
    setBounds (host.getLocalBounds());
    setVisible (true);
    host.addChildComponent (this);
    toFront (false);
    // toFront (false) leaves the focus alone; taking it is this call's job.
    focus.start();
}

void OverlayPlate::close()
{
    if (closing)
        return;

    closing = true;
    focus.stop();
    setVisible (false);
    plate::deleteLater (*this);
}

bool OverlayPlate::canModalEventBeSentToComponent (const juce::Component* target)
{
    return target != nullptr && ! focus.blocks (*target);
}

bool OverlayPlate::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        close();

    return true;
}

void OverlayPlate::parentHierarchyChanged()
{
    // This may delete the plate, so no member may be touched afterwards.
    plate::deleteWhenUnhosted (*this, hosted);
}
} // namespace torva::editor
