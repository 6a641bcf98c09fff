// The toolbar's file work: preset file export and import, the user manual
// search and copy, and opening folders.

#include "editor/ManualSearch.h"
#include "editor/ToolbarTestKit.h"

#include "model/PresetLists.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using torva::test::ToolbarRig;

// Returns a path only; the file need not exist, so a test that reads one writes it first. The
// folder is created on each call because writing into a missing folder would fail.
juce::File scratch (const juce::String& name)
{
    auto folder = torva::test::home().getChildFile ("scratch");
    folder.createDirectory();
    return folder.getChildFile (name);
}

TEST (PresetFileExport, writesTheParametersWithoutSessionValuesOrMetadataUnderTheForcedExtension)
{
    ToolbarRig rig;
    // A value in the parameter's own units, which the rig converts to the 0 to 1 range. The
    // exported attribute is compared with the same 27.5 below, so the file has to hold plain
    // units, not normalised ones.
    rig.setPlain ("input", 27.5f);

    struct Case
    {
        const char* chosen;
        const char* written;
    };

    // A foreign extension is replaced, a missing one is added, and the right one is kept without
    // being doubled.
    const Case cases[] { { "share.txt", "share.torva52" }, { "noext", "noext.torva52" }, { "kept.torva52", "kept.torva52" } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (rig.toolbar->exportPresetFile (scratch (c.chosen))) << c.chosen;
        const auto file = scratch (c.written);
        ASSERT_TRUE (file.existsAsFile()) << c.chosen;

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml")) << c.chosen;
        EXPECT_TRUE (text.contains ("\r\n")) << "CR LF line ends";
        // Every CR LF pair is removed first, so a line feed that is left had no carriage return
        // before it. The check before this one would still pass on a file with mixed line ends.
        EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n")) << "no bare line feeds";

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "TORVA52PRESET");
        EXPECT_NEAR (xml->getDoubleAttribute ("input"), 27.5, 1e-5);
        EXPECT_TRUE (xml->hasAttribute ("attack"));
        EXPECT_FALSE (xml->hasAttribute ("os")) << "session parameters stay out";
        EXPECT_FALSE (xml->hasAttribute ("tolerance"));
        EXPECT_FALSE (xml->hasAttribute ("presetCategory")) << "no metadata";
    }

    // The forced extension has to change the target itself, not add a second file beside one with
    // the chosen name.
    EXPECT_FALSE (scratch ("share.txt").exists());
    EXPECT_EQ (rig.processor.userPresets.size(), 0) << "the user preset list is not rescanned";
}

TEST (PresetFileExport, aTargetThatCannotBeWrittenIsLoggedAndReportedAsFailure)
{
    ToolbarRig rig;
    // A plain file stands where the target's folder would have to be. The write then fails
    // whatever rights the user running the test has, which a read-only folder would not ensure.
    const auto blocker = scratch ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    EXPECT_FALSE (rig.toolbar->exportPresetFile (blocker.getChildFile ("inside.torva52")));
    EXPECT_TRUE (ToolbarRig::logText().contains ("preset: could not save \"inside.torva52\" (folder not writable?)"))
        << ToolbarRig::logText();
}

TEST (PresetFileImport, aFileFromOutsideIsAppliedAsOneUndoStepWithDefaultsForWhatItLacks)
{
    ToolbarRig rig;
    const auto file = scratch ("Outside Sound.torva52");
    // One line holds the kinds of attribute an import has to tell apart: usable values (input,
    // output), session parameters (os, tolerance), an unknown name, metadata, and numbers that are
    // not finite.
    ASSERT_TRUE (file.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<TORVA52PRESET input=\"33.25\" output=\"-3.5\" os=\"2\" tolerance=\"2\" bogus=\"5\" "
        "presetCategory=\"Drums\" attack=\"nan\" release=\"inf\"/>\r\n"));

    // Values the file does not name must come back to their defaults.
    rig.setPlain ("mix", 40.0f);
    // Differs from the 2 in the file, so reading 0 after the import shows that the file's value
    // was passed over.
    rig.setPlain ("os", 0.0f);
    // Attack and release are read before the import, while this test has not touched them. These
    // are the values that "nan" and "inf" must leave in place.
    const auto defaultAttack = rig.plain ("attack");
    const auto defaultRelease = rig.plain ("release");
    // Separates the edits above from the import. If they shared one transaction, the undo below
    // would take mix back past 40 as well.
    rig.processor.undoManager.beginNewTransaction();
    // JUCE gives a parameter's default in the 0 to 1 range, so it is converted before being
    // compared with a plain value.
    const auto mixDefault = rig.parameter ("mix").convertFrom0to1 (rig.parameter ("mix").getDefaultValue());

    ASSERT_TRUE (rig.toolbar->importPresetFile (file));

    EXPECT_NEAR (rig.plain ("input"), 33.25f, 1e-4f);
    EXPECT_NEAR (rig.plain ("output"), -3.5f, 1e-4f);
    EXPECT_NEAR (rig.plain ("mix"), mixDefault, 1e-4f);
    EXPECT_NEAR (rig.plain ("os"), 0.0f, 1e-6f) << "session parameters are never recalled";
    EXPECT_NEAR (rig.plain ("attack"), defaultAttack, 1e-3f) << "a non-finite value keeps the default";
    EXPECT_NEAR (rig.plain ("release"), defaultRelease, 1e-4f);
    // An index of -1 means that no list entry is current. The name shown then comes from the file
    // name without its extension.
    EXPECT_EQ (rig.processor.currentPreset, -1);
    EXPECT_EQ (rig.processor.presetName.get(), "Outside Sound");
    EXPECT_TRUE (torva::presets::recentPresets().isEmpty()) << "an import is not a recent preset";

    rig.processor.undoManager.undo();
    EXPECT_NEAR (rig.plain ("mix"), 40.0f, 1e-4f) << "one undo step brings everything back";
    EXPECT_NEAR (rig.plain ("input"), rig.parameter ("input").convertFrom0to1 (rig.parameter ("input").getDefaultValue()), 1e-4f);
}

TEST (PresetFileImport, aFileFromTheUserFolderSelectsItsEntry)
{
    ToolbarRig rig;
    rig.addUserPreset ("Alpha");
    const auto beta = rig.addUserPreset ("Beta");
    // Moves the selection off the presets just saved, so that the index and name checked below
    // have to come from the import.
    rig.processor.loadDefaultPreset();

    ASSERT_TRUE (rig.toolbar->importPresetFile (beta));
    // User presets follow the factory ones in the combined index: Alpha sits at factoryCount() and
    // Beta one after it.
    EXPECT_EQ (rig.processor.currentPreset, ToolbarRig::factoryCount() + 1);
    EXPECT_EQ (rig.processor.presetName.get(), "Beta");
}

// A refused import must leave the parameter values, the current index and the shown name as they
// were, and must write one of two reasons to the log: "missing" or "not a preset".
TEST (PresetFileImport, refusedFilesChangeNothingAndAreLoggedWithTheirReason)
{
    struct Case
    {
        const char* name;
        const char* content; // null: no file; "/": a folder
        const char* reason;
    };

    // Two of the refused files carry input="10" while the test sets 12, so a wrongly accepted file
    // would show in the value. The entity case has the right root element and is refused for its
    // document type declaration.
    const Case cases[] {
        { "gone.torva52", nullptr, "missing" },
        { "folder.torva52", "/", "missing" },
        { "other.torva52", "<OTHER input=\"10\"/>", "not a TORVA-52 preset" },
        { "text.torva52", "just some words", "not a TORVA-52 preset" },
        { "entity.torva52", "<!DOCTYPE x [<!ENTITY a \"b\">]><TORVA52PRESET input=\"10\"/>", "not a TORVA-52 preset" },
    };

    for (const auto& c : cases)
    {
        ToolbarRig rig;
        const auto file = scratch (c.name);

        if (c.content != nullptr && juce::String (c.content) == "/")
        {
            ASSERT_TRUE (file.createDirectory());
        }
        else if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        // Three marks that do not belong together: an edited value, an index set without loading,
        // and a made-up name. Any partial load would overwrite at least one of them.
        rig.setPlain ("input", 12.0f);
        rig.processor.currentPreset = 4;
        rig.processor.presetName.set ("Kept");

        EXPECT_FALSE (rig.toolbar->importPresetFile (file)) << c.name;
        EXPECT_NEAR (rig.plain ("input"), 12.0f, 1e-4f) << c.name;
        EXPECT_EQ (rig.processor.currentPreset, 4) << c.name;
        EXPECT_EQ (rig.processor.presetName.get(), "Kept") << c.name;
        // The file name is part of the expected text and differs from case to case, so a line
        // logged by an earlier case cannot satisfy this check.
        EXPECT_TRUE (ToolbarRig::logText().contains ("preset: could not read \"" + juce::String (c.name) + "\" ("
                                                     + c.reason + ")"))
            << c.name << "\n" << ToolbarRig::logText();
    }
}

TEST (PresetFileRoundTrip, anExportedFileImportsBackToTheSameSettings)
{
    ToolbarRig rig;
    rig.setPlain ("input", 18.0f);
    rig.setPlain ("ratio3", 1.0f);
    const auto file = scratch ("trip.torva52");
    ASSERT_TRUE (rig.toolbar->exportPresetFile (file));

    // Loading the default in between means the import has to bring both values back from the file,
    // not find them still set.
    rig.processor.loadDefaultPreset();
    ASSERT_TRUE (rig.toolbar->importPresetFile (file));
    EXPECT_NEAR (rig.plain ("input"), 18.0f, 1e-4f);
    EXPECT_NEAR (rig.plain ("ratio3"), 1.0f, 1e-6f);
}

//==============================================================================
struct ManualFile
{
    const char* folder; // "product" or "downloads"
    const char* name;
    // Bytes to write; 0 leaves an empty file, which the search must pass over.
    int size;
    juce::int64 modifiedSeconds;
};

// Any folder name other than "product" ends up in the downloads. The caller gets the file back for
// later comparison.
juce::File placeManual (const juce::File& product, const juce::File& downloads, const ManualFile& m)
{
    const auto folder = juce::String (m.folder) == "product" ? product : downloads;
    folder.createDirectory();
    const auto file = folder.getChildFile (m.name);
    file.replaceWithText (juce::String::repeatedString ("x", m.size));
    // Set after the content is written, since writing would stamp the file with the present time.
    // JUCE counts in milliseconds, so 2000 seconds become 2000000.
    file.setLastModificationTime (juce::Time (m.modifiedSeconds * 1000));
    return file;
}

TEST (ManualSearch, picksTheNewestUsableManualAndThePreferredFolderOnEqualTimes)
{
    struct Case
    {
        const char* what;
        std::vector<ManualFile> files;
        const char* expected; // "folder/name", or "" for none
    };

    // In the second case the empty download is the newest file and the previous copy is the only
    // other one, so the right answer is no manual at all.
    const std::vector<Case> cases {
        { "nothing", {}, "" },
        { "a previous copy and an empty download are never chosen",
          { { "product", "TORVA-52-User-Manual.prev.pdf", 10, 5000 }, { "downloads", "TORVA-52 Manual v2.pdf", 0, 9000 } }, "" },
        { "the later download wins",
          { { "product", "TORVA-52-User-Manual.pdf", 10, 1000 }, { "downloads", "TORVA-52 Manual (1).pdf", 10, 2000 } },
          "downloads/TORVA-52 Manual (1).pdf" },
        { "equal times keep the product folder's",
          { { "product", "TORVA-52-User-Manual.pdf", 10, 3000 }, { "downloads", "TORVA-52-Manual.pdf", 10, 3000 } },
          "product/TORVA-52-User-Manual.pdf" },
        { "names outside the pattern are ignored",
          { { "downloads", "Manual TORVA-52.pdf", 10, 3000 }, { "downloads", "TORVA-52 Manual.txt", 10, 4000 } }, "" },
    };

    for (const auto& c : cases)
    {
        // Files left by the previous case would take part in this search, and a newer one could
        // win it.
        torva::test::clearHome();
        const auto root = torva::test::home().getChildFile ("m");
        const auto product = root.getChildFile ("product");
        const auto downloads = root.getChildFile ("downloads");

        for (const auto& f : c.files)
            placeManual (product, downloads, f);

        const auto found = torva::editor::findManual (product, downloads);
        // The expected text is a path relative to the root. For "none" the default juce::File has
        // an empty path, which is what an unsuccessful search has to return too.
        const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : root.getChildFile (c.expected);
        EXPECT_EQ (found.getFullPathName(), expected.getFullPathName()) << c.what;
    }
}

TEST (ManualSearch, aNewerManualReplacesTheInstalledCopyWhichBecomesTheOnePreviousCopy)
{
    const auto root = torva::test::home().getChildFile ("m");
    const auto product = root.getChildFile ("product");
    const auto downloads = root.getChildFile ("downloads");
    // The sizes identify the files after they are moved: 5 is the installed manual, 3 the older
    // previous copy and 8 the download.
    placeManual (product, downloads, { "product", "TORVA-52-User-Manual.pdf", 5, 1000 });
    placeManual (product, downloads, { "product", "TORVA-52-User-Manual.prev.pdf", 3, 500 });
    const auto newer = placeManual (product, downloads, { "downloads", "TORVA-52 Manual.pdf", 8, 2000 });

    const auto installed = torva::editor::installManual (torva::editor::findManual (product, downloads), product);

    EXPECT_EQ (installed, product.getChildFile ("TORVA-52-User-Manual.pdf"));
    EXPECT_EQ (installed.getSize(), 8);
    // The copy keeps the download's time. Both files are then equally old, and on equal times the
    // search prefers the product folder, so the installed copy is the one found next.
    EXPECT_EQ (installed.getLastModificationTime().toMilliseconds(), 2000000);
    EXPECT_EQ (product.getChildFile ("TORVA-52-User-Manual.prev.pdf").getSize(), 5) << "the old copy, not the older one";
    EXPECT_TRUE (newer.existsAsFile()) << "the download stays where it is";

    // Found where it is already installed: nothing moves.
    EXPECT_EQ (torva::editor::installManual (installed, product), installed);
    // Still 5 bytes. Installing the file onto itself would have turned the 8-byte manual into the
    // previous copy.
    EXPECT_EQ (product.getChildFile ("TORVA-52-User-Manual.prev.pdf").getSize(), 5);
}

TEST (ManualSearch, aCopyThatFailsOpensTheFoundFileWhereItLies)
{
    const auto root = torva::test::home().getChildFile ("m");
    const auto downloads = root.getChildFile ("downloads");
    // The entry goes to the downloads, so the root passed in the product folder's place is not
    // used.
    const auto found = placeManual (root, downloads, { "downloads", "TORVA-52 Manual.pdf", 8, 2000 });

    // The product folder's place is taken by a file: it cannot be created.
    const auto product = root.getChildFile ("product");
    ASSERT_TRUE (product.replaceWithText ("not a folder"));
    EXPECT_EQ (torva::editor::installManual (found, product), found);
}

TEST (ManualOpening, theFoundManualIsOpenedAndAMissingOneIsExplained)
{
    ToolbarRig rig;
    const auto product = torva::presets::userDirectory().getParentDirectory();

    // Nothing anywhere: the alert names the product folder.
    rig.toolbar->openManual();
    // The result comes through the message loop after openManual() has returned, so the test runs
    // the loop until the alert is there.
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return ! rig.alerts().empty(); })) << "no alert appeared";
    EXPECT_TRUE (rig.opened.empty());
    auto* alert = rig.alerts().front();
    EXPECT_EQ (alert->getName(), "User manual");
    EXPECT_EQ (alert->getDescription(), "The manual was not found. Put TORVA-52-User-Manual.pdf in:\n" + product.getFullPathName());
    // Deleting the alert takes it off its parent, so that the later check for no alerts is not met
    // by this old one.
    delete alert;

    // A manual in the downloads: copied in and opened from the product folder.
    const auto downloads = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    placeManual (product, downloads, { "downloads", "TORVA-52 Manual.pdf", 20, 4000 });
    rig.toolbar->openManual();
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return ! rig.opened.empty(); })) << "nothing was handed to the opener";
    EXPECT_EQ (rig.opened.front(), product.getChildFile ("TORVA-52-User-Manual.pdf"));
    EXPECT_TRUE (rig.alerts().empty());

    // Found but refused by the system's opener: explained as well.
    rig.openerAccepts = false;
    // The recorded paths already hold the earlier opening, so the test waits for the alert instead
    // of for a new path.
    rig.toolbar->openManual();
    ASSERT_TRUE (torva::test::pumpUntil ([&] { return ! rig.alerts().empty(); })) << "no alert appeared";
}

TEST (ManualOpening, aResultArrivingAfterTheToolbarIsGoneIsDropped)
{
    ToolbarRig rig;
    rig.toolbar->openManual();
    // The toolbar goes before the message loop has run, so a pending result finds no toolbar to
    // report to.
    rig.toolbar.reset();
    // The absence of an alert cannot be waited for, so the loop simply runs for a fixed time in
    // which a late result could arrive.
    ToolbarRig::pump (300);
    EXPECT_TRUE (rig.alerts().empty());
}
} // namespace
