// The knob's picture: render scale, lighting numbers and cache names, the
// shared cap pictures, era grading, the fingerprints and the pointer.

#include "ui/KnobArt.h"
#include "ui/KnobTestKit.h"
#include "ui/Realism.h"
#include "ui/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace torva::test;
using namespace torva::ui;

/** Also records the transform of every image drawn. */
struct ImageRecorder : RecordingContext
{
    using RecordingContext::RecordingContext;

    // A juce::Image shares its pixels when copied, so keeping one here is cheap.
    struct Drawn
    {
        juce::Image image;
        juce::AffineTransform transform;
    };

    std::vector<Drawn> images;

    // Records first and then passes the call on, so the picture is still drawn. The transform is
    // the one given with the call, without the display scale that was added to the context
    // earlier.
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back ({ image, t });
        RecordingContext::drawImage (image, t);
    }
};

/** Paints the knob into an image of its size, at the physical scale. */
std::unique_ptr<ImageRecorder> paintKnob (Knob& knob, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (knob.getWidth() * scale),
                       juce::roundToInt (knob.getHeight() * scale), true);
    // Returned to the caller, since the recorded images are read after painting has ended.
    auto context = std::make_unique<ImageRecorder> (image);
    juce::Graphics g (*context);
    // The scale reaches the knob through the context, as on a high-density display, while the
    // knob's own size stays in logical units.
    g.addTransform (juce::AffineTransform::scale (scale));
    knob.paint (g);
    return context;
}

//==============================================================================
TEST (KnobArtScale, physicalScalesRoundUpToQuartersBetweenOneAndEight)
{
    struct Case
    {
        float physical, render;
    };

    // Each scale goes up to the next quarter: 1.3 gives 1.5 and 2.2 gives 2.25. A hair above a
    // quarter is forgiven, so 1.251 stays at 1.25 and does not cost a larger picture. The result
    // is held between 1 and 8, as 0.5 and 9 show.
    for (const auto& c : std::vector<Case> { { 1.0f, 1.0f }, { 1.25f, 1.25f }, { 1.3f, 1.5f }, { 2.2f, 2.25f },
                                             { 2.0f, 2.0f }, { 0.5f, 1.0f }, { 9.0f, 8.0f }, { 1.251f, 1.25f } })
    {
        SCOPED_TRACE (c.physical);
        EXPECT_FLOAT_EQ (knobart::renderScale (c.physical), c.render);
    }

    // A scale that is not a number falls back to 1, so no picture size is ever worked out from it.
    EXPECT_FLOAT_EQ (knobart::renderScale (std::nanf ("")), 1.0f);
}

TEST (KnobArtLighting, theLightPositionFixesSeedAngleShadeGlossAndTheCacheName)
{
    struct Case
    {
        const char* what;
        juce::Point<float> light;
        int knobId;
        std::int64_t seed;
        float angle, shade, gloss;
        const char* name;
    };

    // Both seeds fit 7x + 13y + 1: 1946 + 2171 + 1 = 4118 for OUTPUT and 854 + 2171 + 1 = 3026 for
    // INPUT. The name lists radius, angle, seed, shade, gloss and knob id, and drops trailing
    // zeros, so a gloss of 1.0 reads 1.
    const std::vector<Case> cases {
        { "faceplate OUTPUT", { 278.0f, 167.0f }, 0, 4118, -1.35f, 0.42f, 1.02f, "knob/42/-1.35/4118/0.42/1.02/0" },
        { "faceplate INPUT", { 122.0f, 167.0f }, 1, 3026, -0.95f, 0.5f, 1.0f, "knob/42/-0.95/3026/0.5/1/1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto l = knobart::capLighting (c.light);
        EXPECT_EQ (l.seed, c.seed);
        EXPECT_FLOAT_EQ (l.angle, c.angle);
        EXPECT_FLOAT_EQ (l.shade, c.shade);
        EXPECT_FLOAT_EQ (l.gloss, c.gloss);
        // The name has to carry all that shapes the picture apart from era and scale, which the
        // cache key adds. Two knobs with equal names share one picture.
        EXPECT_EQ (knobart::capName (42.0f, l, c.knobId), c.name);
    }

    // Near the light the shadow is short, but never shorter than 0.26.
    for (const auto& light : { juce::Point<float> (330.0f, 0.0f), juce::Point<float> (300.0f, 0.0f),
                               juce::Point<float> (380.0f, -20.0f) })
    {
        // Confirms that the sample points are close enough to reach the lower limit; their
        // distances are 70, about 76.2 and about 70.7.
        ASSERT_LT (light.getDistanceFrom ({ 330.0f, -70.0f }), 80.0f);
        EXPECT_EQ (knobart::capLighting (light).shade, 0.26f);
    }

    EXPECT_EQ (knobart::capLighting ({ 5000.0f, 5000.0f }).shade, 0.6f) << "and never longer than 0.6";
    // Even a light position at the origin must give a seed of at least 1.
    EXPECT_GE (knobart::capLighting ({ 0.0f, 0.0f }).seed, 1);
}

//==============================================================================
TEST (KnobArtPicture, capsAreRenderedAtTheRenderScaleAndDrawnIntoTheirSquare)
{
    struct Case
    {
        float radius;
        float scale;
        int side;
    };

    // The side is 3.8 radii times the render scale, taken up to whole pixels: 3.8 * 42 = 159.6
    // gives 160. In the last case 1.3 first becomes 1.5, and 3.8 * 21 * 1.5 = 119.7 gives 120.
    for (const auto& c : std::vector<Case> { { 42.0f, 1.0f, 160 }, { 21.0f, 1.0f, 80 }, { 42.0f, 2.0f, 320 },
                                             { 21.0f, 1.3f, 120 } })
    {
        SCOPED_TRACE (juce::String (c.radius) + " at " + juce::String (c.scale));
        KnobBench bench;
        auto knob = bench.knob ("release", c.radius);
        // Set before painting, because the cap is rendered during paint and its lighting comes
        // from this position.
        knob->lightPos = { 388.0f, 227.0f };
        const auto recorded = paintKnob (*knob, c.scale);

        ASSERT_TRUE (knob->capImage.isValid());
        EXPECT_EQ (knob->capImage.getWidth(), c.side);
        EXPECT_EQ (knob->capImage.getHeight(), c.side);
        // The cap is the one image drawn; the pointer must not arrive as a second one.
        ASSERT_EQ (recorded->images.size(), 1u);

        // The picture covers a square of 3.8 radii centred on the knob (in
        // the knob's coordinates: the display scale comes on top).
        const auto& t = recorded->images[0].transform;
        const auto centre = knob->getLocalBounds().toFloat().getCentre();
        const auto half = 1.9f * c.radius;
        // Sends the picture's two opposite corners through the recorded transform. This shows that
        // the whole pixels are fitted back to the exact square, 160 pixels into 159.6 units for a
        // radius of 42.
        float x0 = 0.0f, y0 = 0.0f, x1 = static_cast<float> (c.side), y1 = static_cast<float> (c.side);
        t.transformPoint (x0, y0);
        t.transformPoint (x1, y1);
        EXPECT_NEAR (x0, centre.x - half, 1.0e-3f);
        EXPECT_NEAR (y0, centre.y - half, 1.0e-3f);
        EXPECT_NEAR (x1, centre.x + half, 1.0e-3f);
        EXPECT_NEAR (y1, centre.y + half, 1.0e-3f);
    }
}

TEST (KnobArtPicture, knobsWithTheSameInputsShareOnePictureAndOnlyEraOrScaleRenderAnother)
{
    KnobBench bench;
    // The cache is shared with the other tests in the process, so only changes in its size mean
    // anything here.
    auto& cache = realism::imageCache();
    int era = 1;

    const auto makeKnob = [&] (const char* id) {
        auto knob = bench.knob (id, 21.0f);
        knob->lightPos = { 388.0f, 127.0f };
        // Holds a reference to the local era, so one assignment below changes what the knobs see
        // at their next paint.
        knob->currentEra = [&era] { return era; };
        return knob;
    };

    auto first = makeKnob ("attack");
    auto second = makeKnob ("release");
    paintKnob (*first);
    // Counted after the first paint, so it makes no difference whether an earlier test had already
    // cached this picture.
    const auto entries = cache.size();
    paintKnob (*second);

    EXPECT_EQ (cache.size(), entries) << "the second knob found the first one's picture";
    // Compares the pixel storage itself: the knobs must share one picture, not own two equal ones.
    EXPECT_EQ (second->capImage.getPixelData(), first->capImage.getPixelData());

    const auto picture = first->capImage.getPixelData();
    bench.param ("attack").setValueNotifyingHost (0.9f);
    paintKnob (*first);
    EXPECT_EQ (first->capImage.getPixelData(), picture) << "a value change only turns the pointer";

    era = 3;
    paintKnob (*first);
    EXPECT_NE (first->capImage.getPixelData(), picture);
    EXPECT_EQ (first->capImageEra, 3);
    // Era 3 adds an entry and leaves the one for era 1 in place.
    EXPECT_EQ (cache.size(), entries + 1);

    era = 1;
    paintKnob (*first);
    EXPECT_EQ (first->capImage.getPixelData(), picture) << "the era's picture is still cached";

    // At scale 2 the side is 80 * 2 = 160. The new picture takes the place of the one for era 1 at
    // scale 1, so the total does not grow and the old key is gone.
    paintKnob (*first, 2.0f);
    EXPECT_EQ (first->capImage.getWidth(), 160);
    EXPECT_EQ (cache.size(), entries + 1) << "one scale per era and name is kept";
    // The id is -1 because this knob is neither OUTPUT nor INPUT.
    EXPECT_EQ (cache.count (realism::cacheKey (1, 1.0f, knobart::capName (21.0f, knobart::capLighting ({ 388.0f, 127.0f }), -1))),
               0u);
}

TEST (KnobArtPicture, aRenderIsTheSameEveryTimeAndDependsOnTheSeed)
{
    const auto lighting = knobart::capLighting ({ 388.0f, 227.0f });
    const auto a = knobart::renderCap (21.0f, 1.0f, lighting, -1, 1);
    const auto b = knobart::renderCap (21.0f, 1.0f, lighting, -1, 1);
    auto other = lighting;
    // The smallest possible change of seed must already show.
    other.seed += 1;
    const auto c = knobart::renderCap (21.0f, 1.0f, other, -1, 1);

    int differences = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // An ASSERT stops at the first pixel that differs instead of reporting thousands.
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB());
            differences += a.getPixelAt (x, y) != c.getPixelAt (x, y) ? 1 : 0;
        }
    }

    EXPECT_GT (differences, 100) << "another seed machines another face";
}

//==============================================================================
/** Straight-colour pixels at normalised radius r from the picture's centre,
    on the side away from the light, where the cast shadow is deepest. */
std::vector<juce::Colour> ringAwayFromLight (const juce::Image& image, const knobart::CapLighting& l, float rp, float r)
{
    std::vector<juce::Colour> out;
    const auto c = image.getWidth() / 2.0f;
    // Eleven directions at most: the float steps add up with small errors, so the last one may
    // fall away. Callers may pair results by index, since the same steps run for each picture.
    for (float spread = -0.5f; spread <= 0.5f; spread += 0.1f)
    {
        // Adding pi turns the light's direction round to the side where the shadow falls.
        const auto a = l.angle + juce::MathConstants<float>::pi + spread;
        out.push_back (image.getPixelAt (static_cast<int> (c + r * rp * std::cos (a)),
                                         static_cast<int> (c + r * rp * std::sin (a))));
    }
    return out;
}

TEST (KnobArtPicture, beyondCapAndSkirtOnlyTheShadowRemainsGreyedOnlyByContrast)
{
    const auto lighting = knobart::capLighting ({ 278.0f, 167.0f });
    // Era 1 is the ungraded reference, era 2 brings the contrast change and era 0 the sepia with
    // its hue and saturation.
    const auto plain = knobart::renderCap (42.0f, 1.0f, lighting, 0, 1);
    const auto worn = knobart::renderCap (42.0f, 1.0f, lighting, 0, 2);
    const auto sepia = knobart::renderCap (42.0f, 1.0f, lighting, 0, 0);

    // 1.3 radii out on the far side lies beyond the displaced skirt too.
    const auto a = ringAwayFromLight (plain, lighting, 42.0f, 1.3f);
    const auto b = ringAwayFromLight (worn, lighting, 42.0f, 1.3f);
    const auto s = ringAwayFromLight (sepia, lighting, 42.0f, 1.3f);

    int shadowed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // The bitwise OR is 0 only if all three channels are 0.
        EXPECT_EQ (a[i].getRed() | a[i].getGreen() | a[i].getBlue(), 0) << "black";
        EXPECT_EQ (s[i].getARGB(), a[i].getARGB()) << "sepia, hue and saturation leave black alone";
        // Grading may change colour but never coverage, so the shadow keeps its shape in every era
        // tested.
        EXPECT_EQ (b[i].getAlpha(), a[i].getAlpha());

        // Fainter pixels are left out because their colour reads back too coarsely: at alpha 40
        // the error alone can reach about 6 of 255.
        if (a[i].getAlpha() > 40)
        {
            ++shadowed;
            // Contrast 0.94 lifts black to 0.03 (about 8 of 255); reading a
            // premultiplied pixel back costs up to 255 / alpha.
            EXPECT_NEAR (static_cast<float> (b[i].getRed()), 0.03f * 255.0f, 255.0f / b[i].getAlpha() + 0.5f);
            EXPECT_EQ (b[i].getRed(), b[i].getBlue());
        }
    }
    // Without this the loop could pass while checking no shadow pixel at all.
    EXPECT_GT (shadowed, 0) << "the samples must lie in the shadow to mean anything";

    EXPECT_EQ (plain.getPixelAt (0, 0).getAlpha(), 0) << "the picture's corners are clear";
    // The picture is 160 pixels wide, so (80, 80) is its centre.
    EXPECT_EQ (plain.getPixelAt (80, 80).getAlpha(), 255) << "the face is opaque";
}

TEST (KnobArtPicture, erasTintTheFaceAndUnknownErasGradeNothing)
{
    const auto lighting = knobart::capLighting ({ 388.0f, 227.0f });

    const auto faceTint = [&] (int era) {
        const auto image = knobart::renderCap (21.0f, 1.0f, lighting, -1, era);
        double red = 0.0, blue = 0.0;
        // A patch of 20 by 20 pixels around the centre of the 80 pixel picture, well inside the
        // face. The sum of red less blue is positive for a warm tint and negative for a cool one.
        for (int y = 30; y < 50; ++y)
            for (int x = 30; x < 50; ++x)
            {
                red += static_cast<double> (image.getPixelAt (x, y).getFloatRed());
                blue += static_cast<double> (image.getPixelAt (x, y).getFloatBlue());
            }
        return red - blue;
    };

    EXPECT_LT (faceTint (0), faceTint (1)) << "a sepia turned half way round the hue circle is cooler still";
    EXPECT_GT (faceTint (3), 0.0) << "sepia warms the face";
    EXPECT_GT (faceTint (2), faceTint (1));

    const auto one = knobart::renderCap (21.0f, 1.0f, lighting, -1, 1);
    // Era 7 has no grading of its own and must come out pixel for pixel like era 1.
    const auto unknown = knobart::renderCap (21.0f, 1.0f, lighting, -1, 7);
    for (int y = 0; y < one.getHeight(); y += 3)
        for (int x = 0; x < one.getWidth(); x += 3)
            ASSERT_EQ (one.getPixelAt (x, y).getARGB(), unknown.getPixelAt (x, y).getARGB());
}

TEST (KnobArtPicture, onlyOutputAndInputCarryAPrintOutputsHighRightInputsLowLeft)
{
    const auto lighting = knobart::capLighting ({ 278.0f, 167.0f });
    // Same lighting and era as the pictures below, so any pixel that differs belongs to the print.
    const auto bare = knobart::renderCap (42.0f, 1.0f, lighting, -1, 1);

    struct Case
    {
        int id;
        bool printed;
        bool right, high;
    };

    // Id 2 stands for the knobs without a print and must match the bare cap exactly.
    for (const auto& c : std::vector<Case> { { 0, true, true, true }, { 1, true, false, false }, { 2, false, false, false } })
    {
        SCOPED_TRACE (c.id);
        const auto image = knobart::renderCap (42.0f, 1.0f, lighting, c.id, 1);
        const auto centre = image.getWidth() / 2.0;
        double sumX = 0.0, sumY = 0.0, maxDistance = 0.0;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != bare.getPixelAt (x, y))
                {
                    EXPECT_GE (image.getPixelAt (x, y).getBrightness(), bare.getPixelAt (x, y).getBrightness())
                        << "a print only lightens";
                    // Measured from pixel centres, hence the 0.5. The mean offset of the changed
                    // pixels tells on which side the print sits.
                    sumX += x + 0.5 - centre;
                    sumY += y + 0.5 - centre;
                    maxDistance = std::max (maxDistance, std::hypot (x + 0.5 - centre, y + 0.5 - centre));
                    ++count;
                }

        if (! c.printed)
        {
            EXPECT_EQ (count, 0);
            continue;
        }

        // Also keeps the divisions below away from a count of zero.
        ASSERT_GT (count, 50);
        // 0.72 of a radius of 42 is 30.24 pixels.
        EXPECT_LE (maxDistance, 0.72 * 42.0 + 1.0e-9) << "the print stays on the face";
        EXPECT_EQ (sumX / count > 0.0, c.right);
        // y grows downwards, so a print in the upper half has a negative mean.
        EXPECT_EQ (sumY / count < 0.0, c.high);
    }
}

//==============================================================================
TEST (KnobArtPointer, thePointerTurnsWithTravelAndTheDetentClockwiseFromStraightUp)
{
    struct Case
    {
        const char* what;
        float attack;   // normalised
        bool colourOnly;
        bool detent;
        float degrees;
    };

    // Travel covers 270 degrees, from -135 to 135, so a quarter gives 0.25 * 270 - 135 = -67.5. A
    // detent takes the first seventh: the range then starts at 270 / 7 - 135, about -96.4, and
    // still ends at 135. While the detent is on, the pointer rests at -135 whatever the value,
    // here 0.6.
    const std::vector<Case> cases {
        { "detent on", 0.6f, true, true, -135.0f },
        { "detent off, bottom of the range", 0.0f, false, true, 270.0f / 7.0f - 135.0f },
        { "top", 1.0f, false, true, 135.0f },
        { "plain knob, middle", 0.5f, false, false, 0.0f },
        { "plain knob, quarter", 0.25f, false, false, -67.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobBench bench;
        auto knob = bench.knob ("attack", 21.0f);
        knob->lightPos = { 388.0f, 127.0f };

        if (c.detent)
            knob->setDetent (bench.param ("colorOnly"), "OFF", 1.0f / 7.0f, bench.param ("attack").convertFrom0to1 (0.0f),
                             bench.param ("attack").convertFrom0to1 (1.0f), &bench.processor.undoManager);

        bench.setNormalised ("attack", c.attack);
        bench.setNormalised ("colorOnly", c.colourOnly ? 1.0f : 0.0f);

        // A clear cap picture that is up to date leaves only the pointer.
        knob->capImage = realism::blankImage (1, 1);
        // Scale and era must match what paint asks for, or it would render a real cap in place of
        // the blank one.
        knob->capImageScale = 1.0f;
        knob->capImageEra = 1;

        juce::Image image (juce::Image::ARGB, knob->getWidth(), knob->getHeight(), true);
        {
            // The block ends the Graphics before the pixels are read, since a platform renderer
            // may finish drawing only then.
            juce::Graphics g (image);
            knob->paint (g);
        }

        // The mean position weighted by alpha finds the middle of the bar to a fraction of a
        // pixel, soft edges included.
        double sumX = 0.0, sumY = 0.0, weight = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = static_cast<double> (image.getPixelAt (x, y).getFloatAlpha());
                sumX += (x + 0.5) * alpha;
                sumY += (y + 0.5) * alpha;
                weight += alpha;
            }
        ASSERT_GT (weight, 0.0);

        // The bar runs from 0.95 to 0.41 radii out: its middle is 0.68 out.
        const auto a = static_cast<double> (juce::degreesToRadians (c.degrees));
        const auto centre = knob->getLocalBounds().toDouble().getCentre();
        // Zero degrees points straight up, so x goes with the sine and y with the negated cosine.
        // At 135 degrees the middle, 0.68 * 21 = 14.28 out, lies about 10.1 right of the centre
        // and 10.1 below it.
        EXPECT_NEAR (sumX / weight, centre.x + 0.68 * 21.0 * std::sin (a), 0.3);
        EXPECT_NEAR (sumY / weight, centre.y - 0.68 * 21.0 * std::cos (a), 0.3);
    }

    // Travel outside 0 to 1 is held at the ends, so the pointer cannot turn past its stops.
    EXPECT_FLOAT_EQ (knobart::pointerAngle (-0.5f), -135.0f);
    EXPECT_FLOAT_EQ (knobart::pointerAngle (1.5f), 135.0f);
}
} // namespace
