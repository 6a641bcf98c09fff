/*
 * Drives the layer cache and the lights of the painted faceplate, and judges them by image
 * identity, cache keys and pixels. The cases call refreshLayers directly or reach it through
 * paintFrame, and read the result back from the Layers value whose slots they passed. Built images
 * are also held in the image cache of realism, which the cases share, so a second Layers value can
 * receive the images built for the first. The glow and lamp cases paint the same layers under
 * different lights, so a pixel difference can only come from the lights.
 */
#include "ui/FacePlatePaint.h"

#include "ui/Realism.h"
#include "ui/SamePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using torva::test::samePixels;
using namespace torva::ui;
using namespace torva::ui::plate;

/** The layer fields of one faceplate. */
struct Layers
{
    juce::Image plate, channels, over;
    float cachedScale = 0.0f;
    // The eras used by the layer cases run from 0 to 3, so -1 matches none of them: the first
    // refresh always fills the slots, and setting -1 again forces another.
    int cachedEra = -1;

    // The slots refer to these fields instead of copying them: callers pass the temporary result
    // on and then read plate or cachedScale here. A Layers value must therefore outlive the use of
    // its slots.
    LayerSlots slots() { return { plate, channels, over, cachedScale, cachedEra }; }
};

const juce::Rectangle<float> faceBounds (0.0f, 0.0f, 900.0f, 293.0f);
// Covers x 448 to 772 and y 50 to 256, and its size is that of the channels image at scale 1. The
// key glows measured below lie inside it.
const juce::Rectangle<float> channelsArea (448.0f, 50.0f, 324.0f, 206.0f);

juce::Image paintFrame (Layers& layers, const PlateSpec& spec, const FrameLights& lights, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, static_cast<int> (std::lround (900.0f * scale)),
                       static_cast<int> (std::lround (293.0f * scale)), true);
    juce::Graphics g (image);
    // The scale reaches paintFaceplate only through the context's transform; the bounds passed to
    // it stay in plate units, 900 by 293.
    g.addTransform (juce::AffineTransform::scale (scale));
    paintFaceplate (g, faceBounds, spec, layers.slots(), channelsArea, lights);
    return image;
}

// Needs the complete key, with the part such as /plate at its end, because each layer has its own
// entry.
bool cacheHolds (const juce::String& key) { return realism::imageCache().count (key) != 0; }

TEST (PlateNames, separateUnitsSerialsAndDualModes)
{
    struct Case
    {
        PlateSpec spec;
        const char* name;
    };

    // The numbers of a spec are era, unit, dual mode and serial. Unit 1 is named by its serial and
    // ignores the dual mode; unit 2 is named by the dual mode and ignores the serial. The era is
    // not in the name, since cacheKey takes it separately.
    const Case cases[] { { { 1, 1, 0, 412 }, "plate/412" },
                         { { 1, 1, 1, 1967 }, "plate/1967" },
                         { { 1, 2, 1, 412 }, "plate/unit2/1" },
                         { { 3, 2, 0, 7 }, "plate/unit2/0" } };

    for (const auto& c : cases)
        EXPECT_EQ (plateName (c.spec), c.name);
}

TEST (PlateWeathering, givesEachEraItsRustAroundTheScrews)
{
    struct Case
    {
        int era, dots;
    };

    // Eras out of range take the nearest end: -1 gives the 30 dots of era 0, and 9 gives the 2
    // dots of era 3.
    const Case cases[] { { 0, 30 }, { 1, 14 }, { 2, 21 }, { 3, 2 }, { -1, 30 }, { 9, 2 } };

    for (const auto& c : cases)
        EXPECT_EQ (rustDotsPerScrew (c.era), c.dots) << c.era;
}

TEST (PlateScale, countsScalesEqualOnlyWithinFloatRounding)
{
    struct Case
    {
        float a, b;
        bool same;
    };

    const auto eps = std::numeric_limits<float>::epsilon();
    // The tolerance grows with the values: next to 2 a step of two epsilons is the smallest a
    // float can make, so it still counts as equal, while four epsilons next to 1 do not. At 0 only
    // a value such as 1.0e-39, below the smallest normal float, passes.
    const Case cases[] { { 1.0f, 1.0f, true },
                         { 1.0f, 1.0f + eps, true },
                         { 2.0f, 2.0f + 2.0f * eps, true },
                         { 1.0f, 1.0f + 4.0f * eps, false },
                         { 1.0f, 1.25f, false },
                         { 0.0f, 1.0e-39f, true },
                         { 0.0f, 1.0e-30f, false } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (sameScale (c.a, c.b), c.same) << c.a << " " << c.b;
        // Swapped arguments must give the same answer, which a tolerance taken from the first
        // argument alone might not.
        EXPECT_EQ (sameScale (c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

//==============================================================================
TEST (PlateLayers, faceplatesWithTheSamePlateShareOneCachedSetAndUnitsNeverShare)
{
    Layers first, second, otherSerial, secondUnit;
    ASSERT_TRUE (refreshLayers (first.slots(), { 1, 1, 0, 412 }, 1.0f));
    // True means that the slots were filled, not that anything was drawn: these images come from
    // the cache.
    ASSERT_TRUE (refreshLayers (second.slots(), { 1, 1, 0, 412 }, 1.0f));
    ASSERT_TRUE (refreshLayers (otherSerial.slots(), { 1, 1, 0, 413 }, 1.0f));
    ASSERT_TRUE (refreshLayers (secondUnit.slots(), { 1, 2, 0, 412 }, 1.0f));

    // Comparing two juce::Image values with == asks whether they share the same pixel data, not
    // whether they look alike; samePixels below compares the contents.
    EXPECT_TRUE (first.plate == second.plate);
    EXPECT_TRUE (first.channels == second.channels);
    EXPECT_TRUE (first.over == second.over);

    for (const auto* other : { &otherSerial, &secondUnit })
    {
        EXPECT_FALSE (first.plate == other->plate);
        // The serial or title differs, so the pictures must too.
        EXPECT_FALSE (samePixels (first.plate, other->plate));
    }

    EXPECT_EQ (first.plate.getWidth(), 900);
    EXPECT_EQ (first.plate.getHeight(), 293);
    EXPECT_EQ (first.channels.getWidth(), 324);
    EXPECT_EQ (first.channels.getHeight(), 206);
    EXPECT_EQ (first.over.getWidth(), 900);
}

TEST (PlateLayers, rebuildOnlyForAnotherEraScaleOrAForcedRefresh)
{
    Layers layers;
    PlateSpec spec { 1, 1, 0, 412 };
    ASSERT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    // Copying a juce::Image shares its pixels, so this keeps the first plate alive for comparison
    // after the slot has been refilled.
    const auto firstPlate = layers.plate;

    EXPECT_FALSE (refreshLayers (layers.slots(), spec, 1.0f));
    EXPECT_FALSE (refreshLayers (layers.slots(), spec, 1.0f + std::numeric_limits<float>::epsilon()));
    EXPECT_TRUE (layers.plate == firstPlate);

    // A forced refresh with an unchanged plate takes the same images back.
    layers.cachedEra = -1;
    EXPECT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    EXPECT_TRUE (layers.plate == firstPlate);

    // Another unit chosen: the serial tag changes at the next refresh.
    spec.shownSerial = 1967;
    // The slots remember a scale and an era but no serial, so without this reset the refresh would
    // find nothing changed and keep the old tag.
    layers.cachedEra = -1;
    EXPECT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    EXPECT_FALSE (samePixels (layers.plate, firstPlate));

    // An era change needs no reset, because the refresh compares the era with cachedEra itself.
    spec.era = 2;
    EXPECT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    EXPECT_EQ (layers.cachedEra, 2);
}

TEST (PlateLayers, aNewDisplayScaleRebuildsAndEvictsTheOldScale)
{
    Layers layers;
    const PlateSpec spec { 0, 1, 0, 412 };
    ASSERT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    const auto oldKey = realism::cacheKey (0, 1.0f, "plate/412");
    ASSERT_TRUE (cacheHolds (oldKey + "/plate"));

    // Both layers double in size, 293 to 586 and 206 to 412, and the entries of scale 1 must leave
    // the cache as a whole set.
    ASSERT_TRUE (refreshLayers (layers.slots(), spec, 2.0f));
    EXPECT_EQ (layers.plate.getWidth(), 1800);
    EXPECT_EQ (layers.plate.getHeight(), 586);
    EXPECT_EQ (layers.channels.getWidth(), 648);
    EXPECT_EQ (layers.channels.getHeight(), 412);
    EXPECT_EQ (layers.cachedScale, 2.0f);

    const auto newKey = realism::cacheKey (0, 2.0f, "plate/412");

    for (const char* part : { "/plate", "/channels", "/over" })
    {
        EXPECT_FALSE (cacheHolds (oldKey + part)) << part;
        EXPECT_TRUE (cacheHolds (newKey + part)) << part;
    }
}

TEST (PlateLayers, aScaleThatCannotMakeAnImageRendersAtOne)
{
    // Zero and negative scales give no usable image size, and NaN fails every ordinary comparison,
    // so each needs to be caught.
    for (const auto scale : { 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        Layers layers;
        EXPECT_TRUE (refreshLayers (layers.slots(), { 2, 1, 0, 412 }, scale));
        EXPECT_EQ (layers.plate.getWidth(), 900);
        EXPECT_EQ (layers.cachedScale, 1.0f);
        // The slot stores the replacement 1, and the same bad scale is replaced again before it is
        // compared. If NaN were stored, it would never equal itself and each paint would refresh.
        EXPECT_FALSE (refreshLayers (layers.slots(), { 2, 1, 0, 412 }, scale));
    }
}

TEST (PlateLayers, paintingFollowsTheContextsPhysicalScale)
{
    Layers layers;
    paintFrame (layers, { 3, 1, 0, 412 }, {}, 1.5f);
    EXPECT_EQ (layers.plate.getWidth(), 1350);
    // 293 * 1.5 is 439.5, which rounds up to 440.
    EXPECT_EQ (layers.plate.getHeight(), 440);
    EXPECT_EQ (layers.cachedScale, 1.5f);
}

TEST (PlateLayers, aMissingOverEntryIsSkippedWhileThePlateStillDraws)
{
    // No other case in these layer tests uses serial 77, so erasing one of its entries cannot
    // disturb them.
    const PlateSpec spec { 1, 1, 0, 77 };
    {
        Layers builder;
        ASSERT_TRUE (refreshLayers (builder.slots(), spec, 1.0f));
    }

    // The plate entry stays cached, so the next refresh takes the set from the cache and does not
    // draw the over layer again.
    realism::imageCache().erase (realism::cacheKey (1, 1.0f, "plate/77") + "/over");

    Layers layers;
    const auto frame = paintFrame (layers, spec, {});
    EXPECT_TRUE (layers.plate.isValid());
    EXPECT_TRUE (layers.channels.isValid());
    EXPECT_FALSE (layers.over.isValid());
    // x 200 lies left of the channels area, so the full alpha here comes from the plate alone.
    EXPECT_EQ (frame.getPixelAt (200, 100).getAlpha(), 255);

    juce::Image untouched (juce::Image::ARGB, 900, 293, true);
    {
        juce::Graphics g (untouched);
        paintOverLayer (g, layers.over, faceBounds);
    }
    EXPECT_EQ (untouched.getPixelAt (450, 2).getAlpha(), 0);
    EXPECT_EQ (untouched.getPixelAt (450, 291).getAlpha(), 0);
}

TEST (PlateLayers, theOverLayerCoversTheComponentAtAnyImageScale)
{
    Layers layers;
    // The over image is 1800 by 586 here but is painted into 900 by 293, so it must be fitted to
    // the bounds and not drawn pixel for pixel.
    ASSERT_TRUE (refreshLayers (layers.slots(), { 1, 1, 0, 412 }, 2.0f));

    juce::Image image (juce::Image::ARGB, 900, 293, true);
    {
        juce::Graphics g (image);
        paintOverLayer (g, layers.over, faceBounds);
    }

    // The bottom bevel ends in an opaque black line at y 291 and the rack-ear
    // screws sit at both ends: all land where the plate puts them.
    EXPECT_EQ (image.getPixelAt (450, 291).getARGB(), 0xff000000u);
    EXPECT_GT (image.getPixelAt (15, 45).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (884, 235).getAlpha(), 200);
    // The last row stays clear, which would fail if the layer were stretched or shifted downwards.
    EXPECT_EQ (image.getPixelAt (450, 292).getAlpha(), 0);
}

//==============================================================================
struct GlowMeasure
{
    // Sums of absolute channel differences over the frame; amount includes blue as well, so it can
    // exceed red plus green.
    double amount = 0.0, red = 0.0, green = 0.0;
    juce::Point<double> centre;
};

/** Where and how strongly a frame differs from the unlit frame. */
GlowMeasure difference (const juce::Image& lit, const juce::Image& dark)
{
    GlowMeasure m;
    double sx = 0.0, sy = 0.0;

    for (int y = 0; y < lit.getHeight(); ++y)
    {
        for (int x = 0; x < lit.getWidth(); ++x)
        {
            const auto a = lit.getPixelAt (x, y);
            const auto b = dark.getPixelAt (x, y);
            const auto dr = std::abs (static_cast<int> (a.getRed()) - static_cast<int> (b.getRed()));
            const auto dg = std::abs (static_cast<int> (a.getGreen()) - static_cast<int> (b.getGreen()));
            const auto db = std::abs (static_cast<int> (a.getBlue()) - static_cast<int> (b.getBlue()));
            const auto d = static_cast<double> (dr + dg + db);
            m.amount += d;
            m.red += dr;
            m.green += dg;
            // Weights the pixel's middle, not its left edge: equal differences at x 476 and 477
            // give a centre of 477.0.
            sx += d * (x + 0.5);
            sy += d * (y + 0.5);
        }
    }

    // Equal frames have no weight to divide by, so their centre stays at 0, 0.
    if (m.amount > 0.0)
        m.centre = { sx / m.amount, sy / m.amount };

    return m;
}

TEST (PlateGlows, lightThePlateUnderEachLitKeyWithTheMeterOffKeyInRed)
{
    const PlateSpec spec { 1, 1, 0, 412 };
    Layers layers;
    // Must come before the channels are emptied: the later paints use the same era and scale, find
    // the slots current and so do not bring the channels back.
    ASSERT_TRUE (refreshLayers (layers.slots(), spec, 1.0f));
    // Without the channels over it the glow's centre can be measured.
    layers.channels = {};

    const auto dark = paintFrame (layers, spec, {});

    struct Case
    {
        int ratioKey; // 1 to 4, or 0
        int meterKey; // 0 to 3, or -1
        juce::Point<double> centre;
        bool red;
    };

    // The rows are 37 units apart, from 84.5 to 195.5. Ratio keys count upwards, so key 4 is at
    // the top, while meter keys count downwards from 0, so key 2 is at 84.5 + 2 * 37 = 158.5.
    const Case cases[] { { 4, -1, { 477.0, 84.5 }, false }, { 1, -1, { 477.0, 195.5 }, false },
                         { 0, 0, { 739.0, 84.5 }, false },  { 0, 2, { 739.0, 158.5 }, false },
                         { 0, 3, { 739.0, 195.5 }, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ratioKey) + " " + juce::String (c.meterKey));
        FrameLights lights;

        // Ratio keys count from 1 and the array from 0, so key 4 sets ratioLit[3]; 0 and -1 leave
        // their group dark.
        if (c.ratioKey > 0)
            lights.ratioLit[static_cast<std::size_t> (c.ratioKey - 1)] = true;
        if (c.meterKey >= 0)
            lights.meterLit[static_cast<std::size_t> (c.meterKey)] = true;

        const auto m = difference (paintFrame (layers, spec, lights), dark);
        ASSERT_GT (m.amount, 1000.0);
        EXPECT_NEAR (m.centre.x, c.centre.x, 0.5);
        EXPECT_NEAR (m.centre.y, c.centre.y, 0.5);

        if (c.red)
        {
            EXPECT_GT (m.red, 2.0 * m.green);
        }
        else
        {
            EXPECT_LT (m.red, 1.5 * m.green);
        }
    }
}

TEST (PlateGlows, stayDarkWhileThePanelIsOffOrTheHostBypasses)
{
    const PlateSpec spec { 1, 1, 0, 412 };
    Layers layers;
    const auto dark = paintFrame (layers, spec, {});

    struct Case
    {
        bool panelOn, bypassed, glows;
    };

    const Case cases[] { { true, false, true }, { false, false, false }, { true, true, false }, { false, true, false } };

    for (const auto& c : cases)
    {
        FrameLights lights;
        lights.panelOn = c.panelOn;
        lights.hostBypassed = c.bypassed;
        // Lights the whole ratio group and the red meter key, so a glow that ignored either switch
        // would show in the comparison.
        lights.ratioLit = { true, true, true, true };
        lights.meterLit = { false, false, false, true };

        const auto frame = paintFrame (layers, spec, lights);
        EXPECT_EQ (! samePixels (frame, dark), c.glows) << c.panelOn << c.bypassed;
    }
}

TEST (PlateLamp, glowsRedWhenLitAndBrightensWithTheOutput)
{
    const PlateSpec spec { 2, 1, 0, 412 };
    Layers layers;

    // Captures the layers by reference: the first frame builds them and the later ones reuse them,
    // so only the lamp differs.
    const auto frameWith = [&] (bool lit, float glow)
    {
        FrameLights lights;
        lights.lampLit = lit;
        lights.lampGlow = glow;
        return paintFrame (layers, spec, lights);
    };

    const auto off = frameWith (false, 0.0f);
    const auto on = frameWith (true, 0.0f);
    const auto bright = frameWith (true, 1.0f);
    const auto nonsense = frameWith (true, std::numeric_limits<float>::quiet_NaN());

    // The lens brightens when lit; the glow's halo reddens the plate beside it.
    EXPECT_GT (on.getPixelAt (823, 40).getBrightness(), off.getPixelAt (823, 40).getBrightness() + 0.2f);
    // This point is beside the lens, so a lamp that lit its lens without a halo would fail here.
    EXPECT_GT (on.getPixelAt (805, 42).getRed(), off.getPixelAt (805, 42).getRed());
    EXPECT_GT (bright.getPixelAt (825, 42).getBrightness(), on.getPixelAt (825, 42).getBrightness());
    EXPECT_GT (bright.getPixelAt (805, 42).getRed(), on.getPixelAt (805, 42).getRed());
    // A glow that is not a number lights the lamp as if it were 0.
    EXPECT_TRUE (samePixels (nonsense, on));
}
} // namespace
