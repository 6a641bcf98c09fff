#pragma once

#include "editor/OverlayPlate.h"
#include "ui/Menus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace torva::ui
{
/** The card on which a user preset is named (Save mode) or its category,
    tags and description are edited (Edit mode, name read-only). It covers
    its parent completely over a dimmed, blurred snapshot, writes nothing
    itself and hands the edited values to the caller on Save.

    The plate owns itself: it deletes itself (asynchronously) when closed, and
    at once when its parent is deleted; the callback is never called then.
    Message thread only. */
class PresetMetaPlate : public torva::editor::OverlayPlate,
                        public juce::TextEditor::Listener
{
public:
    struct Values
    {
        juce::String name;
        juce::String category;
        juce::StringArray tags;
        juce::String description;
    };

    /** The ten category names stored in files, and the names shown for them,
        index for index. */
    static const juce::StringArray& storedCategories();
    static const juce::StringArray& menuCategories();

    /** Builds the plate over the parent and shows it; returns at once with
        the plate, which owns itself. onSave returns true when the card may
        close, false to keep it open (a failed save, a pending confirmation). */
    static PresetMetaPlate* show (juce::Component& parent, const juce::String& title, bool nameEditable,
                                  const Values& initial, std::function<bool (const Values&)> onSave);

    /** A text field that repaints the plate when it gains or loses the focus,
        so the field frames follow the focus. */
    class Box : public juce::TextEditor
    {
    public:
        ~Box() override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;
    };

    ~PresetMetaPlate() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    /** Validates and delivers the values, then closes unless onSave said
        otherwise; does nothing while closing. A blank editable name only
        moves the focus to the name. */
    void save();
    /** Turns the tag entry's text into chips and clears the entry. */
    void commitTagEntry();
    /** The known factory tag that completes the typed tag, or empty text. */
    juce::String tagSuggestion() const;
    /** Shown chips, then the overflow chip when some tags do not fit, then
        the entry box (always last). shown receives the number of chips. */
    std::vector<juce::Rectangle<float>> chipRects (int& shown) const;
    juce::Rectangle<float> saveButton() const;
    juce::Rectangle<float> cancelButton() const;
    /** The category menu of this moment: every category, the selected one
        ticked; each row carries its own action. */
    juce::PopupMenu categoryMenu();
    void showCategoryMenu();

    // Card geometry in the plate's coordinates.
    juce::Rectangle<float> card() const;
    juce::Rectangle<float> nameFrame() const;
    juce::Rectangle<float> categoryField() const;
    juce::Rectangle<float> tagFrame() const;
    juce::Rectangle<float> descriptionFrame() const;

    juce::String title;
    bool nameEditable = true;
    std::function<bool (const Values&)> onSave;
    std::unique_ptr<A1MenuLookAndFeel> menuLook;
    Box nameBox;
    Box descriptionBox;
    Box tagEntry;
    juce::StringArray tags;
    int categoryIndex = 0;
    bool tagEditing = false;
    int hover = 0;

private:
    PresetMetaPlate (juce::Image blurredBackdrop, const juce::String& plateTitle, bool editableName,
                     std::function<bool (const Values&)> callback);

    /** The name field when the name is editable, else the description. */
    juce::Component& focusTarget() override;

    void addTagsFrom (const juce::String& text);
    void openTagEntry();

    // Steps of paint after the card and its title, in their order.
    void paintFields (juce::Graphics& g) const;
    void paintCategory (juce::Graphics& g) const;
    void paintChips (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& rects, int shown) const;
    void paintTagEntry (juce::Graphics& g, juce::Rectangle<float> entry) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMetaPlate)
};
} // namespace torva::ui
