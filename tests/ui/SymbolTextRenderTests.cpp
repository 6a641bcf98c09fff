// The places that show characters the embedded faces lack, rendered as the
// user sees them: the character must arrive as an outline, never as a glyph
// the face cannot draw.
#include "editor/PlateTestKit.h"
#include "editor/PresetMetaPlate.h"
#include "editor/QuickGuide.h"
#include "editor/ToolbarTestKit.h"
#include "ui/Menus.h"
#include "ui/RecordingContext.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using torva::test::RecordingContext;

// Holds what one paint call put down, copied out of the recording context so that it can be
// searched after the context is gone. The searches below keep the order of the lists, which the
// tests rely on when they index letters.
struct Recorded
{
    std::vector<RecordingContext::Fill> fills;
    std::vector<RecordingContext::Glyph> glyphs;

    // The recorded glyph number is read as a character code, just as the tests compare glyphs with
    // 'A' or 'P'. With nothing recorded the answer is false, so a test must also look for the
    // marks it expects.
    bool hasMissingGlyph() const
    {
        return std::any_of (glyphs.begin(), glyphs.end(), [] (const auto& gl) {
            return torva::ui::isSymbolCharacter (static_cast<juce::juce_wchar> (gl.glyph));
        });
    }

    // A fill counts only if its whole bounds lie inside the area and its colour matches exactly.
    // The tests use this to check position: a mark that ran into the next letter would not be
    // found.
    std::vector<RecordingContext::Fill> fillsIn (juce::Rectangle<float> area, juce::Colour colour) const
    {
        std::vector<RecordingContext::Fill> found;
        for (const auto& f : fills)
            if (f.colour == colour && area.contains (f.bounds) && ! f.bounds.isEmpty())
                found.push_back (f);
        return found;
    }

    // A glyph is placed by its origin on the baseline, not by its box, so a letter reaching past
    // the area still counts while its origin is inside.
    std::vector<RecordingContext::Glyph> glyphsIn (juce::Rectangle<float> area, juce::Colour colour) const
    {
        std::vector<RecordingContext::Glyph> found;
        for (const auto& gl : glyphs)
            if (gl.colour == colour && area.contains (gl.x, gl.y))
                found.push_back (gl);
        return found;
    }
};

// The image, context and graphics object are local and each needs the one before it, so the lists
// are copied into the result before all three are destroyed.
template <typename Paint>
Recorded record (int width, int height, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    paint (g);
    return { context.fills, context.glyphs };
}

// Compares the whole text of the top-level rows and returns null when none matches. The pointer
// leads into the menu's own items, so the menu must outlive it.
const juce::PopupMenu::Item* findRow (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

TEST (SymbolTextRendering, theCopyRowOfTheMainMenuDrawsItsArrowAsAnOutlineBetweenAAndB)
{
    torva::test::ToolbarRig rig;
    const auto menu = rig.toolbar->buildMenu();
    const auto* row = findRow (menu, juce::String::fromUTF8 ("Copy A \xe2\x86\x92 B"));
    ASSERT_NE (row, nullptr);

    torva::ui::A1MenuLookAndFeel look;
    const juce::Rectangle<int> area (10, 10, 220, 21);
    const auto drawn = record (260, 50, [&] (juce::Graphics& g) {
        look.drawPopupMenuItemWithOptions (g, area, false, *row, juce::PopupMenu::Options());
    });

    EXPECT_FALSE (drawn.hasMissingGlyph());

    // The label's own pass (its colour) reads C O P Y A, then the arrow, then B.
    const juce::Colour text (0xffe6e0cc);
    const auto letters = drawn.glyphsIn (area.toFloat(), text);
    // Spaces leave no glyph in the list, which is why A and B stand at indices 4 and 5, straight
    // after C, O, P and Y. The size is asserted first because those indices are read next.
    ASSERT_GE (letters.size(), 6u);
    ASSERT_EQ (letters[4].glyph, 'A');
    ASSERT_EQ (letters[5].glyph, 'B');

    const auto arrows = drawn.fillsIn ({ letters[4].x, area.toFloat().getY(), letters[5].x - letters[4].x,
                                         area.toFloat().getHeight() },
                                       text);
    ASSERT_EQ (arrows.size(), 1u);
    EXPECT_GT (arrows[0].bounds.getX(), letters[4].x);
    EXPECT_LT (arrows[0].bounds.getRight(), letters[5].x);

    // The row is wide enough for what it draws.
    int idealWidth = 0, idealHeight = 0;
    look.getIdealPopupMenuItemSizeWithOptions (row->text, false, 21, idealWidth, idealHeight, {});
    // The arrow's bounds are in image coordinates while the ideal width counts from the row's left
    // edge, so the row's x of 10 is taken off before comparing.
    EXPECT_GT (static_cast<float> (idealWidth), arrows[0].bounds.getRight() - static_cast<float> (area.getX()));
}

TEST (SymbolTextRendering, theQuickGuidesLastLinkDrawsTheMenuBarsAndArrowAsOutlines)
{
    const auto shown = torva::test::guideAt (3);
    auto& guide = *shown;

    const auto drawn = record (900, 405, [&] (juce::Graphics& g) { guide.paint (g); });
    EXPECT_FALSE (drawn.hasMissingGlyph());

    const juce::Colour linkColour (0xffa3aaa8);
    const auto link = guide.linkArea();
    const auto letters = drawn.glyphsIn (link, linkColour);
    ASSERT_FALSE (letters.empty());
    EXPECT_EQ (letters.front().glyph, 'Q');

    // Two outlines (bars, arrow) in the link's colour, left of "QUICK",
    // bars first.
    const auto marks = drawn.fillsIn (link.withRight (letters.front().x), linkColour);
    ASSERT_EQ (marks.size(), 1u); // one path holds both outlines
    // The width of a single arrow in the link's own font is the yardstick: a path no wider than
    // that could not hold the bars as well.
    const auto arrowWidth = torva::ui::symbolTextWidth (juce::String::charToString (0x2192), letters.front().font);
    EXPECT_GT (marks[0].bounds.getWidth(), arrowWidth);
    EXPECT_LE (marks[0].bounds.getBottom(), letters.front().y + 0.5f);
}

TEST (SymbolTextRendering, theMetadataPlateDrawsItsCategoryMarkAndCompletionHintAsOutlines)
{
    torva::test::quietenXErrors();
    auto host = std::make_unique<juce::Component>();
    host->setSize (900, 600);
    torva::ui::PresetMetaPlate::show (*host, "Save preset", true, { "Name", "User", {}, {} },
                                      [] (const torva::ui::PresetMetaPlate::Values&) { return true; });

    torva::ui::PresetMetaPlate* plate = nullptr;
    for (auto* child : host->getChildren())
        if (auto* p = dynamic_cast<torva::ui::PresetMetaPlate*> (child))
            plate = p;
    ASSERT_NE (plate, nullptr);

    // The editing state and the typed text are set directly, without key events. The suggestion is
    // asserted before painting because the hint checked below is drawn from it.
    plate->tagEditing = true;
    plate->tagEntry.setText ("pia", false);
    ASSERT_EQ (plate->tagSuggestion(), "piano");

    const auto drawn = record (plate->getWidth(), plate->getHeight(), [&] (juce::Graphics& g) { plate->paint (g); });
    EXPECT_FALSE (drawn.hasMissingGlyph());

    // The category mark: a small amber outline at the field's right end.
    const auto field = plate->categoryField();
    const auto marks = drawn.fillsIn (field.withLeft (field.getRight() - 24.0f), juce::Colour (0xffffd9a0));
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_LT (marks[0].bounds.getWidth(), 12.0f);

    // The hint: the outline of the tab arrow, then "PIANO" after it.
    int shown = 0;
    const auto entry = plate->chipRects (shown).back();
    const juce::Rectangle<float> hintBand (entry.getRight(), entry.getY(), 200.0f, entry.getHeight());
    const juce::Colour label (0xffa3aaa8);
    const auto letters = drawn.glyphsIn (hintBand, label);
    // Five glyphs are P, I, A, N and O; a tab arrow drawn by the font would make a sixth.
    ASSERT_EQ (letters.size(), 5u);
    EXPECT_EQ (letters.front().glyph, 'P');

    const auto arrows = drawn.fillsIn (hintBand.withRight (letters.front().x), label);
    ASSERT_EQ (arrows.size(), 1u);
    EXPECT_GT (arrows[0].bounds.getX(), entry.getRight() + 8.0f);

    // The host goes first, then the message loop runs for 10 ms so that messages still queued are
    // handled inside this test.
    host.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace
