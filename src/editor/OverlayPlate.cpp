#include "editor/OverlayPlate.h"

#include "editor/PlateCard.h"

namespace torva::editor
{
OverlayPlate::OverlayPlate (juce::Image blurredBackdrop) : backdrop (std::move (blurredBackdrop))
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
}

void OverlayPlate::close()
{
    if (closing)
        return;

    closing = true;
    setVisible (false);
    plate::deleteLater (*this);
}

void OverlayPlate::parentHierarchyChanged()
{
    plate::deleteWhenUnhosted (*this, hosted);
}
} // namespace torva::editor
