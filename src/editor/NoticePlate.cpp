/*
 * attach() closes the parent's open notice, takes the blurred picture, shows the new plate through
 * OverlayPlate and then listens to the parent to follow its size. Painting and hit testing both go
 * through layout(), which works the card out afresh from the current bounds and the body text, so
 * no stored rectangle can go stale after a resize. A click on OK, Return or Escape ends in
 * close().
 */
#include "editor/NoticePlate.h"

#include "editor/PlateCard.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::editor
{
namespace
{
constexpr float textWidth = plate::messageBodyWidth;
} // namespace

NoticePlate::NoticePlate (juce::Component& parent, juce::String titleText, juce::String bodyText)
    : OverlayPlate ({}),
      title (std::move (titleText)),
      body (std::move (bodyText)),
      host (&parent)
{
}

NoticePlate::~NoticePlate()
{
    if (auto* parent = host.getComponent())
        parent->removeComponentListener (this);
}

NoticePlate* NoticePlate::attach (juce::Component& parent, const juce::String& title, const juce::String& body)
{
    for (auto* child : parent.getChildren())
        if (auto* open = dynamic_cast<NoticePlate*> (child); open != nullptr && ! open->isClosing())
            open->close();

    // The old notice is already hidden and the new one not yet a child, so neither shows in the
    // backdrop picture.
    auto* plate = new NoticePlate (parent, title, body);
    // The smaller blur of a short message: the card hides most of it, and
    // it is made each time a notice opens.
    plate->backdrop = plate::messageBackdrop (parent);
    plate->showOver (parent);
    parent.addComponentListener (plate);
    return plate;
}

juce::TextLayout NoticePlate::bodyLayout() const
{
    return plate::messageLayout (body, textWidth);
}

plate::MessageCardLayout NoticePlate::layout() const
{
    return plate::layOutMessageCard (getLocalBounds().toFloat(), bodyLayout().getHeight(), false, { "OK" });
}

juce::Rectangle<float> NoticePlate::card() const
{
    return layout().card;
}

juce::Rectangle<float> NoticePlate::okButton() const
{
    // front() relies on layout() passing exactly one button text.
    return layout().buttons.front();
}

void NoticePlate::mouseDown (const juce::MouseEvent& e)
{
    if (okButton().contains (e.position))
        close();
}

bool NoticePlate::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (! key.getModifiers().isAnyModifierKeyDown()
        && (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey))
        close();

    return true;
}

void NoticePlate::componentMovedOrResized (juce::Component& parent, bool, bool wasResized)
{
    // The bounds are relative to the parent, so a mere move of the parent changes nothing.
    if (wasResized)
        setBounds (0, 0, parent.getWidth(), parent.getHeight());
}

void NoticePlate::componentBeingDeleted (juce::Component& parent)
{
    // The parent removes, but does not delete, its children next; the card
    // then deletes itself (parentHierarchyChanged).
    parent.removeComponentListener (this);
    // With the host cleared, the destructor does not unregister a second time from a parent that
    // is going away.
    host = nullptr;
}

void NoticePlate::paint (juce::Graphics& g)
{
    const auto parts = layout();
    plate::paintCard (g, getLocalBounds().toFloat(), parts.card, backdrop, plate::messageCardLook (parts.card));
    plate::paintCardTitle (g, parts.card, title);
    bodyLayout().draw (g, parts.body);
    plate::cardButton (g, parts.buttons.front(), "OK", plate::ButtonKind::primary, false, false);
}
} // namespace torva::editor
