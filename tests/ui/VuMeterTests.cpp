/*
 * Checks the VU meter component against a real processor object: the angle scale, the reading in
 * each meter mode, needle movement, lamp, peak needle and drawing. The tests write processor
 * fields and parameters, build a meter on that processor, then read its values or advance it by
 * calling step() directly, so movement is counted in steps rather than waited for. The order
 * matters: a new meter takes its needle position from the processor as it stands at construction,
 * while later changes show up gradually, step by step. The peak hold and the lamp flicker follow
 * the real clock instead, so those tests move the stored time back or bracket the call with clock
 * readings.
 */
#include "ui/VuMeter.h"
#include "ui/RecordingContext.h"
#include "ui/Realism.h"

#include "processor/ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace torva::ui;
using torva::test::RecordingContext;

// NaN fails ordinary comparisons, so a plain range clamp may let it through; the cases using it
// demand a defined result, the left stop.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct VuFixture : ::testing::Test
{
    TorvaProcessor processor;

    // Starts from silence and no gain reduction. Tests that don't set a level rely on this: in
    // gain reduction mode it means a reading of 0 VU, and no signal is there to make the needle
    // tremble.
    VuFixture()
    {
        processor.outputLevel = 0.0f;
        processor.grDb = 0.0f;
    }

    // Units count from 1 and the mode array from 0, so unit 2 writes index 1. Passing 0 would wrap
    // to a huge index after the cast.
    void setMode (int unit, int mode) { processor.meterMode[static_cast<std::size_t> (unit - 1)] = mode; }
};

//==============================================================================
TEST (VuMeterScale, theNeedleSweeps88DegreesLinearInVoltageFromMinus20ToPlus3)
{
    // The angle is linear in voltage, not in dB. -20 VU is 0.1 and +3 VU is about 1.4125 of the 0
    // VU voltage, so 0 VU lies at (1 - 0.1) / 1.3125 = 0.686 of the 88 degree sweep: -44 + 60.34 =
    // 16.34.
    struct Case
    {
        float vu;
        float degrees;
    };

    // 0 VU at +16.34 degrees; pinned at the stops beyond the scale.
    const Case cases[] { { -20.0f, -44.0f }, { -20.001f, -44.0f }, { -60.0f, -44.0f }, { nan, -44.0f },
                         { 0.0f, 16.34f },   { 3.0f, 44.0f },      { 12.0f, 44.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (VuMeter::angleFor (c.vu), c.degrees, 0.005f) << c.vu;

    // Equal voltage steps give equal angle steps.
    const auto at = [] (float volts) { return VuMeter::angleFor (20.0f * std::log10 (volts)); };
    // All the voltages used here lie between 0.1 and 1.41, inside the scale; a value pinned at a
    // stop would break the equal spacing.
    EXPECT_NEAR (at (0.5f) - at (0.25f), at (0.75f) - at (0.5f), 1.0e-4f);
    EXPECT_NEAR (at (1.0f) - at (0.75f), at (0.75f) - at (0.5f), 1.0e-4f);
}

TEST_F (VuFixture, theReadingFollowsTheMeterModeHeadroomAndCalibration)
{
    // In the level modes the expected value is output minus headroom, with 4 dB less for mode 1
    // than for mode 2. Manual headroom of -6 with output at -13 gives -7; calibration index 2
    // raises the headroom by 8 dB and gives -15. Index 9 gives -21, a rise of 14 dB.
    struct Case
    {
        const char* name;
        int unit;
        int mode;
        float gr1, gr2;
        float outputDbfs; // -inf for silence
        bool autoHeadroom;
        float headroom;
        int era;
        int calibration;
        float expected;
    };

    // Silence becomes a gain of zero, which reads as the -100 dB floor: -100 + 6 - 8 + 4 = -98.
    // Level readings therefore go below -20, whereas gain reduction stops there, and only the
    // angle is pinned to the scale.
    constexpr float silence = -std::numeric_limits<float>::infinity();
    const Case cases[] {
        { "off", 1, 3, 6.0f, 0.0f, -10.0f, true, -18.0f, 0, 0, -20.0f },
        { "unknown mode reads as off", 1, 7, 6.0f, 0.0f, -10.0f, true, -18.0f, 0, 0, -20.0f },
        { "gain reduction", 1, 0, 6.0f, 0.0f, -10.0f, true, -18.0f, 0, 0, -6.0f },
        { "gain reduction of 25 dB", 1, 0, 25.0f, 0.0f, -10.0f, true, -18.0f, 0, 0, -20.0f },
        { "gain reduction not a number", 1, 0, nan, 0.0f, -10.0f, true, -18.0f, 0, 0, -20.0f },
        { "unit 2 gain reduction", 2, 0, 6.0f, 9.0f, -10.0f, true, -18.0f, 0, 0, -9.0f },
        { "+4 reference, automatic headroom of the first era", 1, 2, 0.0f, 0.0f, -13.0f, true, -6.0f, 0, 0, 0.0f },
        { "+8 reference, same output", 1, 1, 0.0f, 0.0f, -13.0f, true, -6.0f, 0, 0, -4.0f },
        { "manual headroom", 1, 2, 0.0f, 0.0f, -13.0f, false, -6.0f, 0, 0, -7.0f },
        { "calibration offset raises the headroom", 1, 2, 0.0f, 0.0f, -13.0f, false, -6.0f, 0, 2, -15.0f },
        { "calibration index out of range is clamped", 1, 2, 0.0f, 0.0f, -13.0f, false, -6.0f, 0, 9, -21.0f },
        { "silence", 1, 1, 0.0f, 0.0f, silence, false, -6.0f, 0, 0, -100.0f + 6.0f - 8.0f + 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The meter is built before the case is applied, so reading() has to take unit, mode,
        // levels and parameters at the time of the call, not from construction.
        VuMeter meter (processor);
        meter.unit = c.unit;
        setMode (c.unit, c.mode);
        processor.grDb = c.gr1;
        processor.engine.grUnit2Db = c.gr2;
        processor.outputLevel = std::isinf (c.outputDbfs) ? 0.0f : juce::Decibels::decibelsToGain (c.outputDbfs);
        processor.vuCalibration = c.calibration;
        // The processor is shared by all the cases in the loop, so both headroom parameters are
        // written each time; otherwise a manual headroom would leak into the next case.
        torva::test::setPlain (processor, "headroomAuto", c.autoHeadroom ? 1.0f : 0.0f);
        torva::test::setPlain (processor, "headroom", c.headroom);
        torva::test::setPlain (processor, c.unit == 2 ? "era2" : "era", static_cast<float> (c.era));

        EXPECT_NEAR (meter.reading(), c.expected, 2.0e-4f);
    }
}

// One output level feeds both meters, so the difference comes from the era alone: -13 - (-13) = 0
// for unit 1 and -13 - (-18) = 5 for unit 2. The 5 is above the scale's +3, which shows that
// reading() doesn't clamp at the top.
TEST_F (VuFixture, eachUnitTakesTheAutomaticHeadroomOfItsOwnEra)
{
    torva::test::setPlain (processor, "headroomAuto", 1.0f);
    torva::test::setPlain (processor, "era", 0.0f);  // -13 dBFS
    torva::test::setPlain (processor, "era2", 2.0f); // -18 dBFS
    setMode (1, 2);
    setMode (2, 2);
    processor.outputLevel = juce::Decibels::decibelsToGain (-13.0f);

    VuMeter first (processor);
    VuMeter second (processor);
    second.unit = 2;
    EXPECT_NEAR (first.reading(), 0.0f, 2.0e-4f);
    EXPECT_NEAR (second.reading(), 5.0f, 2.0e-4f);
}

// The needle is placed at its reading on construction instead of swinging up from the stop. step()
// returns whether a repaint is needed, so a meter at rest must return false.
TEST_F (VuFixture, aNewMeterStartsAtRestOnItsReading)
{
    setMode (1, 0);
    processor.grDb = 6.0f;
    VuMeter meter (processor);
    EXPECT_FLOAT_EQ (meter.needleAngle, VuMeter::angleFor (-6.0f));
    EXPECT_FALSE (meter.step()) << "a resting meter at full lamp asks for no repaint";
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);
    EXPECT_EQ (meter.getWidth(), 216);
    EXPECT_EQ (meter.getHeight(), 196);
}

TEST_F (VuFixture, aStepFromTheLeftStopToZeroOvershootsByAboutFifteenPercentAndSettles)
{
    setMode (1, 0);
    // A reduction of 30 dB is limited to a reading of -20, which puts the new needle exactly on
    // the left stop and makes the swing the full 60.34 degrees up to 0 VU.
    processor.grDb = 30.0f;
    VuMeter meter (processor);
    ASSERT_EQ (meter.needleAngle, -44.0f);

    processor.grDb = 0.0f;
    const auto target = VuMeter::angleFor (0.0f);
    const auto swing = target + 44.0f;

    float highest = -44.0f;
    int highestStep = 0;
    int lastOutside = 0;

    // Tracks the highest angle with its step, and the last step still outside the 2 % band.
    // Keeping the last one, not the first one inside, counts a needle that swings back out as
    // unsettled.
    for (int step = 1; step <= 60; ++step)
    {
        meter.step();
        if (meter.needleAngle > highest)
        {
            highest = meter.needleAngle;
            highestStep = step;
        }
        if (std::abs (meter.needleAngle - target) > 0.02f * swing)
            lastOutside = step;
    }

    // 33 ms a step, the first at once: the peak about 165 ms after the
    // change, settled within 2 % by 0.6 s.
    EXPECT_NEAR ((highest - target) / swing, 0.15f, 0.02f);
    // The peak has to fall on step 6, as (6 - 1) * 33 = 165. The limit below allows step 19 as the
    // last one outside the band, since 18 * 33 = 594.
    EXPECT_EQ ((highestStep - 1) * 33, 165);
    EXPECT_LT ((lastOutside - 1) * 33, 600);
    EXPECT_NEAR (meter.needleAngle, target, 1.0e-3f);
}

TEST_F (VuFixture, theMeterOffFallsToTheLeftStopAndStaysThere)
{
    setMode (1, 0);
    VuMeter meter (processor);
    // The mode changes after construction, so the needle starts at 0 VU and has to travel down to
    // the stop.
    setMode (1, 3);

    for (int i = 0; i < 60; ++i)
        meter.step();

    EXPECT_NEAR (meter.needleAngle, -44.0f, 1.0e-3f);
    EXPECT_NEAR (meter.lamp, 1.0f, 1.0e-6f) << "the lamp still follows the panel switch";
}

// The lamp starts at 1 even when the meter is built while bypassed, and falls by a factor of e in
// 12 steps, to about 0.368. Either the host bypass or the panel switch alone is enough to start
// the fade.
TEST_F (VuFixture, theLampFadesWithATwelveStepTimeConstantWhenBypassedOrSwitchedOff)
{
    struct Case
    {
        const char* name;
        bool bypassed;
        bool panelOn;
    };

    const Case cases[] { { "host bypass", true, true }, { "panel switch off", false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setMode (1, 1);
        processor.outputLevel = 0.5f; // signal flowing: a lit needle trembles
        processor.hostBypassed = c.bypassed;
        VuMeter meter (processor);
        meter.lampOn = [&c] { return c.panelOn; };

        for (int i = 0; i < 12; ++i)
            meter.step();

        EXPECT_NEAR (meter.lamp, std::exp (-1.0f), 2.0e-4f);

        // The needle has settled on its reading and no longer trembles.
        for (int i = 0; i < 60; ++i)
            meter.step();
        // By now 72 steps have run, so the lamp is down to about exp(-6) = 0.0025. Two successive
        // angles must agree although the signal still flows, which ties the tremble to the lamp.
        const auto settled = meter.needleAngle;
        meter.step();
        EXPECT_FLOAT_EQ (meter.needleAngle, settled);
        EXPECT_NEAR (settled, VuMeter::angleFor (meter.reading()), 1.0e-3f);
    }

    processor.hostBypassed = false;
    // A new meter starts on its reading and the level stays constant, so the spread measured over
    // the 30 steps is the tremble and not travel towards a target.
    VuMeter lit (processor);
    float lowest = lit.needleAngle, highest = lit.needleAngle;
    for (int i = 0; i < 30; ++i)
    {
        lit.step();
        lowest = std::min (lowest, lit.needleAngle);
        highest = std::max (highest, lit.needleAngle);
    }
    EXPECT_GT (highest - lowest, 0.01f) << "a lit needle trembles while signal flows";
    EXPECT_LT (highest - lowest, 4.0f) << "a tremble, not a swing";
}

TEST_F (VuFixture, thePeakNeedleHoldsTheDeepestReductionForTwoSecondsCappedAtTwenty)
{
    setMode (1, 0);
    VuMeter meter (processor);

    processor.grDb = 10.0f;
    meter.step();
    EXPECT_EQ (meter.peakGr, 10.0f);

    processor.grDb = 3.0f;
    meter.step();
    EXPECT_EQ (meter.peakGr, 10.0f) << "held";

    // Moves the stored peak time back just past the two second hold, so the test needn't wait for
    // it.
    meter.peakTime = juce::Time::getMillisecondCounterHiRes() - 2001.0;
    meter.step();
    EXPECT_EQ (meter.peakGr, 3.0f) << "dropped to the current reduction after 2 s";

    processor.grDb = 25.0f;
    meter.step();
    EXPECT_EQ (meter.peakGr, 20.0f);

    processor.grDb = nan;
    // Expires the hold again. Without this the 20 from the step before would still be held, and
    // the check would pass whatever the NaN was turned into.
    meter.peakTime = 0.0;
    meter.step();
    EXPECT_EQ (meter.peakGr, 20.0f) << "a reduction that is not a number reads as the left stop";
    EXPECT_TRUE (std::isfinite (meter.needleAngle));
}

TEST_F (VuFixture, heavyCompressionFlickersTheLitLampAtEightHertz)
{
    struct Case
    {
        const char* name;
        float gr;
        bool lit;
        bool flickers;
    };

    // Reduction of 12 dB leaves the lamp steady and 15 dB makes it flicker, but only while it is
    // lit; otherwise the factor stays at exactly 1.
    const Case cases[] { { "12 dB", 12.0f, true, false },
                         { "15 dB", 15.0f, true, true },
                         { "15 dB while bypassed", 15.0f, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setMode (1, 0);
        processor.grDb = c.gr;
        processor.hostBypassed = ! c.lit;
        VuMeter meter (processor);

        for (int i = 0; i < 5; ++i)
        {
            // The flutter follows the clock: bracket the step's reading of it.
            const auto before = juce::Time::getMillisecondCounterHiRes();
            meter.step();
            const auto after = juce::Time::getMillisecondCounterHiRes();

            if (! c.flickers)
            {
                EXPECT_EQ (meter.flicker, 1.0f);
                continue;
            }

            const auto expected = 1.0 + 0.05 * std::sin (juce::MathConstants<double>::twoPi * 8.0 * before / 1000.0);
            // The step reads the clock somewhere between the two readings, so its value can differ
            // from the expected one by at most the sine's steepest slope times the elapsed time.
            // With 1 ms between them that is about 0.0025.
            const auto drift = 0.05 * juce::MathConstants<double>::twoPi * 8.0 * (after - before) / 1000.0;
            EXPECT_NEAR (meter.flicker, expected, drift + 1.0e-5);
        }
    }
}

TEST_F (VuFixture, paintingDrawsThePeakNeedleOnlyForGainReductionAndTheNeedleAtItsAngle)
{
    struct Case
    {
        int mode;
        bool peak;
    };

    const juce::Colour peakInk (0xccc0321f), needleInk (0xff0e0e0e);

    for (const auto& c : { Case { 0, true }, Case { 1, false }, Case { 3, false } })
    {
        SCOPED_TRACE (c.mode);
        setMode (1, c.mode);
        VuMeter meter (processor);
        // Sets the angle directly, so the drawing is checked apart from the reading and the needle
        // movement.
        meter.needleAngle = 30.0f;

        juce::Image image (juce::Image::ARGB, 216, 196, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        meter.paintEntireComponent (g, false);

        bool peak = false;
        juce::Rectangle<float> needle;
        // The recorded fills are told apart by colour alone, so the two inks above must match the
        // ones the meter paints with. If several fills use the needle ink, the last one's bounds
        // are kept.
        for (const auto& f : context.fills)
        {
            peak = peak || f.colour == peakInk;
            if (f.colour == needleInk)
                needle = f.bounds;
        }

        EXPECT_EQ (peak, c.peak);

        // Window coordinates: the pivot (89, 168), the tip 135 pixels out.
        const auto tipX = 89.0f + 135.0f * std::sin (juce::degreesToRadians (30.0f));
        // Angles are measured from straight up and y grows downwards, hence the minus. At 30
        // degrees the tip is near (156.5, 51.1), so the pivot forms the lower left corner of the
        // needle's bounds.
        const auto tipY = 168.0f - 135.0f * std::cos (juce::degreesToRadians (30.0f));
        EXPECT_NEAR (needle.getRight(), tipX, 1.0f);
        EXPECT_NEAR (needle.getY(), tipY, 1.0f);
        EXPECT_NEAR (needle.getX(), 89.0f, 1.0f);
        EXPECT_NEAR (needle.getBottom(), 168.0f, 1.0f);
    }
}

TEST_F (VuFixture, theFaceAndGlassAreRenderedOncePerDisplayScale)
{
    VuMeter meter (processor);

    // Paints into an image enlarged by the scale, with a matching transform, as on a display of
    // that scale.
    const auto paintAt = [&meter] (float scale)
    {
        juce::Image image (juce::Image::ARGB, static_cast<int> (216 * scale), static_cast<int> (196 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        meter.paintEntireComponent (g, false);
        return image;
    };

    const auto first = paintAt (1.0f);
    // A juce::Image copy shares its pixel data and keeps it alive, so the pointer comparison after
    // the second paint shows that the face was reused, not rendered again at the same address.
    const auto face = meter.faceImage;
    EXPECT_EQ (face.getWidth(), 216);
    EXPECT_EQ (meter.glassImage.getHeight(), 196);

    paintAt (1.0f);
    EXPECT_EQ (meter.faceImage.getPixelData(), face.getPixelData());

    paintAt (1.5f);
    // The cached images are sized in physical pixels: 216 * 1.5 = 324 wide and 196 * 1.5 = 294
    // high.
    EXPECT_EQ (meter.faceImage.getWidth(), 324);
    EXPECT_EQ (meter.glassImage.getHeight(), 294);
    EXPECT_EQ (meter.imageScale, 1.5f);

    // The owner releases the face after an era change: rendered again.
    meter.era = 0;
    meter.faceImage = {};
    paintAt (1.5f);
    EXPECT_TRUE (meter.faceImage.isValid());

    // The paper is light and the bezel dark at the window's edge.
    EXPECT_GT (first.getPixelAt (108, 100).getPerceivedBrightness(), 0.5f);
    EXPECT_LT (first.getPixelAt (12, 100).getPerceivedBrightness(), 0.15f);
}
} // namespace
