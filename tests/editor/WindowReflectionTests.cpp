// The baked window reflection: where it lightens and darkens, how far down
// it reaches, and the images it must leave alone.

#include "editor/WindowReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The image is built uncleared because clear() then overwrites every pixel. Equal red, green and
// blue make a warm tint show up as a difference between the channels.
juce::Image grey (int width, int height, juce::uint8 level = 100, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, width, height, false);
    image.clear (image.getBounds(), juce::Colour (level, level, level));
    return image;
}

TEST (WindowReflection, lightensTheTwoBandsWarmlyAndDarkensTheLeftAtFullStrengthInTheTopRow)
{
    auto image = grey (1000, 4);
    torva::editor::applyWindowReflection (image, -1);

    struct Case
    {
        int column;
        int red; // expected 8-bit red channel of the top row
    };

    // Top row of four: rowFactor 0.75 + 0.25 × (1 - 0.5 / 4). Left end: M = 0.42 × (-0.06 × 0.9995) darkens;
    // band centres: M = 0.42 × (0.2 × rowFactor + shade), lightens.
    const auto expectRed = [] (int column, double highlight) {
        // With u taken at the pixel's centre, column 0 gives m of about -0.025 and red 97, column
        // 730 about 0.091 and 114, column 910 about 0.131 and 120. A positive m moves red towards
        // 255, a negative one scales it towards 0.
        const auto u = (column + 0.5) / 1000.0;
        auto shade = -0.06 * (1.0 - u);
        if (u >= 0.3)
            shade += 0.08 * std::pow (std::min ((u - 0.3) / 0.7, 1.0), 1.5);
        const auto m = 0.42 * (highlight * (0.75 + 0.25 * (1.0 - 0.5 / 4.0)) + shade);
        const auto r = 100.0 / 255.0;
        return static_cast<int> (std::lround ((m > 0 ? 1.0 - (1.0 - r) * (1.0 - m) : r * (1.0 + m)) * 255.0));
    };

    const Case cases[] { { 0, expectRed (0, 0.0) }, { 730, expectRed (730, 0.2) }, { 910, expectRed (910, 0.26) } };

    for (const auto& c : cases)
        EXPECT_NEAR (image.getPixelAt (c.column, 0).getRed(), c.red, 1) << c.column;

    const auto band = image.getPixelAt (910, 0);
    EXPECT_GT (band.getRed(), 100);
    EXPECT_GT (band.getRed(), band.getBlue()) << "the light is warm";
    EXPECT_LT (image.getPixelAt (0, 0).getRed(), 100);

    // The bands fade downwards.
    EXPECT_GT (image.getPixelAt (910, 0).getRed(), image.getPixelAt (910, 3).getRed());
}

TEST (WindowReflection, touchesOnlyTheGivenRowsAndLeavesEmptyRequestsAlone)
{
    auto image = grey (200, 10);
    // A row count of 4 covers rows 0 to 3, so row 3 is the last that may change and row 4 the
    // first that must not.
    torva::editor::applyWindowReflection (image, 4);
    EXPECT_NE (image.getPixelAt (180, 3), juce::Colour (100, 100, 100));
    EXPECT_EQ (image.getPixelAt (180, 4), juce::Colour (100, 100, 100));

    auto untouched = grey (50, 5);
    torva::editor::applyWindowReflection (untouched, 0);
    EXPECT_EQ (untouched.getPixelAt (45, 0), juce::Colour (100, 100, 100));

    // A fully transparent pixel has to stay zero in all four channels, so the light may add
    // neither colour nor alpha to it.
    auto transparent = juce::Image (juce::Image::ARGB, 50, 5, true);
    torva::editor::applyWindowReflection (transparent, -1);
    EXPECT_EQ (transparent.getPixelAt (45, 0).getARGB(), 0u);

    juce::Image null;
    torva::editor::applyWindowReflection (null, -1);
    EXPECT_FALSE (null.isValid());

    // A single-channel image keeps only alpha, so the pixel is compared with its own earlier value
    // rather than with the grey. The 99 rows asked for also exceed the height of 5.
    auto mask = grey (50, 5, 100, juce::Image::SingleChannel);
    const auto before = mask.getPixelAt (45, 0);
    torva::editor::applyWindowReflection (mask, 99);
    EXPECT_EQ (mask.getPixelAt (45, 0), before);
}
} // namespace
