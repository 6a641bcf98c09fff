/*
 * Checks how popup menus look and when their actions run. Most tests build an item, let the look
 * draw it through a context that records fills and glyphs, and compare colours, positions and
 * counts with fixed values; the menu body is painted into a real image and read back by pixel.
 * Text is drawn in two passes, shadow first, so the recorded glyphs come in two equal halves for
 * each piece of text. The last tests open desktop windows and pump the message loop, because they
 * depend on real painting and on windows closing.
 */
#include "support/MessageLoop.h"
#include "support/QuietX.h"
#include "ui/Menus.h"
#include "ui/RecordingContext.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace torva::ui;
using torva::test::RecordingContext;

juce::PopupMenu::Item makeItem (const juce::String& text, bool enabled, bool ticked, const juce::String& note = {},
                                bool subMenu = false)
{
    juce::PopupMenu::Item item (text);
    // The ID must not be 0, which JUCE keeps for a menu closed without a choice.
    item.itemID = 1;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = note;

    if (subMenu)
    {
        juce::PopupMenu sub;
        sub.addItem (2, "inner");
        // The item owns its sub-menu through a unique_ptr, so the local menu is copied to the
        // heap. It holds one row so that it is not an empty sub-menu.
        item.subMenu = std::make_unique<juce::PopupMenu> (sub);
    }

    return item;
}

// Holds copies of what was recorded, so the checks can run after the image and the context are
// gone.
struct RowRecord
{
    std::vector<RecordingContext::Fill> fills;
    std::vector<RecordingContext::Glyph> glyphs;
};

RowRecord drawRow (juce::LookAndFeel& lf, const juce::PopupMenu::Item& item, bool highlighted,
                   juce::Rectangle<int> area = { 10, 10, 200, 21 })
{
    // The image is larger than the default row, which starts at (10, 10). Positions measured from
    // the image's corner instead of the row's would therefore show up as wrong numbers.
    juce::Image image (juce::Image::ARGB, 240, 60, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    lf.drawPopupMenuItemWithOptions (g, area, highlighted, item, juce::PopupMenu::Options());
    return { context.fills, context.glyphs };
}

// A set drops order and repeats, so this tells which colours were used but not how many fills
// there were.
std::set<juce::uint32> fillColours (const RowRecord& r)
{
    std::set<juce::uint32> colours;
    for (const auto& f : r.fills)
        colours.insert (f.colour.getARGB());
    return colours;
}

TEST (MenuRows, backgroundAndLabelColoursFollowTickedEnabledAndHighlight)
{
    struct Case
    {
        const char* what;
        bool enabled, ticked, highlighted;
        std::set<juce::uint32> fills;
        juce::uint32 text;
    };

    // The cases fix which state wins: a tick suppresses the hover fill, and a disabled row keeps
    // the fills of its tick but takes the dim text colour.
    const Case cases[] {
        { "plain", true, false, false, {}, 0xffe6e0cc },
        { "hovered", true, false, true, { 0x0dffffff }, 0xffe6e0cc },
        { "hovered but disabled", false, false, true, {}, 0x66c9c3b0 },
        { "ticked", true, true, false, { 0x38000000, 0xffffb25a }, 0xffffe2b4 },
        { "ticked and hovered: no hover fill", true, true, true, { 0x38000000, 0xffffb25a }, 0xffffe2b4 },
        { "ticked but disabled keeps the amber bar", false, true, false, { 0x38000000, 0xffffb25a }, 0x66c9c3b0 },
    };

    A1MenuLookAndFeel lf;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = drawRow (lf, makeItem ("Load preset", c.enabled, c.ticked), c.highlighted);
        EXPECT_EQ (fillColours (r), c.fills);

        // Capitals in two passes: a shadow one pixel up, then the colour.
        ASSERT_EQ (r.glyphs.size(), 20u);
        // "LOAD PRESET" has ten letters, and the space leaves no glyph. Glyphs 0 to 9 are the
        // shadow and 10 to 19 the ink, so the first letter is found at 0 and at 10.
        const auto& shadow = r.glyphs[0];
        const auto& ink = r.glyphs[10];
        EXPECT_EQ (ink.colour.getARGB(), c.text);
        // The shadow's alpha follows the ink's: 0.55 under opaque text, and 0.4 * 0.55 = 0.22
        // under disabled text with alpha 0x66.
        EXPECT_EQ (shadow.colour, juce::Colours::black.withAlpha (juce::Colour (c.text).getFloatAlpha() * 0.55f));
        EXPECT_NEAR (shadow.y - ink.y, -1.0f, 1.0e-3f);
        // The text starts 9 pixels inside the row: 10 + 9 = 19.
        EXPECT_NEAR (ink.x, 19.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (ink.font.getHeight(), font (FontStyle::condensedBold, 11.5f, 0.12f).getHeight());

        // The glyphs are those of the capitals, not of the text as given.
        juce::Array<int> expected;
        juce::Array<float> offsets;
        // The typeface is asked for the glyph numbers of the expected capitals, written without
        // the space because the recording has none.
        ink.font.getTypefacePtr()->getGlyphPositions ("LOADPRESET", expected, offsets);

        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (r.glyphs[static_cast<std::size_t> (10 + k)].glyph, expected[k]) << k;

        if (c.ticked)
        {
            const auto bar = std::find_if (r.fills.begin(), r.fills.end(), [] (const auto& f) { return f.colour.getARGB() == 0xffffb25a; });
            // The bar is 2 pixels wide at the row's left edge and as tall as the row.
            EXPECT_EQ (bar->bounds, juce::Rectangle<float> (10.0f, 10.0f, 2.0f, 21.0f));
        }
    }
}

TEST (MenuRows, theRightColumnLightsOnlyAnExactOnAndDrawsTheSubMenuArrowAsAPath)
{
    struct Case
    {
        const char* what;
        juce::String note;
        bool subMenu;
        int noteGlyphs; // per pass
        int arrowFills; // shadow and colour
        juce::uint32 colour;
    };

    const Case cases[] {
        { "ON", "ON", false, 2, 0, 0xffffd9a0 },
        { "on (compared exactly)", "on", false, 2, 0, 0x8cc9c3b0 },
        { "OFF", "OFF", false, 3, 0, 0x8cc9c3b0 },
        { "sub-menu alone", {}, true, 0, 2, 0x8cc9c3b0 },
        { "sub-menu with a note", "CC 7", true, 3, 2, 0x8cc9c3b0 },
    };

    A1MenuLookAndFeel lf;
    const auto labelGlyphs = 2 * 3; // "ERA" in two passes

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = drawRow (lf, makeItem ("Era", true, false, c.note, c.subMenu), false);

        // "CC 7" has three visible characters, so its row records 6 glyphs for the label and 6 for
        // the note, 12 together.
        ASSERT_EQ (static_cast<int> (r.glyphs.size()), labelGlyphs + 2 * c.noteGlyphs);
        // The row is neither ticked nor highlighted, so it has no background fills and the arrow
        // accounts for each one recorded.
        ASSERT_EQ (static_cast<int> (r.fills.size()), c.arrowFills);

        if (c.noteGlyphs > 0)
        {
            // The note is drawn after the label and its ink after its shadow, so the last glyph
            // carries the note's real colour.
            const auto& last = r.glyphs.back();
            EXPECT_EQ (last.colour.getARGB(), c.colour);
            EXPECT_FLOAT_EQ (last.font.getHeight(), font (FontStyle::condensedBold, 10.0f, 0.12f).getHeight());
        }

        if (c.arrowFills > 0)
        {
            // The arrow ends at the right edge of the text box (row less 9 pixels).
            const auto& arrow = r.fills.back();
            EXPECT_EQ (arrow.colour.getARGB(), c.colour);
            EXPECT_NEAR (arrow.bounds.getRight(), 10.0f + 200.0f - 9.0f, 1.0e-3f);
            EXPECT_NEAR (arrow.bounds.getCentreY(), 20.5f, 1.0e-3f);

            if (c.noteGlyphs > 0)
            {
                // The arrow keeps the right edge when there is a note too, and the note has to
                // make room on its left.
                EXPECT_LT (r.glyphs.back().x, arrow.bounds.getX());
            }
        }
    }
}

TEST (MenuRows, aLongLabelEndsInAnEllipsisInsideItsBox)
{
    A1MenuLookAndFeel lf;
    const juce::String text ("A very long preset name that will never fit into this narrow row");
    const auto r = drawRow (lf, makeItem (text, true, false), false, { 0, 0, 120, 21 });

    ASSERT_FALSE (r.glyphs.empty());
    const auto half = r.glyphs.size() / 2;
    EXPECT_LT (half, static_cast<std::size_t> (text.length()));

    const auto& lastInk = r.glyphs.back();
    // The row is 120 wide and its text box ends 9 pixels before that, so the last glyph may start
    // no further right than 111.
    EXPECT_LE (lastInk.x, 120.0f - 9.0f);
    EXPECT_EQ (lastInk.glyph, r.glyphs[half - 1].glyph); // the ellipsis ends both passes

    // The ellipsis is made of full stops from the same face, so its glyph number is found by
    // asking for ".".
    juce::Array<int> dot;
    juce::Array<float> offsets;
    lastInk.font.getTypefacePtr()->getGlyphPositions (".", dot, offsets);
    EXPECT_EQ (lastInk.glyph, dot[0]);
}

TEST (MenuRows, separatorsAreEngravedGroovesAndAskForFiftyByNine)
{
    A1MenuLookAndFeel lf;
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;

    // The row is passed as highlighted on purpose: a separator must still draw just its two lines
    // and no hover fill.
    const auto r = drawRow (lf, separator, true, { 10, 10, 200, 9 });
    ASSERT_EQ (r.fills.size(), 2u);
    EXPECT_TRUE (r.glyphs.empty());
    EXPECT_EQ (r.fills[0].colour.getARGB(), 0x87000000u);
    // The groove is inset 6 pixels on each side, so x = 10 + 6 = 16 and the width is 200 - 12 =
    // 188. The dark line lies 4 pixels below the top of the row, and the light one directly under
    // it.
    EXPECT_EQ (r.fills[0].bounds, juce::Rectangle<float> (16.0f, 14.0f, 188.0f, 1.0f));
    EXPECT_EQ (r.fills[1].colour.getARGB(), 0x12ffffffu);
    EXPECT_EQ (r.fills[1].bounds, juce::Rectangle<float> (16.0f, 15.0f, 188.0f, 1.0f));

    int w = 0, h = 0;
    // Neither the text nor the suggested height of 24 may affect a separator's size.
    lf.getIdealPopupMenuItemSizeWithOptions ("whatever", true, 24, w, h, juce::PopupMenu::Options());
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 9);
}

TEST (MenuRows, rowsAreTwentyOneHighAndAsWideAsTheirCapitalsPlusNinety)
{
    A1MenuLookAndFeel lf;
    const auto menuFont = font (FontStyle::condensedBold, 11.5f, 0.12f);

    for (const juce::String text : { "Save preset...", "MIDI LEARN", "" })
    {
        SCOPED_TRACE (text);
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSizeWithOptions (text, false, 24, w, h, juce::PopupMenu::Options());
        EXPECT_EQ (h, 21);
        // The width is measured on the capitals because those are what is drawn; measuring the
        // text as given could leave the row too narrow. The empty text shows the fixed part alone,
        // 90 pixels.
        EXPECT_EQ (w, juce::roundToInt (menuFont.getStringWidthFloat (text.toUpperCase())) + 90);
    }

    EXPECT_EQ (lf.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 10);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), menuFont.getHeight());
    // The kerning is compared as well as the height, since both affect the measured width.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getExtraKerningFactor(), menuFont.getExtraKerningFactor());
}

TEST (MenuRows, sectionHeadersAreSmallEngravedCapitalsInset)
{
    A1MenuLookAndFeel lf;
    juce::Image image (juce::Image::ARGB, 240, 60, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    lf.drawPopupMenuSectionHeaderWithOptions (g, { 10, 10, 200, 20 }, "Eras", juce::PopupMenu::Options());

    // "ERAS" has four letters in two passes, so index 4 is the first ink glyph. It starts at 19,
    // in line with the row labels.
    ASSERT_EQ (context.glyphs.size(), 8u);
    EXPECT_EQ (context.glyphs[4].colour.getARGB(), 0xffc9c3b0u);
    EXPECT_NEAR (context.glyphs[4].x, 19.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (context.glyphs[4].font.getHeight(), font (FontStyle::condensedBold, 9.0f, 0.12f).getHeight());
}

//==============================================================================
TEST (MenuBody, theWindowIsClearedOutsideTheRoundedTranslucentBody)
{
    A1MenuLookAndFeel lf;
    juce::Image image (juce::Image::ARGB, 160, 80, true);
    juce::Graphics g (image);
    // Red stands for whatever the window held before, so any part the look fails to clear is easy
    // to recognise.
    g.fillAll (juce::Colours::red);
    lf.drawPopupMenuBackgroundWithOptions (g, 160, 80, juce::PopupMenu::Options());

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);     // outside the rounded corner
    EXPECT_EQ (image.getPixelAt (159, 79).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 40).getARGB(), 0xff0a0c0du); // the dark outline

    // Inside: translucent glass, never the old contents; scan lines on odd rows.
    const auto even = image.getPixelAt (80, 40);
    const auto odd = image.getPixelAt (80, 41);
    // Had the old red shone through the translucent body, red would exceed blue here.
    EXPECT_LT (even.getRed(), even.getBlue());
    EXPECT_GT (even.getAlpha(), 0xd0);
    EXPECT_LT (even.getAlpha(), 0xf0);
    EXPECT_GT (odd.getBrightness(), even.getBrightness());

    // The top light is brighter than the row below it.
    EXPECT_GT (image.getPixelAt (80, 1).getBrightness(), image.getPixelAt (80, 3).getBrightness());

    // A body too small for its insets draws nothing harmful.
    A1MenuLookAndFeel::paintBody (g, { 5.0f, 5.0f, 1.0f, 0.5f });
    // No pixel is checked after these two calls; they only have to return, even for an empty
    // rectangle.
    A1MenuLookAndFeel::paintBody (g, {});
}

TEST (MenuBody, theLookSetsTheFourMenuColours)
{
    A1MenuLookAndFeel lf;
    // The alpha of 0xe6 is about 90 %, which is what makes the opacity check at the end of this
    // test hold.
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xe63a4650u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId).getARGB(), 0xffe6e0ccu);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xffffe2b4u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x0dffffffu);

    // Translucent, so the framework gives menu windows an alpha channel.
    EXPECT_FALSE (lf.findColour (juce::PopupMenu::backgroundColourId).isOpaque());
}

//==============================================================================
TEST (TipRows, aRowCopiesItsItemWithoutItselfAndCarriesItsTip)
{
    const juce::String tip (juce::CharPointer_UTF8 ("TOOLTIPS \xc2\xb7 show help on hover"));
    auto item = makeItem ("Tooltips", true, true, "ON");
    auto* first = new TipRow (item, tip);
    // The item's reference-counted pointer takes ownership of the row made with new, so nothing
    // here deletes it by hand.
    item.customComponent = first; // the menu's item holds its row

    // A row made from an item that already holds a row keeps no reference to it.
    TipRow second (item, tip);
    // Copying an item normally shares its custom component. A row that kept that pointer would
    // hold a reference to itself once placed in its own item, and its count could not reach zero.
    EXPECT_EQ (second.getRowItem().customComponent, nullptr);
    EXPECT_EQ (second.getRowItem().text, "Tooltips");
    EXPECT_TRUE (second.getRowItem().isTicked);
    EXPECT_EQ (second.getRowItem().shortcutKeyDescription, "ON");
    EXPECT_EQ (second.getTooltip(), tip);
    EXPECT_TRUE (second.isTriggeredAutomatically());

    // Releasing the item releases its row: nothing else keeps it alive.
    juce::WeakReference<juce::Component> watch (first);
    // Dropping the last reference deletes the row, and the weak reference turns null. The raw
    // pointer must not be used after this line.
    item.customComponent = nullptr;
    EXPECT_EQ (watch.get(), nullptr);
}

TEST (TipRows, aRowDrawsWithTheLookItInheritsElseTheDefault)
{
    const auto paintRow = [] (TipRow& row)
    {
        juce::Image image (juce::Image::ARGB, 200, 21, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        // This paints the row straight into the recorder, so it needs neither a desktop window nor
        // a running menu.
        row.paintEntireComponent (g, false);
        return context.glyphs;
    };

    TipRow row (makeItem ("Undo", true, false), "UNDO - undo the last change");
    // A new component has no area, so without a size there would be nothing to paint.
    row.setSize (200, 21);

    // On its own the row uses the framework's default look: not our colours or face.
    const auto plain = paintRow (row);
    ASSERT_FALSE (plain.empty());
    EXPECT_NE (plain.back().colour.getARGB(), 0xffe6e0ccu);

    A1MenuLookAndFeel lf;
    juce::Component window;
    // The look is set on the parent only, so the row has to find it through its parent when it
    // draws.
    window.setLookAndFeel (&lf);
    window.addAndMakeVisible (row);

    const auto styled = paintRow (row);
    ASSERT_EQ (styled.size(), 8u);
    EXPECT_EQ (styled.back().colour.getARGB(), 0xffe6e0ccu);
    EXPECT_EQ (styled.back().font.getTypefacePtr()->getName(), "Barlow Condensed");

    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (h, 21);
    // The row measures itself with the same inherited look, so its width is that of the capitals
    // plus the same 90 pixels as an ordinary row.
    EXPECT_EQ (w, juce::roundToInt (lf.getPopupMenuFont().getStringWidthFloat ("UNDO")) + 90);

    // Highlighted only while enabled.
    row.setHighlighted (true);
    juce::Image image (juce::Image::ARGB, 200, 21, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    row.paintEntireComponent (g, false);
    ASSERT_EQ (context.fills.size(), 1u);
    EXPECT_EQ (context.fills[0].colour.getARGB(), 0x0dffffffu);

    TipRow disabled (makeItem ("Redo", false, false), "REDO - redo");
    disabled.setSize (200, 21);
    window.addAndMakeVisible (disabled);
    disabled.setHighlighted (true);
    // A second recorder starts with no fills. Reusing the first one would bring in the hover fill
    // of the enabled row.
    RecordingContext context2 (image);
    juce::Graphics g2 (context2);
    disabled.paintEntireComponent (g2, false);
    EXPECT_TRUE (context2.fills.empty());

    // The first row was declared before the look and the window and so outlives both. It is
    // detached, and the look is cleared, while they still exist.
    window.removeAllChildren();
    window.setLookAndFeel (nullptr);
}
} // namespace

namespace
{
/** A window of its own that counts its paints. */
struct CountingWindow : juce::Component
{
    CountingWindow()
    {
        // This comes before addToDesktop, which creates the native window.
        torva::test::quietenXErrors();
        setBounds (40, 40, 300, 200);
        addToDesktop (0);
        setVisible (true);
    }

    ~CountingWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override
    {
        // Painting happens on the message thread, where the tests run too, so a plain int is
        // enough.
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }

    int paints = 0;
};

/** A stand-in for a popup menu's window, named as the framework names
    them: a real menu closes by itself once no window of the process has the
    keyboard focus, which another process on the same display can take. */
struct StandInMenuWindow : juce::Component
{
    StandInMenuWindow()
    {
        // This plain component shares nothing with a real popup menu but the name, so the name is
        // what makes the waiting code count it as one.
        setName ("menu");
        setBounds (60, 60, 120, 60);
        addToDesktop (0);
        setVisible (true);
    }

    ~StandInMenuWindow() override { removeFromDesktop(); }
};

TEST (MenuActions, theFrameworksMenuWindowsAreTheOnesWaitedFor)
{
    CountingWindow window;
    // A menu left open by an earlier test would make the later checks meaningless, so the test
    // stops here if there is one.
    ASSERT_FALSE (anyMenuWindowShowing());

    juce::PopupMenu menu;
    menu.addItem ("a row", [] {});
    // The call returns at once with the menu's window already made, so it can be looked for
    // without pumping messages.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window));
    EXPECT_TRUE (anyMenuWindowShowing()) << "an open menu's window was not recognised";

    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissal need not be finished when the call returns, so the loop is pumped until the window
    // has gone.
    EXPECT_TRUE (torva::test::pumpUntil ([] { return ! anyMenuWindowShowing(); })) << "the menu did not close";
}

TEST (MenuActions, aRowsActionWaitsUntilNoMenuWindowIsLeftAndTheWindowsHavePaintedAgain)
{
    using torva::test::pumpUntil;
    using torva::test::runPostedCalls;

    CountingWindow window;
    auto menuWindow = std::make_unique<StandInMenuWindow>();

    int runs = 0;
    // -1 marks an action that has not run, since a paint count cannot be negative.
    int paintsWhenRun = -1;
    const auto action = afterMenusClose ([&] {
        ++runs;
        paintsWhenRun = window.paints;
    });

    // Calling the wrapped action only starts the wait. The five turns that follow give an action
    // that runs too early the chance to show itself.
    action();
    for (int turn = 0; turn < 5; ++turn)
        runPostedCalls();
    EXPECT_EQ (runs, 0) << "ran while the menu was on the screen";

    const auto paintsBefore = window.paints;
    menuWindow.reset();

    ASSERT_TRUE (pumpUntil ([&] { return runs > 0; })) << "the action never ran";
    // One more turn after the first run would reveal an action that was posted twice.
    runPostedCalls();
    EXPECT_EQ (runs, 1);
    EXPECT_GT (paintsWhenRun, paintsBefore) << "the window did not paint again before the action";
    EXPECT_EQ (window.getNumChildComponents(), 0) << "what watched for the paint was left on the window";

    // An empty action stays empty instead of becoming a wrapper around nothing, so a caller can
    // still test whether a row has an action.
    EXPECT_EQ (afterMenusClose ({}), nullptr);
}
} // namespace
