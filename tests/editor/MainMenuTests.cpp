// The main menu: its rows built from the state of the moment, and what the
// rows do when chosen.

#include "editor/ToolbarTestKit.h"
#include "support/MessageLoop.h"

#include "editor/EditorTooltips.h"
#include "model/Settings.h"
#include "processor/OnlineChecker.h"
#include "editor/MainMenu.h"
#include "ui/Menus.h"

#include <gtest/gtest.h>

namespace
{
using torva::test::ToolbarRig;
using Item = juce::PopupMenu::Item;

/** The rows of a menu; a separator reads "---". */
std::vector<const Item*> rows (const juce::PopupMenu& menu)
{
    std::vector<const Item*> result;
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
        result.push_back (&it.getItem());

    return result;
}

juce::StringArray texts (const juce::PopupMenu& menu)
{
    juce::StringArray result;

    for (const auto* item : rows (menu))
        result.add (item->isSeparator ? juce::String ("---") : item->text);

    return result;
}

const Item& find (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto* item : rows (menu))
        if (item->text == text)
            return *item;

    ADD_FAILURE() << "no row " << text;
    static const Item none;
    return none;
}

juce::String tipOf (const Item& item)
{
    auto* row = dynamic_cast<torva::ui::TipRow*> (item.customComponent.get());
    return row != nullptr ? row->getTooltip() : juce::String();
}

/** Chooses a row as the menu would: its action, once, which does its work
    on a later turn of the message loop (when no menu window is left). */
void choose (const Item& item)
{
    ASSERT_TRUE (item.action != nullptr) << item.text;
    item.action();
    ASSERT_TRUE (torva::test::runPostedCalls()) << "the message loop did not deliver a marker";
}

void setUpdate (bool hasUpdate, const juce::String& latest)
{
    auto& checker = torva::online::UpdateChecker::instance();
    const std::lock_guard<std::mutex> lock (checker.infoLock);
    checker.hasUpdate = hasUpdate;
    checker.info.latest = latest;
}

juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (MainMenuRows, theMenuListsItsRowsInOrderWithTheUpdateRowOnlyWhileAnUpdateIsKnown)
{
    ToolbarRig rig;
    const juce::StringArray expected {
        "Init preset", u ("Copy A \xe2\x86\x92 B"), "---",
        u ("Load preset file\xe2\x80\xa6"), u ("Save preset file\xe2\x80\xa6"), "Open presets folder", "---",
        "UI size", "Tooltips", "Show hidden presets", "Level-match A/B", "Output Safety", "Oversampling", "Tolerance",
        "New instance", "---",
        u ("MIDI mappings\xe2\x80\xa6"), "Check for updates", "Check now", "Quick guide", "User manual",
        "Copy system info", "Open log folder", "About TORVA-52",
    };

    setUpdate (false, {});
    EXPECT_EQ (texts (rig.toolbar->buildMenu()), expected);

    setUpdate (true, "1.1.0");
    auto withUpdate = expected;
    withUpdate.insert (0, u ("Update available: 1.1.0\xe2\x80\xa6"));
    const auto menu = rig.toolbar->buildMenu();
    EXPECT_EQ (texts (menu), withUpdate);

    int plates = 0;
    rig.toolbar->plates.update = [&] (juce::Component&) { ++plates; };
    choose (*rows (menu).front());
    EXPECT_EQ (plates, 1);
    setUpdate (false, {});

    // Every row but the separators carries its help, and the notes sit in
    // the shortcut column.
    for (const auto* item : rows (menu))
    {
        if (item->isSeparator)
            continue;

        EXPECT_TRUE (tipOf (*item).contains (u (" \xc2\xb7 "))) << item->text;
    }

    EXPECT_EQ (find (menu, u ("Copy A \xe2\x86\x92 B")).shortcutKeyDescription, "Ctrl+Shift+C");
    EXPECT_EQ (find (menu, "About TORVA-52").shortcutKeyDescription, "v1.0.6");
}

TEST (MainMenuRows, onOffNotesFollowTheStateAtOpeningAndTheRowsInvertIt)
{
    ToolbarRig rig;
    auto* settings = torva::settings::get();

    struct Case
    {
        const char* row;
        std::function<bool()> read;
    };

    const std::vector<Case> cases {
        { "Tooltips", [&] { return rig.processor.tooltipsOn.load(); } },
        { "Show hidden presets", [&] { return settings->getBoolValue ("showHiddenPresets", false); } },
        { "Level-match A/B", [&] { return rig.processor.levelMatchAB.load(); } },
        { "Output Safety", [&] { return rig.processor.outputSafety.load(); } },
        { "Check for updates", [&] { return settings->getBoolValue ("checkForUpdates", true); } },
    };

    for (const auto& c : cases)
    {
        for (int round = 0; round < 2; ++round)
        {
            const auto before = c.read();
            const auto menu = rig.toolbar->buildMenu();
            const auto& item = find (menu, c.row);
            EXPECT_EQ (item.shortcutKeyDescription, before ? "ON" : "OFF") << c.row;
            choose (item);
            EXPECT_EQ (c.read(), ! before) << c.row;
        }
    }

    // The settings rows are saved at once.
    settings->setValue ("showHiddenPresets", false);
    settings->saveIfNeeded();
    choose (find (rig.toolbar->buildMenu(), "Show hidden presets"));
    const auto file = torva::settings::defaultFolder().getChildFile ("settings.xml");
    EXPECT_TRUE (file.loadFileAsString().contains ("showHiddenPresets")) << file.getFullPathName();
}

TEST (MainMenuRows, uiSizeRowsTickTheWindowsSizeListingOneBetweenThemInItsPlaceAndSnapToTheirSize)
{
    ToolbarRig rig;

    struct Case
    {
        float scale;
        const char* rows;
        const char* ticked;
    };

    // A size between the listed ones (a dragged corner, a window reduced to
    // fit its display) is listed in its place, ticked.
    const Case cases[] { { 1.0f, "75 %,100 %,125 %,150 %,200 %", "100 %" },
                         { 0.75f, "75 %,100 %,125 %,150 %,200 %", "75 %" },
                         { 2.0f, "75 %,100 %,125 %,150 %,200 %", "200 %" },
                         { 1.2500004f, "75 %,100 %,125 %,150 %,200 %", "125 %" },
                         { 1.1f, "75 %,100 %,110 %,125 %,150 %,200 %", "110 %" },
                         { 1.5111f, "75 %,100 %,125 %,150 %,151 %,200 %", "151 %" },
                         { 1.97f, "75 %,100 %,125 %,150 %,197 %,200 %", "197 %" } };

    for (const auto& c : cases)
    {
        rig.processor.uiScale = c.scale;
        const auto menu = rig.toolbar->buildMenu();
        const auto& size = *find (menu, "UI size").subMenu;
        juce::StringArray ticked;

        for (const auto* item : rows (size))
            if (item->isTicked)
                ticked.add (item->text);

        EXPECT_EQ (texts (size).joinIntoString (","), c.rows) << c.scale;
        EXPECT_EQ (ticked.joinIntoString (","), c.ticked) << c.scale;
    }

    choose (find (*find (rig.toolbar->buildMenu(), "UI size").subMenu, "150 %"));
    EXPECT_EQ (rig.processor.uiScale.load(), 1.5f);
    EXPECT_EQ (rig.editor->getWidth(), 1350) << "the editor is sized at once";
}

/** Counts the gestures of one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0, changes = 0;
};

TEST (MainMenuRows, oversamplingAndToleranceRowsTickTheCurrentChoiceAndSetItInOneGesture)
{
    struct Case
    {
        const char* row;
        const char* parameter;
        juce::StringArray choices;
        const char* pick;
        int index;
    };

    const Case cases[] {
        { "Oversampling", "os", { "1x", "2x", "4x" }, "4x", 2 },
        { "Tolerance", "tolerance", { "Off", "Light", "Vintage" }, "Vintage", 2 },
        { "Tolerance", "tolerance", { "Off", "Light", "Vintage" }, "Off", 0 },
    };

    for (const auto& c : cases)
    {
        ToolbarRig rig;
        auto& parameter = rig.parameter (c.parameter);
        const auto current = juce::roundToInt (rig.plain (c.parameter));
        const auto menu = rig.toolbar->buildMenu();
        const auto& sub = *find (menu, c.row).subMenu;
        EXPECT_EQ (texts (sub), c.choices);

        for (int i = 0; i < c.choices.size(); ++i)
            EXPECT_EQ (rows (sub)[static_cast<size_t> (i)]->isTicked, i == current) << c.row << " " << i;

        GestureCounter counter;
        parameter.addListener (&counter);
        rig.processor.undoManager.beginNewTransaction();
        choose (find (sub, c.pick));
        parameter.removeListener (&counter);

        EXPECT_EQ (juce::roundToInt (rig.plain (c.parameter)), c.index) << c.pick;
        EXPECT_EQ (counter.begins, 1) << c.pick;
        EXPECT_EQ (counter.ends, 1) << c.pick;

        if (current != c.index)
        {
            rig.processor.undoManager.undo();
            EXPECT_EQ (juce::roundToInt (rig.plain (c.parameter)), current) << "one undo step";
        }
    }
}

TEST (MainMenuRows, choosingTheTickedChoiceAgainOpensNoGesture)
{
    const std::pair<const char*, const char*> cases[] { { "Oversampling", "os" }, { "Tolerance", "tolerance" } };

    for (const auto& [row, id] : cases)
    {
        ToolbarRig rig;
        auto& parameter = rig.parameter (id);
        const auto menu = rig.toolbar->buildMenu();
        const Item* ticked = nullptr;

        for (const auto* item : rows (*find (menu, row).subMenu))
            if (item->isTicked)
                ticked = item;

        ASSERT_NE (ticked, nullptr) << row;

        GestureCounter counter;
        parameter.addListener (&counter);
        choose (*ticked);
        parameter.removeListener (&counter);

        EXPECT_EQ (counter.begins, 0) << row;
        EXPECT_EQ (counter.ends, 0) << row;
        EXPECT_EQ (counter.changes, 0) << row;
    }
}

TEST (MainMenuRows, newInstanceRowsTickTheStoredModeAndStoreTheChosenOne)
{
    ToolbarRig rig;
    TorvaProcessor::setNewInstanceRandom (true);

    for (const auto* pick : { "Unit #0412", "Random unit (Tolerance Light)", "Unit #0412" })
    {
        const auto random = TorvaProcessor::isNewInstanceRandom();
        const auto menu = rig.toolbar->buildMenu();
        const auto& sub = *find (menu, "New instance").subMenu;
        EXPECT_EQ (find (sub, "Random unit (Tolerance Light)").isTicked, random);
        EXPECT_EQ (find (sub, "Unit #0412").isTicked, ! random);
        choose (find (sub, pick));
        EXPECT_EQ (TorvaProcessor::isNewInstanceRandom(), juce::String (pick) != "Unit #0412");
    }
}

TEST (MainMenuMidi, withoutMappingsTheMenuOffersOnlyTheTemplates)
{
    ToolbarRig rig;
    const auto menu = rig.toolbar->buildMenu();
    const auto& midi = *find (menu, u ("MIDI mappings\xe2\x80\xa6")).subMenu;

    EXPECT_EQ (texts (midi), (juce::StringArray { "No mappings yet", "---", u ("Template: CC 21\xe2\x80\x93" "28"),
                                                  u ("Template: CC 70\xe2\x80\x93" "77") }));
    const auto& empty = find (midi, "No mappings yet");
    EXPECT_FALSE (empty.isEnabled);
    EXPECT_EQ (empty.shortcutKeyDescription, "Right-click a control");
    EXPECT_EQ (find (midi, u ("Template: CC 21\xe2\x80\x93" "28")).shortcutKeyDescription, "8 knobs");
    EXPECT_TRUE (tipOf (find (midi, u ("Template: CC 70\xe2\x80\x93" "77"))).contains ("CC 70-77"));
}

TEST (MainMenuMidi, aTemplateListsItsEightBindingsWhichClearOneByOneOrAllAtOnce)
{
    ToolbarRig rig;
    int midiMessages = 0;
    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter (midiMessages);
    rig.processor.midiChanged.addChangeListener (&counter);

    choose (find (*find (rig.toolbar->buildMenu(), u ("MIDI mappings\xe2\x80\xa6")).subMenu, u ("Template: CC 70\xe2\x80\x93" "77")));
    EXPECT_EQ (rig.processor.getMidiMappings().size(), 8u);

    // A second controller on "input": Clear takes the lowest one.
    rig.processor.ccParam[5] = rig.processor.parameterPosition ("input");

    const auto menu = rig.toolbar->buildMenu();
    const auto& midi = *find (menu, u ("MIDI mappings\xe2\x80\xa6")).subMenu;
    const auto lines = texts (midi);
    ASSERT_EQ (lines.size(), 13);

    const char* ids[] { "input", "output", "attack", "release", "mix", "era", "fetDrive", "xfmrDrive" };
    EXPECT_EQ (lines[0], "CC 5  " + rig.parameter ("input").getName (24));

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (lines[i + 1], "CC " + juce::String (70 + i) + "  " + rig.parameter (ids[i]).getName (24));
        EXPECT_EQ (rows (midi)[static_cast<size_t> (i + 1)]->shortcutKeyDescription, "Clear");
    }

    EXPECT_EQ (lines[9], "---");
    EXPECT_EQ (lines[12], "Clear all");

    // "Clear" on the CC 70 row unbinds the lowest controller of "input".
    choose (*rows (midi)[1]);
    EXPECT_EQ (rig.processor.ccParam[5].load(), -1);
    EXPECT_EQ (rig.processor.ccParam[70].load(), rig.processor.parameterPosition ("input"));

    // Once more: now CC 70 goes; a third time nothing is left and nothing is sent.
    choose (*rows (midi)[1]);
    EXPECT_EQ (rig.processor.ccParam[70].load(), -1);
    ToolbarRig::pump (30);
    const auto before = midiMessages;
    choose (*rows (midi)[1]);
    ToolbarRig::pump (30);
    EXPECT_EQ (midiMessages, before);
    EXPECT_GT (before, 0);

    choose (find (midi, "Clear all"));
    EXPECT_TRUE (rig.processor.getMidiMappings().empty());
    ToolbarRig::pump (30);
    EXPECT_EQ (midiMessages, before + 1);
    rig.processor.midiChanged.removeChangeListener (&counter);
}

TEST (MainMenuActions, tooltipsOffRemovesTheWindowAndOnCreatesOneOnlyWhenNoneExists)
{
    ToolbarRig rig;
    rig.processor.tooltipsOn = true;

    if (rig.editor->tooltipWindow == nullptr)
        rig.editor->tooltipWindow = std::make_unique<juce::TooltipWindow> (rig.editor.get());

    choose (find (rig.toolbar->buildMenu(), "Tooltips"));
    EXPECT_FALSE (rig.processor.tooltipsOn.load());
    EXPECT_EQ (rig.editor->tooltipWindow, nullptr);

    choose (find (rig.toolbar->buildMenu(), "Tooltips"));
    EXPECT_TRUE (rig.processor.tooltipsOn.load());
    ASSERT_NE (rig.editor->tooltipWindow, nullptr);
    // A window of its own, so that it explains the main menu's rows too.
    EXPECT_EQ (rig.editor->tooltipWindow->getParentComponent(), nullptr);
    EXPECT_NE (dynamic_cast<torva::editor::EditorTooltipWindow*> (rig.editor->tooltipWindow.get()), nullptr);
    EXPECT_TRUE (rig.editor->tooltipWindow->isAlwaysOnTop());

    // Off in the flag but a window still there: it is kept, not doubled.
    auto* existing = rig.editor->tooltipWindow.get();
    rig.processor.tooltipsOn = false;
    choose (find (rig.toolbar->buildMenu(), "Tooltips"));
    EXPECT_EQ (rig.editor->tooltipWindow.get(), existing);
}

TEST (MainMenuClipboard, copySystemInfoLeavesTheReportOnTheClipboardAndSaysSo)
{
    ToolbarRig rig;
    choose (find (rig.toolbar->buildMenu(), "Copy system info"));

    const auto alerts = rig.alerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0]->getDescription(), "System info copied. Paste it into your support e-mail.");
    delete alerts[0];
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), rig.processor.getSystemInfo());
}

TEST (MainMenuActions, folderRowsCreateTheFolderAndOpenIt)
{
    ToolbarRig rig;

    struct Case
    {
        const char* row;
        juce::File folder;
    };

    const Case cases[] { { "Open presets folder", torva::presets::userDirectory() },
                         { "Open log folder", torva::support::logFolder() } };

    for (const auto& c : cases)
    {
        c.folder.deleteRecursively();
        rig.opened.clear();
        choose (find (rig.toolbar->buildMenu(), c.row));
        EXPECT_TRUE (c.folder.isDirectory()) << c.row;
        ASSERT_EQ (rig.opened.size(), 1u) << c.row;
        EXPECT_EQ (rig.opened[0], c.folder) << c.row;
    }
}

TEST (MainMenuActions, rowsCallTheirOperationsOnTheProcessorAndTheCards)
{
    ToolbarRig rig;
    int abouts = 0;
    rig.toolbar->overlayParent = rig.editor->content.get();
    juce::Component* aboutHost = nullptr;
    std::function<void()> aboutManual;
    rig.toolbar->plates.about = [&] (juce::Component& host, std::function<void()> manual) {
        ++abouts;
        aboutHost = &host;
        aboutManual = manual;
    };

    choose (find (rig.toolbar->buildMenu(), "About TORVA-52"));
    EXPECT_EQ (abouts, 1);
    EXPECT_EQ (aboutHost, rig.editor->content.get());
    ASSERT_TRUE (aboutManual != nullptr);

    const auto guides = rig.editor->content->guidesShown();
    choose (find (rig.toolbar->buildMenu(), "Quick guide"));
    EXPECT_EQ (rig.editor->content->guidesShown(), guides + 1);

    rig.processor.loadPreset (2);
    choose (find (rig.toolbar->buildMenu(), "Init preset"));
    EXPECT_EQ (rig.processor.presetName.get(), "Default");

    rig.setPlain ("input", 22.0f);
    choose (find (rig.toolbar->buildMenu(), u ("Copy A \xe2\x86\x92 B")));
    EXPECT_NEAR (static_cast<double> (rig.processor.slotCopy (1)["input"]), 22.0, 1e-4);

    // A row chosen after the toolbar is gone does nothing.
    const auto menu = rig.toolbar->buildMenu();
    rig.toolbar.reset();
    choose (find (menu, "About TORVA-52"));
    choose (find (menu, "Init preset"));
    EXPECT_EQ (abouts, 1);
}
} // namespace

namespace
{
TEST (MainMenuScale, theMenuKeepsTheEditorsScaleUnlessTheWorkAreaIsTooShortForItsRows)
{
    using torva::ui::fittingMenuScale;

    struct Case
    {
        float editorScale;
        int contentHeight, workAreaHeight;
        float expected;
    };

    // 509 + 24 menu pixels fit 1080 at 2.0; 541 + 24 need 1080 / 565.
    const Case cases[] { { 2.0f, 509, 1080, 2.0f },     { 2.0f, 541, 1080, 1080.0f / 565.0f },
                         { 1.0f, 541, 1080, 1.0f },     { 1.5f, 1000, 600, 0.75f }, // too short even at 75 %: it scrolls
                         { 1.25f, 0, 1080, 1.25f },     { 1.25f, 400, 0, 1.25f } }; // nothing measured: unchanged

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (fittingMenuScale (c.editorScale, c.contentHeight, c.workAreaHeight), c.expected)
            << c.editorScale << ", " << c.contentHeight << " in " << c.workAreaHeight;
}

TEST (MainMenuScale, theAnchorCoversTheButtonOnScreenAtTheScaleItIsGivenAndTakesItsClicks)
{
    struct Case
    {
        float editorScale, menuScale;
    };

    for (const auto& c : { Case { 2.0f, 1.6f }, Case { 1.0f, 1.0f }, Case { 1.5f, 0.75f } })
    {
        SCOPED_TRACE (juce::String (c.editorScale) + " > " + juce::String (c.menuScale));
        juce::Component window, content, button;
        window.setBounds (0, 0, 2000, 1000);
        window.setVisible (true);
        window.addAndMakeVisible (content);
        content.setBounds (0, 0, 900, 405);
        content.setTransform (juce::AffineTransform::scale (c.editorScale));
        content.addAndMakeVisible (button);
        button.setBounds (859, 6, 29, 25);

        const torva::ui::MenuAnchor anchor (button, c.menuScale);

        EXPECT_NEAR (juce::Component::getApproximateScaleFactorForComponent (&anchor), c.menuScale, 1.0e-4f);
        const auto covered = window.getLocalArea (&anchor, anchor.getLocalBounds());
        const auto shown = window.getLocalArea (&button, button.getLocalBounds());
        EXPECT_LE ((covered.getPosition() - shown.getPosition()).getDistanceFromOrigin(), 1) << covered.toString();
        EXPECT_LE ((covered.getBottomRight() - shown.getBottomRight()).getDistanceFromOrigin(), 2) << covered.toString();
        EXPECT_EQ (window.getComponentAt (shown.getCentre()), &anchor);
    }
}
} // namespace
