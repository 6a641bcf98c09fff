/*
 * Checks the embedded font data and the fonts built from it, working upwards from raw bytes. The
 * resource list is first compared with the font files on disk, which needs the source directory
 * variable, and the later tests work from the embedded data alone. Two tables of expected rows
 * drive the broad checks: one pairs resource names with file names, the other pairs styles with
 * the face and metrics they must give. The remaining tests cover letter spacing, shrinking to a
 * width, and what comes back for unusable sizes, styles and bytes.
 */
#include "ui/Theme.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
using torva::ui::FontStyle;

// The variable names a directory whose sibling holds the font files: "/a/tests" leads to
// "/a/resources".
juce::File resourceFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TORVA_TEST_SOURCE_DIR", {}))
        .getParentDirectory()
        .getChildFile ("resources");
}

// One expected entry of the resource list. A row's position in the array is compared too, so a new
// font must be inserted at its place in the list and not just appended.
struct ResourceRow
{
    const char* name;
    const char* file;
};

// The resource table's order is part of its interface.
const ResourceRow resourceRows[] {
    { "BarlowBold_ttf", "Barlow-Bold.ttf" },
    { "BarlowRegular_ttf", "Barlow-Regular.ttf" },
    { "BarlowSemiBold_ttf", "Barlow-SemiBold.ttf" },
    { "BarlowCondensedBlack_ttf", "BarlowCondensed-Black.ttf" },
    { "BarlowCondensedBold_ttf", "BarlowCondensed-Bold.ttf" },
    { "BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf" },
    { "BarlowCondensedSemiBold_ttf", "BarlowCondensed-SemiBold.ttf" },
    { "MarcellusRegular_ttf", "Marcellus-Regular.ttf" },
};

TEST (EmbeddedFonts, everyResourceIsListedInOrderAndHoldsItsFileBytes)
{
    // The loop reads eight entries by index, so a shorter list must end the test here, before
    // anything is read past its end.
    ASSERT_EQ (BinaryData::namedResourceListSize, 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto& row = resourceRows[i];
        SCOPED_TRACE (row.name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], row.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], row.file);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (row.name), row.file);

        juce::MemoryBlock onDisk;
        // A file that cannot be read ends the whole test, so the rows after it go unchecked in
        // that run.
        ASSERT_TRUE (resourceFolder().getChildFile (row.file).loadFileAsData (onDisk));

        // If the lookup left the size unset, -1 would become a huge unsigned number below and
        // could not match the file's size.
        int size = -1;
        const auto* bytes = BinaryData::getNamedResource (row.name, size);
        ASSERT_NE (bytes, nullptr);
        // Equal sizes are required first, because the byte comparison uses the file's length on
        // both buffers.
        ASSERT_EQ (static_cast<std::size_t> (size), onDisk.getSize());
        EXPECT_EQ (std::memcmp (bytes, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST (EmbeddedFonts, aNameThatIsNotAResourceNameGivesNothingAndSizeZero)
{
    // The near misses are a file name in place of a resource name, a name in the wrong case and
    // one with a trailing space, so only an exact match may count.
    const char* const unknown[] { "Barlow-Bold.ttf", "", "barlowbold_ttf", "BarlowBold_ttf ", nullptr };

    for (const auto* name : unknown)
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // Starting from a number other than zero shows that a failed lookup writes the zero
        // itself.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    // The reverse lookup is keyed by resource name as well, so even a correct file name finds
    // nothing.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("Marcellus-Regular.ttf"), nullptr);
}

// Expected face and vertical metrics for a style, held per em so that they can be scaled by
// whatever size a test asks for.
struct FaceRow
{
    FontStyle style;
    const char* family;
    const char* faceStyle;
    float lineHeightPerEm; // (ascent + descent) / em of the face file
    float ascentPerEm;
};

// Family and style names tell every face apart, weight included, so a
// shuffled face table or resource list shows here.
const FaceRow faceRows[] {
    { FontStyle::condensedSemiBold, "Barlow Condensed SemiBold", "Regular", 1.2f, 1.0f },
    { FontStyle::condensedBold, "Barlow Condensed", "Bold", 1.2f, 1.0f },
    { FontStyle::condensedBlack, "Barlow Condensed Black", "Regular", 1.2f, 1.0f },
    { FontStyle::regular, "Barlow", "Regular", 1.2f, 1.0f },
    { FontStyle::semiBold, "Barlow SemiBold", "Regular", 1.2f, 1.0f },
    { FontStyle::bold, "Barlow", "Bold", 1.2f, 1.0f },
    { FontStyle::serif, "Marcellus", "Regular", 2568.0f / 2048.0f, 1995.0f / 2048.0f },
    { FontStyle::condensedRegular, "Barlow Condensed", "Regular", 1.2f, 1.0f },
};

// The size passed in is the em size, while the height JUCE reports is ascent plus descent. Size 20
// must therefore give 20 * 1.2 = 24 for the Barlow faces and 20 * 2568 / 2048, about 25.08, for
// the serif.
TEST (Fonts, everyStyleIsItsOwnEmbeddedFaceSizedByItsEm)
{
    for (const auto& row : faceRows)
    {
        SCOPED_TRACE (row.family + std::string (" ") + row.faceStyle);
        const auto f = torva::ui::font (row.style, 20.0f, 0.0f);
        const auto typeface = f.getTypefacePtr();

        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), row.family);
        EXPECT_EQ (typeface->getStyle(), row.faceStyle);
        EXPECT_FLOAT_EQ (f.getHeight(), 20.0f * row.lineHeightPerEm);
        EXPECT_NEAR (f.getAscent(), 20.0f * row.ascentPerEm, 1.0e-4f);
        EXPECT_EQ (f.getExtraKerningFactor(), 0.0f);

        // A face that failed to load would fall back to a system font whose
        // glyphs differ; the embedded face renders the digits.
        EXPECT_GT (f.getStringWidthFloat ("0123456789"), 0.0f);
    }
}

// Tracking is a fraction of the em size, whereas JUCE scales its extra kerning by the font's
// height. In the first row the height is 15, so 0.75 pixels a character needs a kerning factor of
// 0.05, not 0.06.
TEST (Fonts, trackingAddsSizeTimesTrackingPixelsPerCharacter)
{
    struct Case
    {
        FontStyle style;
        float size, tracking;
    };

    const Case cases[] {
        { FontStyle::condensedBold, 12.5f, 0.06f }, // 0.75 px a character
        { FontStyle::condensedSemiBold, 11.0f, 0.06f },
        { FontStyle::condensedBold, 11.5f, 0.12f },
        { FontStyle::serif, 30.0f, 0.32f },
        { FontStyle::condensedRegular, 6.0f, -0.1f },
    };

    // Ten characters, counting the space, so the first row must grow by 7.5 pixels in all.
    const juce::String text ("OUTPUT 4:1");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto plain = torva::ui::font (c.style, c.size, 0.0f).getStringWidthFloat (text);
        const auto tracked = torva::ui::font (c.style, c.size, c.tracking).getStringWidthFloat (text);
        // Subtracting the two widths cancels the glyphs' own advances and leaves only the
        // tracking. The last row narrows the text: 10 * 6 * -0.1 = -6 pixels.
        EXPECT_NEAR (tracked - plain, static_cast<float> (text.length()) * c.size * c.tracking, 1.0e-3f);
    }
}

TEST (Fonts, aFittedFontGivesUpTrackingBeforeSizeAndNeverGoesBelowItsSmallestScale)
{
    using torva::ui::fittedFont;
    const juce::String title ("SHAPE IT: RATIO, ATTACK, RELEASE");
    // The full and untracked widths mark where each stage of fitting begins, so the widths
    // requested below are derived from them and not written as pixel counts.
    const auto full = torva::ui::font (FontStyle::condensedBlack, 24.0f, 0.1f);
    const auto fullWidth = full.getStringWidthFloat (title);
    const auto untracked = torva::ui::font (FontStyle::condensedBlack, 24.0f, 0.0f).getStringWidthFloat (title);

    // Room enough: the font as asked.
    const auto roomy = fittedFont (FontStyle::condensedBlack, 24.0f, 0.1f, title, fullWidth + 1.0f);
    // Exact equality, because a font that already fits must not be recomputed into something
    // slightly different.
    EXPECT_EQ (roomy.getHeightInPoints(), full.getHeightInPoints());
    EXPECT_EQ (roomy.getExtraKerningFactor(), full.getExtraKerningFactor());

    // A little short: less tracking, the same size.
    const auto snug = fittedFont (FontStyle::condensedBlack, 24.0f, 0.1f, title, (fullWidth + untracked) / 2.0f);
    // The room is halfway between the two widths, so giving up part of the tracking is enough.
    EXPECT_FLOAT_EQ (snug.getHeightInPoints(), 24.0f);
    EXPECT_LT (snug.getExtraKerningFactor(), full.getExtraKerningFactor());
    EXPECT_LE (snug.getStringWidthFloat (title), (fullWidth + untracked) / 2.0f);

    // Shorter than the untracked text: a smaller size that fits.
    const auto small = fittedFont (FontStyle::condensedBlack, 24.0f, 0.1f, title, 0.85f * untracked);
    EXPECT_LT (small.getHeightInPoints(), 24.0f);
    // With no smallest scale passed, the size must stay at or above 0.7 of the request. Scaling by
    // 0.85 would give 20.4, so the text can fit before that limit of 16.8 is reached.
    EXPECT_GE (small.getHeightInPoints(), 0.7f * 24.0f);
    EXPECT_LE (small.getStringWidthFloat (title), 0.85f * untracked);

    // Far too short: the smallest size, and no smaller.
    const auto smallest = fittedFont (FontStyle::condensedBlack, 24.0f, 0.1f, title, 10.0f, 0.75f);
    // The limit passed here is 0.75, and 24 * 0.75 = 18. The width is not checked, since the limit
    // wins over the fit.
    EXPECT_NEAR (smallest.getHeightInPoints(), 18.0f, 1.0e-3f);
}

TEST (Fonts, unusableArgumentsStillGiveAUsableFont)
{
    const auto nanSize = torva::ui::font (FontStyle::condensedBold, std::numeric_limits<float>::quiet_NaN(), 0.1f);
    // A size that is not a number, or is negative as below, is replaced by 1, whose line height is
    // 1 * 1.2.
    EXPECT_FLOAT_EQ (nanSize.getHeight(), 1.2f);

    const auto negative = torva::ui::font (FontStyle::regular, -5.0f, 0.0f);
    EXPECT_FLOAT_EQ (negative.getHeight(), 1.2f);

    const auto nanTracking = torva::ui::font (FontStyle::regular, 10.0f, std::numeric_limits<float>::infinity());
    // Infinite tracking counts as none.
    EXPECT_EQ (nanTracking.getExtraKerningFactor(), 0.0f);

    const auto outOfRange = torva::ui::font (static_cast<FontStyle> (42), 10.0f, 0.0f);
    // A style outside the enumeration gets the same face as condensedSemiBold.
    EXPECT_EQ (outOfRange.getTypefacePtr()->getName(), "Barlow Condensed SemiBold");
}

TEST (Fonts, bytesThatAreNotAFontAreRefusedBeforeTheFrameworkOpensThem)
{
    int size = 0;
    const auto* good = BinaryData::getNamedResource ("BarlowBold_ttf", size);
    ASSERT_NE (good, nullptr);

    const std::string garbage (4096, 'x');
    std::string zeros (2048, '\0');

    struct Case
    {
        const char* what;
        const void* data;
        std::size_t size;
    };

    // The rows hold raw pointers into the strings above, which must outlive them unchanged. The
    // last row is the true start of a font cut to 64 bytes, so a correct header alone must not be
    // enough.
    const Case cases[] {
        { "null", nullptr, 100 },
        { "empty", good, 0 },
        { "text", garbage.data(), garbage.size() },
        { "zeros", zeros.data(), zeros.size() },
        { "the first 64 bytes of a font", good, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (torva::ui::detail::typefaceFromBytes (c.data, c.size).typeface, nullptr);
    }

    // The same bytes at their full length do load, which ties the refusals above to the data and
    // not to a loader that refuses everything.
    EXPECT_NE (torva::ui::detail::typefaceFromBytes (good, static_cast<std::size_t> (size)).typeface, nullptr);
    EXPECT_EQ (torva::ui::detail::loadTypeface ("NoSuchFace.ttf").typeface, nullptr);
    EXPECT_EQ (torva::ui::detail::loadTypeface (nullptr).typeface, nullptr);
}

TEST (Fonts, aMissingFaceFallsBackToADefaultFontOfTheRequestedSize)
{
    const auto f = torva::ui::detail::fontOn ({}, 12.5f, 0.06f);
    EXPECT_FLOAT_EQ (f.getHeight(), 15.0f);

    const auto plain = torva::ui::detail::fontOn ({}, 12.5f, 0.0f);
    EXPECT_NEAR (f.getStringWidthFloat ("ABCD") - plain.getStringWidthFloat ("ABCD"), 4 * 0.75f, 1.0e-3f);
}
} // namespace
