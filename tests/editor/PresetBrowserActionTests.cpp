// The browser's row menu and the actions behind it: hiding factory presets,
// deleting user files to the trash, renaming them and re-filing them through
// the metadata plate.

#include "editor/PresetBrowserTestKit.h"

#include "model/PresetLists.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestHome.h"
#include "ui/SyntheticMouse.h"

#include <algorithm>

namespace
{
using namespace torva::test;
using torva::ui::PresetBrowser;

// On Linux, JUCE's moveToTrash moves a file into an existing trash directory under the home folder
// and fails when there is none. Creating or leaving out this folder therefore decides whether a
// delete can succeed in the tests below.
juce::File trashFolder()
{
    return home().getChildFile (".local/share/Trash/files");
}

// Walks the top level of the menu in display order, so a comparison with a vector checks the order
// of the items as well as their wording. Items inside submenus would not be listed.
std::vector<juce::String> itemTexts (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.push_back (it.getItem().text);
    return texts;
}

// Runs an item's callback directly, without showing the menu, so its effect is complete on return.
// An item with the right text but no callback is passed over. FAIL ends this helper and marks the
// test failed, but the calling test goes on.
void trigger (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
            return it.getItem().action();
    FAIL() << "no item " << text;
}

using PresetBrowserActions = BrowserFixture;

TEST_F (PresetBrowserActions, theRowMenuOffersFileActionsForUserFilesAndHidingForFactoryPresets)
{
    const auto file = makeUserPreset ("Mine");
    const auto& preset = torva::presets::factory()[2];

    EXPECT_EQ (itemTexts (browser.rowMenu ({ "Mine", userIndexOf (file) })),
               (std::vector<juce::String> { "Edit category / tags...", "Rename...", "Delete..." }));

    // The entry's index is the preset's place in the factory list, so it has to match the position
    // 2 used to fetch the preset above. User files are numbered after the factory presets.
    const PresetBrowser::Entry factoryEntry { preset.name, 2 };
    const auto before = browser.entriesFor (PresetBrowser::categoryOf (preset.category)).size();
    EXPECT_EQ (itemTexts (browser.rowMenu (factoryEntry)), std::vector<juce::String> { "Hide" });

    // Hiding goes by name: the setting then holds the preset's name, and its category lists one
    // entry fewer. The same entry offers Unhide from then on, because the menu is built anew from
    // the setting on each call.
    trigger (browser.rowMenu (factoryEntry), "Hide");
    EXPECT_EQ (torva::presets::hiddenFactoryPresets(), juce::StringArray (preset.name));
    EXPECT_EQ (browser.entriesFor (PresetBrowser::categoryOf (preset.category)).size(), before - 1);
    EXPECT_EQ (itemTexts (browser.rowMenu (factoryEntry)), std::vector<juce::String> { "Unhide" });

    // The setting holds one name per line. This value has the name twice with an empty and a blank
    // line between, so a single Unhide has to drop both copies and the blank lines, leaving
    // "Other" alone.
    setSetting ("hiddenPresets", preset.name + "\n\n  \n" + preset.name + "\nOther");
    trigger (browser.rowMenu (factoryEntry), "Unhide");
    EXPECT_EQ (torva::settings::get()->getValue ("hiddenPresets"), "Other");
}

TEST_F (PresetBrowserActions, theDeleteDialogNamesThePresetAndCancelKeepsIt)
{
    const auto file = makeUserPreset ("Keeper");
    // With a trash folder in place a delete could go through, so the file that is still there at
    // the end was kept by the cancel and not by a failed move.
    ASSERT_TRUE (trashFolder().createDirectory());
    // Messages still waiting from making the preset are delivered before the count is taken, so
    // that a change in the count can be put down to the dialog.
    pumpMessages();
    const auto before = broadcasts.count;
    browser.confirmDelete (userIndexOf (file));

    auto alerts = hostChildren<juce::AlertWindow>();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getName(), "Delete preset");
    EXPECT_EQ (alerts.front()->getDescription(), "Delete \"Keeper\"? It goes to the recycle bin.");
    EXPECT_EQ (alerts.front()->getNumButtons(), 2);

    // 0 is the answer of the cancelling button and 1 that of the confirming one, here and in the
    // tests below.
    answerDialog (0);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (broadcasts.count, before);
    EXPECT_TRUE (hostChildren<juce::AlertWindow>().empty());
}

TEST_F (PresetBrowserActions, deletingMovesTheFileToTheTrashAndKeepsTheCurrentPresetInStep)
{
    struct Case
    {
        int deleted;         // user position of the deleted file
        int current;         // user position of the loaded file, -1 for a factory preset
        int expectedCurrent; // user position afterwards, -1 for none
    };

    // In turn: deleting the loaded file leaves no current preset; deleting a file before it moves
    // it down, from 2 to 1; deleting one after it leaves position 0 alone; and with a factory
    // preset loaded, the deletion of a user file does not touch the current index.
    const std::vector<Case> cases { { 1, 1, -1 }, { 0, 2, 1 }, { 2, 0, 0 }, { 1, -1, -1 } };
    ASSERT_TRUE (trashFolder().createDirectory());

    for (const auto& c : cases)
    {
        // Files left from the previous case are removed for good, not sent to the trash, so each
        // case starts with three presets and an empty trash folder.
        for (const auto& f : torva::presets::userPresetFiles())
            ASSERT_TRUE (f.deleteFile());

        // The names sort in the order they are made, so a position in this vector is also the user
        // position that the case table speaks of.
        const std::vector<juce::File> files { makeUserPreset ("A"), makeUserPreset ("B"), makeUserPreset ("C") };
        const auto deletedFile = files[static_cast<size_t> (c.deleted)];

        if (c.current >= 0)
            processor.loadPreset (factorySize() + c.current);
        else
            processor.loadPreset (7);

        const auto nameBefore = processor.presetName.get();
        const auto currentBefore = processor.currentPreset;
        const auto broadcastsBefore = broadcasts.count;
        pumpMessages();

        browser.confirmDelete (factorySize() + c.deleted);
        answerDialog (1);

        EXPECT_FALSE (deletedFile.exists());
        EXPECT_EQ (trashFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
        // Emptied after each case, because the check above expects exactly one file, the one that
        // this case deleted.
        trashFolder().deleteRecursively();
        ASSERT_TRUE (trashFolder().createDirectory());

        EXPECT_EQ (processor.userPresets.size(), 2);
        // User positions become processor indices by adding the factory count, while -1 stays -1.
        // With a factory preset loaded the expected value is the index read before the deletion,
        // and the table's third number is not used.
        const auto expected = c.current < 0 ? currentBefore
                                            : (c.expectedCurrent < 0 ? -1 : factorySize() + c.expectedCurrent);
        EXPECT_EQ (processor.currentPreset, expected) << "deleted " << c.deleted << ", loaded " << c.current;
        EXPECT_EQ (processor.presetName.get(), nameBefore) << "the toolbar keeps the old name";
        EXPECT_GT (broadcasts.count, broadcastsBefore);
    }
}

TEST_F (PresetBrowserActions, aPresetTheTrashCannotTakeIsKeptAndTheUserIsTold)
{
    const auto file = makeUserPreset ("Stuck");
    processor.loadPreset (userIndexOf (file));
    const auto current = processor.currentPreset;
    // Both places that JUCE looks for on Linux must be missing, or the move would succeed and the
    // test would prove nothing.
    ASSERT_FALSE (trashFolder().exists());
    ASSERT_FALSE (home().getChildFile (".Trash").exists());

    browser.confirmDelete (userIndexOf (file));
    answerDialog (1);

    EXPECT_TRUE (file.existsAsFile()) << "never deleted for good";
    EXPECT_EQ (processor.currentPreset, current);
    EXPECT_EQ (processor.userPresets.size(), 1);

    // The confirmation has gone by now, so the one alert left is the notice. It has to name the
    // preset and say that it was kept.
    auto notices = hostChildren<juce::AlertWindow>();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices.front()->getDescription().contains ("\"Stuck\""));
    EXPECT_TRUE (notices.front()->getDescription().contains ("kept"));
    answerDialog (0);
}

TEST_F (PresetBrowserActions, aDialogWhoseIndexNowNamesAnotherFileDoesNothing)
{
    ASSERT_TRUE (trashFolder().createDirectory());
    const auto b = makeUserPreset ("B");
    // The index is kept while the list changes under it. The dialogs must remember the file they
    // were opened for and compare it with the one at the index when answered, since the index
    // alone would lead to the wrong file.
    const auto index = userIndexOf (b);

    browser.confirmDelete (index);
    makeUserPreset ("A"); // sorts first: the index now names "A"
    answerDialog (1);
    EXPECT_TRUE (b.existsAsFile());
    // Neither file may go: "B" is no longer at the index, and "A" was never the one asked about.
    EXPECT_TRUE (torva::presets::userPresetFile ("A").existsAsFile());

    // The rename dialog is opened while the index names "A". Once "A" is deleted the same index
    // names "B", which must not be given the name typed for "A".
    browser.rename (index);
    processor.refreshUserPresets();
    ASSERT_TRUE (torva::presets::userPresetFile ("A").deleteFile());
    processor.refreshUserPresets(); // the index now names "B"
    answerDialog (1);
    EXPECT_TRUE (b.existsAsFile());
}

TEST_F (PresetBrowserActions, renamingMovesTheFileAndFollowsTheLoadedPreset)
{
    const auto a = makeUserPreset ("Alpha");
    const auto m = makeUserPreset ("Mid");
    processor.loadPreset (userIndexOf (a));
    pumpMessages();
    const auto before = broadcasts.count;

    browser.rename (userIndexOf (a));
    auto alerts = hostChildren<juce::AlertWindow>();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts.front()->getName(), "Rename preset");
    EXPECT_EQ (alerts.front()->getTextEditorContents ("name"), "Alpha");
    // The spaces around the name check that it is trimmed before it becomes a file name: the file
    // looked up below is "Zulu".
    alerts.front()->getTextEditor ("name")->setText ("  Zulu  ");
    answerDialog (1);

    const auto z = torva::presets::userPresetFile ("Zulu");
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (z.existsAsFile());
    // "Zulu" sorts after "Mid", so the loaded file moves from user position 0 to 1, and the
    // current index has to follow the file.
    EXPECT_EQ (processor.currentPreset, userIndexOf (z));
    EXPECT_EQ (processor.presetName.get(), "Zulu");
    EXPECT_GT (broadcasts.count, before);

    // Renaming another file re-sorts the list: the loaded file keeps its mark.
    browser.renameUserPreset (userIndexOf (m), m, "Zz top");
    const auto zz = torva::presets::userPresetFile ("Zz top");
    // With "Mid" now "Zz top" the order is "Zulu", "Zz top". The loaded "Zulu" moves back from 1
    // to 0 although it was not itself renamed.
    EXPECT_EQ (processor.userPresets.indexOf (zz), 1);
    EXPECT_EQ (processor.currentPreset, userIndexOf (z));
    EXPECT_EQ (processor.presetName.get(), "Zulu");
}

TEST_F (PresetBrowserActions, renamesToExistingUnusableOrEscapingNamesChangeNothing)
{
    const auto a = makeUserPreset ("Alpha");
    const auto b = makeUserPreset ("Beta");
    const auto outside = torva::presets::userDirectory().getParentDirectory();
    const auto before = processor.userPresets;

    // The first name is taken and the second is empty once trimmed. The others leave nothing that
    // can serve as a file name, so each of them must end with "Alpha" still in place.
    for (const auto* name : { "Beta", "   ", "~", "\x01\x02", "~\x7f" })
    {
        // Rescanning the folder each round keeps the index in step with the disk, so a refused
        // rename cannot be mistaken for one that missed its file.
        processor.refreshUserPresets();
        browser.renameUserPreset (userIndexOf (a), a, name);
        EXPECT_TRUE (a.existsAsFile()) << name;
    }

    EXPECT_TRUE (b.existsAsFile());
    EXPECT_EQ (processor.userPresets, before);
    EXPECT_FALSE (outside.getChildFile ("Escaped.torva52").exists());

    // A name with path characters becomes a legal name inside the preset folder.
    browser.renameUserPreset (userIndexOf (a), a, "../Escaped");
    EXPECT_FALSE (a.exists());
    // Still two files: the rename moved "Alpha" and left no second copy. The exact legal name is
    // left open here, and the loop checks that each file lies directly in the preset folder.
    EXPECT_EQ (processor.userPresets.size(), 2);
    for (const auto& f : processor.userPresets)
        EXPECT_EQ (f.getParentDirectory(), torva::presets::userDirectory());
}

TEST_F (PresetBrowserActions, editingMetadataOpensTheReadOnlyPlateAndWritesWhatItReturns)
{
    const auto file = makeUserPreset ("Kit", "Drums", { "room" }, "Roomy");
    processor.loadPreset (userIndexOf (file));
    pumpMessages();
    const auto before = broadcasts.count;

    browser.editMeta (userIndexOf (file));
    auto plates = hostChildren<torva::ui::PresetMetaPlate>();
    ASSERT_EQ (plates.size(), 1u);
    auto& plate = *plates.front();
    EXPECT_EQ (plate.title, "Edit preset");
    EXPECT_FALSE (plate.nameEditable);
    EXPECT_TRUE (plate.nameBox.isReadOnly());
    EXPECT_EQ (plate.nameBox.getText(), "Kit");
    EXPECT_EQ (plate.categoryIndex, 1);
    EXPECT_EQ (plate.tags, juce::StringArray ("room"));
    EXPECT_EQ (plate.getBounds(), host.getLocalBounds());

    // The fields are set directly and save() called in place of clicks. The description has spaces
    // around it to be trimmed, and the name is changed although its box is read-only, to show that
    // saving takes no notice of it.
    plate.categoryIndex = 2;
    plate.tags.add ("dry");
    plate.descriptionBox.setText ("  Vocal now ", false);
    plate.nameBox.setText ("Ignored", false);
    plate.save();

    const auto meta = torva::presets::readUserMeta (file);
    EXPECT_EQ (meta.category, "Vocals");
    EXPECT_EQ (meta.tags, juce::StringArray ({ "room", "dry" }));
    EXPECT_EQ (meta.description, "Vocal now");
    EXPECT_TRUE (file.existsAsFile()) << "the name is not used";
    // The file stores "Vocals" while the browser's category is called "Vocal", so this also checks
    // the mapping from the stored category to the one in the list.
    EXPECT_TRUE (holdsIndex (browser.entriesFor ("Vocal"), userIndexOf (file)));
    pumpMessages();
    EXPECT_GT (broadcasts.count, before);
}

TEST_F (PresetBrowserActions, aPlateSavedAfterTheBrowserIsGoneWritesNothing)
{
    const auto file = makeUserPreset ("Kit", "Drums");
    juce::Component top;
    top.setSize (600, 400);
    // addAndMakeVisible does not take ownership, so the browser can be deleted by hand below. Its
    // plate is a child of the parent component, not of the browser, and so outlives it.
    auto* owned = new PresetBrowser (processor);
    top.addAndMakeVisible (owned);
    owned->editMeta (userIndexOf (file));
    delete owned;

    torva::ui::PresetMetaPlate* plate = nullptr;
    for (auto* child : top.getChildren())
        if (auto* p = dynamic_cast<torva::ui::PresetMetaPlate*> (child))
            plate = p;
    ASSERT_NE (plate, nullptr);

    // A category other than the stored one, so that a write would show up as a change from
    // "Drums". The save runs after the browser is destroyed and must not reach back into it.
    plate->categoryIndex = 9;
    plate->save();
    EXPECT_EQ (torva::presets::readUserMeta (file).category, "Drums");
    // Lets the plate's pending deletion run while its parent still exists.
    pumpMessages();
}
TEST_F (PresetBrowserActions, aUserPresetTheReaderRefusesIsToldOnAClickAndChangesNothing)
{
    std::vector<std::pair<juce::String, juce::Component*>> notices;
    browser.showNotice = [&] (const juce::String& text, juce::Component* where) { notices.emplace_back (text, where); };

    const auto file = makeUserPreset ("Broken");
    // The XML breaks off inside an attribute. The file is still listed by its name, but reading it
    // fails, which puts the refusal at the click and not at the listing.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TORVA52PRESET input=\"4"));
    // A factory preset is loaded first to give the refused click something to disturb: its index
    // and the first parameter's value are compared afterwards.
    processor.loadPreset (2);
    const auto values = processor.getParameters()[0]->getValue();

    showCategory ("User");
    browser.setVisible (true);
    const auto names = namesOf (browser.visibleEntries());
    // The row is looked up by name. If it is missing, find gives the end and the row equals the
    // number of names, which the assertion below catches before the click.
    const auto row = static_cast<int> (std::find (names.begin(), names.end(), "Broken") - names.begin());
    ASSERT_LT (row, static_cast<int> (names.size()));

    click (browser, listRowPoint (row), leftButton);

    EXPECT_EQ (processor.currentPreset, 2);
    EXPECT_EQ (processor.getParameters()[0]->getValue(), values);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices[0].first.contains ("\"Broken\" was not loaded")) << notices[0].first;
    EXPECT_EQ (notices[0].second, nullptr) << "where the editor puts its notices: the browser has closed";
}

TEST_F (PresetBrowserActions, metadataThatCannotBeWrittenIsToldOverItsCardWhichStaysOpen)
{
    std::vector<std::pair<juce::String, juce::Component*>> notices;
    browser.showNotice = [&] (const juce::String& text, juce::Component* where) { notices.emplace_back (text, where); };

    const auto file = makeUserPreset ("Kit", "Drums");
    const auto before = file.loadFileAsString();
    browser.editMeta (userIndexOf (file));
    auto plates = hostChildren<torva::ui::PresetMetaPlate>();
    ASSERT_EQ (plates.size(), 1u);
    auto& plate = *plates.front();

    // Locked after the preset is made and the plate is open, so that the save is the first write
    // to meet the read-only folder.
    torva::test::ReadOnlyFolder locked (torva::presets::userDirectory());

    // Some accounts can write despite the folder's permissions. The save would then succeed, so
    // the test is skipped and not failed.
    if (! locked.holds())
        GTEST_SKIP() << "this process can write into any folder";

    plate.categoryIndex = 2;
    plate.save();

    // The plate stays open with the edit still in it, so the user can try again or copy what was
    // entered. The notice is given the host to sit over, where the click test above passes null.
    EXPECT_FALSE (plate.isClosing());
    EXPECT_EQ (plate.categoryIndex, 2);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices[0].first.contains ("\"Kit\" was not saved")) << notices[0].first;
    EXPECT_EQ (notices[0].second, &host) << "over the card";
    EXPECT_EQ (file.loadFileAsString(), before);
}
} // namespace
