// The strip's STEREO label, its stereo-mode menu and the UNIT LINK lens key.

#include "editor/StereoModeLabel.h"
#include "processor/PluginProcessor.h"
#include "ui/Menus.h"
#include "ui/Theme.h"

#include "ui/KnobTestKit.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using torva::editor::LensKey;
using torva::editor::StereoModeLabel;

/** The menu's rows by text. */
std::vector<juce::PopupMenu::Item> rowsOf (const juce::PopupMenu& menu)
{
    // Items are copied because callers pass a temporary menu: the rows, with their actions, have
    // to outlive it.
    std::vector<juce::PopupMenu::Item> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back (it.getItem());
    return rows;
}

// Returns the first row whose text matches exactly, or nullptr. The pointer refers into rows, so
// the vector has to stay alive and unchanged while it is used.
const juce::PopupMenu::Item* row (const std::vector<juce::PopupMenu::Item>& rows, const juce::String& text)
{
    for (const auto& r : rows)
        if (r.text == text)
            return &r;
    return nullptr;
}

/** Glyph colours drawn while painting the component at identity scale. */
std::vector<juce::Colour> glyphColours (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    torva::test::RecordingContext context (image);
    juce::Graphics g (context);
    c.paintEntireComponent (g, false);

    std::vector<juce::Colour> colours;
    for (const auto& glyph : context.glyphs)
        colours.push_back (glyph.colour);
    return colours;
}
} // namespace

TEST (StereoModeLabel, aPlainClickRunsItsActionAndAPopupClickDoesNot)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int expectedClicks;
    };

    const std::vector<Case> cases {
        { torva::test::leftButton, 1 },
        { torva::test::rightButton, 0 },
        { torva::test::ctrlLeftButton, 0 },
        { torva::test::shiftLeftButton, 1 },
    };

    for (const auto& c : cases)
    {
        StereoModeLabel label;
        label.setBounds (244, 17, 42, 30);
        int clicks = 0;
        label.onClick = [&clicks] { ++clicks; };
        torva::test::click (label, { 10.0f, 10.0f }, c.mods);
        EXPECT_EQ (clicks, c.expectedClicks) << c.mods.getRawFlags();
    }

    // There is no expectation after this click: the test fails only if a label without an action
    // throws or crashes.
    StereoModeLabel unset;
    unset.setBounds (0, 0, 42, 30);
    torva::test::click (unset, { 10.0f, 10.0f }, torva::test::leftButton); // no action set: nothing happens
}

TEST (StereoModeLabel, theArrowSitsBehindTheModeTextInTheStripInkOfItsEra)
{
    for (const auto midSide : { false, true })
    {
        for (const auto era : { 0, 3 })
        {
            StereoModeLabel label;
            label.setBounds (0, 0, 42, 30);
            label.midSide = midSide;
            label.currentEra = [era] { return era; };

            juce::Image image (juce::Image::ARGB, 42, 30, true);
            torva::test::RecordingContext context (image);
            juce::Graphics g (context);
            label.paint (g);

            // The arrow's place depends on the text's width, so the text is measured with the
            // given font rather than fixed in pixels. For a width of 15 the arrow would span x 23
            // to 29.
            const auto w = torva::ui::font (torva::ui::FontStyle::condensedSemiBold, 11.0f, 0.2f)
                               .getStringWidthFloat (midSide ? "M/S" : "L/R");
            ASSERT_FALSE (context.fills.empty());
            // The arrow is taken to be the last fill of paint(); a fill added after it would be
            // compared in its place.
            const auto& arrow = context.fills.back();
            EXPECT_NEAR (arrow.bounds.getX(), w + 8.0f, 0.01f);
            EXPECT_NEAR (arrow.bounds.getRight(), w + 14.0f, 0.01f);
            EXPECT_NEAR (arrow.bounds.getY(), 18.5f, 0.01f);
            EXPECT_NEAR (arrow.bounds.getBottom(), 22.0f, 0.01f);
            EXPECT_EQ (arrow.colour, torva::ui::stripLook (era).ink);
        }
    }
}

TEST (StereoModeMenu, leavingMidSideKeepsTheSidesApartOnlyWhileTheyCarrySeparateSettings)
{
    struct Case
    {
        float split, edit;
        int expected;
    };

    // The expected mode is 0 only when split is off and edit is 1; either one differing is enough
    // for 1.
    const std::vector<Case> cases {
        { 0.0f, 1.0f, 0 }, // both sides edited together, no split: Link
        { 1.0f, 1.0f, 1 }, // split on: Dual Mono
        { 0.0f, 0.0f, 1 }, // L / Mid edited alone
        { 0.0f, 2.0f, 1 }, // R / Side edited alone
    };

    for (const auto& c : cases)
    {
        torva::test::KnobBench bench;
        // Starts in mid/side, 2, so the mode has to change in each case, whether to 0 or 1.
        bench.setPlain ("stereoMode", 2.0f);
        bench.setPlain ("stereoEdit", c.edit);
        bench.setPlain ("stereoSplit", c.split);
        torva::ui::A1MenuLookAndFeel look;

        // Asked before the action runs, since the action changes the mode; the two have to agree
        // on the result.
        EXPECT_EQ (torva::editor::leftRightStereoMode (bench.processor), c.expected);

        const auto rows = rowsOf (torva::editor::stereoModeMenu (bench.processor, true, look));
        const auto* leftRight = row (rows, "L/R");
        ASSERT_NE (leftRight, nullptr);
        ASSERT_TRUE (leftRight->action);
        leftRight->action();

        EXPECT_EQ (bench.plain ("stereoMode"), static_cast<float> (c.expected))
            << "split " << c.split << " edit " << c.edit;
    }
}

TEST (StereoModeMenu, theMenuTicksTheCurrentModeAndEachChoiceIsOneUndoStep)
{
    torva::test::KnobBench bench;
    torva::ui::A1MenuLookAndFeel look;

    for (const auto midSide : { false, true })
    {
        // The tick follows the midSide argument: the processor's stereoMode is not changed between
        // the two passes.
        const auto menu = torva::editor::stereoModeMenu (bench.processor, midSide, look);

        const auto rows = rowsOf (menu);
        ASSERT_EQ (rows.size(), 2u);
        EXPECT_EQ (rows[0].text, "L/R");
        EXPECT_EQ (rows[1].text, "M/S");
        // The bytes \xc2\xb7 are a middle dot in UTF-8; fromUTF8 decodes them, where the plain
        // juce::String constructor expects ASCII.
        EXPECT_EQ (rows[0].shortcutKeyDescription, juce::String::fromUTF8 ("LEFT \xc2\xb7 RIGHT"));
        EXPECT_EQ (rows[1].shortcutKeyDescription, juce::String::fromUTF8 ("MID \xc2\xb7 SIDE"));
        EXPECT_TRUE (rows[0].isEnabled && rows[1].isEnabled);
        EXPECT_EQ (rows[0].isTicked, ! midSide);
        EXPECT_EQ (rows[1].isTicked, midSide);
    }

    const auto rows = rowsOf (torva::editor::stereoModeMenu (bench.processor, false, look));
    // Created after the menu and before the action, so its counts cover only what the choices do.
    torva::test::GestureLog gestures (bench.param ("stereoMode"));

    rows[1].action();
    EXPECT_EQ (bench.plain ("stereoMode"), 2.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (bench.undoSteps(), 1);

    rows[1].action(); // already M-S: no gesture, no empty undo step
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (bench.undoSteps(), 1);

    // One undo goes from 2 straight back to 0, Link, the mode the bench started in.
    bench.processor.undoManager.undo();
    EXPECT_EQ (bench.plain ("stereoMode"), 0.0f);
}

TEST (StereoModeMenu, theMenuOpensNextToTheLabelInsideTheTopLevelComponentAtLeast170Wide)
{
    // Declared parent first: locals are destroyed in reverse, so the label goes before the strip
    // and the strip before top.
    juce::Component top, strip;
    StereoModeLabel label;
    top.addAndMakeVisible (strip);
    strip.addAndMakeVisible (label);

    const auto options = torva::editor::stereoModeMenuOptions (strip, label);
    // The parent is the outermost component, not the strip that was passed in. With a parent set,
    // JUCE shows the menu inside it instead of in a desktop window.
    EXPECT_EQ (options.getParentComponent(), &top);
    EXPECT_EQ (options.getTargetComponent(), &label);
    EXPECT_EQ (options.getMinimumWidth(), 170);
}

TEST (LensKey, aPopupClickNeverTogglesTheKeyAndAPlainClickIsOneUndoStep)
{
    torva::test::KnobBench bench;
    LensKey key ("UNIT LINK");
    key.setBounds (0, 0, 59, 26);
    key.setClickingTogglesState (true);
    key.setVisible (true);
    const auto initiallyOn = bench.plain ("unitLink") > 0.5f;
    // Declared after the key and the bench, so it is destroyed first and detaches while both still
    // exist. It is also what turns the key's own toggle into a parameter change.
    juce::ButtonParameterAttachment attachment (bench.param ("unitLink"), key, &bench.processor.undoManager);

    for (auto mods : { torva::test::rightButton, torva::test::ctrlLeftButton })
    {
        torva::test::click (key, { 20.0f, 10.0f }, mods);
        EXPECT_EQ (bench.plain ("unitLink") > 0.5f, initiallyOn);
        EXPECT_EQ (key.getToggleState(), initiallyOn);
    }

    EXPECT_FALSE (bench.processor.undoManager.canUndo());

    torva::test::click (key, { 20.0f, 10.0f }, torva::test::leftButton);
    EXPECT_EQ (bench.plain ("unitLink") > 0.5f, ! initiallyOn);
    EXPECT_EQ (bench.undoSteps(), 1);
}

TEST (LensKey, theCaptionIsEngravedOnADarkLensAndPrintedDarkOnALitOne)
{
    LensKey key ("UNIT LINK");
    key.setBounds (0, 0, 59, 26);

    auto colours = glyphColours (key);
    // The space draws no glyph, which leaves 8 per pass. The dark lens takes two passes, 16
    // glyphs: the translucent black first, the light caption over it.
    const auto glyphsPerPass = static_cast<size_t> (juce::String ("UNITLINK").length());
    ASSERT_EQ (colours.size(), 2 * glyphsPerPass);
    EXPECT_EQ (colours.front(), juce::Colour (0x99000000));
    EXPECT_EQ (colours.back(), juce::Colour (0xffd8d2c2));

    key.setToggleState (true, juce::dontSendNotification);
    colours = glyphColours (key);
    ASSERT_EQ (colours.size(), glyphsPerPass);
    EXPECT_EQ (colours.front(), juce::Colour (0xff2f3a40));
}

TEST (LensKey, theCaptionIsCentredOnTheLensInA19PixelBox)
{
    LensKey key ("UNIT LINK");
    key.setBounds (0, 0, 59, 26);
    // A lit key draws its caption once, so the first glyph belongs to the caption itself and not
    // to an engraving pass.
    key.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 59, 26, true);
    torva::test::RecordingContext context (image);
    juce::Graphics g (context);
    key.paintEntireComponent (g, false);

    ASSERT_FALSE (context.glyphs.empty());
    const auto f = torva::ui::font (torva::ui::FontStyle::condensedSemiBold, 11.0f, 0.04f);
    const auto tw = f.getStringWidthFloat ("UNIT LINK");

    // Left-justified in (cx - tw / 2, 3, tw + 4, 19) with cx = 29.5, and
    // vertically centred in that box.
    EXPECT_NEAR (context.glyphs.front().x, 29.5f - tw / 2.0f, 0.01f);
    // The box starts at 3 and is 19 high, so half the spare height goes above the text: at a font
    // height of 11 that is 4, and the ascent is added to 7.
    const auto baseline = 3.0f + (19.0f - f.getHeight()) / 2.0f + f.getAscent();
    EXPECT_NEAR (context.glyphs.front().y, baseline, 1.0f);
}
