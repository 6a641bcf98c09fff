// The preset browser's actions on presets: favourites, hiding, the row menu,
// the confirmation dialogs, and deleting, renaming and re-filing user presets.

#include "editor/PresetBrowser.h"

#include "editor/Alerts.h"
#include "editor/FileNotices.h"
#include "editor/PresetMetaPlate.h"
#include "model/FactoryPresets.h"
#include "model/Log.h"
#include "model/PresetLists.h"
#include "model/UserPresets.h"
#include "processor/PluginProcessor.h"

namespace torva::ui
{
//==============================================================================
void PresetBrowser::toggleFavourite (const juce::String& name)
{
    // The star is keyed by the preset's name, and the list painting looks it up by the same name,
    // so a second call with the same name undoes the first.
    if (favourites.contains (name))
        favourites.removeString (name);
    else
        favourites.add (name);

    writeFavourites();
    repaint();
}

// Hands over the whole list rather than the one change, so the member list has to be updated
// before this is called, as toggleFavourite does.
void PresetBrowser::writeFavourites() const
{
    torva::presets::storeFavouritePresets (favourites);
}

// Flips the hidden mark of one factory preset. The present state is read from the stored set and
// not from the menu's label, so the flip is right even if the set changed while the menu was open.
void PresetBrowser::toggleHidden (const juce::String& name)
{
    const auto hidden = torva::presets::hiddenFactoryPresets().contains (name);
    torva::presets::setFactoryPresetHidden (name, ! hidden);
    repaint();
}

//==============================================================================
juce::PopupMenu PresetBrowser::rowMenu (const Entry& entry)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // The menu is shown asynchronously, so its callbacks can run after the browser has been
    // deleted. They go through this pointer, which turns null then.
    juce::Component::SafePointer<PresetBrowser> self (this);
    const auto index = entry.index;

    // An empty file means the index is not a user preset. Such a row gets only Hide or Unhide,
    // since there is no file to rename, delete or re-file.
    if (userFileAt (index) != juce::File())
    {
        menu.addItem ("Edit category / tags...", [self, index] {
            if (self != nullptr)
                self->editMeta (index);
        });
        menu.addItem ("Rename...", [self, index] {
            if (self != nullptr)
                self->rename (index);
        });
        menu.addItem ("Delete...", [self, index] {
            if (self != nullptr)
                self->confirmDelete (index);
        });
    }
    else
    {
        // The name is copied because the entry is only a reference, which need not outlive the
        // call, while the callback runs later.
        const auto name = entry.name;
        const auto hidden = torva::presets::hiddenFactoryPresets().contains (name);
        menu.addItem (hidden ? "Unhide" : "Hide", [self, name] {
            if (self != nullptr)
                self->toggleHidden (name);
        });
    }

    return menu;
}

void PresetBrowser::showRowMenu (const Entry& entry)
{
    rowMenu (entry).showMenuAsync (juce::PopupMenu::Options()
                                       .withParentComponent (getParentComponent())
                                       .withMousePosition());
}

// Shows a window and runs the action only when it is closed with result 1. Buttons that should do
// nothing therefore return 0, as Cancel and the OK of a plain notice do.
void PresetBrowser::dialog (std::unique_ptr<torva::editor::EditorAlertWindow> window,
                            std::function<void (juce::AlertWindow&)> action)
{
    // Taken before the move, which leaves the unique pointer empty. The action needs the window to
    // read what was typed into it.
    auto* shown = window.get();
    juce::Component::SafePointer<PresetBrowser> self (this);
    torva::editor::showAlert (*this, std::move (window),
                            juce::ModalCallbackFunction::create ([self, shown, action] (int result) {
                                if (result != 1 || self == nullptr)
                                    return;

                                // A notice passes an empty function, and calling an empty
                                // std::function would throw.
                                if (action)
                                    action (*shown);

                                // Checked a second time because the action may have led to the
                                // browser being deleted.
                                if (self != nullptr)
                                    self->repaint();
                            }));
}

//==============================================================================
void PresetBrowser::confirmDelete (int index)
{
    // The file is remembered together with the index. The list can change while the question is
    // open, and the index alone could then point at another preset.
    const auto file = userFileAt (index);

    if (file == juce::File())
        return;

    const auto name = file.getFileNameWithoutExtension();
    auto window = torva::editor::makeAlert ("Delete preset", "Delete \"" + name + "\"? It goes to the recycle bin.");
    // Result 1 is the one that dialog acts on. This button is given no key here, while Escape is
    // bound to Cancel.
    window->addDestructiveButton ("Delete", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<PresetBrowser> self (this);
    dialog (std::move (window), [self, index, file] (juce::AlertWindow&) {
        if (self != nullptr)
            self->deleteUserPreset (index, file);
    });
}

void PresetBrowser::deleteUserPreset (int index, const juce::File& expected)
{
    const auto file = userFileAt (index);

    // Goes on only if the index still leads to the file the user confirmed. A list that has
    // shifted in the meantime ends the deletion without touching a file.
    if (file == juce::File() || file != expected)
        return;

    // Deleting for good is never the fallback: a preset the user meant to
    // bin stays where it is when the trash cannot take it, and they are told.
    if (file.exists() && ! file.moveToTrash())
    {
        torva::support::log ("Preset not deleted: it could not be moved to the trash: " + file.getFullPathName());
        auto notice = torva::editor::makeAlert ("Delete preset", "\"" + file.getFileNameWithoutExtension()
                                                  + "\" could not be moved to the recycle bin, so it was kept.");
        // The result is 0, so dialog leaves at once and the empty action is never reached.
        notice->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
        dialog (std::move (notice), {});
        return;
    }

    // Read before the refresh, so that the index is the one that belongs to the old list, like the
    // index passed in.
    const auto current = processor.currentPreset;
    processor.refreshUserPresets();

    // Removing one entry moves those behind it up by one. With 42 deleted, a current preset of 45
    // becomes 44, 42 becomes -1 for none, and 41 stays. A current preset of -1 matches neither
    // branch.
    if (index == current)
        processor.currentPreset = -1;
    else if (index < current)
        processor.currentPreset = current - 1;

    processor.presetChanged.sendChangeMessage();
}

void PresetBrowser::rename (int index)
{
    const auto file = userFileAt (index);

    if (file == juce::File())
        return;

    auto window = torva::editor::makeAlert ("Rename preset", "New name:");
    window->addTextEditor ("name", file.getFileNameWithoutExtension());
    window->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<PresetBrowser> self (this);
    // The text is read from the window inside the callback, so it is what the user left in the box
    // when pressing Rename.
    dialog (std::move (window), [self, index, file] (juce::AlertWindow& w) {
        if (self != nullptr)
            self->renameUserPreset (index, file, w.getTextEditorContents ("name"));
    });
}

// Renames the file and then finds the current preset again in the re-sorted list. A stale index, a
// refused name, a name already taken or a failed move leaves both the files and the processor's
// state as they were.
void PresetBrowser::renameUserPreset (int index, const juce::File& expected, const juce::String& newName)
{
    const auto file = userFileAt (index);

    if (file == juce::File() || file != expected)
        return;

    // The model's name rules: a legal name, no leading "~" or control
    // characters, a bounded length, and a target inside the preset folder.
    const auto target = torva::presets::userPresetFile (newName);

    // An existing target ends the rename, so another preset is never overwritten. Confirming the
    // unchanged name ends here too, as the file itself is then the target.
    if (target == juce::File() || target.exists() || target.getParentDirectory() != file.getParentDirectory())
        return;

    if (! file.moveFileTo (target))
        return;

    const auto current = processor.currentPreset;
    // Has to be looked up before the refresh: afterwards the old index may lead to a different
    // file. It is empty when the current preset is not a user preset.
    const auto currentFile = userFileAt (current);
    processor.refreshUserPresets();

    // The list is sorted by name, so a rename may move other files too: the
    // current preset keeps pointing at the same file, wherever it now sits.
    if (index == current)
    {
        // User presets follow the factory ones in the index. With 40 factory presets and users A,
        // B and C, renaming the current A to D gives B, C, D, so the current preset goes from 40
        // to 42.
        processor.currentPreset = factoryCount() + processor.userPresets.indexOf (target);
        processor.presetName = target.getFileNameWithoutExtension();
    }
    else if (currentFile != juce::File())
    {
        const auto at = processor.userPresets.indexOf (currentFile);
        // When the refreshed list no longer holds the file, no preset is current. A current
        // factory preset does not get here and keeps its index, since the factory part comes first
        // and is not re-sorted.
        processor.currentPreset = at >= 0 ? factoryCount() + at : -1;
    }

    processor.presetChanged.sendChangeMessage();
}

namespace
{
/** Where the metadata card goes: over what the browser drops over (the
    editor's content), like every other plate, never over the window around
    the editor; a browser without a parent uses its top level. */
juce::Component& plateHost (juce::Component& browser)
{
    auto* parent = browser.getParentComponent();
    return parent != nullptr ? *parent : *browser.getTopLevelComponent();
}
} // namespace

void PresetBrowser::editMeta (int index)
{
    const auto file = userFileAt (index);

    if (file == juce::File())
        return;

    const auto meta = torva::presets::readUserMeta (file);
    PresetMetaPlate::Values values;
    // Shown for orientation only: the plate is opened with a name that cannot be edited, and the
    // callback below does not pass the name on.
    values.name = file.getFileNameWithoutExtension();
    values.category = meta.category;
    values.tags = meta.tags;
    values.description = meta.description;

    juce::Component::SafePointer<PresetBrowser> self (this);
    PresetMetaPlate::show (plateHost (*this), "Edit preset", false, values,
                           [self, index, file] (const PresetMetaPlate::Values& edited) {
                               // The return value tells the plate whether it may close. With the
                               // browser gone there is nothing left to write to, so true lets the
                               // card go.
                               return self == nullptr
                                   || self->writeMeta (index, file, edited.category, edited.tags, edited.description);
                           });
}

// Writes the edited metadata to the preset's file. Returns false only when the writing failed,
// which keeps the card open for another try.
bool PresetBrowser::writeMeta (int index, const juce::File& expected, const juce::String& storedCategory,
                               const juce::StringArray& tags, const juce::String& description)
{
    const auto file = userFileAt (index);

    // The preset is no longer at this index, so the edits have no target. True closes the card, as
    // staying open could not help.
    if (file == juce::File() || file != expected)
        return true;

    torva::presets::UserMeta meta;
    meta.category = storedCategory;
    meta.tags = tags;
    meta.description = description;
    if (! torva::presets::writeUserMeta (file, meta))
    {
        // Told over the card, which stays open with the edits.
        if (showNotice)
            showNotice (torva::editor::presetNotSaved (file), &plateHost (*this));

        return false;
    }

    // The file keeps its name and so its place in the list, which is why the presets are not
    // refreshed and the current index is left alone here.
    processor.presetChanged.sendChangeMessage();
    repaint();
    return true;
}
} // namespace torva::ui
