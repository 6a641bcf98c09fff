// Saves, exports, imports and loads that fail are never silent: the user is
// told in a notice card where and what failed, one log line is written, the
// Save As card stays open with what was typed, and the old file is kept.
// Names that clean to another preset's file ask first; names that clean to
// nothing are refused.

#include "editor/ToolbarTestKit.h"

#include "editor/NoticePlate.h"
#include "editor/PresetMetaPlate.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using torva::test::ToolbarRig;

// Drives the toolbar through saves, exports, imports and preset steps that cannot succeed, or that
// need an answer first, and checks what is left behind. Each test starts from a cleared home and a
// fresh rig, notes the log length, file text or parameter values, acts, and compares. Notices for
// direct toolbar actions are looked for on the editor's content, while the Save As card and the
// notices about it are looked for on the editor itself. Alerts are answered by ending their modal
// state and pumping messages until they are gone.
class PresetFileFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is cleared before the rig is built, so its processor does not start with
        // presets or settings from an earlier test.
        torva::test::clearHome();
        rig = std::make_unique<ToolbarRig>();
        rig->toolbar->overlayParent = rig->editor->content.get();
    }

    void TearDown() override
    {
        // The rig is destroyed before pumping, so messages still queued at that point are handled
        // before the next test clears the home.
        rig.reset();
        ToolbarRig::pump (10);
    }

    static juce::StringArray logLines()
    {
        juce::StringArray lines;
        lines.addLines (ToolbarRig::logText());
        // Blank lines are dropped so that the size counts real entries. With 3 lines before an
        // action and one written by it, the size becomes 4 and the new line is at index 3, which
        // is how the tests find it.
        lines.removeEmptyStrings();
        return lines;
    }

    /** The newest notice card on the host, or null. */
    static torva::editor::NoticePlate* noticeOn (juce::Component& host)
    {
        torva::editor::NoticePlate* found = nullptr;

        // Children run from back to front, so the last match is the front one. A card that is
        // closing can still be a child for a while and must not pass for a new notice.
        for (auto* child : host.getChildren())
            if (auto* n = dynamic_cast<torva::editor::NoticePlate*> (child); n != nullptr && ! n->isClosing())
                found = n;

        return found;
    }

    torva::ui::PresetMetaPlate* saveAsCard() const
    {
        // Null means no card is open, which the tests read as a save that went through.
        for (auto* child : rig->editor->getChildren())
            if (auto* plate = dynamic_cast<torva::ui::PresetMetaPlate*> (child); plate != nullptr && ! plate->isClosing())
                return plate;

        return nullptr;
    }

    /** Opens Save As, types the name and presses Save. */
    torva::ui::PresetMetaPlate* saveAs (const juce::String& name)
    {
        rig->toolbar->askSaveAs();
        auto* card = saveAsCard();
        EXPECT_NE (card, nullptr);

        if (card != nullptr)
        {
            card->nameBox.setText (name, false);
            card->save();
        }

        // The card is returned even when the save has closed it, so callers ask saveAsCard()
        // whether it is still open before relying on it.
        return card;
    }

    /** Index of the child in the editor's z-order, -1 when missing. */
    int depthOf (juce::Component* child) const { return rig->editor->getIndexOfChildComponent (child); }

    juce::File folder() const { return torva::presets::userDirectory(); }
    // Counts folders as well as files, so a temporary file left by a failed save would show up
    // too.
    int entries() const { return folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories); }

    std::unique_ptr<ToolbarRig> rig;
};

TEST_F (PresetFileFailures, saveIntoAFolderThatCannotBeWrittenLogsOneLineShowsWhereAndKeepsTheOldFile)
{
    const auto file = rig->addUserPreset ("Mine");
    const auto before = file.loadFileAsString();
    // Changes a setting after the file was written, so a save that did reach the file would alter
    // its text.
    rig->setPlain ("input", 31.0f);

    torva::test::ReadOnlyFolder locked (folder());

    // Some processes, such as those running as root, ignore folder permissions; the save would
    // then succeed and there would be no failure to test.
    if (! locked.holds())
        GTEST_SKIP() << "this process can write into any folder";

    // Taken directly before the save, so lines logged while setting up are not counted.
    const auto lines = logLines().size();
    rig->toolbar->save();

    ASSERT_EQ (logLines().size(), lines + 1);
    // Only the end is compared, which leaves room for whatever the log puts in front of the
    // message.
    EXPECT_TRUE (logLines()[lines].endsWith ("preset: could not save \"Mine.torva52\" (folder not writable?)"))
        << logLines()[lines];

    auto* notice = noticeOn (*rig->editor->content);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->title, "TORVA-52");
    EXPECT_TRUE (notice->body.contains ("\"Mine\" was not saved")) << notice->body;
    EXPECT_TRUE (notice->body.contains (folder().getFullPathName())) << notice->body;

    // The old preset keeps its exact text, and no second file is left beside it.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (entries(), 1);
}

TEST_F (PresetFileFailures, aFailedSaveAsKeepsItsCardOpenWithTheTypedNameUnderTheNotice)
{
    // Gives the processor a known preset, so the checks at the end can tell that the failed save
    // did not switch to the new name.
    rig->processor.loadPreset (3);
    // No preset has been saved in this test, so the folder is created first to have something to
    // lock.
    ASSERT_TRUE (folder().createDirectory().wasOk());
    torva::test::ReadOnlyFolder locked (folder());

    if (! locked.holds())
        GTEST_SKIP() << "this process can write into any folder";

    const auto lines = logLines().size();
    auto* card = saveAs ("Fresh Take");
    ASSERT_NE (card, nullptr);

    EXPECT_EQ (saveAsCard(), card) << "the card stays open";
    EXPECT_EQ (card->nameBox.getText(), "Fresh Take");
    ASSERT_EQ (logLines().size(), lines + 1);
    EXPECT_TRUE (logLines()[lines].endsWith ("preset: could not save \"Fresh Take.torva52\" (folder not writable?)"));

    auto* notice = noticeOn (*rig->editor);
    ASSERT_NE (notice, nullptr) << "told over the card, on the card's host";
    // A higher child index is nearer the front, so the notice is not hidden behind the card.
    EXPECT_GT (depthOf (notice), depthOf (card));
    EXPECT_TRUE (notice->body.contains ("\"Fresh Take\" was not saved")) << notice->body;

    EXPECT_EQ (rig->processor.currentPreset, 3);
    EXPECT_EQ (rig->processor.presetName.get(), torva::presets::factory()[3].name);
    EXPECT_EQ (entries(), 0);
}

TEST_F (PresetFileFailures, exportImportAndLoadsThatFailAreToldAndLogged)
{
    const auto outside = torva::test::home().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto cut = outside.getChildFile ("Cut.torva52");
    // The text stops inside an attribute value, so the file has the right root name but cannot be
    // parsed.
    ASSERT_TRUE (cut.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TORVA52PRESET input=\"40"));

    // A user preset that the reader refuses, reached with the arrows.
    const auto damaged = rig->addUserPreset ("Damaged");
    // The preset is saved properly first so that it gets a place in the list, and only then is its
    // content spoiled.
    ASSERT_TRUE (damaged.replaceWithText ("<TORVA52PRESET input=\"40\""));
    // The last factory preset is loaded because the only user file comes right after it, so one
    // step forward lands on Damaged.
    rig->processor.loadPreset (rig->factoryCount() - 1);
    // An unsaved edit on top of the loaded preset; a failed load that reset or partly applied
    // values would lose it.
    rig->setPlain ("mix", 55.0f);
    const auto values = rig->processor.getParameters()[0]->getValue();

    struct Case
    {
        const char* what;
        std::function<bool()> act;
        const char* logLine;
        const char* body;
    };

    // The export target lies below cut, which is a file and not a folder, so writing fails even
    // for a process that ignores permissions. The arrow case returns a fixed false to fit the
    // table; its failure shows only in the log and the notice.
    const Case cases[] {
        { "import of a cut file", [&] { return rig->toolbar->importPresetFile (cut); },
          "preset: could not read \"Cut.torva52\" (not a TORVA-52 preset)", "\"Cut\" was not loaded" },
        { "import of a missing file", [&] { return rig->toolbar->importPresetFile (outside.getChildFile ("Gone.torva52")); },
          "preset: could not read \"Gone.torva52\" (missing)", "\"Gone\" was not loaded" },
        { "export into a plain file", [&] { return rig->toolbar->exportPresetFile (cut.getChildFile ("In.torva52")); },
          "preset: could not save \"In.torva52\" (folder not writable?)", "\"In\" was not saved" },
        { "the next arrow onto a refused file", [&] { rig->toolbar->stepPreset (1); return false; },
          "preset: could not read \"Damaged.torva52\" (not a TORVA-52 preset)", "\"Damaged\" was not loaded" },
    };

    for (const auto& c : cases)
    {
        const auto lines = logLines().size();
        EXPECT_FALSE (c.act()) << c.what;

        ASSERT_EQ (logLines().size(), lines + 1) << c.what;
        EXPECT_TRUE (logLines()[lines].endsWith (c.logLine)) << c.what << ": " << logLines()[lines];

        auto* notice = noticeOn (*rig->editor->content);
        ASSERT_NE (notice, nullptr) << c.what;
        EXPECT_TRUE (notice->body.contains (c.body)) << c.what << ": " << notice->body;
        // Closed so that the next case cannot find this notice and pass without showing its own.
        notice->close();

        // All four failures have to leave the first parameter, the edited mix and the current
        // preset index as they were, so each case starts from the same state.
        EXPECT_EQ (rig->processor.getParameters()[0]->getValue(), values) << c.what;
        EXPECT_NEAR (rig->plain ("mix"), 55.0f, 1e-4f) << c.what;
        EXPECT_EQ (rig->processor.currentPreset, rig->factoryCount() - 1) << c.what;
    }
}

TEST_F (PresetFileFailures, aNameThatCleansToAnotherPresetsFileAsksBeforeReplacingIt)
{
    rig->setPlain ("input", 20.0f);
    const auto file = rig->addUserPreset ("Kick Punch");
    torva::presets::UserMeta meta;
    meta.description = "The first";
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));
    // Includes the description, so the comparison after Cancel covers the metadata as well as the
    // settings.
    const auto before = file.loadFileAsString();
    rig->processor.loadPreset (3);
    rig->setPlain ("input", 33.0f);

    // Cancel: nothing written, the card stays open with the typed name.
    auto* card = saveAs ("Kick: Punch");
    // Saving stops at the question: nothing is written until the alert gets its answer, 0 for
    // Cancel or 1 for Replace.
    ASSERT_EQ (rig->alerts().size(), 1u);
    auto* alert = rig->alerts().front();
    EXPECT_EQ (alert->getName(), "Replace preset");
    EXPECT_TRUE (alert->getDescription().contains ("\"Kick: Punch\" is stored as \"Kick Punch\"")) << alert->getDescription();
    EXPECT_EQ (alert->getNumButtons(), 2);
    alert->exitModalState (0);
    // The answer is handled through the message loop, so the results can be checked only once the
    // alert has gone.
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return rig->alerts().empty(); })) << "the alert did not close";

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (saveAsCard(), card);
    EXPECT_EQ (card->nameBox.getText(), "Kick: Punch");
    EXPECT_EQ (rig->processor.currentPreset, 3);

    // Replace: the file takes the new settings and the card closes.
    card->save();
    // The same card is saved again without retyping, which works because Cancel kept it open with
    // its name.
    ASSERT_EQ (rig->alerts().size(), 1u);
    rig->alerts().front()->exitModalState (1);
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return rig->alerts().empty(); })) << "the alert did not close";

    EXPECT_EQ (saveAsCard(), nullptr);
    EXPECT_NEAR (juce::parseXML (file)->getDoubleAttribute ("input"), 33.0, 1e-4);
    // The preset takes the cleaned name, not the typed one with the colon, and the count below
    // shows that no second file was made.
    EXPECT_EQ (rig->processor.presetName.get(), "Kick Punch");
    EXPECT_EQ (torva::presets::userPresetFiles().size(), 1);

    // The preset now loaded, saved again under its own name: nothing asked.
    rig->setPlain ("input", 12.0f);
    // The target is the file already loaded, so overwriting it is an ordinary save: 12 replaces 33
    // at once and the card closes.
    saveAs ("Kick Punch");
    EXPECT_TRUE (rig->alerts().empty());
    EXPECT_EQ (saveAsCard(), nullptr);
    EXPECT_NEAR (juce::parseXML (file)->getDoubleAttribute ("input"), 12.0, 1e-4);

    // Another preset's exact name while a different preset is loaded: asked.
    rig->processor.loadPreset (5);
    // The same name now belongs to a preset that is not loaded. Cleaning changes nothing in it, so
    // the question says the name exists instead of telling how it is stored. Cancel leaves the 12
    // in the file.
    saveAs ("Kick Punch");
    ASSERT_EQ (rig->alerts().size(), 1u);
    EXPECT_TRUE (rig->alerts().front()->getDescription().contains ("A preset named \"Kick Punch\" already exists"));
    rig->alerts().front()->exitModalState (0);
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return rig->alerts().empty(); })) << "the alert did not close";
    EXPECT_NEAR (juce::parseXML (file)->getDoubleAttribute ("input"), 12.0, 1e-4);
}

TEST_F (PresetFileFailures, aNameThatCleansToNothingButDotsOrBlanksIsRefusedWithAMessage)
{
    // Three names consist of dots, with or without blanks, and the last is blank only. All of them
    // must leave the card open and raise no replace question.
    for (const auto* name : { "..", ".", " . . ", "   " })
    {
        const auto lines = logLines().size();
        auto* card = saveAs (name);
        ASSERT_NE (card, nullptr) << name;

        EXPECT_EQ (saveAsCard(), card) << name;
        EXPECT_TRUE (rig->alerts().empty()) << name;

        // A notice is required only for names that still hold something after trimming; for the
        // blank one the open card is enough.
        if (juce::String (name).trim().isNotEmpty())
        {
            auto* notice = noticeOn (*rig->editor);
            ASSERT_NE (notice, nullptr) << name;
            EXPECT_TRUE (notice->body.contains ("cannot be used as a preset name")) << notice->body;
            notice->close();
        }

        EXPECT_EQ (logLines().size(), lines) << "nothing was tried: " << name;
        // saveAsCard() returns the first open card it meets, so this one has to be closed before
        // the next name opens another.
        card->close();
        ToolbarRig::pump (10);
    }

    // The folder may not exist at all, since no save got far enough to need it; if it does, it
    // must be empty.
    EXPECT_TRUE (! folder().exists() || entries() == 0);
    EXPECT_EQ (rig->processor.presetName.get(), "Default");
}
} // namespace
