/*
 * Checks the plate painter at two levels: the arithmetic behind its shadow offsets and alpha
 * values, and the finished picture. The picture tests either draw into a plain image through
 * renderPlate and compare pixels, or draw through a RecordingContext and count the fills that
 * reached the renderer. Both ways lay the plate out as 900 by 293 units, so at scale 1 a pixel
 * position is also a plate position.
 */
#include "ui/PlateSurface.h"

#include "ui/RecordingContext.h"
#include "ui/Realism.h"
#include "ui/SamePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace
{
using torva::test::samePixels;
using namespace torva::ui;
using namespace torva::ui::plate;

// The transform lets paintPlate draw in plate units while the image grows with the scale, to 1800
// by 586 at scale 2. paintPlate also gets the scale as an argument, and the two must agree.
juce::Image renderPlate (int era, float scale = 1.0f)
{
    auto image = realism::blankImage (static_cast<int> (std::lround (900.0f * scale)),
                                      static_cast<int> (std::lround (293.0f * scale)));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paintPlate (g, scale, { era, 1, 0, 412 });
    return image;
}

TEST (PlateLight, castsShadowsAwayFromTheLightLongerWithDistance)
{
    // The first two offsets point away from (330, -70): the tag lies (-313, 217) from there, the
    // same direction as (-2.519, 1.746). The third centre is that very point, where no direction
    // exists, so a fixed drop of 1.6 is expected instead.
    struct Case
    {
        juce::Point<float> centre, offset;
    };

    // The tag and the lamp lens; an object under the light casts straight down.
    const Case cases[] { { { 17.0f, 147.0f }, { -2.519f, 1.746f } },
                         { { 825.0f, 42.0f }, { 3.464f, 0.784f } },
                         { { 330.0f, -70.0f }, { 0.0f, 1.6f } } };

    for (const auto& c : cases)
    {
        const auto o = lightOffset (c.centre);
        EXPECT_NEAR (o.x, c.offset.x, 1.0e-3f) << c.centre.toString();
        EXPECT_NEAR (o.y, c.offset.y, 1.0e-3f) << c.centre.toString();
    }
}

TEST (PlateColours, alphasRoundToTheNearestStepAndStayInRange)
{
    struct Case
    {
        double a;
        int alpha;
    };

    // 0.38 × 255 is 96.9 and gives 97; 0.5 × 255 is 127.5 and goes up to 128. NaN has to be caught
    // before the conversion to an integer, which C++ leaves undefined.
    const Case cases[] { { 0.38, 97 }, { 0.5, 128 }, { 0.0, 0 }, { -0.2, 0 }, { 1.0, 255 }, { 3.0, 255 },
                         { std::numeric_limits<double>::quiet_NaN(), 0 } };

    for (const auto& c : cases)
    {
        const auto colour = rgbWithAlpha (0xff2a10, c.a);
        EXPECT_EQ (colour.getAlpha(), c.alpha) << c.a;
        // The colour channels must survive even at alpha 0, where nothing would be visible.
        EXPECT_EQ (colour.getARGB() & 0xffffffu, 0xff2a10u);
    }

    struct TimesCase
    {
        juce::uint32 colour;
        double k;
        int alpha;
    };

    // The factor works on the alpha the colour already has: 143 × 0.85 is 121.55, hence 122, and
    // 128 × 3 is held at 255.
    const TimesCase times[] { { 0xfff4f1e8, 0.9, 230 }, { 0x8fffffff, 0.85, 122 }, { 0x80000000, 3.0, 255 },
                              { 0xff000000, -1.0, 0 } };

    for (const auto& c : times)
        EXPECT_EQ (alphaTimes (juce::Colour (c.colour), c.k).getAlpha(), c.alpha) << c.k;
}

//==============================================================================
TEST (PlateSurface, rendersTheSamePlateEveryTime)
{
    for (const int era : { 0, 3 })
    {
        SCOPED_TRACE (era);
        // Both renders run in one process, so state carried over from the first paint would show
        // up in the second.
        const auto first = renderPlate (era);
        const auto second = renderPlate (era);
        EXPECT_TRUE (samePixels (first, second));
    }
}

TEST (PlateSurface, onlyTheFirstEraCarriesTheBlueBand)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        const auto image = renderPlate (era);

        // Inside the band, clear of any print (the meter covers it on the
        // faceplate), and outside it beside the input knob.
        for (const auto& [x, y, inBand] : { std::tuple { 600, 150, true }, { 620, 40, true }, { 180, 40, false } })
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto blueOverRed = static_cast<int> (pixel.getBlue()) - static_cast<int> (pixel.getRed());

            // The gap between the limits of 80 and 40 keeps shading and grain from deciding the
            // result. The third point must stay below 40 in era 0 too, which shows that the band
            // ends.
            if (era == 0 && inBand)
                EXPECT_GT (blueOverRed, 80) << x << "," << y;
            else
                EXPECT_LT (blueOverRed, 40) << x << "," << y;
        }
    }
}

TEST (PlateSurface, laysNinetyEightLightAndNinetySevenDarkHairlinesOnThePlate)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        juce::Image image (juce::Image::ARGB, 900, 293, true);
        torva::test::RecordingContext context (image);
        {
            // The scale is 1 and no transform is added, so the recorded bounds can be compared
            // exactly in plate units.
            juce::Graphics g (context);
            paintPlate (g, 1.0f, { era, 1, 0, 412 });
        }

        // The expected colours go through the same rounding as painted ones, since they are
        // matched exactly below. A grain of 1 would give alphas of 8 and 12.
        const auto grain = static_cast<double> (eraLook (era).grain);
        const auto light = rgbWithAlpha (0xffffff, 0.031 * grain);
        const auto dark = rgbWithAlpha (0x000000, 0.047 * grain);
        int lightLines = 0, darkLines = 0;

        for (const auto& fill : context.fills)
        {
            // Keeps flat fills of full width and one unit height that start in rows 0 to 291; a
            // line on the last row, 292, does not count.
            if (fill.gradient || fill.bounds.getWidth() != 900.0f || fill.bounds.getHeight() != 1.0f
                || fill.bounds.getY() < 0.0f || fill.bounds.getY() >= 292.0f)
                continue;

            lightLines += fill.colour == light ? 1 : 0;
            darkLines += fill.colour == dark ? 1 : 0;
        }

        EXPECT_EQ (lightLines, 98);
        EXPECT_EQ (darkLines, 97);
    }
}

TEST (PlateSurface, keepsItsPictureAcrossDisplayScales)
{
    // Rendered at twice the density and averaged back down, the plate is the
    // same picture: nothing is placed by pixel rather than by plate unit.
    const auto once = renderPlate (2, 1.0f);
    const auto twice = renderPlate (2, 2.0f);
    ASSERT_EQ (twice.getWidth(), 1800);
    ASSERT_EQ (twice.getHeight(), 586);

    double totalError = 0.0;
    int samples = 0;

    for (int y = 2; y < 290; y += 3)
    {
        for (int x = 2; x < 898; x += 3)
        {
            double sum = 0.0;
            // Pixel (x, y) at scale 1 covers the block from (2x, 2y) to (2x + 1, 2y + 1) at scale
            // 2.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += static_cast<double> (twice.getPixelAt (2 * x + dx, 2 * y + dy).getBrightness());

            totalError += std::abs (sum / 4.0 - static_cast<double> (once.getPixelAt (x, y).getBrightness()));
            ++samples;
        }
    }

    // The limit applies to the mean over all samples, so single edges may antialias differently.
    EXPECT_LT (totalError / samples, 0.02);
}
} // namespace
