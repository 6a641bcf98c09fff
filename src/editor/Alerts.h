#pragma once

#include "editor/CardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torva::editor
{
/** The alert window of the editor's dialogs. Shown by showAlert it owns
    itself: when its host goes (the editor is closed while it is open), the
    framework's modal manager stops owning it, so it deletes itself instead
    of being left behind. Shown, it holds the keyboard focus until it is
    dismissed (plate::CardFocus): its text field when it has one, so that
    typing works at once, else the window itself, so that Return presses
    only a button registered for it, never whichever button came first. */
class EditorAlertWindow final : public juce::AlertWindow
{
public:
    EditorAlertWindow (const juce::String& title, const juce::String& message,
                       juce::Component* associated = nullptr);
    ~EditorAlertWindow() override;

    /** Takes the keyboard focus and keeps it while the window is shown. */
    void keepFocus();

    /** The text field, when the window has one, else the window. */
    juce::Component& focusTarget();

    /** The buttons' keys, Escape for the one that cancels; every other key
        but Tab (which moves between the field and the buttons) stops here,
        so that none reaches the editor behind the window. */
    bool keyPressed (const juce::KeyPress& key) override;

    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** While shown the window blocks its host's other components, and only
        those. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    torva::editor::plate::CardFocus focus;
    bool hosted = false;
};

/** An alert window with the given title and message and no icon, its
    message also handed to screen readers; the caller adds its buttons and
    shows it with showAlert. */
std::unique_ptr<juce::AlertWindow> makeAlert (const juce::String& title, const juce::String& message);

/** Shows an alert window over the editor that holds `from` (or is it): a
    child of the editor's content, so it is drawn at the editor's UI scale in
    the editor's look, centred, modal, and deleted when dismissed; the
    callback (may be null) gets the result. Outside an editor the window goes
    on from's top-level component. Message thread. */
void showAlert (juce::Component& from, std::unique_ptr<juce::AlertWindow> window,
                juce::ModalComponentManager::Callback* callback = nullptr);

/** Sizes an alert window's buttons and text fields and lays it out again by
    the look it now inherits; an alert window measures them by the look it
    had when they were added, usually the framework's default. */
void fitAlertToLook (juce::AlertWindow& window);
} // namespace torva::editor
