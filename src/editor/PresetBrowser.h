#pragma once

#include "editor/EditorTooltips.h"
#include "ui/Menus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TorvaProcessor;

namespace torva::editor
{
class EditorAlertWindow;
}

namespace torva::ui
{
/** The drop-down preset list under the toolbar's preset name: a category
    column, a searchable list of factory presets and user preset files (one
    combined index, factory presets first), favourites kept in
    "favorites.txt", hiding of factory presets, and rename, delete and
    metadata editing of user presets.

    A child of the editor content, created hidden and opened by it. Keeps no
    cached lists: every paint, click and tooltip builds them again, reading
    the metadata of every user preset file. Message thread only. */
class PresetBrowser : public juce::Component,
                      public juce::TooltipClient,
                      public torva::editor::TipArea,
                      public juce::TextEditor::Listener
{
public:
    /** The search field. It keeps its prompt while empty even with the
        keyboard focus (it has the focus whenever the browser opens) and
        draws its search mark over its own background. */
    class SearchField : public juce::TextEditor
    {
    public:
        /** The prompt's and the search mark's colour: as dim as a prompt
            can be while its ellipsis still reaches 4.5:1 as rendered. */
        inline static const juce::Colour promptColour { 0xff958f81 };

        /** How far the prompt shown with the focus starts right of the
            text's start, clear of the caret there. */
        static constexpr int promptAfterCaret = 5;

        SearchField() = default;
        ~SearchField() override;
        void paintOverChildren (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchField)
    };

    struct Entry
    {
        juce::String name; ///< factory preset name, or user file name without extension
        int index = -1;    ///< index into the combined preset list
    };

    static const juce::StringArray displayCategories;

    /** The face of the counts: figures that stay apart at the smallest UI
        size. */
    static juce::Font countFont();

    explicit PresetBrowser (TorvaProcessor& processorToUse);
    ~PresetBrowser() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    juce::String getTooltip() override;
    /** The tooltip for a mouse position in the browser's coordinates. */
    juce::String tooltipAt (juce::Point<int> mouse) const;
    /** What the tip under the mouse describes: a list row with the summary
        pill drawn over its neighbour, else the browser. */
    juce::Rectangle<int> tipArea() const override;
    /** The same for a mouse position in the browser's coordinates. */
    juce::Rectangle<int> tipAreaAt (juce::Point<int> mouse) const;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** Reads "favorites.txt" from the user preset folder; blank lines are
        dropped, the others kept exactly as they stand. A missing, unreadable
        or oversized file gives no favourites. */
    void loadFavourites();

    /** The display category of a stored or older category name. */
    static juce::String categoryOf (const juce::String& storedCategory);

    std::vector<Entry> entriesFor (const juce::String& categoryName) const;
    std::vector<Entry> visibleEntries() const;
    juce::StringArray tagsOf (int index) const;
    juce::String blurbOf (int index) const;

    void confirmDelete (int index);
    void rename (int index);
    void editMeta (int index);
    /** The row menu of an entry, built from the state of this moment; every
        item carries its own action. */
    juce::PopupMenu rowMenu (const Entry& entry);
    void showRowMenu (const Entry& entry);
    void dialog (std::unique_ptr<torva::editor::EditorAlertWindow> window, std::function<void (juce::AlertWindow&)> action);

    /** Steps done from the browser's side when its owner opens it under the
        preset field (rectangle in the parent's coordinates): rescans the user
        presets, reloads the favourites, clears the search, follows the loaded
        preset's category, places itself, takes the blurred backdrop of what it
        covers, then shows itself with the keyboard focus in the search field. */
    void openBelow (juce::Rectangle<int> presetField);

    /** Hides the browser, releases the backdrop and calls onClose. */
    void close();

    // The actions behind the row menu and the dialogs, run when confirmed.
    void toggleFavourite (const juce::String& name);
    void toggleHidden (const juce::String& name);
    // The file is the one the dialog was opened for: when the index names
    // another file by now (the folder was rescanned), nothing happens.
    void deleteUserPreset (int index, const juce::File& expected);
    void renameUserPreset (int index, const juce::File& expected, const juce::String& newName);
    /** Returns false when the file could not be written (the user has been
        told), true otherwise. */
    bool writeMeta (int index, const juce::File& expected, const juce::String& storedCategory,
                    const juce::StringArray& tags, const juce::String& description);

    std::function<void()> onClose;
    /** Shows a notice card over the host, or where the editor puts its
        notices when the host is null; set by the owner. */
    std::function<void (const juce::String& text, juce::Component* host)> showNotice;
    A1MenuLookAndFeel menuLook;
    bool defaultHovered = false;
    TorvaProcessor& processor;
    SearchField search;
    juce::String category { "Vocal" };
    juce::StringArray favourites;
    juce::Image backdrop;
    int scroll = 0;
    int hoveredCategory = -1;
    int hoveredRow = -1;

private:
    // The steps of paint, back to front.
    void paintPanel (juce::Graphics& g, float w, float h) const;
    void paintCategoryColumn (juce::Graphics& g, float h, bool showSelection) const;
    void paintList (juce::Graphics& g, const std::vector<Entry>& entries, float w, bool searching) const;
    void paintFooter (juce::Graphics& g, float w, float h, int describedIndex) const;

    int factoryCount() const;
    /** The user preset file at a combined index; an empty File for any
        other index. */
    juce::File userFileAt (int index) const;
    juce::String query() const;
    void writeFavourites() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace torva::ui
