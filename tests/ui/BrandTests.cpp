/*
 * Checks the logo outlines as geometry, without drawing them: their bounds, fill rule and which
 * points they contain, and that the outline table's counts add up. The placed copies take a
 * position and a height, where 256 stands for the logo's original size and 86 for the wordmark's.
 */
#include "ui/Brand.h"
#include "ui/BrandOutline.h"

#include <gtest/gtest.h>

namespace
{
using namespace torva::ui;

TEST (Brand, scaledCopiesAtTheReferenceSizeAreTheOriginals)
{
    // The comparison is exact, so a scale of 1 with no offset may not disturb a single coordinate.
    EXPECT_TRUE (brand::horizontalAt (0.0f, 0.0f, 256.0f) == brand::horizontal());
    EXPECT_TRUE (brand::wordmarkAt (0.0f, 0.0f, 86.0f) == brand::wordmark());
    EXPECT_FALSE (brand::horizontal().isUsingNonZeroWinding());
    EXPECT_FALSE (brand::wordmark().isUsingNonZeroWinding());
    // A juce::Path starts with non-zero winding, so a copy has to take the even-odd setting along.
    EXPECT_FALSE (brand::horizontalAt (3.0f, 4.0f, 26.0f).isUsingNonZeroWinding());
}

TEST (Brand, theLogoKeepsItsProportionsWhereverItIsPlaced)
{
    const auto logo = brand::horizontal().getBounds();
    EXPECT_EQ (logo.getX(), 0.0f);
    EXPECT_EQ (logo.getY(), 0.0f);
    EXPECT_EQ (logo.getHeight(), 256.0f);
    EXPECT_NEAR (logo.getRight(), 352.0f + 698.0f, 1.0f);

    // The wordmark's capitals from y 86 to 171 beside the mark; round letters
    // overshoot by about a unit.
    const auto word = brand::wordmark().getBounds();
    EXPECT_NEAR (word.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (word.getY(), 0.0f, 1.5f);
    EXPECT_NEAR (word.getBottom(), 85.0f, 2.0f);
    EXPECT_NEAR (word.getWidth(), 698.0f, 0.01f);

    struct Case
    {
        float x, y, h;
    };

    for (const auto& c : { Case { 20.0f, 14.0f, 26.0f }, Case { -5.0f, 100.0f, 60.0f } })
    {
        SCOPED_TRACE (c.h);
        const auto placed = brand::horizontalAt (c.x, c.y, c.h).getBounds();
        EXPECT_NEAR (placed.getX(), c.x, 1.0e-4f);
        EXPECT_NEAR (placed.getY(), c.y, 1.0e-4f);
        EXPECT_NEAR (placed.getHeight(), c.h, 1.0e-4f);
        // At height 26 the logo of about 1050 units comes out near 1050 * 26 / 256 = 106.6 wide.
        EXPECT_NEAR (placed.getWidth(), logo.getWidth() * c.h / 256.0f, 1.0e-3f);

        const auto small = brand::wordmarkAt (c.x, c.y, c.h).getBounds();
        EXPECT_NEAR (small.getX(), c.x, 1.0e-4f);
        // The divisor is the nominal 86, not the measured height of about 85, so 26 gives 698 * 26
        // / 86, about 211.
        EXPECT_NEAR (small.getWidth(), word.getWidth() * c.h / 86.0f, 1.0e-3f);
    }
}

TEST (Brand, countersStayOpenUnderTheEvenOddRule)
{
    const auto& logo = brand::horizontal();
    EXPECT_TRUE (logo.contains (30.0f, 128.0f));   // the mark's ring
    EXPECT_FALSE (logo.contains (128.0f, 128.0f)); // its counter
    EXPECT_FALSE (logo.contains (300.0f, 128.0f)); // the gap before the name

    // The first letter is round: filled at its left stroke, open in its middle.
    const auto& word = brand::wordmark();
    EXPECT_TRUE (word.contains (4.0f, 42.0f));
    EXPECT_FALSE (word.contains (24.0f, 42.0f));
}

TEST (Brand, theOutlineTableIsConsistent)
{
    int total = 0;

    for (int c = 0; c < brand::detail::wordmarkContourCount; ++c)
    {
        // A contour needs three points to enclose an area.
        EXPECT_GE (brand::detail::wordmarkContourSizes[c], 3);
        total += brand::detail::wordmarkContourSizes[c];
    }

    // Code that walks the points contour by contour would stop short or run past the table if
    // these differed.
    EXPECT_EQ (total, brand::detail::wordmarkPointCount);
}
} // namespace
