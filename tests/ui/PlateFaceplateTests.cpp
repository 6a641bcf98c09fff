/*
 * Paints whole faceplates from the test bench and checks which plate they take from the shared
 * image cache and when their keys light it. Each case paints, changes some state and paints again,
 * because a change shows in the layers only after the next paint.
 */
#include "ui/FaceplateTestKit.h"
#include "ui/Realism.h"
#include "ui/SamePixels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using torva::test::samePixels;
using namespace torva::ui;

// Calls paint directly, which leaves out child components, so differences between two images come
// from the faceplate's own drawing.
juce::Image paintOnly (Faceplate& plate)
{
    juce::Image image (juce::Image::ARGB, 900, 293, true);
    juce::Graphics g (image);
    plate.paint (g);
    return image;
}

bool cacheHolds (int era, const juce::String& name)
{
    // The scale is fixed at 1 because paintOnly draws without a transform; another scale would
    // have another key.
    return realism::imageCache().count (realism::cacheKey (era, 1.0f, name) + "/plate") != 0;
}

TEST (PlateOnFaceplate, faceplatesShareTheCachedPlateAndAChosenUnitShowsAtTheNextPaint)
{
    torva::test::FaceplateBench bench;
    auto& first = bench.build (1);
    paintOnly (first);
    ASSERT_TRUE (first.plateImage.isValid());
    EXPECT_TRUE (cacheHolds (first.era, "plate/" + juce::String (first.shownSerial)));

    Faceplate second (bench.processor, bench.bubble, 1, true, 1);
    paintOnly (second);
    EXPECT_TRUE (second.plateImage == first.plateImage);

    const auto before = first.plateImage;
    first.chooseUnit (777);
    ASSERT_EQ (first.shownSerial, 777);
    paintOnly (first);
    EXPECT_TRUE (cacheHolds (first.era, "plate/777"));
    EXPECT_FALSE (samePixels (first.plateImage, before));
}

TEST (PlateOnFaceplate, unitTwosTitleFollowsTheDualModeAtTheNextPaint)
{
    torva::test::FaceplateBench bench;
    auto& plate = bench.build (2, false, 1);
    paintOnly (plate);
    EXPECT_TRUE (cacheHolds (plate.era, "plate/unit2/0"));

    // What the content does when the dual mode changes.
    plate.dualMode = 1;
    // The dual mode is not among the values a refresh compares, so the era is reset to force one.
    plate.cachedEra = -1;
    paintOnly (plate);
    EXPECT_TRUE (cacheHolds (plate.era, "plate/unit2/1"));
}

TEST (PlateOnFaceplate, litKeysLightThePlateOnlyWhileThePanelIsOnAndTheHostDoesNotBypass)
{
    torva::test::FaceplateBench bench;
    bench.setPlain ("ratio1", 1.0f);
    auto& plate = bench.build (1);
    ASSERT_TRUE (plate.ratioKeys[0]->getToggleState());

    const auto lit = paintOnly (plate);

    bench.processor.hostBypassed = true;
    const auto bypassed = paintOnly (plate);
    EXPECT_FALSE (samePixels (lit, bypassed));

    bench.processor.hostBypassed = false;
    // The bypass is lifted first so that the panel switch alone darkens the plate. No listener is
    // told, so paint has to take the state from the toggle itself.
    plate.panelToggle.setToggleState (false, juce::dontSendNotification);
    const auto panelOff = paintOnly (plate);
    EXPECT_TRUE (samePixels (panelOff, bypassed));
}
} // namespace
