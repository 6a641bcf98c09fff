/*
 * Draws the theme's captions, shadows, knob scales and small shapes onto off-screen images and
 * checks the result in two ways. Where position, order and colour of single drawing calls matter,
 * the drawing goes through a recording context and its lists of fills, glyphs and masks are read;
 * where only the look matters, pixels of the finished image are sampled. Expected positions are
 * worked out again here from the layout rules, so a change to those rules must be made in both
 * places. Checks on several passes find a pass by its index in the recorded list, so they depend
 * on the drawing order and on how many items a pass holds.
 */
#include "ui/Theme.h"
#include "ui/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using namespace torva::ui;
using torva::test::RecordingContext;

// Gives a cleared image filled with the background; with the default colour it stays transparent,
// so a pixel with zero alpha is one that nothing was drawn on.
juce::Image canvas (int w = 900, int h = 300, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // The graphics object is a temporary and ends with this statement, so the fill is complete
    // before the image is handed out.
    juce::Graphics (image).fillAll (background);
    return image;
}

//==============================================================================
TEST (EngravedText, anchorsPlaceTheTextAndFourPassesEngraveIt)
{
    const auto f = font (FontStyle::condensedSemiBold, 12.0f, 0.06f);
    const juce::String caption ("OUTPUT");
    const auto width = f.getStringWidthFloat (caption);

    struct Case
    {
        Anchor anchor;
        float expectedLeft;
    };

    const float x = 612.0f;
    // The last case casts a number that is not one of the anchors tested before it and expects it
    // to be placed like right. For a caption 50 wide the left edges are 612, 587, 562 and 562.
    const Case cases[] { { Anchor::left, x }, { Anchor::centre, x - width / 2.0f }, { Anchor::right, x - width },
                         { static_cast<Anchor> (7), x - width } };

    for (int era : { 0, 1 })
    {
        const auto& look = eraLook (era);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (static_cast<int> (c.anchor));
            auto image = canvas();
            RecordingContext context (image);
            juce::Graphics g (context);
            engravedText (g, caption, x, 100.0f, 14.0f, c.anchor, f, look);

            // Six letters in four passes; each pass begins at the anchored left edge.
            ASSERT_EQ (context.glyphs.size(), 24u);
            // Index 18 is the first letter of the fourth pass, after three passes of six. That ink
            // pass is drawn without an offset, so its baseline is the reference for the other
            // three.
            const auto baseline = context.glyphs[18].y;

            struct Pass
            {
                float dy;
                juce::uint32 argb;
            };

            // In drawing order: a dark copy shifted up, a dark copy shifted down, a light copy
            // further down, and the ink last so that it covers them. The light copy is weaker on a
            // dark plate, alpha 0x1c against 0x45.
            const Pass passes[] { { -0.7f, 0xcc000000u },
                                  { 0.3f, 0xcc000000u },
                                  { 1.0f, look.darkPlate ? 0x1cffffffu : 0x45ffffffu },
                                  { 0.0f, look.ink.getARGB() } };

            for (std::size_t p = 0; p < 4; ++p)
            {
                const auto& first = context.glyphs[p * 6];
                EXPECT_NEAR (first.x, c.expectedLeft, 1.0e-3f);
                EXPECT_NEAR (first.y - baseline, passes[p].dy, 1.0e-3f);
                EXPECT_EQ (first.colour.getARGB(), passes[p].argb);
                EXPECT_FLOAT_EQ (first.font.getHeight(), f.getHeight());
            }
        }
    }
}

//==============================================================================
TEST (Shadows, aRadiusUpToHalfAPixelFillsTheMovedPathAndAboveItBlursByWholePixels)
{
    juce::Path square;
    square.addRectangle (40.0f, 40.0f, 20.0f, 20.0f);

    {
        auto image = canvas (120, 120);
        RecordingContext context (image);
        juce::Graphics g (context);
        // The offset moves the square from (40, 40) to (43, 38). Of the two pixels read below,
        // (45, 39) is inside only after the move, and (41, 39) is left of the moved square and
        // above the original one.
        outerShadow (g, square, juce::Colours::red, 3.0f, -2.0f, 0.5f);

        ASSERT_EQ (context.fills.size(), 1u);
        EXPECT_TRUE (context.masks.empty());
        EXPECT_EQ (context.fills[0].bounds, juce::Rectangle<float> (43.0f, 38.0f, 20.0f, 20.0f));
        EXPECT_EQ (image.getPixelAt (45, 39), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (41, 39).getAlpha(), 0);
    }

    struct Case
    {
        float radius;
        int wholePixels;
    };

    // Radii above the limit are rounded to the nearest whole pixel: 0.6 becomes 1 and 7.4 becomes
    // 7.
    for (const auto& c : { Case { 0.6f, 1 }, Case { 3.0f, 3 }, Case { 7.4f, 7 } })
    {
        SCOPED_TRACE (c.radius);
        auto image = canvas (120, 120);
        RecordingContext context (image);
        juce::Graphics g (context);
        outerShadow (g, square, juce::Colours::red, 3.0f, -2.0f, c.radius);

        // The framework's drop shadow renders a mask one pixel wider than
        // its blur radius on each side of the moved path.
        ASSERT_EQ (context.masks.size(), 1u);
        // For a radius of 3 the margin is 3 + 1 = 4, so the mask is 20 + 8 = 28 wide and starts at
        // 43 - 4 = 39 and 38 - 4 = 34.
        EXPECT_EQ (context.masks[0].width, 20 + 2 * (c.wholePixels + 1));
        EXPECT_EQ (context.masks[0].x, 43.0f - static_cast<float> (c.wholePixels + 1));
        EXPECT_EQ (context.masks[0].y, 38.0f - static_cast<float> (c.wholePixels + 1));
    }
}

TEST (Shadows, insetShadowRectDarkensTheInsideEdgeFacingItsOffsetAndASpreadBeyondHalfFillsIt)
{
    const juce::Rectangle<float> r (20.0f, 20.0f, 40.0f, 30.0f);

    // Every call starts from a fresh white canvas, so the two renderings cannot add up. The corner
    // of r is at (20, 20), and it ends at x = 60 and y = 50.
    const auto render = [&r] (float dx, float dy, float spread)
    {
        auto image = canvas (80, 80, juce::Colours::white);
        juce::Graphics g (image);
        insetShadowRect (g, r, 3.0f, juce::Colours::black, dx, dy, 0.5f, spread);
        return image;
    };

    // Moved down by 4: a dark band along the inner top edge, the rest clear.
    const auto down = render (0.0f, 4.0f, 0.0f);
    // The band covers y from 20 to 24, so 22 is dark and 30 is clear. At 48, just inside the
    // bottom edge, it must stay clear because the shadow moves away from that side.
    EXPECT_EQ (down.getPixelAt (40, 22), juce::Colours::black);
    EXPECT_EQ (down.getPixelAt (40, 30), juce::Colours::white);
    EXPECT_EQ (down.getPixelAt (40, 48), juce::Colours::white);
    EXPECT_EQ (down.getPixelAt (40, 18), juce::Colours::white); // nothing outside the clip

    // A spread of more than half the width leaves no hole at all.
    const auto full = render (0.0f, 0.0f, 25.0f);

    // The sampled points keep 4 pixels away from the edges, clear of the rounded corners. A spread
    // of 25 is more than half of both the width, 20, and the height, 15.
    for (int y = 24; y < 46; y += 3)
        for (int x = 24; x < 56; x += 3)
            EXPECT_EQ (full.getPixelAt (x, y), juce::Colours::black) << x << "," << y;

    EXPECT_EQ (full.getPixelAt (10, 10), juce::Colours::white);
}

TEST (Shadows, insetShadowOfAShapeStaysInsideTheShape)
{
    juce::Path circle;
    circle.addEllipse (20.0f, 20.0f, 40.0f, 40.0f);

    auto image = canvas (80, 80, juce::Colours::white);
    juce::Graphics g (image);
    insetShadow (g, circle, juce::Colours::black, 5.0f, 0.5f);

    // The circle spans y from 20 to 60. Moved down by 5, its lit part begins at 25 on the centre
    // line, so 23 is in the shadow, 45 is clear and 17 is outside the shape.
    EXPECT_EQ (image.getPixelAt (40, 23), juce::Colours::black); // under the top rim
    EXPECT_EQ (image.getPixelAt (40, 45), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (40, 17), juce::Colours::white); // outside the circle
}

//==============================================================================
TEST (KnobScale, ticksAndMajorsFollowThePositionsAndTheScaleSize)
{
    // The first three members are the input, the others what must come out of it.
    struct Case
    {
        int labels, count;
        bool large;
        int ticks, majors;
        float majorLength, minorLength;
    };

    // The number of ticks is (positions - 1) times the steps per interval, plus 1, with 3 steps on
    // a small scale and 10 on a large one: 10 * 3 + 1 = 31, 10 * 10 + 1 = 101, 6 * 3 + 1 = 19, and
    // 0 + 1 = 1.
    const Case cases[] {
        { 11, 0, false, 31, 11, 10.0f, 7.0f },
        { 11, 0, true, 101, 11, 14.0f, 9.0f },
        { 3, 7, false, 19, 7, 10.0f, 7.0f }, // an explicit count wins over the labels
        { 1, 0, true, 1, 1, 14.0f, 9.0f },   // one position: one tick at the start, no division by zero
    };

    const juce::Point<float> centre (300.0f, 150.0f);
    const float radius = 40.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ticks);
        juce::StringArray labels;

        for (int i = 0; i < c.labels; ++i)
            labels.add ({}); // empty labels are skipped: only ticks are drawn

        auto image = canvas();
        RecordingContext context (image);
        juce::Graphics g (context);
        drawKnobScale (g, centre, radius, labels, c.count, c.large, juce::Colours::white, nullptr);

        ASSERT_EQ (static_cast<int> (context.fills.size()), c.ticks);
        EXPECT_TRUE (context.glyphs.empty());

        const auto steps = c.large ? 10 : 3;
        int majors = 0;

        for (int i = 0; i < c.ticks; ++i)
        {
            const auto& tick = context.fills[static_cast<std::size_t> (i)];
            // Major and minor ticks are told apart by alpha alone, 0.92 against 0.6. Both sides go
            // through withAlpha, so rounding to a byte is the same for each.
            const auto major = tick.colour.getAlpha() == juce::Colours::white.withAlpha (0.92f).getAlpha();
            EXPECT_EQ (major, i % steps == 0) << i;
            EXPECT_EQ (tick.colour.getAlpha(), juce::Colours::white.withAlpha (major ? 0.92f : 0.6f).getAlpha());
            majors += major ? 1 : 0;

            // The middle of a tick sits halfway between radius + 3 and its far end,
            // clockwise from -135 degrees.
            const auto last = std::max (1, c.ticks - 1);
            // Tick 15 of 31 gives 15 / 30 * 270 - 135 = 0 degrees, straight up. With a single tick
            // the divisor is raised to 1 and the angle stays at -135.
            const auto angle = (static_cast<float> (i) / static_cast<float> (last) * 270.0f - 135.0f)
                               * juce::MathConstants<float>::pi / 180.0f;
            // A tick runs from radius + 3 to radius + length: a major one of length 10 at radius
            // 40 goes from 43 to 50, with its middle at 46.5.
            const auto mid = radius + (3.0f + (major ? c.majorLength : c.minorLength)) / 2.0f;
            const auto at = tick.bounds.getCentre();
            // The angle is measured from the vertical, so sine gives x and cosine gives y, taken
            // off because y grows downwards.
            EXPECT_NEAR (at.x, centre.x + mid * std::sin (angle), 0.02f) << i;
            EXPECT_NEAR (at.y, centre.y - mid * std::cos (angle), 0.02f) << i;
        }

        EXPECT_EQ (majors, c.majors);
    }
}

TEST (KnobScale, labelsSitOnTheirPositionsAndInfinityIsAPathFourPointsLarger)
{
    juce::StringArray labels { "0", "", "10" };
    labels.add (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")));
    const juce::Point<float> centre (400.0f, 150.0f);
    const float radius = 30.0f;

    // Keeps the width of the sign for each scale size, so that the two can be compared after the
    // loop.
    std::map<bool, float> infinityWidth;

    for (bool large : { false, true })
    {
        SCOPED_TRACE (large);
        auto image = canvas();
        RecordingContext context (image);
        juce::Graphics g (context);
        drawKnobScale (g, centre, radius, labels, 0, large, juce::Colours::white, nullptr);

        const auto labelFont = font (FontStyle::condensedSemiBold, large ? 12.0f : 10.0f, 0.0f);

        // "0" (one glyph) and "10" (two), then nothing for the empty label.
        ASSERT_EQ (context.glyphs.size(), 3u);

        // Works out where a label's first glyph must be. The position counts the empty label too,
        // so "10" is at position 2 of 0 to 3, which is 2 / 3 * 270 - 135 = 45 degrees.
        const auto expectAt = [&] (std::size_t glyph, const juce::String& text, int position)
        {
            const auto angle = (static_cast<float> (position) / 3.0f * 270.0f - 135.0f) * juce::MathConstants<float>::pi / 180.0f;
            // On a large scale, labels more than 1.6 radians from the top, a little below the
            // horizontal, are pushed further out: "0" at 135 degrees (2.36 radians) gets 18, and
            // "10" at 45 degrees (0.79) gets 13.
            const auto d = large ? (std::abs (angle) > 1.6f ? 18.0f : 13.0f) : 10.0f;
            const auto px = centre.x + (radius + 8.0f + d) * std::sin (angle);
            const auto py = centre.y - (radius + 8.0f + d) * std::cos (angle);
            // Labels are centred sideways on their position, with the baseline 4 below it.
            EXPECT_NEAR (context.glyphs[glyph].x, px - labelFont.getStringWidthFloat (text) / 2.0f, 1.0e-3f);
            EXPECT_NEAR (context.glyphs[glyph].y, py + 4.0f, 1.0e-3f);
            EXPECT_FLOAT_EQ (context.glyphs[glyph].font.getHeight(), labelFont.getHeight());
        };

        expectAt (0, "0", 0);
        expectAt (1, "10", 2);

        // The last fill is the infinity sign, centred on its label position.
        const auto& infinity = context.fills.back();
        // The sign has the last of the four positions, so its angle is the full 135 degrees, and
        // on a large scale it takes the outer distance of 18.
        const auto angle = 135.0f * juce::MathConstants<float>::pi / 180.0f;
        const auto d = large ? 18.0f : 10.0f;
        EXPECT_NEAR (infinity.bounds.getCentreX(), centre.x + (radius + 8.0f + d) * std::sin (angle), 0.05f);
        // The sign has to end above the baseline that a text label would have at this position.
        EXPECT_LT (infinity.bounds.getBottom(), centre.y - (radius + 8.0f + d) * std::cos (angle) + 4.0f);
        infinityWidth[large] = infinity.bounds.getWidth();
    }

    // Between the two scale sizes the sign grows by 16 / 12 = 1.33, more than the label font,
    // which goes from 10 to 12.
    EXPECT_NEAR (infinityWidth[true] / infinityWidth[false], 16.0f / 12.0f, 1.0e-3f);
}

TEST (KnobScale, anEraLookAddsThreeEngravingPassesBeneathTheInk)
{
    auto image = canvas();
    RecordingContext context (image);
    juce::Graphics g (context);
    const juce::Colour ink (0x80d8bf86);
    drawKnobScale (g, { 450.0f, 150.0f }, 30.0f, { "1", "7" }, 0, false, ink, &eraLook (3));

    // Four passes of 4 ticks and two labels.
    ASSERT_EQ (context.fills.size(), 16u);
    ASSERT_EQ (context.glyphs.size(), 8u);

    const juce::uint32 passColours[] { 0xcc000000u, 0xcc000000u, 0x1cffffffu };
    // The fourth offset belongs to the ink pass. It has no entry among the colours above, because
    // its ticks and labels differ in alpha and are checked after the loop.
    const float passOffsets[] { -0.7f, 0.3f, 1.0f, 0.0f };

    for (std::size_t pass = 0; pass < 4; ++pass)
    {
        SCOPED_TRACE (pass);
        // Pass n starts at fill 4n and glyph 2n, so fill 12 and glyph 6 are the first of the ink
        // pass and serve as the reference for the offsets.
        const auto& firstTick = context.fills[pass * 4];
        EXPECT_NEAR (firstTick.bounds.getCentreY() - context.fills[12].bounds.getCentreY(), passOffsets[pass], 1.0e-3f);
        EXPECT_NEAR (context.glyphs[pass * 2].y - context.glyphs[6].y, passOffsets[pass], 1.0e-3f);

        if (pass < 3)
        {
            // Engraving passes keep their own alpha on ticks and labels.
            EXPECT_EQ (firstTick.colour.getARGB(), passColours[pass]);
            // The second tick of a pass is a minor one. It must have the same colour as the major
            // tick before it, unlike in the ink pass.
            EXPECT_EQ (context.fills[pass * 4 + 1].colour.getARGB(), passColours[pass]);
            EXPECT_EQ (context.glyphs[pass * 2].colour.getARGB(), passColours[pass]);
        }
    }

    // The ink pass dims ticks (major 0.92, minor 0.6 of the ink's alpha) but not labels.
    EXPECT_EQ (context.fills[12].colour, ink.withAlpha (ink.getFloatAlpha() * 0.92f));
    EXPECT_EQ (context.fills[13].colour, ink.withAlpha (ink.getFloatAlpha() * 0.6f));
    EXPECT_EQ (context.glyphs[6].colour, ink);
}

//==============================================================================
TEST (Glyphs, theHourglassPinchesAtItsWaistSlightlyOffCentre)
{
    const auto p = hourglassPath ({ 10.0f, 20.0f, 100.0f, 40.0f });
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (10.0f, 20.0f, 100.0f, 40.0f));
    EXPECT_TRUE (p.contains (60.0f, 21.0f));
    EXPECT_TRUE (p.contains (60.0f, 59.0f));
    EXPECT_TRUE (p.contains (60.0f, 40.0f)); // the waist runs from x 56 to 64
    // Both points are within the bounds but 2 beyond either end of the waist, so a plain rectangle
    // would fail here.
    EXPECT_FALSE (p.contains (54.0f, 40.0f));
    EXPECT_FALSE (p.contains (66.0f, 40.0f));
}

TEST (Glyphs, fillRadialPaintsExactlyTheGivenStops)
{
    auto image = canvas (100, 100);
    juce::Graphics g (image);
    juce::Path all;
    all.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
    fillRadial (g, all, { 50.0f, 50.0f }, 40.0f,
                { { 0.0, juce::Colour (0xffff0000) }, { 0.5, juce::Colour (0xff00ff00) }, { 1.0, juce::Colour (0xff0000ff) } });

    // Pixel centres lie half a pixel off the gradient's centre.
    EXPECT_NEAR (image.getPixelAt (50, 50).getGreen(), 0, 8);
    // This pixel's centre is about 0.7 from the middle of a gradient with radius 40. That is
    // nearly 2 percent of the way out and 4 percent of the way to green, so red is already
    // slightly below 0xff.
    EXPECT_EQ (image.getPixelAt (50, 50).getRed(), 0xf7);
    // The centre of pixel 70 is 20.5 out, just past the middle stop at 20, so it is almost pure
    // green. Pixel 95 lies beyond the radius, where the last stop continues unchanged.
    EXPECT_NEAR (image.getPixelAt (70, 50).getGreen(), 0xff, 8);
    EXPECT_EQ (image.getPixelAt (95, 50), juce::Colour (0xff0000ff));

    fillRadial (g, all, { 50.0f, 50.0f }, 40.0f, {}); // no stops: nothing drawn, no fault
    EXPECT_EQ (image.getPixelAt (50, 50).getRed(), 0xf7);
}

TEST (Glyphs, theLitLensIsWarmAndBrightAndTheDarkLensIsDim)
{
    auto image = canvas (100, 60, juce::Colours::black);
    juce::Graphics g (image);
    drawLensKey (g, { 10.0f, 10.0f, 30.0f, 20.0f }, true);
    drawLensKey (g, { 60.0f, 10.0f, 30.0f, 20.0f }, false);

    // Each lens centre shows its first gradient stop (slightly above the middle).
    const auto lit = image.getPixelAt (25, 17);
    const auto dark = image.getPixelAt (75, 17);
    EXPECT_NEAR (lit.getRed(), 0xf6, 3);
    EXPECT_NEAR (lit.getBlue(), 0xe4, 3);
    EXPECT_LT (dark.getPerceivedBrightness(), 0.6f);
    // The pixel is just left of the lens rectangle, which starts at x = 10: the rim is drawn
    // around the given area, not inside it.
    EXPECT_EQ (image.getPixelAt (9, 20), juce::Colour (0xffb9b9b5)); // the rim
}

TEST (Glyphs, aKeyChannelCastsItsShadowAwayFromTheLight)
{
    // Compares the brightness on both sides of the channel at mid height. The white canvas makes
    // the shadow the only thing that can darken those two pixels.
    const auto shadowSides = [] (juce::Rectangle<float> r)
    {
        auto image = canvas (900, 300, juce::Colours::white);
        juce::Graphics g (image);
        drawKeyChannel (g, r);
        const auto y = static_cast<int> (r.getCentreY());
        // The two samples mirror each other: the left pixel covers 3 to 4 outside the left edge,
        // the right one 3 to 4 outside the right edge, so an even shadow gives a difference of 0.
        const auto left = image.getPixelAt (static_cast<int> (r.getX()) - 4, y).getBrightness();
        const auto right = image.getPixelAt (static_cast<int> (r.getRight()) + 3, y).getBrightness();
        const auto inside = image.getPixelAt (static_cast<int> (r.getCentreX()), y);
        EXPECT_LT (inside.getBrightness(), 0.1f);
        return right - left; // negative: darker on the right
    };

    // The light stands at x = 330, the centre of the box at 315. A box to its right, centred at
    // 715, is darker on the right; one to its left, centred at 75, is darker on the left.
    EXPECT_LT (shadowSides ({ 700.0f, 100.0f, 30.0f, 120.0f }), -0.02f);
    EXPECT_GT (shadowSides ({ 60.0f, 100.0f, 30.0f, 120.0f }), 0.02f);
    EXPECT_NEAR (shadowSides ({ 315.0f, 100.0f, 30.0f, 120.0f }), 0.0f, 0.01f);
    EXPECT_NEAR (shadowSides ({ 315.0f, -130.0f, 30.0f, 120.0f }), 0.0f, 0.01f); // centred on the light
}

TEST (Captions, aStripCaptionEngravesAboveOrBelowByThePanel)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        const auto& look = stripLook (era);
        auto image = canvas();
        RecordingContext context (image);
        juce::Graphics g (context);
        stripCaption (g, "MIX", 100.0f, 50.0f, look);

        // Three letters in two passes: glyphs 0 to 2 are the engraving and 3 to 5 the ink, which
        // is drawn last and lies on top.
        ASSERT_EQ (context.glyphs.size(), 6u);
        EXPECT_EQ (context.glyphs[0].colour, look.engrave);
        EXPECT_EQ (context.glyphs[3].colour, look.ink);
        // The sign of the look's offset decides the side: negative puts the engraving above the
        // ink, positive below it.
        EXPECT_NEAR (context.glyphs[0].y - context.glyphs[3].y, look.engraveOffset, 1.0e-3f);
        EXPECT_NEAR (context.glyphs[3].x, 100.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (context.glyphs[3].font.getHeight(), font (FontStyle::condensedSemiBold, 11.0f, 0.06f).getHeight());
        EXPECT_FLOAT_EQ (context.glyphs[3].font.getExtraKerningFactor(), font (FontStyle::condensedSemiBold, 11.0f, 0.06f).getExtraKerningFactor());
    }
}

TEST (Captions, aPanelScrewIsLitFromTheUpperLeft)
{
    auto image = canvas (40, 40, juce::Colour (0xff808080));
    juce::Graphics g (image);
    stripScrew (g, 10.0f, 10.0f);

    const auto upperLeft = image.getPixelAt (14, 14).getBrightness();
    const auto lowerRight = image.getPixelAt (19, 19).getBrightness();
    // The two pixels lie on the diagonal through the head. The flat grey ground would give a
    // difference of 0, so the margin of 0.3 can come only from the shading.
    EXPECT_GT (upperLeft, lowerRight + 0.3f);
    // The grey ground has a brightness of 0x80 / 0xff = 0.502, just above the limit, so a pixel
    // that was left undrawn would fail.
    EXPECT_LT (image.getPixelAt (10, 20).getBrightness(), 0.5f); // the dark ring
}
} // namespace
