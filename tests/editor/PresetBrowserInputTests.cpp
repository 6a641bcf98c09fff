// The browser under the mouse and the keyboard: hover, wheel, clicks on
// categories, rows, stars and Load default, keys, tooltips, the favourites
// file, opening below the preset field, and what the paint shows.

#include "editor/EditorLook.h"
#include "editor/PresetBrowserTestKit.h"
#include "editor/TextFitKit.h"

#include "ui/SyntheticMouse.h"

namespace
{
using namespace torva::test;
using torva::ui::PresetBrowser;

// The favourites lie beside the preset files, and tests that write this file themselves must first
// create the folder.
juce::File favouritesFile()
{
    return torva::presets::userDirectory().getChildFile ("favorites.txt");
}

// Calls the handler directly with local coordinates, so no window or real pointer is needed.
void moveTo (PresetBrowser& b, juce::Point<float> p)
{
    b.mouseMove (mouseEvent (b, p, {}, p));
}

// A negative delta moves down the list and a positive one moves up. The position (300, 100) lies
// within the list, right of the category column.
void wheel (PresetBrowser& b, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    b.mouseWheelMove (mouseEvent (b, { 300.0f, 100.0f }, {}, { 300.0f, 100.0f }), details);
}

using PresetBrowserInput = BrowserFixture;

TEST_F (PresetBrowserInput, hoverFindsTheLoadButtonTheCategoryRowAndEveryListSlot)
{
    struct Case
    {
        juce::Point<float> at;
        bool defaultButton;
        int categoryRow;
        int listRow;
    };

    // The points sit on both sides of each edge. The button covers x 378 up to but not including
    // 490 and ends at y 36. Rows are 19 px high from y 64, so y 83 gives (83 - 64) / 19 = row 1,
    // and twelve rows end at 64 + 228 = 292. Categories end at x 160 and the list starts at x 172,
    // with nothing between.
    const std::vector<Case> cases {
        { { 378.0f, 10.0f }, true, -1, -1 },  { { 489.9f, 35.9f }, true, -1, -1 },
        { { 490.0f, 20.0f }, false, -1, -1 }, { { 377.9f, 20.0f }, false, -1, -1 },
        { { 10.0f, 64.0f }, false, 0, -1 },   { { 159.9f, 64.0f + 19.0f * 11.0f + 18.9f }, false, 11, -1 },
        { { 160.0f, 70.0f }, false, -1, -1 }, { { 20.0f, 64.0f + 19.0f * 12.0f }, false, -1, -1 },
        { { 172.0f, 83.0f }, false, -1, 1 },  { { 489.9f, 64.0f + 19.0f * 11.0f }, false, -1, 11 },
        { { 490.0f, 70.0f }, false, -1, -1 }, { { 300.0f, 63.9f }, false, -1, -1 },
    };

    for (const auto& c : cases)
    {
        moveTo (browser, c.at);
        EXPECT_EQ (browser.defaultHovered, c.defaultButton) << c.at.toString();
        EXPECT_EQ (browser.hoveredCategory, c.categoryRow) << c.at.toString();
        EXPECT_EQ (browser.hoveredRow, c.listRow) << c.at.toString();
    }

    // Leaving clears all three hover states, or a highlight would stay behind and the delete key
    // would still have a row to act on.
    browser.mouseExit (mouseEvent (browser, { 0.0f, 0.0f }, {}, { 0.0f, 0.0f }));
    EXPECT_FALSE (browser.defaultHovered);
    EXPECT_EQ (browser.hoveredCategory, -1);
    EXPECT_EQ (browser.hoveredRow, -1);
}

TEST_F (PresetBrowserInput, theWheelScrollsOneRowAtATimeWithinTheList)
{
    for (int i = 0; i < 20; ++i)
        makeUserPreset ("Preset " + juce::String (i));

    showCategory ("User");
    ASSERT_EQ (browser.visibleEntries().size(), 20u);

    // Twenty entries in twelve slots leave 20 - 12 = 8 as the furthest scroll, so fifteen steps
    // down must stop there. Each event moves one row whatever the size of its delta.
    for (int i = 0; i < 15; ++i)
        wheel (browser, -0.1f);
    EXPECT_EQ (browser.scroll, 8);

    wheel (browser, 0.1f);
    EXPECT_EQ (browser.scroll, 7);
    wheel (browser, 0.0f);
    EXPECT_EQ (browser.scroll, 6) << "a zero delta scrolls back";

    // Eleven entries fit into the twelve slots, so the furthest scroll is 0 and neither direction
    // may move the list. Setting the text without a notification does not reset the scroll, which
    // is why that is done by hand.
    browser.search.setText ("Preset 1", false); // 1 and 10 to 19: 11 entries
    browser.scroll = 0;
    wheel (browser, -0.1f);
    EXPECT_EQ (browser.scroll, 0);
    wheel (browser, 0.1f);
    EXPECT_EQ (browser.scroll, 0);
}

TEST_F (PresetBrowserInput, aCategoryClickSelectsItClearsTheSearchAndScrollsToTheTop)
{
    browser.search.setText ("drum", false);
    // A query and a scroll position are set beforehand, since the click has to undo both: a search
    // left in place would go on filtering the new category. The browser stays open.
    browser.scroll = 3;
    click (browser, categoryRowPoint (2), leftButton);

    EXPECT_EQ (browser.category, "Drums");
    EXPECT_TRUE (browser.search.isEmpty());
    EXPECT_EQ (browser.scroll, 0);
    EXPECT_EQ (closes, 0);
}

TEST_F (PresetBrowserInput, aRowClickLoadsThePresetAndClosesWhileTheStarOnlyTogglesTheFavourite)
{
    showCategory ("Drums");
    browser.setVisible (true);
    // The rows are read before the clicks, so that what row 1 showed can be compared with what was
    // starred and loaded.
    const auto entries = browser.visibleEntries();
    ASSERT_GE (entries.size(), 2u);

    // The star is 23 px in from the list's right edge at x 490. The same row clicked at its usual
    // point, further down, loads the preset, so the x position alone tells the two actions apart.
    click (browser, listRowPoint (1, 490.0f - 23.0f), leftButton);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (processor.currentPreset, -1);
    EXPECT_EQ (browser.favourites, juce::StringArray (entries[1].name));
    // One favourite is stored as the bare name, with no line break after it.
    EXPECT_EQ (favouritesFile().loadFileAsString(), entries[1].name);

    click (browser, listRowPoint (1), leftButton);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (processor.currentPreset, entries[1].index);
    EXPECT_EQ (processor.presetName.get(), entries[1].name);
}

TEST_F (PresetBrowserInput, clicksOnEmptySlotsAndPopupClicksLoadNothing)
{
    makeUserPreset ("Lonely");
    showCategory ("User");
    browser.setVisible (true);

    // There is one user preset, so slot 1 is empty and must ignore every kind of click. Slot 0
    // holds the preset, but a right click or a ctrl click on it belongs to the row menu and must
    // not load it or close the browser.
    for (const auto& mods : { leftButton, rightButton, ctrlLeftButton })
        click (browser, listRowPoint (1), mods);
    click (browser, listRowPoint (0), rightButton);
    click (browser, listRowPoint (0), ctrlLeftButton);

    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (processor.currentPreset, -1);
    EXPECT_EQ (closes, 0);
}

TEST_F (PresetBrowserInput, loadDefaultLoadsTheDefaultPresetAndCloses)
{
    // Another preset is loaded first, so that the return to index -1 and the name "Default" shows
    // a real change.
    processor.loadPreset (4);
    browser.setVisible (true);
    click (browser, { 400.0f, 20.0f }, leftButton);

    EXPECT_EQ (processor.currentPreset, -1);
    EXPECT_EQ (processor.presetName.get(), "Default");
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (PresetBrowserInput, theFavouritesFileLosesBlankLinesAndIsRewrittenWithCrLfBetweenNames)
{
    ASSERT_TRUE (torva::presets::userDirectory().createDirectory());
    // Mixes the three kinds of line ending with an empty line and one of spaces and a tab. Blank
    // lines are dropped, yet the spaces around "Spaced" stay, since the names are matched exactly
    // as written.
    const juce::String stored = "  Spaced  \r\n\r\nPlain\n \t \rLast\r\n";
    ASSERT_TRUE (favouritesFile().replaceWithText (stored));

    browser.loadFavourites();
    EXPECT_EQ (browser.favourites, juce::StringArray ({ "  Spaced  ", "Plain", "Last" }));

    // Toggling a name already in the list removes it and rewrites the whole file at once, with CR
    // LF between the names and none after the last.
    browser.toggleFavourite ("Plain");
    EXPECT_EQ (favouritesFile().loadFileAsString(), "  Spaced  \r\nLast");
    browser.toggleFavourite (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn")));

    juce::MemoryBlock bytes;
    // Read as raw bytes, because reading the file as text would hide a byte-order mark and the
    // encoding. The accented name has to arrive as UTF-8.
    ASSERT_TRUE (favouritesFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String (juce::CharPointer_UTF8 ("  Spaced  \r\nLast\r\nGr\xc3\xbcn")));
    EXPECT_EQ (static_cast<unsigned char> (bytes[0]), ' ') << "no byte-order mark";

    // A file edited by hand could hold a name twice. Were one copy left, the star would still be
    // lit after the click meant to clear it.
    browser.favourites = { "Twice", "Twice" };
    browser.toggleFavourite ("Twice");
    EXPECT_TRUE (browser.favourites.isEmpty()) << "every equal line goes";
    EXPECT_EQ (favouritesFile().getSize(), 0);
}

TEST_F (PresetBrowserInput, missingOrOversizedFavouritesGiveNone)
{
    // With no file on disk, loading must clear what was in memory and not leave the old list
    // standing.
    browser.favourites = { "stale" };
    browser.loadFavourites();
    EXPECT_TRUE (browser.favourites.isEmpty());

    ASSERT_TRUE (torva::presets::userDirectory().createDirectory());
    juce::String huge;
    huge.preallocateBytes (1100000);
    // Each line takes five characters for "Name ", one for the line break and one to five digits:
    // 600,000 + 488,890 = 1,088,890 characters in all. A file this large gives no favourites at
    // all, not the part that would fit.
    for (int i = 0; i < 100000; ++i)
        huge << "Name " << i << "\n";
    ASSERT_TRUE (favouritesFile().replaceWithText (huge));

    browser.loadFavourites();
    EXPECT_TRUE (browser.favourites.isEmpty());
}

TEST_F (PresetBrowserInput, deleteKeyIsConsumedOnlyOverARowWithoutModifiers)
{
    makeUserPreset ("Mine");
    showCategory ("User");

    const juce::KeyPress del (juce::KeyPress::deleteKey);
    const juce::KeyPress shiftDel (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0);

    struct Case
    {
        const char* category;
        int hoveredRow;
        juce::KeyPress key;
        bool consumed;
        bool dialog;
    };

    // Without a hovered row, or with shift held, the key is left for others. Over an empty slot or
    // a factory preset it is consumed but opens nothing. The case that opens a dialog comes last,
    // because the dialog stays on the host and would be counted in any case after it.
    const std::vector<Case> cases {
        { "User", -1, del, false, false }, { "User", 5, del, true, false },
        { "Drums", 0, del, true, false },  { "User", 0, shiftDel, false, false },
        { "User", 0, del, true, true },
    };

    for (const auto& c : cases)
    {
        showCategory (c.category);
        // Set directly in place of a mouse move, and after the category, so that the row refers to
        // the list now showing.
        browser.hoveredRow = c.hoveredRow;
        EXPECT_EQ (browser.keyPressed (c.key), c.consumed) << c.category << " row " << c.hoveredRow;
        EXPECT_EQ (hostChildren<juce::AlertWindow>().size(), c.dialog ? 1u : 0u);
    }
}

TEST_F (PresetBrowserInput, escapeClosesFromTheListAndFromTheSearchField)
{
    browser.setVisible (true);
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    browser.setVisible (true);
    // A focused text field handles escape itself and reports it to its listener, so the key has
    // this second way in. Both must close the browser and notify once each.
    browser.textEditorEscapeKeyPressed (browser.search);
    EXPECT_EQ (closes, 2);
    EXPECT_FALSE (browser.isVisible());

    // Neither a modified escape nor an ordinary letter is consumed, so they stay available to the
    // parent component.
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 2);
}

TEST_F (PresetBrowserInput, typingInTheSearchFieldScrollsToTheTop)
{
    browser.scroll = 5;
    // Without the reset, a shorter result list could be left scrolled past its end and show
    // nothing.
    browser.textEditorTextChanged (browser.search);
    EXPECT_EQ (browser.scroll, 0);
}

TEST_F (PresetBrowserInput, tooltipsDescribeTheRowUnderTheMouseOrTheLoadButton)
{
    // "Bare" sorts before "Tipped", so the preset without tags or description is row 0 and the
    // full one is row 1. Row 2 is empty and gives no tip.
    const auto user = makeUserPreset ("Tipped", "User", { "room", "dry" }, "Close and dry");
    const auto bare = makeUserPreset ("Bare");
    showCategory ("User");
    const juce::String dot = juce::CharPointer_UTF8 (" \xc2\xb7 ");
    const auto row = [] (int r) { return listRowPoint (r).toInt(); };

    EXPECT_EQ (browser.tooltipAt (row (1)),
               "Close and dry\nTAGS" + dot + "room" + dot + "dry   (right-click: edit, rename, delete)");
    EXPECT_EQ (browser.tooltipAt (row (0)), "No tags   (right-click: edit, rename, delete)");
    EXPECT_TRUE (browser.tooltipAt (row (2)).isEmpty());
    // The button ends at y 36, so 35 is its last row of pixels and 36 is already outside. The
    // category column has no tips either.
    EXPECT_EQ (browser.tooltipAt ({ 400, 35 }), "LOAD DEFAULT" + dot + "back to the default preset");
    EXPECT_TRUE (browser.tooltipAt ({ 400, 36 }).isEmpty());
    EXPECT_TRUE (browser.tooltipAt ({ 40, 100 }).isEmpty());

    showCategory ("Drums");
    const auto first = browser.visibleEntries().front();
    // Factory presets cannot be edited, renamed or deleted, so their hint offers hiding alone, in
    // line with the row menu.
    EXPECT_TRUE (browser.tooltipAt (row (0)).endsWith ("   (right-click: hide)"));
    EXPECT_TRUE (browser.tooltipAt (row (0)).contains ("TAGS" + dot + browser.tagsOf (first.index)[0]));
    (void) user;
    (void) bare;
}

// A row's tip sits below (or, near the display's bottom, above) the row and
// the summary pill drawn over its neighbour, never over them; its
// right-click hint never wraps with half of it alone on a line.
TEST_F (PresetBrowserInput, aRowsTipLeavesTheRowAndItsPillInViewAndKeepsItsHintWhole)
{
    showCategory ("Drums");
    // The list has twelve slots, so rows past that are not on screen. More than two are needed to
    // cover the first row, whose pill is below it, as well as rows with the pill above.
    const auto n = juce::jmin (12, static_cast<int> (browser.visibleEntries().size()));
    ASSERT_GT (n, 2);

    // The browser on a display, once at its top and once near its bottom.
    for (const int browserTop : { 60, 500 })
    {
        const juce::Rectangle<int> display (0, 0, 1366, 768);

        for (int r = 0; r < n; ++r)
        {
            const auto mouse = listRowPoint (r).toInt();
            const auto tip = browser.tooltipAt (mouse);
            const auto area = browser.tipAreaAt (mouse);
            const auto where = "row " + juce::String (r) + ", browser at y " + juce::String (browserTop);

            // What the row shows: the row itself and its pill.
            const auto rowArea = juce::Rectangle<int> (172, 64 + 19 * r, 318, 19);
            // The pill normally starts 21 px above its row: row 3 begins at 64 + 57 = 121 and its
            // pill at 100. Row 0 has no room above, so its pill is below, 2 px under the row's end
            // at 83.
            const auto pillArea = juce::Rectangle<int> (172, r == 0 ? 85 : 64 + 19 * r - 21, 318, 22);
            EXPECT_TRUE (area.contains (rowArea) && area.contains (pillArea)) << where;

            // The tip is placed in display coordinates, so the area and the mouse position must be
            // shifted by the same offset. With the browser at y 500, a row 9 would end at 754 of
            // 768, which leaves no room below and forces the tip above.
            const auto onScreen = area + juce::Point<int> (100, browserTop);
            const auto placed = torva::editor::EditorLook::tipBeside (tip, mouse + juce::Point<int> (100, browserTop),
                                                                      onScreen, display);
            EXPECT_FALSE (placed.intersects (onScreen)) << where << ": " << placed.toString();
            EXPECT_TRUE (display.contains (placed)) << where;

            // The hint's words stay on one line, and every character shows.
            const auto layout = torva::editor::EditorLook::tipLayout (tip, juce::Colours::black);
            const auto hint = tip.indexOf ("(right-click");
            ASSERT_GE (hint, 0) << where;

            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto range = layout.getLine (i).stringRange;
                // A line that begins after the hint's first character means that the hint was
                // split. Beginning exactly at the hint is fine, as it has then moved to a new line
                // whole. The upper bound leaves out an empty line at the end of the text.
                EXPECT_FALSE (range.getStart() > hint && range.getStart() < tip.length()) << where << ": the hint breaks at "
                                                                                          << range.getStart();
            }

            const auto inks = recordInk (400, 200, [&] (juce::Graphics& g) { layout.draw (g, { 0.0f, 0.0f, 400.0f, 200.0f }); },
                                         juce::Colours::white).inks;
            // Spaces and line breaks leave no ink, so the count of drawn glyphs must equal the
            // other characters. Text cut short or replaced by an ellipsis would give a different
            // number.
            EXPECT_EQ (static_cast<int> (inks.size()), tip.removeCharacters (" \n").length()) << where;
        }
    }
}

TEST_F (PresetBrowserInput, openingPlacesTheBrowserBelowTheFieldInsideItsParent)
{
    struct Case
    {
        int parentWidth, parentHeight;
        juce::Rectangle<int> field;
        juce::Rectangle<int> expected;
    };

    // The browser wants 500 by 328, at the field's left edge and 6 px below it: 6 + 27 + 6 = 39. A
    // field at x 700 is pulled back to 900 - 500 = 400. With a parent 300 high the height shrinks
    // to 300 and the top moves to 0, and a parent of 400 by 200 is filled completely.
    const std::vector<Case> cases {
        { 900, 600, { 200, 6, 300, 27 }, { 200, 39, 500, 328 } },
        { 900, 600, { 700, 6, 150, 27 }, { 400, 39, 500, 328 } },
        { 900, 300, { -20, 6, 150, 27 }, { 0, 0, 500, 300 } },
        { 400, 200, { 100, 6, 150, 27 }, { 0, 0, 400, 200 } },
    };

    for (const auto& c : cases)
    {
        host.setSize (c.parentWidth, c.parentHeight);
        // Hidden directly between cases, which does not count as a close; the single close at the
        // end of the test relies on that.
        browser.setVisible (false);
        browser.openBelow (c.field);
        EXPECT_EQ (browser.getBounds(), c.expected) << c.field.toString();
        EXPECT_TRUE (browser.isVisible());
        EXPECT_TRUE (browser.backdrop.isValid());
        EXPECT_EQ (browser.backdrop.getBounds().getWidth(), c.expected.getWidth());
    }

    browser.close();
    // The image of what lies behind the browser is taken on opening and released on closing, so it
    // cannot be shown again after the parent has changed.
    EXPECT_FALSE (browser.backdrop.isValid());
    EXPECT_EQ (closes, 1);
}

TEST_F (PresetBrowserInput, openingResetsTheListAndFollowsTheLoadedPresetsCategory)
{
    const auto& preset = torva::presets::factory()[20];
    ASSERT_TRUE (torva::presets::userDirectory().createDirectory());
    // Written after the browser was built, so "Fresh" can turn up only if opening reads the file
    // again.
    ASSERT_TRUE (favouritesFile().replaceWithText ("Fresh"));

    browser.search.setText ("old query", false);
    browser.scroll = 4;
    browser.category = "Dual";
    browser.openBelow ({ 0, 0, 100, 27 });
    EXPECT_EQ (browser.category, "Dual") << "no preset loaded: the category stays";
    EXPECT_TRUE (browser.search.isEmpty());
    EXPECT_EQ (browser.scroll, 0);
    EXPECT_EQ (browser.favourites, juce::StringArray ("Fresh"));

    processor.loadPreset (20);
    browser.openBelow ({ 0, 0, 100, 27 });
    EXPECT_EQ (browser.category, PresetBrowser::categoryOf (preset.category));

    // A file saved by another instance shows up, and a loaded one selects User.
    ASSERT_TRUE (processor.saveUserPreset ("Elsewhere"));
    // Emptying the list makes it out of date against the folder. Opening has to rescan the folder
    // before it picks the category, or the loaded index would point past the end of the list.
    processor.userPresets.clear();
    browser.openBelow ({ 0, 0, 100, 27 });
    EXPECT_EQ (processor.userPresets.size(), 1);
    EXPECT_EQ (browser.category, "User");
}

TEST_F (PresetBrowserInput, theLoadedRowIsMarkedAndTheThumbShowsOnlyForLongLists)
{
    // Compares the exact colour, so this matches the fully covered pixels of the accent and not a
    // blend at an edge.
    const auto amberAt = [] (const juce::Image& image, int x, int y) {
        return image.getPixelAt (x, y).getARGB() == 0xffffb25a;
    };
    const auto render = [this] {
        // At scale 1 a pixel in the image has the same coordinates as in the component, which the
        // positions below depend on.
        return browser.createComponentSnapshot (browser.getLocalBounds(), false, 1.0f);
    };

    // "Zqcol" sorts before "Zqrow", so presets 10 to 12 come first in the full list. Searching for
    // "Zqrow" then leaves ten entries, few enough to need no thumb, and takes the marked one out
    // of the list.
    for (int i = 0; i < 13; ++i)
        makeUserPreset ((i < 10 ? "Zqrow " : "Zqcol ") + juce::String (i).paddedLeft ('0', 2));

    // The index is set without loading anything, as the paint needs just the mark. User position 1
    // is the second row, whose middle is at y 64 + 19 + 9 = 92.
    processor.currentPreset = factorySize() + 1;
    showCategory ("User");
    const auto withThumb = render();
    EXPECT_TRUE (amberAt (withThumb, 172, 64 + 19 + 9)) << "accent bar on the loaded row";
    EXPECT_FALSE (amberAt (withThumb, 172, 64 + 9));

    browser.search.setText ("Zqrow", false);
    ASSERT_EQ (browser.visibleEntries().size(), 10u);
    const auto withoutThumb = render();

    // 13 entries: the thumb is 2 px wide at x = W - 12 and spans 12 / 13 of
    // 228 px from y = 64; row 4 is not the loaded one in either list.
    for (const auto x : { 488, 489 })
        EXPECT_NE (withThumb.getPixelAt (x, 140), withoutThumb.getPixelAt (x, 140)) << x;
    EXPECT_EQ (withThumb.getPixelAt (487, 140), withoutThumb.getPixelAt (487, 140));
    // 228 × 12 / 13 is about 210.5, so the thumb ends near y 274.5. The pixel at 276 lies just
    // below it and must look the same in both images, which shows that the thumb's length follows
    // the number of entries.
    EXPECT_EQ (withThumb.getPixelAt (489, 64 + 212), withoutThumb.getPixelAt (489, 64 + 212));
}
} // namespace
