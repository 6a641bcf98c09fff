#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torva::editor::plate
{
/** Keeps the keys and the keyboard focus with an open card, however the
    card was opened (a click, a key, a timer).

    start() makes the card modal for what it covers, gives the focus to the
    card's target and keeps it there until stop():
    - The components behind the card (inside its host, outside the card)
      are blocked while it is open, so a key that reaches one of them goes
      to the card. The framework can hand the focus back to such a
      component by itself: a closing popup menu returns it to the button it
      dropped from, and a window that becomes active returns it to what
      held it when the window last lost it, while handling the very key
      that activated the window. Nothing outside the host is blocked: other
      editors, popup menus and the window's own frame work as before.
    - Whenever the focus lands on a covered component, on the host or on a
      window around it, or on the card itself rather than its target, the
      target takes it back. Focus inside another open card is left alone
      (a card opened over this one keeps it), and so is focus that moves
      between the card's own fields.
    - A key that reaches the card's window while the focus rests on the
      window itself, or nowhere, is handed to the target and then to its
      parents up to the card; every such key stays with the card.

    A card that is already modal (an alert window, shown with its own
    callback) stays so; stop() ends only a modal state that start() began.
    Message thread only. */
class CardFocus final : private juce::FocusChangeListener,
                        private juce::KeyListener
{
public:
    /** target names the component that takes the focus; it is asked each
        time, so that it may follow the card's state. */
    CardFocus (juce::Component& card, std::function<juce::Component&()> target);
    ~CardFocus() override;

    /** Blocks what the card covers, gives the focus to the target and
        starts keeping it there. */
    void start();

    /** Stops keeping the focus and ends the modal state start() began. */
    void stop();

    /** Whether the card, while open, keeps events from the component: it
        lies inside the card's host but not inside the card. The card's
        canModalEventBeSentToComponent answers with the opposite. */
    bool blocks (const juce::Component& c) const;

    /** Whether the component is an open card or lies inside one. */
    static bool isInsideOpenCard (const juce::Component& c);

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    /** Whether the focus on the component belongs to the card's target. */
    bool shouldTakeFrom (const juce::Component& focused) const;

    juce::Component& card;
    std::function<juce::Component&()> target;
    juce::Component::SafePointer<juce::Component> window;
    bool keeping = false;
    bool madeModal = false;

    JUCE_DECLARE_NON_COPYABLE (CardFocus)
};
} // namespace torva::editor::plate
