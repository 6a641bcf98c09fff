/*
 * Pins down the random generator, the textures grown from it, the image helpers and the shared
 * image cache. The texture tests lean on one rule: a texture takes a fixed number of draws, so a
 * second generator with the same seed can be run alongside and must end in the same state. Hashes
 * then hold the shared textures to exact bits. The cache tests work on one global cache, so each
 * clears it before and after use.
 */
#include "ui/Realism.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace
{
using namespace torva::ui::realism;

// FNV-1a over the float bit patterns: any change to a single texel shows.
std::uint64_t fingerprintOf (const AlphaTex& tex)
{
    std::uint64_t h = 1469598103934665603ull;

    for (auto value : tex.a)
    {
        std::uint32_t bits = 0;
        // Copying the bytes reads the float's bits without breaking the aliasing rules. Equal
        // values with different bits, such as 0.0 and -0.0, hash differently.
        std::memcpy (&bits, &value, sizeof bits);

        // Shifting takes the low byte first on any machine, so the hash does not depend on byte
        // order.
        for (int b = 0; b < 4; ++b)
        {
            h ^= (bits >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    }

    return h;
}

TEST (Lcg, drawsTheMinimalStandardSequenceAndNeverSticksAtZero)
{
    // Each step multiplies the state by 16807 modulo 2147483647, and the draw is the new state
    // over that modulus. The second state is therefore 16807 × 16807 = 282475249.
    Lcg g (1);
    EXPECT_EQ (g(), 16807.0 / 2147483647.0);
    EXPECT_EQ (g(), 282475249.0 / 2147483647.0);
    EXPECT_EQ (g(), 1622650073.0 / 2147483647.0);

    // The published check value of the generator: the 10000th state from seed 1.
    Lcg check (1);
    for (int i = 0; i < 10000; ++i)
        check();
    EXPECT_EQ (check.state(), 1043618065);

    struct Case
    {
        std::int64_t seed, state;
    };

    // Seeds are reduced modulo 2147483647 into the range 1 to 2147483646. Zero and the modulus
    // itself would both give state 0, which multiplication can never leave, so they become 1; -1
    // wraps to 2147483646.
    const Case seeds[] { { 0, 1 }, { 2147483647, 1 }, { -1, 2147483646 }, { 2147483648ll, 1 }, { 4242, 4242 } };

    for (const auto& c : seeds)
    {
        SCOPED_TRACE (c.seed);
        Lcg s (c.seed);
        EXPECT_EQ (s.state(), c.state);
        const auto draw = s();
        EXPECT_GT (draw, 0.0);
        EXPECT_LT (draw, 1.0);
    }
}

TEST (Fingerprints, theSameSeedGivesTheSamePatchAtAnySizeAndItStaysInsideItsEllipse)
{
    struct Case
    {
        int w, h;
        double strength;
    };

    for (const auto& c : { Case { 80, 96, 0.28 }, Case { 160, 192, 0.28 }, Case { 7, 5, 1.0 } })
    {
        SCOPED_TRACE (c.w);
        // Two generators share a seed to show repeatability; the third has its own seed, to show
        // that the seed matters.
        Lcg a (77), b (77), c2 (78);
        const auto first = fingerprint (a, c.w, c.h, c.strength);
        const auto second = fingerprint (b, c.w, c.h, c.strength);
        EXPECT_EQ (first.a, second.a);
        EXPECT_EQ (a.state(), b.state());
        ASSERT_EQ (first.a.size(), static_cast<std::size_t> (c.w * c.h));

        // Two draws for phase and warp, then exactly one per pixel inside
        // the ellipse: the next user of the generator depends on the count.
        int inside = 0;

        for (int i = 0; i < c.h; ++i)
            for (int j = 0; j < c.w; ++j)
            {
                // The factor 1.25 flattens the ellipse to 0.8 of the half height. In a patch 96
                // high, the middle column is inside for rows 10 to 86: row 10 gives -0.99, row 9
                // gives -1.02. This must agree with the texture's own test for each pixel, or the
                // draw count below is off.
                const auto y = ((i - c.h / 2.0) / (c.h / 2.0)) * 1.25;
                const auto x = (j - c.w / 2.0) / (c.w / 2.0);
                const auto in = std::hypot (x, y) <= 1.0;
                inside += in ? 1 : 0;

                if (! in)
                {
                    EXPECT_EQ (first.at (j, i), 0.0f);
                }

                EXPECT_GE (first.at (j, i), 0.0f);
                EXPECT_LE (first.at (j, i), static_cast<float> (c.strength));
            }

        Lcg replay (77);
        for (int k = 0; k < inside + 2; ++k)
            replay();
        EXPECT_EQ (replay.state(), a.state());

        // The 7 by 5 patch is left out here; it serves to check the bounds and the draw count at a
        // small, odd size.
        if (c.w > 10)
        {
            EXPECT_NE (fingerprint (c2, c.w, c.h, c.strength).a, first.a);
            EXPECT_GT (std::count_if (first.a.begin(), first.a.end(), [] (float v) { return v > 0.0f; }), inside / 10);
        }
    }

    // A zero or negative size must give an empty texture, not a huge allocation.
    Lcg empty (3);
    EXPECT_EQ (fingerprint (empty, 0, -4, 0.2).a.size(), 0u);
}

TEST (Seeds, theSharedTexturesAreIdenticalInEveryRun)
{
    const auto& seeds = seeds4242();

    const std::pair<int, int> sizes[] { { 80, 96 }, { 60, 72 }, { 90, 110 }, { 90, 110 } };

    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (seeds.fingerprints[k].w, sizes[k].first);
        EXPECT_EQ (seeds.fingerprints[k].h, sizes[k].second);
    }

    // One generator runs on from texture to texture, so the last two differ.
    EXPECT_NE (seeds.fingerprints[2].a, seeds.fingerprints[3].a);

    // The quadruples follow the fingerprints' draws directly.
    Lcg g (4242);
    // The patches are thrown away; the calls only move the generator on. Sizes and order must
    // match the shared set, because the number of draws depends on the size.
    fingerprint (g, 80, 96, 0.28);
    fingerprint (g, 60, 72, 0.2);
    fingerprint (g, 90, 110, 0.16);
    fingerprint (g, 90, 110, 0.16);

    // Stops at the first mismatch, since a generator that is out of step would fail on the rest as
    // well.
    for (const auto& quad : seeds.quads)
        for (auto d : quad)
            ASSERT_EQ (d, g());

    // Every test runs in a process of its own: these values pin the textures
    // across runs and builds, so every instance draws the same smudges.
    const std::uint64_t expected[] { 0x041eb34d36093c49ull, 0x1de5e281069d75d1ull, 0x7bfeb97f06d0e255ull, 0x06f2bd57acc00150ull };

    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ (fingerprintOf (seeds.fingerprints[k]), expected[k]) << k;
}

TEST (Seeds, theWearMaskDimsBetweenFortyFivePercentAndFullAndIsTheSameInEveryRun)
{
    const auto& mask = wornMask();
    ASSERT_EQ (mask.w, 96);
    ASSERT_EQ (mask.h, 96);
    ASSERT_EQ (mask.a.size(), 96u * 96u);

    // The limits are checked from both sides: no texel leaves the range, and the mask really uses
    // nearly all of it.
    const auto [lo, hi] = std::minmax_element (mask.a.begin(), mask.a.end());
    EXPECT_GE (*lo, 0.45f);
    EXPECT_LT (*lo, 0.6f); // some spot reaches its darkest core
    EXPECT_LE (*hi, 1.0f);
    EXPECT_GT (*hi, 0.99f);

    EXPECT_EQ (fingerprintOf (mask), 0xe531588f4613fa23ull);
}

//==============================================================================
TEST (Images, aBlankImageIsTransparentEvenWhereMemoryWasUsedBefore)
{
    {
        // Leaves red pixels in freed memory of the same size as the first case, which the
        // allocator may hand out again. An image that was never cleared could then show them.
        juce::Image dirty (juce::Image::ARGB, 64, 48, false);
        dirty.clear (dirty.getBounds(), juce::Colours::red);
    }

    struct Case
    {
        int w, h, expectedW, expectedH;
    };

    // Sizes below 1 are raised to 1, each side by itself: -5 by 3 becomes 1 by 3.
    for (const auto& c : { Case { 64, 48, 64, 48 }, Case { 0, 0, 1, 1 }, Case { -5, 3, 1, 3 } })
    {
        const auto image = blankImage (c.w, c.h);
        ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
        ASSERT_EQ (image.getWidth(), c.expectedW);
        ASSERT_EQ (image.getHeight(), c.expectedH);

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (pixels.getPixelColour (x, y).getARGB(), 0u) << x << "," << y;
    }
}

TEST (Images, linearSetsAGradientFillWithoutPainting)
{
    auto image = blankImage (100, 10);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);

    // An empty list of stops must be harmless, and the call after it must still take effect.
    linear (g, 0.0f, 0.0f, 100.0f, 0.0f, {});
    // Stops are fractions of the 100-pixel line, so 0.25 puts pure green at x 25.
    linear (g, 0.0f, 0.0f, 100.0f, 0.0f, { { 0.0, juce::Colour (0xffff0000) }, { 0.25, juce::Colour (0xff00ff00) }, { 1.0, juce::Colour (0xff0000ff) } });
    EXPECT_EQ (image.getPixelAt (50, 5).getARGB(), 0u);

    g.fillAll();
    EXPECT_NEAR (image.getPixelAt (0, 5).getRed(), 0xff, 4);
    EXPECT_NEAR (image.getPixelAt (25, 5).getGreen(), 0xff, 4);
    EXPECT_NEAR (image.getPixelAt (99, 5).getBlue(), 0xff, 4);
}

//==============================================================================
TEST (ImageCache, keysNameEraScaleAndPicture)
{
    // Whole scales are written without a decimal part. The picture name comes last and may contain
    // the separator itself, as the knob key does.
    EXPECT_EQ (cacheKey (1, 2.0f, "plate"), "e1|s2|plate");
    EXPECT_EQ (cacheKey (1, 1.5f, "plate"), "e1|s1.5|plate");
    EXPECT_EQ (cacheKey (3, 1.25f, "knob|cap 40"), "e3|s1.25|knob|cap 40");
    EXPECT_EQ (cacheKey (-1, 0.75f, ""), "e-1|s0.75|");
}

TEST (ImageCache, storingKeepsOneScaleOfEachPicturePerEra)
{
    struct Step
    {
        juce::String key;
        std::set<juce::String> afterwards;
    };

    // Near misses that storing "plate" in era 1 must not evict: another era, an era that merely
    // starts with the same digit, a longer name, and a name that ends in "|plate".
    const std::set<juce::String> others { "grain", "e2|s2|plate", "e10|s2|plate", "e1|s2|plateShadow", "e1|s2|cap|plate" };

    const auto with = [&others] (std::initializer_list<const char*> keys)
    {
        auto all = others;
        for (auto* k : keys)
            all.insert (k);
        return all;
    };

    // The steps build on each other. Storing the plate at 1.5 removes its copy at 2, while the
    // knob replaces only the knob. A key that does not split into era, scale and picture is stored
    // and evicts nothing.
    const Step steps[] {
        { cacheKey (1, 2.0f, "plate"), with ({ "e1|s2|plate" }) },
        { cacheKey (1, 1.5f, "plate"), with ({ "e1|s1.5|plate" }) },
        { cacheKey (1, 1.5f, "plate"), with ({ "e1|s1.5|plate" }) },
        { cacheKey (1, 1.5f, "knob"), with ({ "e1|s1.5|plate", "e1|s1.5|knob" }) },
        { cacheKey (1, 2.0f, "knob"), with ({ "e1|s1.5|plate", "e1|s2|knob" }) },
        { "nothing|to split", with ({ "e1|s1.5|plate", "e1|s2|knob", "nothing|to split" }) },
    };

    auto& cache = imageCache();
    cache.clear();

    for (const auto& key : others)
        cacheStore (key, blankImage (1, 1));

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key);
        cacheStore (step.key, blankImage (2, 2));

        std::set<juce::String> keys;
        for (const auto& entry : cache)
            keys.insert (entry.first);

        EXPECT_EQ (keys, step.afterwards);
    }

    cache.clear();
}

TEST (ImageCache, aPictureAComponentStillHoldsOutlivesItsEviction)
{
    auto& cache = imageCache();
    cache.clear();

    auto picture = blankImage (8, 8);
    picture.setPixelAt (3, 3, juce::Colours::orange);
    cacheStore (cacheKey (0, 1.0f, "cap"), picture);

    // Must be a copy, not a reference: juce::Image is a counted handle, so the copy keeps the
    // pixels alive after the cache entry is gone.
    const auto held = cache.at ("e0|s1|cap");
    cacheStore (cacheKey (0, 2.0f, "cap"), blankImage (16, 16));

    EXPECT_EQ (cache.count ("e0|s1|cap"), 0u);
    EXPECT_TRUE (held.isValid());
    EXPECT_EQ (held.getPixelAt (3, 3), juce::Colours::orange);

    // A replaced entry under the same key hands the new picture out.
    const auto replacement = blankImage (3, 3);
    cacheStore (cacheKey (0, 2.0f, "cap"), replacement);
    // juce::Image compares the shared pixel data by identity, so this proves it is the same
    // picture and not one that looks alike.
    EXPECT_EQ (cache.at ("e0|s2|cap"), replacement);

    cache.clear();
}
} // namespace
