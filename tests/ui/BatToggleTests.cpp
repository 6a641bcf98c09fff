/*
 * Checks a toggle's clicks, its painting and the pictures it leaves in a cache shared by the whole
 * process. The painting tests draw the component off screen through a scaling transform, then
 * compare pixels or look the picture up by a key made of state and render scale. As the cache
 * outlives a single test, the fixture empties it before and after each one. The last test draws
 * the art directly, with neither component nor cache.
 */
#include "ui/BatToggle.h"
#include "ui/Realism.h"
#include "ui/SyntheticMouse.h"
#include "ui/ToggleArt.h"
#include "ui/SamePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using torva::test::samePixels;
using namespace torva::ui;

// The scale reaches the toggle only through the graphics transform, so the toggle has to find it
// there. The image is the 34 by 66 component times the scale, rounded up: 1.5 gives 51 by 99.
juce::Image paintAt (BatToggle& toggle, float pixelScale)
{
    juce::Image image (juce::Image::ARGB, static_cast<int> (std::ceil (34.0f * pixelScale)),
                       static_cast<int> (std::ceil (66.0f * pixelScale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    toggle.paintEntireComponent (g, false);
    return image;
}

// Other prefixes are passed over. The keys come in the cache's own iteration order, which an
// expected list has to follow.
std::vector<juce::String> toggleKeys()
{
    std::vector<juce::String> keys;
    for (const auto& [key, image] : realism::imageCache())
        if (key.startsWith ("toggle/"))
            keys.push_back (key);
    return keys;
}

struct BatToggleFixture : ::testing::Test
{
    BatToggle toggle;

    BatToggleFixture()
    {
        realism::imageCache().clear();
        // A juce::Button keeps its toggle state on a click unless this is set, and the left click
        // case needs the flip.
        toggle.setClickingTogglesState (true);
        toggle.setSize (34, 66);
        toggle.setVisible (true);
    }

    ~BatToggleFixture() override { realism::imageCache().clear(); }
};

//==============================================================================
TEST (BatToggle, theRenderScaleIsThePixelScaleRoundedUpToAQuarterWithinOneToEight)
{
    struct Case
    {
        float pixelScale;
        float renderScale;
    };

    // 1.01 is 4.04 quarters and goes up to 5, giving 1.25, while 1.002 is 4.008 quarters and must
    // stay at 1, so a tiny excess is forgiven. 0.5 and 0 end at the lower limit and 12 at the
    // upper one. NaN must give 1, as it would otherwise end up in a cache key.
    const Case cases[] { { 1.0f, 1.0f },   { 1.002f, 1.0f },  { 1.01f, 1.25f }, { 1.25f, 1.25f },
                         { 1.26f, 1.5f },  { 2.0f, 2.0f },    { 2.6f, 2.75f },  { 0.5f, 1.0f },
                         { 0.0f, 1.0f },   { 7.9f, 8.0f },    { 12.0f, 8.0f },
                         { std::numeric_limits<float>::quiet_NaN(), 1.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (BatToggle::renderScale (c.pixelScale), c.renderScale) << c.pixelScale;

    EXPECT_EQ (BatToggle::cacheKey (true, 1.5f), "toggle/up@" + juce::String (1.5f));
    EXPECT_EQ (BatToggle::cacheKey (false, 2.0f), "toggle/down@" + juce::String (2.0f));
}

TEST_F (BatToggleFixture, aPopupClickNeverFlipsTheSwitch)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool flips;
    };

    const Case cases[] { { "right click", torva::test::rightButton, false },
                         { "ctrl click", torva::test::ctrlLeftButton, false },
                         { "left click", torva::test::leftButton, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        toggle.setToggleState (true, juce::dontSendNotification);
        torva::test::click (toggle, { 17.0f, 33.0f }, c.mods);
        // Each case starts switched on, so the expected state is the opposite of flips: off after
        // the left click, still on after the other two.
        EXPECT_EQ (toggle.getToggleState(), ! c.flips);
    }
}

TEST_F (BatToggleFixture, eachStateIsRenderedOncePerScaleAndOnlyTheLatestScaleIsKept)
{
    // A missing key gives a null image, so isValid() also tells whether a picture is in the cache.
    const auto pictureOf = [] (bool on, float scale)
    {
        const auto found = realism::imageCache().find (BatToggle::cacheKey (on, scale));
        return found == realism::imageCache().end() ? juce::Image() : found->second;
    };

    for (const bool on : { true, false })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        paintAt (toggle, 1.0f);
        const auto first = pictureOf (on, 1.0f);
        ASSERT_TRUE (first.isValid());
        EXPECT_EQ (first.getWidth(), 34);
        EXPECT_EQ (first.getHeight(), 66);

        paintAt (toggle, 1.0f);
        // This compares the address of the pixel data, so an identical picture rendered anew would
        // fail. The copy in first keeps the old data alive, so its address cannot be handed out
        // again.
        EXPECT_EQ (pictureOf (on, 1.0f).getPixelData(), first.getPixelData()) << "a repaint reuses the picture";

        paintAt (toggle, 2.0f);
        const auto doubled = pictureOf (on, 2.0f);
        ASSERT_TRUE (doubled.isValid());
        EXPECT_EQ (doubled.getWidth(), 68);
        // The height is 131 and not 132, which agrees with a 30 by 58 design fitted to the width:
        // 58 * 34 / 30 is 65.73, rounded to 66, and twice that is 131.47, rounded to 131.
        EXPECT_EQ (doubled.getHeight(), 131);
        EXPECT_FALSE (pictureOf (on, 1.0f).isValid()) << "the other scale of the state is dropped";
    }

    // The on picture survived the off state's paints at both scales: a new scale replaces only the
    // picture of the state being painted.
    EXPECT_EQ (toggleKeys(), (std::vector<juce::String> { BatToggle::cacheKey (false, 2.0f),
                                                          BatToggle::cacheKey (true, 2.0f) }));

    // Back on the first display: rendered again, once.
    paintAt (toggle, 1.0f);
    const auto again = pictureOf (false, 1.0f);
    paintAt (toggle, 1.0f);
    EXPECT_EQ (pictureOf (false, 1.0f).getPixelData(), again.getPixelData());
    // The two are now off at scale 1 and on still at scale 2, as the switch was left off by the
    // loop.
    EXPECT_EQ (toggleKeys().size(), 2u);
}

TEST_F (BatToggleFixture, theArtIsIdenticalOnEveryRenderAndOnlyTheStateChangesIt)
{
    for (const bool on : { true, false })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto first = paintAt (toggle, 2.0f);
        // Without this the second paint could reuse the cached picture, and the comparison would
        // say nothing about rendering.
        realism::imageCache().clear();
        const auto second = paintAt (toggle, 2.0f);
        EXPECT_TRUE (samePixels (first, second));

        toggle.setState (juce::Button::buttonDown);
        EXPECT_TRUE (samePixels (first, paintAt (toggle, 2.0f))) << "pressing changes nothing";
        toggle.setState (juce::Button::buttonOver);
        EXPECT_TRUE (samePixels (first, paintAt (toggle, 2.0f))) << "hovering changes nothing";
        toggle.setState (juce::Button::buttonNormal);
    }
}

TEST (ToggleArt, theLeverPointsUpWhenOnAndDownWhenOff)
{
    // The ball's polished top face sits at y 11.6 (on) or 45.2 (off) of the
    // 58-unit design; the same place at the other end is the dark slot.
    struct Case
    {
        bool on;
        float ballY;
        float slotY;
    };

    const Case cases[] { { true, 11.6f, 45.2f }, { false, 45.2f, 11.6f } };
    // Four pixels per design unit put the samples well inside each part: for on, the ball is read
    // at pixel (56, 46) and the slot at (60, 180) of a 120 by 232 image.
    constexpr float k = 4.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on);
        auto image = realism::blankImage (static_cast<int> (30 * k), static_cast<int> (58 * k));
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (k));
            drawToggleArt (g, c.on);
        }

        const auto ball = image.getPixelAt (static_cast<int> (14.0f * k), static_cast<int> (c.ballY * k));
        const auto slot = image.getPixelAt (static_cast<int> (15.0f * k), static_cast<int> (c.slotY * k));
        EXPECT_GT (ball.getPerceivedBrightness(), 0.8f) << ball.toString();
        EXPECT_LT (slot.getPerceivedBrightness(), 0.1f) << slot.toString();
    }
}
} // namespace
