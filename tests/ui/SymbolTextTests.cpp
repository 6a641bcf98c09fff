// Text with characters the embedded faces lack: those are drawn as filled
// outlines on the text's baseline, everything else as the font's glyphs,
// and the measured width matches what is drawn.
#include "ui/RecordingContext.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace torva::ui;
using torva::test::RecordingContext;

// The test below puts each of these between two letters in every face and asserts that
// isSymbolCharacter accepts it, so a character added here needs an outline as well.
const std::vector<juce::juce_wchar> missingCharacters { 0x2192, 0x21e5, 0x25be, 0x25b4, 0x221e, 0x25b8, 0x2191,
                                                        0x2193, 0x2630, 0x21b6, 0x21b7, 0x27f2, 0x2605, 0x2315 };

// A font with a name for failure messages, since one loop runs through several faces.
struct Face
{
    const char* what;
    juce::Font font;
};

// The faces differ in style, in height from 10 to 30 and in extra kerning from 0 to 0.18, so a
// width that ignored the kerning or an outline of fixed size would show up in at least one of
// them.
std::vector<Face> faces()
{
    return { { "menu rows", font (FontStyle::condensedBold, 11.5f, 0.12f) },
             { "plate marks", font (FontStyle::regular, 13.0f, 0.0f) },
             { "guide link", font (FontStyle::condensedSemiBold, 10.0f, 0.18f) },
             { "large serif", font (FontStyle::serif, 30.0f, 0.0f) } };
}

struct Drawn
{
    std::vector<RecordingContext::Fill> fills;
    std::vector<RecordingContext::Glyph> glyphs;
};

// Draws through the real entry point into a recording context and returns copies of its lists. The
// areas passed in must fit the 400 by 80 image. The colour is set on the graphics object alone, so
// a fill recorded in 0xff123456 shows that outlines take the current colour.
Drawn draw (const juce::String& text, const juce::Font& f, juce::Rectangle<float> area,
            juce::Justification justification = juce::Justification::centredLeft, bool ellipses = false)
{
    juce::Image image (juce::Image::ARGB, 400, 80, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    g.setColour (juce::Colour (0xff123456));
    drawSymbolText (g, text, f, area, justification, ellipses);
    return { context.fills, context.glyphs };
}

// The plain char pointers must hold ASCII; the character itself is passed as a code point and
// needs no encoding.
juce::String withCharacter (const char* before, juce::juce_wchar c, const char* after)
{
    return juce::String (before) + juce::String::charToString (c) + juce::String (after);
}

// The H is laid on a baseline at y = 0 and y grows downwards, so the top of its box is negative
// and the sign is turned to give a positive height.
float capHeight (const juce::Font& f)
{
    juce::GlyphArrangement h;
    h.addLineOfText (f, "H", 0.0f, 0.0f);
    return -h.getBoundingBox (0, 1, true).getY();
}

TEST (SymbolText, everyMissingCharacterIsAFilledOutlineBetweenTheLettersOnTheirBaseline)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 380.0f, 60.0f);

    for (const auto& face : faces())
    {
        const auto cap = capHeight (face.font);

        for (const auto c : missingCharacters)
        {
            // The same letter on both sides gives a known frame: the left H fixes the baseline and
            // the start of the gap, the right H its end.
            const auto drawn = draw (withCharacter ("H", c, "H"), face.font, area);
            const auto label = juce::String (face.what) + " U+" + juce::String::toHexString (static_cast<int> (c));

            ASSERT_TRUE (isSymbolCharacter (c)) << label;
            // Two glyphs and one fill together show that the character was replaced: a glyph drawn
            // besides the outline would make three, and a character left out would give no fill.
            ASSERT_EQ (drawn.glyphs.size(), 2u) << label;
            ASSERT_EQ (drawn.fills.size(), 1u) << label;

            const auto& left = drawn.glyphs[0];
            const auto& right = drawn.glyphs[1];
            const auto& fill = drawn.fills[0];
            EXPECT_EQ (left.glyph, right.glyph) << label;
            EXPECT_EQ (fill.colour, juce::Colour (0xff123456)) << label;
            EXPECT_FALSE (fill.bounds.isEmpty()) << label;

            // Between the two letters, never overlapping the second one's box.
            const auto afterLeft = left.x + face.font.getStringWidthFloat ("H");
            // afterLeft is the first H's origin plus its measured advance, which includes the
            // face's extra kerning, so the outline may begin only where the next character would.
            EXPECT_GE (fill.bounds.getX(), afterLeft) << label;
            EXPECT_LE (fill.bounds.getRight(), right.x) << label;

            // Within the capitals' height on the shared baseline (the
            // infinity sign is the shared outline, a shade lower-case tall).
            EXPECT_FLOAT_EQ (left.y, right.y) << label;
            // Half a pixel is allowed above and below for curves and rounding. The lower limit of
            // a quarter of the height catches an outline that collapsed or was scaled wrongly.
            EXPECT_GE (fill.bounds.getY(), left.y - cap - 0.5f) << label;
            EXPECT_LE (fill.bounds.getBottom(), left.y + 0.5f) << label;
            EXPECT_GE (fill.bounds.getHeight(), 0.25f * cap) << label;
        }
    }
}

// Text without symbols is drawn a second time with the framework's own drawText, and the two
// recordings are compared glyph by glyph. The positions must be equal and not merely near, so
// splitting or rounding the text on the way would fail here.
TEST (SymbolText, plainTextIsDrawnExactlyAsTheFontDrawsIt)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 200.0f, 30.0f);

    for (const auto& face : faces())
        for (const auto* text : { "COPY A TO B", "Ratio 4:1 \xc3\x97 2", "" })
        {
            // The second text holds a multiplication sign, which is outside ASCII but must still
            // come from the font. The empty text must give the font's own width and no glyphs.
            const auto plain = juce::String::fromUTF8 (text);
            EXPECT_EQ (symbolTextWidth (plain, face.font), face.font.getStringWidthFloat (plain)) << face.what;

            for (const auto justification : { juce::Justification::centredLeft, juce::Justification::centred,
                                              juce::Justification::topRight })
            {
                const auto drawn = draw (plain, face.font, area, justification);

                juce::Image image (juce::Image::ARGB, 400, 80, true);
                RecordingContext reference (image);
                juce::Graphics g (reference);
                g.setFont (face.font);
                g.drawText (plain, area, justification, false);

                EXPECT_TRUE (drawn.fills.empty()) << face.what << ' ' << text;
                // The counts are asserted, not just expected, because the loop below indexes both
                // lists with the same counter.
                ASSERT_EQ (drawn.glyphs.size(), reference.glyphs.size()) << face.what << ' ' << text;

                for (size_t i = 0; i < drawn.glyphs.size(); ++i)
                {
                    EXPECT_EQ (drawn.glyphs[i].glyph, reference.glyphs[i].glyph);
                    EXPECT_EQ (drawn.glyphs[i].x, reference.glyphs[i].x);
                    EXPECT_EQ (drawn.glyphs[i].y, reference.glyphs[i].y);
                }
            }
        }
}

TEST (SymbolText, widthsAddUpAndPlaceTheTextByItsJustification)
{
    for (const auto& face : faces())
    {
        const auto& f = face.font;
        const auto arrow = juce::String::charToString (0x2192);
        const auto bars = juce::String::charToString (0x2630);
        const auto text = bars + " " + arrow + " GUIDE";
        // The text is cut into two symbols and two plain runs, and the sum of their widths must
        // match the whole. The spaces belong to the plain runs, so they are measured by the font.
        const auto expected = symbolTextWidth (bars, f) + symbolTextWidth (" ", f) + symbolTextWidth (arrow, f)
                              + symbolTextWidth (" GUIDE", f);
        const auto width = symbolTextWidth (text, f);
        EXPECT_NEAR (width, expected, 1.0e-4f) << face.what;
        EXPECT_GT (symbolTextWidth (arrow, f), 0.0f) << face.what;

        // The last letter ends where the measured width says, whatever the
        // justification; the first outline starts where the text starts.
        const juce::Rectangle<float> area (20.0f, 10.0f, 300.0f, 40.0f);
        // This is the advance of the final E; added to that letter's origin it gives the right end
        // of the text.
        const float lastLetter = f.getStringWidthFloat ("E");

        // Pairs a justification with the x at which the text must start. For a text 100 wide in
        // this area from 20 to 320, the starts are 20, 170 - 50 = 120 and 320 - 100 = 220.
        struct Case
        {
            juce::Justification justification;
            float left;
        };

        for (const auto& c : { Case { juce::Justification::centredLeft, area.getX() },
                               Case { juce::Justification::centred, area.getCentreX() - width / 2.0f },
                               Case { juce::Justification::centredRight, area.getRight() - width } })
        {
            const auto drawn = draw (text, f, area, c.justification);
            ASSERT_FALSE (drawn.glyphs.empty()) << face.what;
            // Bars and arrow are recorded as one fill, so the left edge of its bounds is that of
            // the bars, the first thing in the text.
            ASSERT_EQ (drawn.fills.size(), 1u) << face.what;
            EXPECT_NEAR (drawn.glyphs.back().x + lastLetter, c.left + width, 1.0e-3f) << face.what;
            EXPECT_GE (drawn.fills[0].bounds.getX(), c.left) << face.what;
            // An outline may keep a small margin at its left, but less than 0.3 of the height; a
            // larger gap would mean that the text starts in the wrong place.
            EXPECT_LT (drawn.fills[0].bounds.getX(), c.left + 0.3f * capHeight (f)) << face.what;
        }
    }
}

TEST (SymbolText, textTooWideIsShortenedWithAnEllipsisOnlyWhenAsked)
{
    // The box is exactly as wide as the text up to "AND". The rest does not fit, and the ellipsis
    // needs room of its own, so some letters before that point must give way too.
    const auto f = font (FontStyle::condensedBold, 11.5f, 0.12f);
    const auto text = juce::String::fromUTF8 ("COPY A \xe2\x86\x92 B AND THEN SOME MORE WORDS");
    const juce::Rectangle<float> narrow (10.0f, 10.0f,
                                         symbolTextWidth (juce::String::fromUTF8 ("COPY A \xe2\x86\x92 B AND"), f),
                                         21.0f);

    const auto shortened = draw (text, f, narrow, juce::Justification::centredLeft, true);
    ASSERT_FALSE (shortened.glyphs.empty());
    const auto ellipsis = shortened.glyphs.back();
    EXPECT_EQ (ellipsis.glyph, 0x2026);
    // The ellipsis counts with its full advance and must end inside the box; the small tolerance
    // covers float rounding only.
    EXPECT_LE (ellipsis.x + f.getStringWidthFloat (juce::String::charToString (0x2026)), narrow.getRight() + 1.0e-3f);
    EXPECT_EQ (shortened.fills.size(), 1u); // the arrow still fits

    // Without the flag the text is neither cut nor squeezed: it runs on past the right edge of the
    // box, so a caller that needs it contained must ask for the ellipsis.
    const auto full = draw (text, f, narrow, juce::Justification::centredLeft, false);
    EXPECT_GT (full.glyphs.size(), shortened.glyphs.size());
    EXPECT_GT (full.glyphs.back().x, narrow.getRight());

    // Nothing but the ellipsis fits: it is drawn alone, no outline.
    const auto tiny = draw (text, f, { 10.0f, 10.0f, 4.0f, 21.0f }, juce::Justification::centredLeft, true);
    EXPECT_EQ (tiny.glyphs.size(), 1u);
    EXPECT_TRUE (tiny.fills.empty());
}
/** The symbol drawn large, alone, in opaque black on white. */
juce::Image drawnLarge (juce::juce_wchar c)
{
    // This one paints real pixels instead of recording calls, because holes and heads show only in
    // the filled shape. The white ground matters: the helpers below count a pixel as dark by its
    // brightness, and transparent black would count too.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    drawSymbolText (g, juce::String::charToString (c), font (FontStyle::condensedBold, 160.0f, 0.0f),
                    { 0.0f, 0.0f, 200.0f, 200.0f }, juce::Justification::centred, false);
    return image;
}

/** The share of dark pixels in the area. */
float darkShare (const juce::Image& image, juce::Rectangle<int> area)
{
    // The area must not be empty, as its size is the divisor, and it must lie inside the image:
    // pixels outside read as transparent black and would be counted as dark.
    int dark = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                ++dark;
    // The result lies between 0 and 1. In a 4 by 4 area one dark pixel is 1/16 = 0.0625, so a
    // limit of 0.05 there allows none; in a 6 by 6 area one is 0.028 and passes.
    return static_cast<float> (dark) / static_cast<float> (area.getWidth() * area.getHeight());
}

/** The bounds of the dark pixels. */
juce::Rectangle<int> darkBounds (const juce::Image& image)
{
    // Stays empty if no pixel is dark. Otherwise the right and bottom edges lie one past the last
    // dark pixel, as usual for integer rectangles.
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

TEST (SymbolText, theToolSymbolsHaveTheirShapesHolesAndHeads)
{
    // The search mark is a ring: its lens is open in the middle, its rim dark.
    {
        const auto image = drawnLarge (0x2315);
        const auto ink = darkBounds (image);
        ASSERT_FALSE (ink.isEmpty());
        // The lens sits up to the right, the handle reaches down to the left.
        const auto lensCentre = juce::Point<int> (ink.getRight() - ink.getHeight() * 34 / 95,
                                                  ink.getY() + ink.getHeight() * 34 / 95);
        // The lens is round, so the height serves for both distances: with ink 95 high its centre
        // is 34 in from the right edge and 34 down from the top. The multiplication comes first
        // because 34 / 95 alone is zero in integers.
        EXPECT_LT (darkShare (image, juce::Rectangle<int> (4, 4).withCentre (lensCentre)), 0.05f);
        const auto quarterW = ink.getWidth() / 4, quarterH = ink.getHeight() / 4;
        // The two lower corners tell the direction of the handle: a mirrored mark would darken the
        // right one and leave the left one empty.
        EXPECT_GT (darkShare (image, { ink.getX(), ink.getBottom() - quarterH, quarterW, quarterH }), 0.2f);
        EXPECT_LT (darkShare (image, { ink.getRight() - quarterW, ink.getBottom() - quarterH, quarterW, quarterH }),
                   0.05f);
    }

    // The star is solid at its centre and empty between its lower points.
    {
        const auto image = drawnLarge (0x2605);
        const auto ink = darkBounds (image);
        EXPECT_GT (darkShare (image, juce::Rectangle<int> (6, 6).withCentre (ink.getCentre())), 0.95f);
        // With its centre 3 above the bottom edge, the 6 by 6 square covers the lowest six rows of
        // ink, right in the gap between the two points.
        EXPECT_LT (darkShare (image, juce::Rectangle<int> (6, 6).withCentre ({ ink.getCentreX(), ink.getBottom() - 3 })),
                   0.05f);
        // A regular five-pointed star of outer radius 1 is 2 sin 72° = 1.90 wide and 1 + cos 36° =
        // 1.81 high, which gives 1.05.
        EXPECT_NEAR (static_cast<float> (ink.getWidth()) / static_cast<float> (ink.getHeight()), 1.05f, 0.08f);
    }

    // Undo and redo are mirror images: the head of undo on the left, of
    // redo on the right, both reaching below the arc's middle.
    {
        const auto undo = drawnLarge (0x21b6);
        const auto redo = drawnLarge (0x21b7);
        const auto inkUndo = darkBounds (undo);
        const auto inkRedo = darkBounds (redo);
        EXPECT_EQ (inkUndo.getWidth(), inkRedo.getWidth());
        EXPECT_EQ (inkUndo.getHeight(), inkRedo.getHeight());

        // Compares the lowest 12 rows of the left and right halves. The side with the arrow head
        // holds more ink there than the side where the arc ends.
        const auto lowLeft = juce::Rectangle<int> (inkUndo.getX(), inkUndo.getBottom() - 12, inkUndo.getWidth() / 2, 12);
        const auto lowRight = lowLeft.withX (inkUndo.getCentreX());
        EXPECT_GT (darkShare (undo, lowLeft), darkShare (undo, lowRight) + 0.1f);
        // Only the x positions are moved to redo's ink. The rows remain those taken from undo,
        // which fits because both symbols are centred in images of one size and have the same
        // height.
        EXPECT_GT (darkShare (redo, lowRight.withX (inkRedo.getCentreX())),
                   darkShare (redo, lowLeft.withX (inkRedo.getX())) + 0.1f);
    }

    // The reset arrow is a circle open at the top, empty in the middle.
    {
        const auto image = drawnLarge (0x27f2);
        const auto ink = darkBounds (image);
        EXPECT_LT (darkShare (image, juce::Rectangle<int> (8, 8).withCentre (ink.getCentre())), 0.05f);
        // The first check shows an open middle; this one takes a 6 by 4 patch at the left edge at
        // mid height, where the ring must pass. At least 8 of its 24 pixels have to be dark.
        EXPECT_GT (darkShare (image, { ink.getX(), ink.getCentreY() - 2, 6, 4 }), 0.3f);
        EXPECT_LT (darkShare (image, juce::Rectangle<int> (4, 4).withCentre ({ ink.getCentreX() - 2, ink.getY() + 2 })),
                   0.05f);
    }
}
} // namespace
