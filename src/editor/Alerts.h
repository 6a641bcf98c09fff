#pragma once

#include "editor/CardFocus.h"
#include "editor/PlateCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace torva::editor
{
/** The editor's messages and confirmations: the framework's alert window
    (its buttons, keys, text field, modal state and result) dressed as a
    card of the plates. It lies over its whole host on the blurred, dimmed
    snapshot of what it covers; the card carries the title in tracked
    capitals with the rule under it, the message, the text field when there
    is one, and the glass buttons along the bottom from the right in the
    order they were added. The button Return presses is amber, a button
    that cannot be undone red.

    Shown by showAlert it owns itself: when its host goes (the editor is
    closed while it is open), the framework's modal manager stops owning it,
    so it deletes itself instead of being left behind. Shown, it holds the
    keyboard focus until it is dismissed (plate::CardFocus): its text field
    when it has one, so that typing works at once, else the window itself,
    so that Return presses only a button registered for it, never whichever
    button came first. Message thread only. */
class EditorAlertWindow final : public juce::AlertWindow
{
public:
    EditorAlertWindow (const juce::String& title, const juce::String& message,
                       juce::Component* associated = nullptr);
    ~EditorAlertWindow() override;

    /** Adds a button whose action cannot be undone (it deletes or replaces
        a file); it is drawn apart from the others. */
    void addDestructiveButton (const juce::String& name, int result, const juce::KeyPress& key = {});

    /** Lays the window over its whole host and the card's parts in it. */
    void layOverHost();

    /** The message laid out as the card shows it. */
    juce::TextLayout bodyLayout() const;

    /** Where the card's parts go now. */
    plate::MessageCardLayout layout() const;

    /** The buttons in the order they were added. */
    std::vector<juce::TextButton*> buttonsInOrder() const;

    /** The button's look: destructive as marked, primary when Return
        presses it, else plain. */
    static plate::ButtonKind kindOf (const juce::Button& button);

    /** The text field, when the window has one, else the window. */
    juce::Component& focusTarget();

    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** The card stays where it is: a press or drag on it moves nothing. */
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}

    /** The buttons' keys, Escape for the one that cancels; every other key
        but Tab (which moves between the field and the buttons) stops here,
        so that none reaches the editor behind the window. */
    bool keyPressed (const juce::KeyPress& key) override;

    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** While shown the window blocks its host's other components, and only
        those. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    const juce::String message;
    juce::Image backdrop;

private:
    juce::TextEditor* field() const;

    plate::CardFocus focus;
    bool hosted = false;
};

/** An alert window with the given title and message, its message also
    handed to screen readers; the caller adds its buttons and shows it with
    showAlert. */
std::unique_ptr<EditorAlertWindow> makeAlert (const juce::String& title, const juce::String& message);

/** Puts an alert window over the editor that holds `from` (or is it),
    hidden: on the editor's content, so that it is drawn at the editor's UI
    scale in the editor's look, or on the editor itself while a card lies
    there over the content, so that it comes above that card; outside an
    editor on from's top-level component. */
void placeAlert (juce::Component& from, EditorAlertWindow& window);

/** Places the alert window and shows it, modal; it is deleted when
    dismissed and the callback (may be null) gets the result. Message
    thread. */
void showAlert (juce::Component& from, std::unique_ptr<EditorAlertWindow> window,
                juce::ModalComponentManager::Callback* callback = nullptr);
} // namespace torva::editor
