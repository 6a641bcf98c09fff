/*
 * Checks the printed texts of the plate, where and in which colour they are drawn, and how the
 * worn mask fades them. The text cases compare strings. The drawing cases print through a
 * RecordingContext and pick glyphs out by colour and position, which checks the layout without
 * reading pixels. The wear cases recompute the expected alpha from the same mask that wearLayer
 * uses.
 */
#include "ui/PlateLegends.h"

#include "ui/RecordingContext.h"
#include "ui/Realism.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace torva::ui;
using namespace torva::ui::plate;

// A plain char string would be taken byte by byte, so the two bytes of a middle dot would turn
// into two characters.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Gives the number of glyphs a text should draw: SERIAL No. 052-0007 has 6 + 3 + 8 = 17.
int nonSpaceCount (const juce::String& text) { return text.removeCharacters (" ").length(); }

TEST (PlateTag, printsTheSerialZeroPaddedToFourDigitsAndUnitTwoAsTheSecondUnit)
{
    struct Case
    {
        int unit, serial;
        const char* expected;
    };

    // Four digits are a minimum, not a limit: 7 becomes 0007 but 12345 keeps all five. Unit 2
    // prints 0002 whatever its serial is.
    const Case cases[] {
        { 1, 7, "SERIAL No. 052-0007" },    { 1, 412, "SERIAL No. 052-0412" },
        { 1, 1967, "SERIAL No. 052-1967" }, { 1, 0, "SERIAL No. 052-0000" },
        { 1, 12345, "SERIAL No. 052-12345" }, { 2, 412, "SERIAL No. 052-0002" },
        { 2, 9999, "SERIAL No. 052-0002" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.serial);
        EXPECT_EQ (serialText ({ 1, c.unit, 0, c.serial }), c.expected);
    }
}

TEST (PlateTag, eraLinesFollowTheEraAndClampOutOfRangeEras)
{
    struct Case
    {
        int era;
        const char* expected;
    };

    // The space after each middle dot also ends the hex escape; a digit or a letter from A to F
    // right behind it would be read as part of the number.
    const Case cases[] { { -3, "REV A \xc2\xb7 EST. 1967" }, { 0, "REV A \xc2\xb7 EST. 1967" },
                         { 1, "REV D (LN) \xc2\xb7 EST. 1970" }, { 2, "REV F \xc2\xb7 EST. 1973" },
                         { 3, "AE \xc2\xb7 EST. 2026" }, { 12, "AE \xc2\xb7 EST. 2026" } };

    for (const auto& c : cases)
        EXPECT_EQ (eraLine (c.era), utf8 (c.expected)) << c.era;
}

TEST (PlateTitle, namesTheEraAndOnUnitTwoItsSeriesOrParallelMode)
{
    struct Case
    {
        int era, unit, dualMode;
        const char* expected;
    };

    // Only dual mode 1 reads SERIES; 0 and 2 both read PARALLEL. Unit 1 shows neither the mode nor
    // a unit number, even with dual mode 1.
    const Case cases[] {
        { 0, 1, 1, "REV. A \xc2\xb7 ZAVEREDUDI" },
        { 2, 2, 1, "UNIT 2 \xc2\xb7 REV. F \xc2\xb7 SILVER PANEL \xc2\xb7 SERIES" },
        { 2, 2, 0, "UNIT 2 \xc2\xb7 REV. F \xc2\xb7 SILVER PANEL \xc2\xb7 PARALLEL" },
        { 3, 2, 2, "UNIT 2 \xc2\xb7 AE \xc2\xb7 HERITAGE \xc2\xb7 PARALLEL" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eraTitle ({ c.era, c.unit, c.dualMode, 412 }), utf8 (c.expected));
}

//==============================================================================
TEST (PlateTag, printsSidewaysOnTheTagWithItsShadowPassShiftedByTheEraRule)
{
    struct Case
    {
        int era;
        juce::uint32 shadow;
        float shift; // towards the tag's bottom edge in the text's own frame
    };

    // Dark shadows shift by -1 and light ones by 1. The first byte of each colour is its alpha, so
    // era 2 has an opaque shadow and the others are translucent.
    const Case cases[] { { 0, 0x66000000, -1.0f }, { 1, 0x8fffffff, 1.0f }, { 2, 0xff000000, -1.0f },
                         { 3, 0x4fffffff, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.era);
        const PlateSpec spec { c.era, 1, 0, 7 };
        juce::Image image (juce::Image::ARGB, 60, 300, true);
        torva::test::RecordingContext context (image);
        {
            juce::Graphics g (context);
            paintSerialTag (g, spec);
        }

        const auto ink = eraLook (c.era).tagInk;
        std::vector<torva::test::RecordingContext::Glyph> inkGlyphs, shadowGlyphs;

        // Sorting by colour keeps the drawing order within each list, so entry i of one list can
        // be paired with entry i of the other.
        for (const auto& glyph : context.glyphs)
        {
            if (glyph.colour == ink)
                inkGlyphs.push_back (glyph);
            else if (glyph.colour == juce::Colour (c.shadow))
                shadowGlyphs.push_back (glyph);
        }

        // The era line, then the serial, both in the full ink (small print
        // needs it to stay readable); spaces draw no glyph.
        const auto eraGlyphs = nonSpaceCount (eraLine (spec.era));
        // Era 0 expects 13 glyphs for its era line and 17 for the serial, 30 in all, so the serial
        // starts at index 13.
        ASSERT_EQ (static_cast<int> (inkGlyphs.size()), eraGlyphs + nonSpaceCount (serialText (spec)));
        // Has to stop the test on a mismatch, because the loop below indexes the shadows with the
        // ink's index.
        ASSERT_EQ (shadowGlyphs.size(), inkGlyphs.size());

        // The recorder sees glyph origins in the text's own frame, before the
        // context's rotation; map them onto the plate.
        const auto sideways = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 17.0f, 156.0f);
        const auto onPlate = [&sideways] (const torva::test::RecordingContext::Glyph& glyph)
        { return juce::Point<float> (glyph.x, glyph.y).transformedBy (sideways); };

        // The order check skips index 0 and the first serial glyph, since that one starts a new
        // line at the bottom and has no earlier letter to follow.
        for (std::size_t i = 0; i < inkGlyphs.size(); ++i)
        {
            const auto p = onPlate (inkGlyphs[i]);
            // On the strip and reading bottom to top.
            EXPECT_GT (p.x, 4.0f);
            EXPECT_LT (p.x, 30.0f);
            EXPECT_GT (p.y, 72.0f);
            EXPECT_LT (p.y, 222.0f);

            // Each line reads upwards from its first letter, and both keep
            // clear of the rivet below and the hourglass above.
            if (i > 0 && i != static_cast<std::size_t> (eraGlyphs))
            {
                EXPECT_LT (p.y, onPlate (inkGlyphs[i - 1]).y);
            }
            EXPECT_LT (p.y, 212.0f);
            EXPECT_GT (p.y, 106.0f);

            // A shift of d in the text's frame moves the print d to the right.
            const auto shadow = onPlate (shadowGlyphs[i]);
            EXPECT_NEAR (shadow.x - p.x, c.shift, 1.0e-3f);
            EXPECT_NEAR (shadow.y, p.y, 1.0e-3f);
        }
    }
}

TEST (PlateLegends, bandCaptionsOfTheFirstEraMoveIntoTheBandInOffWhite)
{
    struct Case
    {
        int era;
        float shift;
        juce::uint32 ink;
    };

    const Case cases[] { { 0, 7.0f, 0xfff4f1e8 },
                         { 1, 0.0f, eraLook (1).ink.getARGB() },
                         { 2, 0.0f, eraLook (2).ink.getARGB() },
                         { 3, 0.0f, eraLook (3).ink.getARGB() } };

    // Used to measure the captions, so it has to match the font that printLegends gives them;
    // otherwise the expected left edge would be wrong.
    const auto large = font (FontStyle::condensedSemiBold, 12.5f, 0.09f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.era);
        juce::Image image (juce::Image::ARGB, 900, 293, true);
        torva::test::RecordingContext context (image);
        {
            juce::Graphics g (context);
            printLegends (g, { c.era, 1, 0, 412 });
        }

        struct Caption
        {
            float centre, lo, hi;
            const char* text;
        };

        // The shift moves the captions towards each other: in the first era RATIO is centred at
        // 476 + 7 = 483 and METER at 740 - 7 = 733.
        for (const auto& caption : { Caption { 476.0f + c.shift, 430.0f, 560.0f, "RATIO" },
                                     Caption { 740.0f - c.shift, 680.0f, 800.0f, "METER" } })
        {
            SCOPED_TRACE (caption.text);
            float first = 1.0e9f;
            int count = 0;

            for (const auto& glyph : context.glyphs)
            {
                // Colour and window together single out one caption, since the recorder also holds
                // the glyphs of the other legends.
                if (glyph.colour.getARGB() == c.ink && glyph.y > 44.0f && glyph.y < 60.0f && glyph.x > caption.lo
                    && glyph.x < caption.hi)
                {
                    first = std::min (first, glyph.x);
                    ++count;
                }
            }

            EXPECT_EQ (count, 5);
            // The leftmost origin is the centre less half the width: a caption 50 units wide and
            // centred at 483 would start at 458.
            EXPECT_NEAR (first, caption.centre - large.getStringWidthFloat (caption.text) / 2.0f, 1.0e-3f);
        }
    }
}

TEST (PlateLegends, printTheModelCaptionWithItsMiddleDotAsOneCharacter)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        juce::Image image (juce::Image::ARGB, 900, 293, true);
        torva::test::RecordingContext context (image);
        {
            juce::Graphics g (context);
            printLegends (g, { era, 1, 0, 412 });
        }

        int captionGlyphs = 0;

        for (const auto& glyph : context.glyphs)
            if (glyph.colour == eraLook (era).ink && glyph.x >= 91.0f && glyph.x < 400.0f && glyph.y > 250.0f
                && glyph.y < 262.0f)
                ++captionGlyphs;

        // Expects 5 + 1 + 5 + 2 = 13 glyphs; a dot split into its two bytes would make 14.
        EXPECT_EQ (captionGlyphs, nonSpaceCount (utf8 ("TORVA \xc2\xb7 MODEL 52")));
    }
}

//==============================================================================
TEST (PlateWear, fadesEveryPixelByTheMaskAtItsPlatePositionAndKeepsItsColour)
{
    const auto& mask = realism::wornMask();
    // The three channels differ, so a swapped or unevenly faded channel shows up.
    const juce::Colour ink (0xffc08040);

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto layer = realism::blankImage (static_cast<int> (std::lround (900.0f * scale)),
                                          static_cast<int> (std::lround (293.0f * scale)));
        // Opaque ink on the left, half-transparent ink in the middle, nothing
        // on the right.
        layer.clear ({ 0, 0, layer.getWidth() / 3, layer.getHeight() }, ink);
        layer.clear ({ layer.getWidth() / 3, 0, layer.getWidth() / 3, layer.getHeight() }, ink.withAlpha ((juce::uint8) 128));
        wearLayer (layer, scale);

        // Neither 7 nor 5 shares a factor with 96, so the samples drift across the mask and do not
        // meet the same cells in every repeat.
        for (int y = 0; y < layer.getHeight(); y += 7)
        {
            for (int x = 0; x < layer.getWidth(); x += 5)
            {
                // Turns the pixel back into plate units before wrapping: x 150 at scale 1.5 is
                // plate position 100, which is mask column 4.
                const auto column = static_cast<int> (std::floor (static_cast<float> (x) / scale)) % 96;
                const auto row = static_cast<int> (std::floor (static_cast<float> (y) / scale)) % 96;
                const auto m = static_cast<double> (mask.at (column, row));
                const auto pixel = layer.getPixelAt (x, y);

                if (x >= 2 * (layer.getWidth() / 3))
                {
                    ASSERT_EQ (pixel.getAlpha(), 0) << x << "," << y;
                    continue;
                }

                const auto before = x < layer.getWidth() / 3 ? 255.0 : 128.0;
                // The mask value is a factor on the alpha. The slack below divides by the result,
                // so a sampled pixel with ink must not fade to 0.
                ASSERT_EQ (pixel.getAlpha(), std::lround (before * m)) << x << "," << y;
                // Premultiplied storage loses a little of the colour at low
                // alpha: at most 255 / alpha per storing, and the
                // half-transparent ink was stored twice.
                const auto slack = 255 / pixel.getAlpha() + 1 + (before < 255.0 ? 255 / 128 : 0);
                EXPECT_NEAR (pixel.getRed(), ink.getRed(), slack);
                EXPECT_NEAR (pixel.getGreen(), ink.getGreen(), slack);
                EXPECT_NEAR (pixel.getBlue(), ink.getBlue(), slack);
            }
        }

        // The pattern repeats every 96 plate units at every scale.
        for (const int px : { 10, 50, 90 })
        {
            // At scale 1.5 a repeat is 144 pixels, so px 10 compares x 15 with x 159. Both points
            // of each pair lie in the opaque third, so their alpha was equal before wearing.
            const auto a = layer.getPixelAt (static_cast<int> (static_cast<float> (px) * scale), 20);
            const auto b = layer.getPixelAt (static_cast<int> (static_cast<float> (px + 96) * scale), 20);
            EXPECT_EQ (a.getAlpha(), b.getAlpha()) << px;
        }
    }
}

TEST (PlateWear, rubsOffTheLegendsButNeverAddsInk)
{
    const PlateSpec spec { 1, 1, 0, 412 };
    const auto worn = renderLegendLayer (1.0f, spec);

    // The same legends without the mask, as the upper bound for each pixel of the worn layer.
    auto clean = realism::blankImage (900, 293);
    {
        juce::Graphics g (clean);
        printLegends (g, spec);
    }

    ASSERT_EQ (worn.getWidth(), 900);
    ASSERT_EQ (worn.getHeight(), 293);

    int inked = 0, faded = 0;

    for (int y = 0; y < 293; ++y)
    {
        for (int x = 0; x < 900; ++x)
        {
            const auto a = clean.getPixelAt (x, y).getAlpha();
            const auto b = worn.getPixelAt (x, y).getAlpha();
            ASSERT_LE (b, a) << x << "," << y;

            // Faint edge pixels are left out, because rounding can hide a small loss of alpha
            // there.
            if (a > 100)
            {
                ++inked;
                faded += b < a ? 1 : 0;
            }
        }
    }

    EXPECT_GT (inked, 1000);
    // Asks for only a quarter, since the mask may leave ink at full strength in places.
    EXPECT_GT (faded, inked / 4);
}

TEST (PlateWear, leavesAnImageAloneForAScaleThatCannotAddressTheMask)
{
    // A pixel's mask cell comes from dividing by the scale: 0 gives no position, a negative scale
    // gives negative cells, NaN cannot be turned into an index, and infinity would put every pixel
    // on cell 0.
    for (const auto scale : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity() })
    {
        auto layer = realism::blankImage (20, 20);
        layer.clear (layer.getBounds(), juce::Colours::white);
        wearLayer (layer, scale);
        EXPECT_EQ (layer.getPixelAt (5, 5).getAlpha(), 255);
    }
}
} // namespace
