// Every text of the quick guide, the plates, the alert cards, the preset
// browser and the VU face stays in the box it belongs to, at every scale the
// editor offers: each glyph's ink is measured in the rendered picture, not
// taken from the layout's own arithmetic.

#include "editor/AboutPlate.h"
#include "editor/Alerts.h"
#include "editor/EditorLook.h"
#include "editor/NoticePlate.h"
#include "editor/PlateTestKit.h"
#include "editor/PresetBrowserTestKit.h"
#include "editor/PresetMetaPlate.h"
#include "editor/QuickGuide.h"
#include "editor/TextFitKit.h"
#include "editor/ToolbarTestKit.h"
#include "editor/UpdatePlate.h"
#include "processor/ProcessorTestKit.h"
#include "support/QuietX.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace torva::test;

// Paints the component once per editor scale and reports each glyph that overflows() faults. The
// boxes come as a callback, not a list, so they are read from the component after each painting
// and follow whatever state the caller has just set. Only left and right edges are held against
// the ink; vertically a glyph is checked just by its pen position, which must lie in some box.
void expectFits (juce::Component& c, const std::function<std::vector<TextBox>()>& boxes, const juce::String& what)
{
    for (const auto scale : editorScales)
    {
        // The picture's size is rounded up, so a fraction of a pixel at the edge still gets
        // painted: a 900 × 405 plate at 0.75 gives 675 × 303.75, hence 675 × 304.
        const auto painted = paintRecordingInk (c, scale);
        // With no glyphs recorded overflows() has nothing to fault, so a component that drew no
        // text would pass without this check.
        EXPECT_FALSE (painted.inks.empty()) << what;

        for (const auto& fault : overflows (painted.inks, boxes(), scale))
            ADD_FAILURE() << what << ": " << fault;
    }
}

TEST (TextFit, everyStepOfTheQuickGuideKeepsItsTextsInsideTheCard)
{
    const auto shown = guideAt (1);
    auto& guide = *shown;

    for (int step = 1; step <= 3; ++step)
    {
        guide.step = step;
        expectFits (
            guide,
            [&] {
                const auto card = guide.cardArea();
                // The text column runs from 20 to 280 px right of the card's left edge. Where
                // boxes overlap, the one with the smallest area that holds the pen decides, so a
                // button's caption is held to the button less 4 px a side even if the pen also
                // lies in the column.
                return std::vector<TextBox> { { "the card's text column", card.withTrimmedLeft (20.0f).withWidth (260.0f) },
                                              { "the link", guide.linkArea() },
                                              { "the button", guide.buttonArea(), 4.0f } };
            },
            "guide step " + juce::String (step));
    }
}

TEST (TextFit, theAboutPlatesValuesKeepClearOfTheirBoxEdgesInEveryEra)
{
    using torva::editor::AboutPlate;
    TorvaProcessor processor;
    AboutPlate plate (processor, {});
    plate.setSize (900, 405);

    // One-digit and four-digit serials are tried in each era, so both a short and a wide unit
    // number are measured: 4 eras × 3 serials × 4 scales make 48 paintings.
    for (int era = 0; era < 4; ++era)
        for (const auto serial : { 7, 1967, 8888 })
        {
            setPlain (processor, "era", (float) era);
            processor.instanceSerial = serial;
            processor.unitChosen = false;

            expectFits (
                plate,
                [&] {
                    const auto card = plate.card();
                    const auto valueTop = card.getY() + 123.0f;
                    // The two value boxes are literal offsets from the card, so they must be
                    // changed here when the plate's layout moves. With 6 px of clearance the
                    // version's ink may span 40 to about 122 px from the card's left, and the
                    // unit's about 311 to 440. Being smaller than the card, they take over from it
                    // for pens inside them.
                    return std::vector<TextBox> {
                        { "the card", card.reduced (34.0f, 0.0f) },
                        { "the VERSION box", { card.getX() + 34.0f, valueTop, 94.0606f, 30.0f }, 6.0f },
                        { "the UNIT box", { card.getX() + 304.909f, valueTop, 141.0909f, 30.0f }, 6.0f },
                        { "USER MANUAL", plate.manualButton(), 4.0f },
                        { "CLOSE", plate.closeButton(), 4.0f },
                    };
                },
                plate.unitLine());
        }
}

TEST (TextFit, theUpdatePlateKeepsAnyVersionAndNotesInsideItsMargins)
{
    using torva::editor::UpdatePlate;
    torva::online::UpdateInfo info;
    info.latest = "10.20.300-beta.4";
    info.released = "2026-12-17";
    info.download = "https://example.invalid/torva";
    info.critical = true;
    // Three kinds of note: one that fits, one too long but with spaces to break at, and 80 wide
    // letters with no break at all. Text running on past the card is caught twice over: ink beyond
    // the margin is a fault, and so is a pen that has left the boxes altogether.
    info.notes = { "Short note",
                   "A note long enough to run far past the right edge of the card when nothing shortens it, "
                   "which the manifest allows",
                   juce::String::repeatedString ("W", 80) };

    UpdatePlate plate (info, {});
    plate.setSize (900, 405);
    expectFits (
        plate,
        [&] {
            return std::vector<TextBox> { { "the card", plate.card().reduced (28.0f, 0.0f) },
                                          { "DOWNLOAD", plate.downloadButton(), 4.0f },
                                          { "LATER", plate.laterButton(), 4.0f } };
        },
        "update plate");
}

TEST (TextFit, theNoticeCardWrapsItsBodyAndFitsItsTitle)
{
    using torva::editor::NoticePlate;
    FlatHost host;
    // The body comes to 209 characters, the title is a single long sentence; both are held to the
    // card less 34 px a side.
    auto* plate = NoticePlate::attach (host, "A title far longer than any the product gives a notice card today",
                                       "Could not check for updates. Check the connection and try again later. "
                                       + juce::String::repeatedString ("Longer words wrap too. ", 6));
    ASSERT_NE (plate, nullptr);
    expectFits (
        *plate,
        [&] {
            return std::vector<TextBox> { { "the card", plate->card().reduced (34.0f, 0.0f) },
                                          { "OK", plate->okButton(), 4.0f } };
        },
        "notice card");
    // The plate is closed and pending calls are run before the host goes out of scope, so whatever
    // close() leaves queued runs while the host still exists.
    plate->close();
    runPendingCalls();
}

TEST (TextFit, theMetadataPlateKeepsItsLabelsFieldsChipsAndButtonsInside)
{
    using torva::ui::PresetMetaPlate;
    quietenXErrors();
    juce::Component host;
    host.setSize (900, 600);

    for (const auto* category : { "Guitar", "Keys", "Mix Bus" })
    {
        PresetMetaPlate::show (host, "Edit preset", false,
                               { "Bass DI", category, { "bass", "warm", "round", "slow", "glue", "wide", "vintage" },
                                 "Smooth bass" },
                               nullptr);
        // The plate is taken to be the host's last child. If the host had no children the index
        // would be -1, for which JUCE returns null, and the cast keeps it null for the assertion
        // below.
        auto* plate = dynamic_cast<PresetMetaPlate*> (host.getChildComponent (host.getNumChildComponents() - 1));
        ASSERT_NE (plate, nullptr);

        expectFits (
            *plate,
            [&] {
                std::vector<TextBox> boxes { { "the card", plate->card().reduced (34.0f, 0.0f) },
                                             { "the name field", plate->nameFrame() },
                                             { "the category field", plate->categoryField(), 4.0f },
                                             { "the tag field", plate->tagFrame() },
                                             { "the description field", plate->descriptionFrame() },
                                             { "SAVE", plate->saveButton(), 4.0f },
                                             { "CANCEL", plate->cancelButton(), 4.0f } };
                int shown = 0;
                // Chips lie among the other boxes as smaller ones, so a tag's glyph is held to its
                // own chip less 2 px a side and not just to the tag field. The count passed in is
                // not used here.
                for (const auto& chip : plate->chipRects (shown))
                    boxes.push_back ({ "a tag chip", chip, 2.0f });
                return boxes;
            },
            juce::String ("metadata plate, ") + category);

        plate->close();
        runPendingCalls();
    }
}

// Works without expectFits because drawFace() is called directly and the limit is the window on
// all four sides, with no rounding allowance.
TEST (TextFit, theVuFaceShowsEachFigureWholeFromMinusTwentyOn)
{
    TorvaProcessor processor;
    torva::ui::VuMeter meter (processor);
    const juce::Rectangle<float> window (19.0f, 19.0f, 178.0f, 141.0f);
    constexpr float figureSize = 9.0f;

    // "-20", "-10", "-7", "-5", "-3", "-2", "-1", "0", "+1", "+2": the
    // glyphs of every figure up to +2 ("+3" falls beyond the face's side,
    // where the red zone marks the scale's end).
    constexpr int figureGlyphs = 3 + 3 + 2 * 5 + 1 + 2 * 2;

    for (int era = 0; era < 4; ++era)
        for (const auto scale : editorScales)
        {
            meter.era = era;
            const auto painted = recordInk (juce::roundToInt (216.0f * scale), juce::roundToInt (196.0f * scale),
                                            [&] (juce::Graphics& g) {
                                                g.addTransform (juce::AffineTransform::scale (scale));
                                                meter.drawFace (g);
                                            },
                                            juce::Colours::black);
            // Ink is recorded in image pixels, so the window is scaled to match: at 0.75 it spans
            // 14.25 to 147.75 across and 14.25 to 120 down.
            const auto shown = window * scale;
            const auto where = "era " + juce::String (era) + ", scale " + juce::String (scale);
            int figures = 0;

            for (const auto& ink : painted.inks)
            {
                if (! ink.bounds.intersects (shown))
                    continue; // under the bezel: not seen at all

                EXPECT_TRUE (shown.contains (ink.bounds)) << where << ": a glyph cut by the window's edge at "
                                                           << ink.bounds.toString();

                // The recorded font size is in logical pixels, before the painting's scale, so 9
                // identifies the figures at each scale without multiplying.
                if (std::abs (ink.fontSize - figureSize) < 0.01f)
                    ++figures;
            }

            // An exact count of 21 fails both when a figure is missing or hidden under the bezel
            // and when another glyph of the same size shows in the window.
            EXPECT_EQ (figures, figureGlyphs) << where;
        }
}

/** An alert card's title and message stay between the card's margins, its
    field's text in the field and each button's text in its button. */
void expectAlertFits (torva::editor::EditorAlertWindow& alert, const juce::String& what)
{
    expectFits (
        alert,
        [&] {
            const auto parts = alert.layout();
            std::vector<TextBox> boxes { { "the card", parts.card.reduced (34.0f, 0.0f) } };

            // An alert without a field gives an empty rectangle. It is left out because a box of
            // zero area would win over the card for a pen sitting right at its corner.
            if (! parts.field.isEmpty())
                boxes.push_back ({ "the field", parts.field, 2.0f });

            for (const auto& button : parts.buttons)
                boxes.push_back ({ "a button", button, 4.0f });

            return boxes;
        },
        what);
}

TEST (TextFit, theToolbarsMessagesAndItsReplaceQuestionKeepTheirTextsInsideTheCard)
{
    ToolbarRig rig;
    const auto longName = juce::String ("A preset named at far greater length than a card line holds");
    rig.addUserPreset (longName);
    rig.processor.loadPreset (3);

    // Each entry pairs the name used in failures with the call that opens the alert; the calls run
    // one at a time in the loop, not while the list is built.
    const std::vector<std::pair<const char*, std::function<void()>>> alerts {
        { "the manual's message", [&] { rig.toolbar->openManual(); } },
        { "the system report's message", [&] { rig.toolbar->alert ("TORVA-52", "System info copied. Paste it into your support e-mail."); } },
        { "the replace question", [&] { rig.toolbar->saveAsNamed ({ longName + ":", "User", {}, {} }, {}, false); } },
    };

    for (const auto& [what, open] : alerts)
    {
        open();
        // Waits for exactly one alert, so a round must end with its own alert gone: one left over
        // would make the count 2 and fail the next wait.
        ASSERT_TRUE (torva::test::pumpUntil ([&rig] { return rig.alerts().size() == 1; })) << what;
        auto* alert = dynamic_cast<torva::editor::EditorAlertWindow*> (rig.alerts().front());
        ASSERT_NE (alert, nullptr);
        expectAlertFits (*alert, what);
        delete alert;
    }
}

class BrowserTextFit : public BrowserFixture
{
protected:
    BrowserTextFit() { host.setLookAndFeel (&look); }
    // The look is a member of this class and is destroyed before the base fixture that holds the
    // host. The host must therefore drop its pointer here, in the destructor's body, which runs
    // before either goes.
    ~BrowserTextFit() override { host.setLookAndFeel (nullptr); }

    torva::editor::EditorLook look;
};

TEST_F (BrowserTextFit, theDeleteAndRenameCardsKeepTheirTextsInsideTheCard)
{
    const auto file = makeUserPreset ("A preset named at far greater length than a card line can hold at all");

    // The row index is looked up when each card opens. Both rounds use the same file, so the
    // answer given to the delete question has to leave the preset in place for the rename.
    for (const auto& [what, open] : std::vector<std::pair<const char*, std::function<void()>>> {
             { "the delete question", [&] { browser.confirmDelete (userIndexOf (file)); } },
             { "the rename card", [&] { browser.rename (userIndexOf (file)); } },
         })
    {
        open();
        auto alerts = hostChildren<torva::editor::EditorAlertWindow>();
        ASSERT_EQ (alerts.size(), 1u) << what;
        expectAlertFits (*alerts.front(), what);
        answerDialog (0);
    }
}

TEST_F (BrowserTextFit, everyCategoryRowAndFooterStaysInItsColumn)
{
    browser.setVisible (true);

    for (const auto& category : torva::ui::PresetBrowser::displayCategories)
    {
        showCategory (category);
        // Hovered looks are set by hand after the category is chosen, so the painting includes a
        // hovered row and a hovered category without any mouse.
        browser.hoveredRow = 0;
        browser.hoveredCategory = 3;

        expectFits (
            browser,
            [&] {
                const auto w = (float) browser.getWidth();
                const auto h = (float) browser.getHeight();
                // The boxes tile the browser with gaps: the category column ends at x 160 and the
                // list starts at 172, the columns end 36 px above the bottom and the footer begins
                // at 33. A pen that strays into a gap lies in no box and is a fault. The list ends
                // 34 px short of the right edge.
                return std::vector<TextBox> {
                    { "the search field", { 10.0f, 10.0f, w - 138.0f, 26.0f } },
                    { "Load default", { w - 122.0f, 10.0f, 112.0f, 26.0f }, 2.0f },
                    { "the category column", { 10.0f, 44.0f, 150.0f, h - 80.0f } },
                    // Names end before the star cell.
                    { "the list", { 172.0f, 44.0f, w - 206.0f, h - 80.0f } },
                    { "the footer", { 10.0f, h - 33.0f, w - 20.0f, 33.0f }, 9.0f },
                };
            },
            "browser, " + category);
    }
}
} // namespace
