/*
 * Holds the keyboard on an open card by two routes: a focus listener on the desktop pulls the
 * focus back, and a key listener on the card's window forwards keys that arrive while nothing in
 * the card has them. Both routes ask shouldTakeFrom, which reads a list shared by the instances,
 * so stacked cards leave each other's focus alone. start() enters the card there and registers the
 * listeners; stop() undoes this and also runs from the destructor.
 */
#include "editor/CardFocus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace torva::editor::plate
{
namespace
{
/** The cards open now, each while it keeps the focus. Message thread. */
std::vector<const juce::Component*>& openCards()
{
    static std::vector<const juce::Component*> cards;
    return cards;
}

bool isWithin (const juce::Component& outer, const juce::Component& c)
{
    return &outer == &c || outer.isParentOf (&c);
}
} // namespace

CardFocus::CardFocus (juce::Component& cardToKeep, std::function<juce::Component&()> focusTarget)
    : card (cardToKeep),
      target (std::move (focusTarget))
{
}

CardFocus::~CardFocus()
{
    stop();
}

void CardFocus::start()
{
    if (! keeping)
    {
        keeping = true;
        openCards().push_back (&card);
        juce::Desktop::getInstance().addFocusChangeListener (this);
        window = card.getTopLevelComponent();

        if (window != nullptr && window != &card)
            window->addKeyListener (this);

        if (! card.isCurrentlyModal (false))
        {
            madeModal = true;
            card.enterModalState (false, nullptr, false);
        }
    }

    // Runs on a repeated start() too: the setup is skipped then, and only the focus is fetched
    // again.
    target().grabKeyboardFocus();
}

void CardFocus::stop()
{
    if (! keeping)
        return;

    keeping = false;
    auto& cards = openCards();
    // Erasing needs a found entry. The keeping flag provides it, because start() adds the card in
    // the same step that sets the flag.
    cards.erase (std::find (cards.begin(), cards.end(), &card));
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (auto* w = window.getComponent())
        w->removeKeyListener (this);

    window = nullptr;

    if (std::exchange (madeModal, false))
        card.exitModalState (0);
}

bool CardFocus::isInsideOpenCard (const juce::Component& c)
{
    return std::any_of (openCards().begin(), openCards().end(),
                        [&c] (const juce::Component* open) { return isWithin (*open, c); });
}

bool CardFocus::blocks (const juce::Component& c) const
{
    const auto* host = card.getParentComponent();
    return host != nullptr && isWithin (*host, c) && ! isWithin (card, c);
}

bool CardFocus::shouldTakeFrom (const juce::Component& focused) const
{
    // Must come before the open-card test, which counts the card itself as inside and would leave
    // the focus there.
    if (&focused == &card)
        return &target() != &card;

    if (isInsideOpenCard (focused))
        return false;

    // Focus on a window around the host means that nothing in particular
    // holds it, as after the window itself took it.
    const auto* host = card.getParentComponent();
    return host != nullptr && (isWithin (*host, focused) || focused.isParentOf (host));
}

void CardFocus::globalFocusChanged (juce::Component* focused)
{
    if (keeping && focused != nullptr && card.isShowing() && shouldTakeFrom (*focused))
        target().grabKeyboardFocus();
}

bool CardFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (! keeping || ! card.isShowing() || (focused != nullptr && ! shouldTakeFrom (*focused)))
        return false;

    auto& to = target();
    to.grabKeyboardFocus();

    // The card is offered the key before the climb ends at it; its parents are not asked.
    for (auto* c = &to; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key) || c == &card)
            break;

    return true;
}
} // namespace torva::editor::plate
