// The toolbar's controls: preset stepping and saving, unit slots, undo, the
// PEAK lamp, clicks on the name field and the badge, the update-check
// results and what it paints.

#include "editor/ToolbarTestKit.h"

#include "editor/AboutPlate.h"
#include "editor/NoticePlate.h"
#include "editor/PresetMetaPlate.h"
#include "editor/UpdatePlate.h"
#include "model/Settings.h"
#include "processor/OnlineChecker.h"
#include "support/ListenerCount.h"
#include "ui/Realism.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using torva::test::ToolbarRig;

// Writes a result straight into the one checker the whole process shares, without a network
// request. The version details are guarded by the checker's lock, and the status is stored
// separately after them. Because the state outlives a test, each test that calls this ends by
// making the checker idle again.
void setUpdate (bool hasUpdate, const juce::String& latest, bool critical, int status)
{
    auto& checker = torva::online::UpdateChecker::instance();
    {
        const std::lock_guard<std::mutex> lock (checker.infoLock);
        checker.hasUpdate = hasUpdate;
        checker.info.latest = latest;
        checker.info.critical = critical;
    }
    checker.status.store (status);
}

// The combined list has one running index: factory presets from 0 to n - 1, then user presets from
// n. Stepping past either end comes back in at the other.
TEST (ToolbarPresets, arrowsStepThroughTheCombinedListAndWrapBetweenUserAndFactoryPresets)
{
    ToolbarRig rig;
    rig.addUserPreset ("Alpha");
    rig.addUserPreset ("Beta");
    const auto n = ToolbarRig::factoryCount();
    // Two user presets were added, so they take the indices n and n + 1.
    const auto lastUser = n + 1;

    struct Case
    {
        int current;
        int direction;
        int expected;
    };

    const Case cases[] {
        { -1, +1, 0 },               // no current preset: next is the first factory preset
        { -1, -1, lastUser },        // previous is the last entry of the combined list
        { lastUser, +1, 0 },         // last user preset wraps to the first factory preset
        { 0, -1, lastUser },         // and back
        { n - 1, +1, n },            // last factory preset steps into the user presets
        { 5, +1, 6 },
        { 5, -1, 4 },
    };

    for (const auto& c : cases)
    {
        // The index is set without loading anything, so the name still belongs to an earlier step.
        // The name check below therefore needs stepPreset() to have really loaded the new entry.
        rig.processor.currentPreset = c.current;
        rig.toolbar->stepPreset (c.direction);
        EXPECT_EQ (rig.processor.currentPreset, c.expected) << "from " << c.current << " step " << c.direction;

        // In these cases an index of n or more can only be n (Alpha) or n + 1 (Beta).
        const auto name = c.expected < n ? juce::String (torva::presets::factory()[static_cast<size_t> (c.expected)].name)
                                         : juce::String (c.expected == n ? "Alpha" : "Beta");
        EXPECT_EQ (rig.processor.presetName.get(), name) << "the loaded preset names the field";
    }
}

TEST (ToolbarPresets, aPresetFileAddedOutsideTheProgramCountsAtTheNextArrowClick)
{
    ToolbarRig rig;
    rig.addUserPreset ("Alpha");
    const auto n = ToolbarRig::factoryCount();

    // Copied in by hand: the processor's list does not know it yet.
    const auto alpha = torva::presets::userDirectory().getChildFile ("Alpha.torva52");
    ASSERT_TRUE (alpha.copyFileTo (alpha.getSiblingFile ("Zeta.torva52")));
    // Makes sure the copied file is still unknown at this point, so that finding it below is the
    // work of stepPreset().
    ASSERT_EQ (rig.processor.userPresets.size(), 1);

    // Stepping back from no preset goes to the last entry. With the stale list that would be Alpha
    // at n; after a rescan it is Zeta at n + 1.
    rig.processor.currentPreset = -1;
    rig.toolbar->stepPreset (-1);
    EXPECT_EQ (rig.processor.currentPreset, n + 1);
    EXPECT_EQ (rig.processor.presetName.get(), "Zeta");

    // Removed by hand: the last entry is Alpha again.
    ASSERT_TRUE (alpha.getSiblingFile ("Zeta.torva52").deleteFile());
    // From the first factory preset a step back wraps to the last entry, which is n again now that
    // one user preset is left.
    rig.processor.currentPreset = 0;
    rig.toolbar->stepPreset (-1);
    EXPECT_EQ (rig.processor.currentPreset, n);
    EXPECT_EQ (rig.processor.presetName.get(), "Alpha");
}

TEST (ToolbarPresets, saveOverwritesTheCurrentUserPresetAndOtherwiseProposesANameToSaveAs)
{
    ToolbarRig rig;
    std::vector<TorvaEditor::Toolbar::SaveAsValues> asked;
    juce::Component* host = nullptr;
    // Stands in for the real card: it records the proposed values and the host, and ignores the
    // callback, so nothing is saved from here. The length of the list tells how often the toolbar
    // asked.
    rig.toolbar->plates.saveAs = [&] (juce::Component& h, const juce::String& title, const auto& values, auto) {
        EXPECT_EQ (title, "Save preset");
        host = &h;
        asked.push_back (values);
    };

    // No current preset: "My preset".
    rig.processor.currentPreset = -1;
    rig.toolbar->save();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked.back().name, "My preset");
    EXPECT_EQ (asked.back().category, "User");
    EXPECT_TRUE (asked.back().tags.isEmpty());
    EXPECT_EQ (host, rig.editor.get()) << "the card is hosted by the editor, not the overlay parent";

    // A factory preset: its name.
    rig.processor.loadPreset (3);
    rig.toolbar->save();
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked.back().name, torva::presets::factory()[3].name);

    // A user preset: overwritten in place, nothing asked.
    const auto file = rig.addUserPreset ("Mine");
    rig.toolbar->overlayParent = rig.editor->content.get();
    // Changed after the preset was first written, so 31 can only reach the file through the save
    // below.
    rig.setPlain ("input", 31.0f);
    rig.toolbar->save();
    // Still the two questions from before, so the user preset was overwritten without a third one.
    EXPECT_EQ (asked.size(), 2u);
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("input"), 31.0, 1e-4);
}

TEST (ToolbarPresets, saveAsWritesThePresetThenItsMetadataAndDoesNothingOnceTheToolbarIsGone)
{
    ToolbarRig rig;
    // The callback handed to the card. Its result tells the card whether it may close: true when
    // it is done, false when the card has to stay open for another name.
    std::function<bool (const TorvaEditor::Toolbar::SaveAsValues&, std::function<void()>)> onSave;
    rig.toolbar->plates.saveAs = [&] (juce::Component&, const juce::String&, const auto&, auto callback) {
        onSave = callback;
    };

    rig.toolbar->askSaveAs();
    ASSERT_TRUE (onSave != nullptr);

    TorvaEditor::Toolbar::SaveAsValues edited;
    edited.name = "Room Crush";
    edited.category = "Drums";
    edited.tags = { "room", "smash" };
    edited.description = "Loud room";
    EXPECT_TRUE (onSave (edited, {}));

    const auto file = torva::presets::userDirectory().getChildFile ("Room Crush.torva52");
    ASSERT_TRUE (file.existsAsFile());
    // Read back from the preset file itself, so the metadata has to have been stored there and not
    // just kept in memory.
    const auto meta = torva::presets::readUserMeta (file);
    EXPECT_EQ (meta.category, "Drums");
    EXPECT_EQ (meta.tags.joinIntoString (","), "room,smash");
    EXPECT_EQ (meta.description, "Loud room");
    EXPECT_EQ (rig.processor.presetName.get(), "Room Crush");

    // A name that leaves nothing usable: nothing written, the card stays.
    const auto before = torva::presets::userPresetFiles().size();
    // Blanks only, which leave no usable file name. The count of preset files shows that nothing
    // was written under some substitute name.
    edited.name = "   ";
    EXPECT_FALSE (onSave (edited, {}));
    EXPECT_EQ (torva::presets::userPresetFiles().size(), before);

    // The card outlived the toolbar: saving does nothing.
    rig.toolbar->askSaveAs();
    // The second askSaveAs() has replaced the kept callback, which now outlives the toolbar it was
    // made by. Calling it must not touch the destroyed object.
    rig.toolbar.reset();
    edited.name = "After";
    // True although nothing is saved: with the toolbar gone a retry could not succeed, so the card
    // is allowed to close.
    EXPECT_TRUE (onSave (edited, {}));
    EXPECT_FALSE (torva::presets::userDirectory().getChildFile ("After.torva52").exists());
}

TEST (ToolbarPresets, saveAsOpensTheMetadataPlateOnTheEditorEvenWithAnOverlayParent)
{
    ToolbarRig rig;
    rig.toolbar->overlayParent = rig.editor->content.get();
    rig.toolbar->askSaveAs();

    int plates = 0;
    for (auto* child : rig.editor->getChildren())
        if (dynamic_cast<torva::ui::PresetMetaPlate*> (child) != nullptr)
            ++plates;

    EXPECT_EQ (plates, 1);
}

TEST (ToolbarPlates, noticeUpdateAndAboutCardsOpenOverTheOverlayParentElseTheEditor)
{
    // The same three cards are opened twice, once without an overlay parent, where the editor
    // hosts them, and once with the editor's content in that role.
    for (const bool withOverlay : { false, true })
    {
        ToolbarRig rig;
        setUpdate (true, "4.0.0", false, torva::online::available);

        if (withOverlay)
            rig.toolbar->overlayParent = rig.editor->content.get();

        // The cast gives both branches the common base type, so that the conditional yields a
        // reference to the existing component.
        juce::Component& host = withOverlay ? static_cast<juce::Component&> (*rig.editor->content) : *rig.editor;
        rig.toolbar->notice ("Hello");
        rig.toolbar->showUpdate();
        rig.toolbar->showAbout();

        int notices = 0, updates = 0, abouts = 0;
        // Each card has to be there exactly once with all three open, so opening one must not
        // replace another.
        for (auto* child : host.getChildren())
        {
            notices += dynamic_cast<torva::editor::NoticePlate*> (child) != nullptr ? 1 : 0;
            updates += dynamic_cast<torva::editor::UpdatePlate*> (child) != nullptr ? 1 : 0;
            abouts += dynamic_cast<torva::editor::AboutPlate*> (child) != nullptr ? 1 : 0;
        }

        EXPECT_EQ (notices, 1) << withOverlay;
        EXPECT_EQ (updates, 1) << withOverlay;
        EXPECT_EQ (abouts, 1) << withOverlay;
        setUpdate (false, {}, false, torva::online::idle);
    }
}

// Follows one value through two slots: A is left at 20, B starts from that 20 and is edited to 40,
// and going back must restore A without losing B's edit.
TEST (ToolbarSlots, slotKeysSwitchSlotsAsRadioKeysAndTheActiveKeyChangesNothing)
{
    ToolbarRig rig;
    auto& keys = rig.toolbar->slotButtons;
    EXPECT_TRUE (keys[0]->getToggleState());
    EXPECT_EQ (keys[0]->getRadioGroupId(), 76);

    // The active slot again: no snapshot, no level match.
    rig.processor.levelMatchAB = true;
    // triggerClick() only posts the click, so the message loop has to run before its effect can be
    // checked. The same pairing is used for the other button clicks in these tests.
    keys[0]->triggerClick();
    ToolbarRig::pump (30);
    EXPECT_TRUE (keys[0]->getToggleState());
    // An invalid copy means that nothing has been stored for slot A, and a due time of 0 that no
    // level match is waiting.
    EXPECT_FALSE (rig.processor.slotCopy (0).isValid());
    EXPECT_EQ (rig.processor.slotMatchDueMs, 0.0);

    // First visit to B: B starts as a copy of the live sound.
    rig.setPlain ("input", 20.0f);
    keys[1]->triggerClick();
    ToolbarRig::pump (30);
    EXPECT_EQ (rig.processor.activeSlot.load(), 1);
    EXPECT_TRUE (keys[1]->getToggleState());
    EXPECT_FALSE (keys[0]->getToggleState());
    // Stored values are read from the slot's copy by parameter id, in plain units, without making
    // that slot active.
    EXPECT_NEAR (static_cast<double> (rig.processor.slotCopy (1)["input"]), 20.0, 1e-4);
    EXPECT_GT (rig.processor.slotMatchDueMs, 0.0) << "level match scheduled while it is on";

    // Edit B, go back to A: A's sound returns, B keeps the edit.
    rig.setPlain ("input", 40.0f);
    // Turned off before going back, so the due time must read 0 afterwards although the first
    // switch had set it.
    rig.processor.levelMatchAB = false;
    keys[0]->triggerClick();
    ToolbarRig::pump (30);
    EXPECT_NEAR (rig.plain ("input"), 20.0f, 1e-4f);
    EXPECT_NEAR (static_cast<double> (rig.processor.slotCopy (1)["input"]), 40.0, 1e-4);
    EXPECT_EQ (rig.processor.slotMatchDueMs, 0.0);
}

TEST (ToolbarSlots, keysStartOnTheProcessorsActiveSlot)
{
    ToolbarRig rig;
    // The rig's own toolbar was built while the first slot was active, so a second one is built
    // after this change to see which slot it starts on.
    rig.processor.activeSlot = 2;
    TorvaEditor::Toolbar toolbar (*rig.editor, rig.processor);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (toolbar.slotButtons[static_cast<size_t> (i)]->getToggleState(), i == 2) << i;
}

TEST (ToolbarButtons, undoAndRedoButtonsStepThroughTheProcessorsHistoryAndDefaultLoadsTheDefault)
{
    ToolbarRig rig;
    // Read instead of assumed, so the test does not depend on the parameter's default.
    const auto start = rig.plain ("input");
    // Starts a fresh undo step, so that one click on undo takes back this edit and nothing before
    // it.
    rig.processor.undoManager.beginNewTransaction();
    rig.setPlain ("input", start + 6.0f);

    rig.toolbar->undoButton.triggerClick();
    ToolbarRig::pump (30);
    EXPECT_NEAR (rig.plain ("input"), start, 1e-4f);

    rig.toolbar->redoButton.triggerClick();
    ToolbarRig::pump (30);
    EXPECT_NEAR (rig.plain ("input"), start + 6.0f, 1e-4f);

    // A factory preset is made current first, so that index -1 and the name "Default" have to come
    // from the button.
    rig.processor.loadPreset (7);
    rig.toolbar->defaultButton.triggerClick();
    ToolbarRig::pump (30);
    EXPECT_EQ (rig.processor.currentPreset, -1);
    EXPECT_EQ (rig.processor.presetName.get(), "Default");
}

/** The smallest rectangle holding every pixel the component paints on a
    transparent ground. */
juce::Rectangle<int> inkBounds (juce::Component& c)
{
    // The last argument clears the image, so any opacity found below was painted by the component.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        // The graphics object ends with this block, before the pixels are read.
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }

    juce::Rectangle<int> ink;
    // An alpha above 96 out of 255 counts as ink, so the faint edge pixels of a smoothed outline
    // do not widen the result. A component that paints nothing gives an empty rectangle.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 96)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

TEST (ToolbarButtons, presetArrowsAreSeenAndHitLikeTheOtherToolButtons)
{
    ToolbarRig rig;
    auto& t = *rig.toolbar;
    // The rig never shows its toolbar, and JUCE's getComponentAt() finds nothing in an invisible
    // component, so the hit checks below would fail without this.
    t.setVisible (true);

    // Start values larger than the 900 by 39 toolbar, so the first button compared replaces them.
    int smallestWidth = 1000, smallestHeight = 1000;
    for (auto* other : { &t.defaultButton, &t.saveButton, &t.saveAsButton, &t.undoButton, &t.redoButton, &t.menuButton })
    {
        smallestWidth = juce::jmin (smallestWidth, other->getWidth());
        smallestHeight = juce::jmin (smallestHeight, other->getHeight());
    }

    for (auto* arrow : { &t.prevButton, &t.nextButton })
    {
        EXPECT_GE (arrow->getWidth(), smallestWidth);
        EXPECT_GE (arrow->getHeight(), smallestHeight);

        // Its whole area hits it, and it overlaps neither the name field nor
        // its neighbours.
        const auto b = arrow->getBounds();
        // A rectangle's bottom right corner lies just outside it, so one pixel is taken off in
        // both directions to get the last point inside.
        for (const auto p : { b.getTopLeft(), b.getBottomRight() - juce::Point<int> (1, 1), b.getCentre() })
        {
            EXPECT_EQ (t.getComponentAt (p), arrow);
        }
        EXPECT_FALSE (b.toFloat().intersects (t.presetField));
        for (auto* other : t.getChildren())
        {
            if (other != arrow)
            {
                EXPECT_FALSE (b.intersects (other->getBounds()));
            }
        }

        // A chevron about as tall as the capitals of the buttons' labels.
        const auto ink = inkBounds (*arrow);
        EXPECT_GE (ink.getWidth(), 5);
        EXPECT_GE (ink.getHeight(), 10);
        EXPECT_TRUE (arrow->getLocalBounds().contains (ink));
    }

    // The two arrows are one chevron, mirrored.
    EXPECT_EQ (inkBounds (t.prevButton).getWidth(), inkBounds (t.nextButton).getWidth());
}

// Painting is recorded as drawing calls instead of being judged by pixels, so the test can tell
// filled outlines from text. Outlines look the same whichever fonts a system has.
TEST (ToolbarButtons, symbolButtonsDrawOutlinesInTheLabelInkNotGlyphsOfASystemFont)
{
    ToolbarRig rig;
    auto& t = *rig.toolbar;

    struct Symbol
    {
        const char* what;
        torva::ui::ToolButton* button;
    };

    std::map<juce::String, juce::Rectangle<float>> drawn;

    for (const auto& s : { Symbol { "load default", &t.defaultButton }, Symbol { "undo", &t.undoButton },
                           Symbol { "redo", &t.redoButton }, Symbol { "menu", &t.menuButton } })
    {
        juce::Image image (juce::Image::ARGB, s.button->getWidth(), s.button->getHeight(), true);
        torva::test::RecordingContext context (image);
        {
            juce::Graphics g (context);
            s.button->paintEntireComponent (g, false);
        }

        // No text may be drawn, but something has to be: without the second check a button that
        // paints nothing would pass.
        EXPECT_TRUE (context.glyphs.empty()) << s.what;
        ASSERT_FALSE (context.fills.empty()) << s.what;

        juce::Rectangle<float> ink;
        for (const auto& fill : context.fills)
        {
            // Each fill has to use the label colour, so a button background painted in another
            // colour would also fail here.
            EXPECT_EQ (fill.colour, torva::ui::colours::toolbarText) << s.what;
            ink = ink.isEmpty() ? fill.bounds : ink.getUnion (fill.bounds);
        }

        // A symbol of the labels' size, centred in the key.
        EXPECT_GE (ink.getHeight(), 6.0f) << s.what;
        EXPECT_LE (ink.getHeight(), 12.0f) << s.what;
        // The ink's centre may be 1.5 pixels off the middle of the key, which leaves room for
        // symbols that are not symmetrical.
        EXPECT_NEAR (ink.getCentreX(), (float) s.button->getWidth() / 2.0f, 1.5f) << s.what;
        EXPECT_TRUE (s.button->getLocalBounds().toFloat().contains (ink)) << s.what;
        drawn[s.what] = ink;
    }

    // Undo and redo are mirror images of each other.
    EXPECT_NEAR (drawn["undo"].getWidth(), drawn["redo"].getWidth(), 0.01f);
    EXPECT_NEAR (drawn["undo"].getHeight(), drawn["redo"].getHeight(), 0.01f);
}

TEST (ToolbarPeak, peakLightsOnlyAboveFullScaleAndIsTakenAtEachTick)
{
    struct Case
    {
        float peak;
        bool lit;
    };

    // Full scale itself, 1.0, does not light the lamp; the smallest step above it in this table,
    // 1.0001, does.
    const Case cases[] { { 0.5f, false }, { 1.0f, false }, { 1.0001f, true }, { 7.0f, true } };

    for (const auto& c : cases)
    {
        ToolbarRig rig;
        rig.processor.peakLevel = c.peak;
        // Called directly, so the test does not depend on when the real timer fires.
        rig.toolbar->timerCallback();
        EXPECT_EQ (rig.toolbar->peakLit, c.lit) << c.peak;
        // The tick reads the peak and sets it back to 0, so the next tick judges only what has
        // arrived since.
        EXPECT_EQ (rig.processor.peakLevel.load(), 0.0f) << "the peak is taken";

        // The next tick without a peak keeps a lit lamp in its hold time.
        rig.toolbar->timerCallback();
        EXPECT_EQ (rig.toolbar->peakLit, c.lit) << c.peak;
    }
}

TEST (ToolbarPeak, theLampGoesDarkWhenItsHoldTimeHasPassed)
{
    ToolbarRig rig;
    rig.processor.peakLevel = 2.0f;
    rig.toolbar->timerCallback();
    ASSERT_TRUE (rig.toolbar->peakLit);
    // What is left of the hold time right after the lamp was lit. It can be at most 1500 ms; the
    // lower limit of 1400 allows for a slow machine between the tick and this line.
    const auto holdMs = rig.toolbar->peakHoldUntil - juce::Time::getMillisecondCounter();
    EXPECT_GE (holdMs, 1400u);
    EXPECT_LE (holdMs, 1500u);

    // Moves the end of the hold time to the present instead of waiting it out. With no new peak
    // the next tick must then put the lamp out.
    rig.toolbar->peakHoldUntil = juce::Time::getMillisecondCounter();
    rig.toolbar->timerCallback();
    EXPECT_FALSE (rig.toolbar->peakLit);
}

TEST (ToolbarMouse, aClickOnTheNameFieldOpensTheBrowserUnlessItLandsOnTheUpdateBadge)
{
    ToolbarRig rig;
    std::vector<juce::Rectangle<int>> fieldClicks;
    int updates = 0;
    rig.toolbar->onPresetFieldClicked = [&] (juce::Rectangle<int> r) { fieldClicks.push_back (r); };
    rig.toolbar->plates.update = [&] (juce::Component&) { ++updates; };

    setUpdate (false, {}, false, torva::online::upToDate);
    // The field runs from about x = 142 to 418, so the click at 400 counts and the one at 500
    // misses it.
    torva::test::click (*rig.toolbar, { 400.0f, 20.0f }, torva::test::leftButton);
    torva::test::click (*rig.toolbar, { 500.0f, 20.0f }, torva::test::leftButton);
    ASSERT_EQ (fieldClicks.size(), 1u);
    // The callback gets the field in whole pixels, while its exact left edge is 141.9.
    EXPECT_EQ (fieldClicks[0], juce::Rectangle<int> (142, 6, 276, 26));

    setUpdate (true, "1.2.0", false, torva::online::available);
    EXPECT_EQ (rig.toolbar->badgeText(), "UPDATE 1.2.0");
    const auto badge = rig.toolbar->badgeArea (rig.toolbar->badgeText());
    // The badge ends 5 pixels inside the field's right edge: 141.9 + 276 - 5 = 412.9.
    EXPECT_FLOAT_EQ (badge.getRight(), 141.9f + 276.0f - 5.0f);
    EXPECT_FLOAT_EQ (badge.getY(), 11.0f);
    EXPECT_FLOAT_EQ (badge.getHeight(), 16.0f);

    // The badge lies within the name field, so the click has to be tested against it first;
    // otherwise it would open the browser as well.
    torva::test::click (*rig.toolbar, badge.getCentre(), torva::test::leftButton);
    EXPECT_EQ (updates, 1);
    EXPECT_EQ (fieldClicks.size(), 1u) << "the badge click does nothing else";

    // Left of the badge, so the rest of the field still opens the browser while an update is on
    // offer.
    torva::test::click (*rig.toolbar, { 200.0f, 20.0f }, torva::test::leftButton);
    EXPECT_EQ (fieldClicks.size(), 2u);
    setUpdate (false, {}, false, torva::online::idle);
}

// An automatic result opens the plate just for a critical version not shown before; an ordinary
// update is left to the badge. A check the user asked for always gets an answer: the plate if
// there is an update, otherwise a notice.
TEST (ToolbarUpdates, checkResultsOpenThePlateOrANoticeAsThePartsOfTheResultRequire)
{
    struct Case
    {
        const char* what;
        bool hasUpdate;
        bool critical;
        bool alreadyShown;
        bool manual;
        // A manual check with an idle status is answered like a failed one, so the user is not
        // left without a reply.
        int status;
        int plates;
        const char* notice;
    };

    const Case cases[] {
        { "automatic, nothing new", false, false, false, false, torva::online::upToDate, 0, "" },
        { "automatic, ordinary update: badge only", true, false, false, false, torva::online::available, 0, "" },
        { "automatic, critical update", true, true, false, false, torva::online::available, 1, "" },
        { "automatic, critical update seen before", true, true, true, false, torva::online::available, 0, "" },
        { "manual, critical seen before", true, true, true, true, torva::online::available, 1, "" },
        { "manual, update", true, false, false, true, torva::online::available, 1, "" },
        { "manual, up to date", false, false, false, true, torva::online::upToDate,
          0, "You're up to date: TORVA-52 1.0.6 is the latest version." },
        { "manual, failed", false, false, false, true, torva::online::failed,
          0, "Could not check for updates. Check the connection and try again later." },
        { "manual, nothing finished", false, false, false, true, torva::online::idle,
          0, "Could not check for updates. Check the connection and try again later." },
    };

    for (const auto& c : cases)
    {
        ToolbarRig rig;
        auto* settings = torva::settings::get();
        // The flag's key contains the version. It is written for each case, false as well as true,
        // because a critical case run earlier leaves it set for the same version.
        settings->setValue ("criticalShown_9.9.9", c.alreadyShown);
        settings->saveIfNeeded();
        setUpdate (c.hasUpdate, "9.9.9", c.critical, c.status);

        int plates = 0;
        juce::StringArray notices;
        juce::Component* noticeParent = nullptr;
        rig.toolbar->overlayParent = rig.editor->content.get();
        rig.toolbar->plates.update = [&] (juce::Component&) { ++plates; };
        rig.toolbar->plates.notice = [&] (juce::Component& parent, const juce::String& title, const juce::String& body) {
            EXPECT_EQ (title, "TORVA-52");
            noticeParent = &parent;
            notices.add (body);
        };

        // Marks the coming result as one the user asked for. The callback clears the mark, so a
        // later automatic result is not answered as if it were manual.
        rig.toolbar->manualCheckPending = c.manual;
        // The callback tells its sources apart by the broadcaster passed in, so it is called with
        // the checker here and with the preset broadcaster further down.
        rig.toolbar->changeListenerCallback (&torva::online::UpdateChecker::instance());

        EXPECT_EQ (plates, c.plates) << c.what;
        // The notices are joined, so a second one would show up as extra text after a bar.
        EXPECT_EQ (notices.joinIntoString ("|"), juce::String::fromUTF8 (c.notice)) << c.what;
        EXPECT_FALSE (rig.toolbar->manualCheckPending) << c.what;

        if (! notices.isEmpty())
        {
            EXPECT_EQ (noticeParent, rig.editor->content.get()) << c.what;
        }

        if (c.critical && c.hasUpdate)
        {
            // The version is remembered after a manual check too, so showing the plate on request
            // also settles the automatic one.
            EXPECT_TRUE (settings->getBoolValue ("criticalShown_9.9.9", false)) << c.what;
        }

        // A preset change is not an update result: it repaints only.
        rig.toolbar->manualCheckPending = true;
        // The mark was set again just before. It must survive, or a preset change during a manual
        // check would swallow the answer to it.
        rig.toolbar->changeListenerCallback (&rig.processor.presetChanged);
        EXPECT_TRUE (rig.toolbar->manualCheckPending) << c.what;
        EXPECT_EQ (plates, c.plates) << c.what;
    }

    setUpdate (false, {}, false, torva::online::idle);
}

TEST (ToolbarUpdates, aCriticalUpdateOpensThePlateOncePerVersion)
{
    ToolbarRig rig;
    int plates = 0;
    rig.toolbar->plates.update = [&] (juce::Component&) { ++plates; };

    // The first 2.0.0 opens the plate, its repeat does not, 2.0.1 opens it again, and the return
    // to 2.0.0 does not: two in all. Comparing with just the last version shown would give three.
    for (const auto* version : { "2.0.0", "2.0.0", "2.0.1", "2.0.0" })
    {
        setUpdate (true, version, true, torva::online::available);
        rig.toolbar->changeListenerCallback (&torva::online::UpdateChecker::instance());
    }

    EXPECT_EQ (plates, 2);
    setUpdate (false, {}, false, torva::online::idle);
}

TEST (ToolbarPaint, paintsTheNameTheLampStateAndTheBadgeAndCachesTheBackground)
{
    ToolbarRig rig;
    // The cache is shared by the process, so it is emptied first; the entry counted below then has
    // to come from this test's own painting.
    torva::ui::realism::imageCache().clear();
    rig.processor.presetName.set ("A very long preset name that runs far beyond the well of the preset field");

    // Paints the toolbar without its child buttons into a new transparent image each time, so the
    // results can be compared pixel by pixel.
    auto render = [&] {
        juce::Image image (juce::Image::ARGB, 900, 39, true);
        juce::Graphics g (image);
        rig.toolbar->paint (g);
        return image;
    };

    const auto dark = render();
    EXPECT_EQ (torva::ui::realism::imageCache().count (torva::ui::realism::cacheKey (0, 1.0f, "toolbarbg")), 1u);

    rig.processor.peakLevel = 1.5f;
    // The tick takes the peak of 1.5 and lights the lamp before the second picture is painted.
    rig.toolbar->timerCallback();
    const auto lit = render();

    // The lamp face's centre: a bright red when lit, a dark brown otherwise.
    const auto litFace = lit.getPixelAt (727, 19);
    const auto darkFace = dark.getPixelAt (727, 19);
    EXPECT_GT (litFace.getRed(), 180);
    EXPECT_LT (darkFace.getRed(), 110);
    // Redness is checked against green as well, since a white or yellow lamp would also have a
    // high red value.
    EXPECT_GT (litFace.getRed(), litFace.getGreen() + 60);

    // The background outside the lamp is the same in both.
    EXPECT_EQ (lit.getPixelAt (300, 36), dark.getPixelAt (300, 36));

    // The badge tints the right end of the well.
    setUpdate (true, "3.1.4", false, torva::online::available);
    const auto badged = render();
    // The point compared is 6 pixels below the badge's centre. The badge is 16 high, so this is
    // still inside it, close to the lower edge.
    const auto inBadge = rig.toolbar->badgeArea (rig.toolbar->badgeText()).getCentre().toInt();
    // Compared with the lit picture, the one painted last before the badge, so that the lamp's
    // state is not what differs.
    EXPECT_NE (badged.getPixelAt (inBadge.x, inBadge.y + 6), lit.getPixelAt (inBadge.x, inBadge.y + 6));
    setUpdate (false, {}, false, torva::online::idle);

    // The name is drawn in the well's ivory ink.
    int inkPixels = 0;
    // A window of 144 by 14 pixels at the left of the field, 2016 in all. More than 40 bright ones
    // are enough to show text without depending on the exact shape of the letters.
    for (int x = 156; x < 300; ++x)
        for (int y = 12; y < 26; ++y)
            if (dark.getPixelAt (x, y).getBrightness() > 0.6f)
                ++inkPixels;
    EXPECT_GT (inkPixels, 40);
}

TEST (ToolbarLifecycle, anAlertStillOpenWhenTheEditorClosesIsDeletedWithIt)
{
    ToolbarRig rig;
    rig.toolbar->alert ("TORVA-52", "System info copied. Paste it into your support e-mail.");
    const auto alerts = rig.alerts();
    ASSERT_EQ (alerts.size(), 1u);
    // Turns null when the alert is deleted, so it can be checked afterwards without touching freed
    // memory.
    juce::Component::SafePointer<juce::AlertWindow> alert (alerts[0]);
    ASSERT_TRUE (alerts[0]->isCurrentlyModal());

    // The framework's modal manager gives up ownership when the alert's
    // parent is deleted; nothing else would free it.
    rig.toolbar.reset();
    // The alert hangs on the editor or its content, so this is the step that has to delete it.
    rig.editor.reset();
    EXPECT_EQ (alert.getComponent(), nullptr);
}

TEST (ToolbarLifecycle, aDestroyedToolbarNoLongerListensToPresetsOrUpdates)
{
    ToolbarRig rig;
    auto& updates = torva::online::UpdateChecker::instance();
    // Counted while the toolbar exists and compared as a difference, because other objects may
    // listen to the same broadcasters.
    const auto presetListeners = torva::test::listenerCount (rig.processor.presetChanged);
    const auto updateListeners = torva::test::listenerCount (updates);

    rig.toolbar.reset();
    EXPECT_EQ (torva::test::listenerCount (rig.processor.presetChanged), presetListeners - 1);
    EXPECT_EQ (torva::test::listenerCount (updates), updateListeners - 1);

    // Both messages are delivered at once, within the call. A registration left behind would be
    // called here on the destroyed toolbar.
    rig.processor.presetChanged.sendSynchronousChangeMessage();
    updates.sendSynchronousChangeMessage();
}
} // namespace
