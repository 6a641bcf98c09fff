/*
 * Paints the faceplate into an off-screen image and checks which plate picture was fetched and
 * whether single pixels follow the state. Each test paints, changes one input and paints again,
 * since the plate looks up its era and the state of its keys and lamp while painting. The plate
 * pictures land in a shared cache, where they are found again by era, scale and serial.
 */
#include "ui/FaceplateTestKit.h"
#include "ui/Realism.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace torva::ui;
using torva::test::FaceplateBench;

/** The faceplate's own painting (no children) at display scale 1. */
juce::Image paintPlate (Faceplate& plate)
{
    // Starts cleared, so what the plate leaves unpainted stays transparent.
    juce::Image image (juce::Image::ARGB, 900, 293, true);
    juce::Graphics g (image);
    plate.paint (g);
    plate.paintOverChildren (g);
    return image;
}

bool cacheHolds (const juce::String& name, int era)
{
    // The key must be put together exactly as the plate does it: era, scale 1 to match paintPlate,
    // and the name with its suffix.
    return realism::imageCache().count (realism::cacheKey (era, 1.0f, name) + "/plate") != 0;
}

//==============================================================================
TEST (FaceplatePainting, anEraSwitchMakesTheNextPaintFetchThatErasPlate)
{
    FaceplateBench bench;
    bench.setPlain ("era", 2.0f);
    auto& plate = bench.build (1);
    paintPlate (plate);
    // The serial is part of the picture's name, so each unit has its own plate.
    const auto name = "plate/" + juce::String (plate.shownSerial);
    EXPECT_EQ (plate.cachedEra, 2);
    EXPECT_TRUE (cacheHolds (name, 2));

    bench.setPlain ("era", 0.0f);
    paintPlate (plate);
    EXPECT_EQ (plate.cachedEra, 0);
    EXPECT_TRUE (cacheHolds (name, 0));
}

TEST (FaceplatePainting, theFrameShowsTheKeysAndTheLampAsTheyAreNow)
{
    // Each case changes one input of the frame and names a point whose colour
    // must change with it: beside a key's channel under the key's glow, or
    // the lamp's lens.
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        std::function<void (FaceplateBench&, Faceplate&)> change;
    };

    const Case cases[] {
        { "ratio key 4 latched by the host", { 452, 84 },
          [] (FaceplateBench& b, Faceplate&) { b.param ("ratio4").setValueNotifyingHost (1.0f); } },
        { "meter key 3 lit", { 760, 195 },
          [] (FaceplateBench&, Faceplate& p) {
              torva::test::click (*p.meterKeys[3], { 10.0f, 10.0f }, torva::test::leftButton);
          } },
        { "lamp glowing", { 825, 42 },
          [] (FaceplateBench& b, Faceplate& p) {
              b.processor.outputLevel.store (1.0f);
              // With the switch on, 20 ticks raise the glow to about 0.92, as 0.88 to the power 20
              // is about 0.08.
              for (int i = 0; i < 20; ++i)
                  p.timerCallback();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        // Only key 1 starts latched, so latching key 4 is a visible change.
        bench.setRatioMask (0b0001);
        auto& plate = bench.build (1);
        // Taken before the change, because both frames come from the same plate.
        const auto before = paintPlate (plate).getPixelAt (c.at.x, c.at.y);

        c.change (bench, plate);
        const auto after = paintPlate (plate).getPixelAt (c.at.x, c.at.y);
        EXPECT_NE (before.getARGB(), after.getARGB());
    }
}
} // namespace
