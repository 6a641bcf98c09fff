// The panel base under the strip and the drawer: the era it shows, the
// controls its factories build and bind, the baked picture it paints from,
// the brushed fill and the window reflection.

#include "editor/Panel.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"
#include "ui/Realism.h"

#include "ui/KnobTestKit.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
using torva::editor::Panel;

/** A panel whose bare plate is one flat colour; counts how often it is drawn. */
struct FlatPanel : Panel
{
    // The offset is what the knob factory adds to a knob's y to get the y of its light position.
    FlatPanel (TorvaProcessor& p, torva::ui::ValueBubble& b, float offset) : Panel (p, b, offset) {}

    // Called when a picture is baked, not when a baked one is drawn, so the counter tells how
    // often the cache was missed.
    void paintPlate (juce::Graphics& g, const torva::ui::StripLook&) override
    {
        ++platePaints;
        g.fillAll (plate);
    }

    int platePaints = 0;
    // Set it before the first paint: a picture that is already cached keeps the old colour.
    juce::Colour plate { 0xff404040 };
};

// Adds a laid-out panel to the knob bench, whose processor and bubble it borrows. They belong to
// the base class, so they are built before the panel and destroyed after it.
struct PanelBench : torva::test::KnobBench
{
    FlatPanel panel { processor, bubble, 332.0f };

    PanelBench()
    {
        surface.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 900, 73);
    }

    /** Paints the panel through a context scaled like a display of that
        physical pixel scale; returns what landed on screen. */
    juce::Image paintAt (float scale)
    {
        juce::Image screen (juce::Image::ARGB, static_cast<int> (900 * scale), static_cast<int> (73 * scale), true);
        juce::Graphics g (screen);
        // The scale is passed only through the context's transform, and paintBaked() has to find
        // it there to pick the size of its picture.
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintBaked (g, "strip");
        return screen;
    }
};

// Uses count() because looking a key up with [] would add an empty entry and make later checks
// find it.
bool cached (const juce::String& key)
{
    return torva::ui::realism::imageCache().count (key) != 0;
}
} // namespace

TEST (PanelBase, thePanelShowsTheEraOfTheSecondUnitOnlyWhileOneIsInUse)
{
    struct Case
    {
        float dualUnit, era, era2;
        int expected;
    };

    // The values for both eras differ in each row, so reading the wrong one shows. The last row
    // makes sure that era2 is ignored while the second unit is off.
    const std::vector<Case> cases {
        { 0.0f, 2.0f, 0.0f, 2 }, // Off: unit 1's era
        { 1.0f, 2.0f, 0.0f, 0 }, // Serial: unit 2's era
        { 2.0f, 3.0f, 1.0f, 1 }, // Parallel: unit 2's era
        { 0.0f, 0.0f, 3.0f, 0 },
    };

    torva::test::KnobBench bench;

    for (const auto& c : cases)
    {
        bench.setPlain ("era", c.era);
        bench.setPlain ("era2", c.era2);
        bench.setPlain ("dualUnit", c.dualUnit);
        EXPECT_EQ (torva::editor::panelEra (bench.processor), c.expected)
            << "dualUnit " << c.dualUnit << " era " << c.era << " era2 " << c.era2;
    }
}

TEST (PanelBase, aPanelBakesOnePicturePerEraAndDisplayScaleAndRepaintsFromIt)
{
    PanelBench bench;
    bench.setPlain ("era", 2.0f);
    bench.setPlain ("era2", 0.0f);
    // The cache is shared beyond this panel. A picture left by another test would be used as it
    // is, and the plate would never be painted.
    torva::ui::realism::imageCache().clear();

    const auto screen = bench.paintAt (2.0f);
    const auto key = torva::ui::realism::cacheKey (2, 2.0f, "strip");
    ASSERT_TRUE (cached (key));
    // The picture is baked in physical pixels: 900 x 2 = 1800 by 73 x 2 = 146.
    EXPECT_EQ (torva::ui::realism::imageCache()[key].getWidth(), 1800);
    EXPECT_EQ (torva::ui::realism::imageCache()[key].getHeight(), 146);
    EXPECT_EQ (screen.getPixelAt (10, 100).getAlpha(), 255) << "the picture covers the panel";

    bench.paintAt (2.0f);
    // The count stays at 1 because the second paint has the same era, scale and name, and so the
    // same key.
    EXPECT_EQ (bench.panel.platePaints, 1) << "a repaint is one image draw";

    // A second unit in use: the look of era2, a new picture, nothing else.
    bench.setPlain ("dualUnit", 1.0f);
    bench.paintAt (2.0f);
    EXPECT_TRUE (cached (torva::ui::realism::cacheKey (0, 2.0f, "strip")));
    EXPECT_EQ (bench.panel.platePaints, 2);

    // Another display scale replaces that era's picture instead of piling up.
    bench.paintAt (1.0f);
    EXPECT_TRUE (cached (torva::ui::realism::cacheKey (0, 1.0f, "strip")));
    EXPECT_FALSE (cached (torva::ui::realism::cacheKey (0, 2.0f, "strip")));
    EXPECT_EQ (torva::ui::realism::imageCache()[torva::ui::realism::cacheKey (0, 1.0f, "strip")].getWidth(), 900);
}

TEST (PanelBase, aPanelNotYetLaidOutPaintsNothingAndCachesNothing)
{
    PanelBench bench;
    // An empty area has no picture to bake. Besides not painting the plate, the panel must leave
    // no entry behind that a later paint could pick up.
    bench.panel.setBounds (0, 0, 0, 0);
    torva::ui::realism::imageCache().clear();

    juce::Image screen (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (screen);
    bench.panel.paintBaked (g, "strip");

    EXPECT_TRUE (torva::ui::realism::imageCache().empty());
    EXPECT_EQ (bench.panel.platePaints, 0);
}

TEST (PanelBase, captionsAndScalesAreBakedOverTheReflectedPlate)
{
    PanelBench bench;
    torva::ui::realism::imageCache().clear();
    // The colour and the caption have to be in place before the first paint, because both go into
    // the baked picture.
    bench.panel.plate = juce::Colours::black;
    bench.panel.captions.push_back ({ "HPF", { 700.0f, 25.0f } });

    const auto screen = bench.paintAt (1.0f);

    // The reflection lifts black plate pixels in its bands, and the engraved
    // caption is drawn on top of it in the panel's ink.
    EXPECT_GT (screen.getPixelAt (850, 60).getRed(), 0);

    // Looks for one clearly brighter pixel in a 30 x 15 area from the caption's position. The
    // reference is taken at x = 690 in the same row, just left of the text, so the reflection's
    // change from row to row does not pass for ink. Searching an area keeps the test free of exact
    // glyph shapes.
    bool inkFound = false;
    for (int y = 25; y < 40 && ! inkFound; ++y)
        for (int x = 700; x < 730 && ! inkFound; ++x)
            inkFound = screen.getPixelAt (x, y).getBrightness() > screen.getPixelAt (690, y).getBrightness() + 0.1f;

    EXPECT_TRUE (inkFound);
}

TEST (PanelBase, theKnobFactoryPlacesLightsAndBindsAKnobAndKeepsItsScale)
{
    PanelBench bench;
    // The coordinates are the knob's centre within the panel, not its corner.
    auto* k = bench.panel.knob ("scTilt", 349.1f, 30.0f, { "-6", "+6" }, "SIDECHAIN TILT");

    ASSERT_EQ (bench.panel.knobs.size(), 1u);
    EXPECT_EQ (bench.panel.knobs.front().get(), k);
    EXPECT_EQ (k->getParentComponent(), &bench.panel);
    EXPECT_TRUE (k->isVisible());
    EXPECT_FLOAT_EQ (k->getRadius(), 13.0f);
    // Component bounds are whole pixels, so the centre may be up to half a pixel away from the
    // position asked for.
    EXPECT_NEAR (k->getBounds().toFloat().getCentreX(), 349.1f, 0.5f);
    EXPECT_NEAR (k->getBounds().toFloat().getCentreY(), 30.0f, 0.5f);
    // The light position keeps the exact x and gets the panel's offset added to y: 30 + 332 = 362.
    EXPECT_EQ (k->lightPos, (juce::Point<float> { 349.1f, 362.0f }));
    EXPECT_EQ (k->knobId, -1);
    EXPECT_EQ (k->bubble, &bench.bubble);
    EXPECT_EQ (k->juce::SettableTooltipClient::getTooltip(), "SIDECHAIN TILT");
    EXPECT_EQ (k->getProperties()["paramId"].toString(), "scTilt");
    // Compares addresses: the knob has to work on the processor's own parameter object.
    EXPECT_EQ (&k->getParameter(), bench.processor.apvts.getParameter ("scTilt"));

    // Stops the test here, since calling an empty function would throw.
    ASSERT_TRUE (k->currentEra);
    bench.setPlain ("era", 3.0f);
    bench.setPlain ("era2", 1.0f);
    EXPECT_EQ (k->currentEra(), 3);
    bench.setPlain ("dualUnit", 2.0f);
    // The same function now gives another era without the knob being built again, so the era is
    // looked up at each call and not stored at creation.
    EXPECT_EQ (k->currentEra(), 1) << "the cap follows the panel's era";

    ASSERT_EQ (bench.panel.scales.size(), 1u);
    // The scale keeps the unrounded centre, because it is drawn into the plate and not bound to
    // component bounds.
    EXPECT_EQ (bench.panel.scales[0].first, (juce::Point<float> { 349.1f, 30.0f }));
    EXPECT_EQ (bench.panel.scales[0].second, (juce::StringArray { "-6", "+6" }));
}

TEST (PanelBase, aSegmentedControlIsPlacedByItsCornerAndSizedByItsSegments)
{
    PanelBench bench;
    bench.panel.seg ("osRender", 191.6f, 147.4f, { "SAME", "2x", "4x" }, { 36.0f, 24.0f, 38.9f }, "RENDER");

    ASSERT_EQ (bench.panel.segments.size(), 1u);
    auto& s = *bench.panel.segments.back();
    // The corner is rounded to the nearest pixel, 191.6 to 192 and 147.4 to 147. The segments add
    // up to 36 + 24 + 38.9 = 98.9, and the control is about 12 pixels wider than that.
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (192, 147, 111, 25));
    EXPECT_EQ (s.getTooltip(), "RENDER");
    EXPECT_EQ (s.getProperties()["paramId"].toString(), "osRender");
    EXPECT_TRUE (s.isVisible());
}

TEST (PanelBase, aBoundLampTogglesItsParameterAsOneUndoStepAndIgnoresPopupClicks)
{
    PanelBench bench;
    auto* lamp = bench.panel.lamp ("tracking", 382.6f, 151.0f, "TRACKING");

    // The position given is that of the glass, and the component starts 6 pixels further out on
    // both axes: 376.6 rounds to 377, and 151 - 6 = 145.
    EXPECT_EQ (lamp->getBounds(), juce::Rectangle<int> (377, 145, 38, 30));
    // The lamp's text goes to the tooltip only.
    EXPECT_EQ (lamp->getButtonText(), juce::String());
    EXPECT_EQ (lamp->getTooltip(), "TRACKING");
    EXPECT_EQ (lamp->getProperties()["paramId"].toString(), "tracking");
    EXPECT_EQ (bench.panel.attachments.size(), 1u);

    const auto centre = lamp->getLocalBounds().toFloat().getCentre();

    // These clicks come first, while the parameter is still off, so a flip by either of them would
    // be seen.
    for (auto mods : { torva::test::rightButton, torva::test::ctrlLeftButton })
    {
        torva::test::click (*lamp, centre, mods);
        EXPECT_LT (bench.plain ("tracking"), 0.5f) << "a popup click never flips the lamp";
    }

    torva::test::click (*lamp, centre, torva::test::leftButton);
    EXPECT_GT (bench.plain ("tracking"), 0.5f);
    EXPECT_TRUE (lamp->getToggleState());
    // A click must not split into several undo steps, or the single undo() below would not bring
    // the old value back.
    EXPECT_EQ (bench.undoSteps(), 1);

    bench.processor.undoManager.undo();
    EXPECT_LT (bench.plain ("tracking"), 0.5f);
    EXPECT_FALSE (lamp->getToggleState()) << "the lamp follows its parameter";
}

TEST (PanelBase, aLampWithoutAParameterIsDrivenOnlyByItsOwner)
{
    PanelBench bench;
    // A null id gives a lamp without an attachment. Its owner gets the click through onClick and
    // has to set the lit state itself.
    auto* lamp = bench.panel.lamp (nullptr, 100.0f, 20.0f, "LEARN");
    int clicks = 0;
    lamp->onClick = [&clicks] { ++clicks; };

    // The whole parameter state is compared as text, so a change to any parameter would show, not
    // just one to a likely candidate.
    const auto before = bench.processor.apvts.copyState().toXmlString();
    torva::test::click (*lamp, lamp->getLocalBounds().toFloat().getCentre(), torva::test::leftButton);

    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_TRUE (lamp->getProperties()["paramId"].isVoid());
    EXPECT_TRUE (bench.panel.attachments.empty());
    EXPECT_EQ (bench.processor.apvts.copyState().toXmlString(), before);
    EXPECT_FALSE (bench.processor.undoManager.canUndo());
}

TEST (PanelBase, theBrushedFillDrawsHairlinesEveryThreePixelsWithClampedAlphas)
{
    struct Case
    {
        float highlight, shadow;
        juce::uint8 highlightAlpha, shadowAlpha;
    };

    // An alpha is the factor times 255, rounded: 0.027 gives 6.9, so 7, and 0.035 gives 8.9, so 9.
    // The last row lies outside 0 to 1 on both sides and has to end at 0 and 255 instead of
    // wrapping around.
    const std::vector<Case> cases {
        { 0.027f, 0.04f, 7, 10 },
        { 0.024f, 0.035f, 6, 9 },
        { -0.5f, 1.5f, 0, 255 },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 40, 73, true);
        torva::test::RecordingContext context (image);
        juce::Graphics g (context);
        Panel::brushedPlate (g, { 0.0f, 0.0f, 40.0f, 73.0f }, torva::ui::stripLook (1), c.highlight, c.shadow);

        ASSERT_FALSE (context.fills.empty());
        // The first fill is the gradient under the lines, which is why the loop below starts at
        // index 1.
        EXPECT_TRUE (context.fills.front().gradient);

        std::set<float> lightRows, darkRows;
        for (size_t i = 1; i < context.fills.size(); ++i)
        {
            const auto& f = context.fills[i];
            EXPECT_FLOAT_EQ (f.bounds.getHeight(), 1.0f);
            EXPECT_FLOAT_EQ (f.bounds.getWidth(), 40.0f);

            // Red tells the white lines from the dark ones whatever their alpha, so lines with an
            // alpha of 0 are sorted correctly too. They are still expected to be drawn.
            if (f.colour.getRed() == 255)
            {
                EXPECT_EQ (f.colour.getAlpha(), c.highlightAlpha);
                lightRows.insert (f.bounds.getY());
            }
            else
            {
                EXPECT_EQ (f.colour.getAlpha(), c.shadowAlpha);
                darkRows.insert (f.bounds.getY());
            }
        }

        // From the bottom up: dark lines at 70, 67, ... -2, each with a light
        // line two pixels below it.
        std::set<float> expectedDark, expectedLight;
        // Starts at 73 - 3 = 70, so the lowest light line falls on row 72, the last one. It goes
        // on to -2 because that dark line, although above the plate, has its light partner on row
        // 0. The steps are whole numbers, which floats hold exactly, so the sets can be compared
        // for equality.
        for (float y = 70.0f; y >= -2.0f; y -= 3.0f)
        {
            expectedDark.insert (y);
            expectedLight.insert (y + 2.0f);
        }

        EXPECT_EQ (darkRows, expectedDark);
        EXPECT_EQ (lightRows, expectedLight);
    }
}

TEST (WindowReflection, onlyTheGivenRowsChangeAndTheBandsFadeDownwards)
{
    juce::Image image (juce::Image::ARGB, 1000, 20, true);
    image.clear (image.getBounds(), juce::Colours::black);
    // A hole within the lit rows and inside the right band, where a missing alpha check would show
    // most.
    image.setPixelAt (910, 3, juce::Colours::transparentBlack);

    torva::editor::applyWindowReflection (image, 10);

    // Sampling every seventh column is enough to cross both bands.
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 1000; x += 7)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colours::black) << x << ", " << y;

    EXPECT_EQ (image.getPixelAt (910, 3).getAlpha(), 0) << "transparent pixels stay transparent";

    // Black lifted to M: in the right band at u = 0.9105, M = 0.42 (0.26 r +
    // shade) with r the row factor; warm, so red > green > blue.
    const auto top = image.getPixelAt (910, 0);
    const auto last = image.getPixelAt (910, 9);
    EXPECT_GT (top.getRed(), top.getGreen());
    EXPECT_GT (top.getGreen(), top.getBlue());
    EXPECT_NEAR (top.getRed(), 34, 1);  // 255 × 0.42 (0.2591 × 0.9875 + 0.0597)
    EXPECT_NEAR (last.getRed(), 28, 1); // 255 × 0.42 (0.2591 × 0.7625 + 0.0597)

    // Darkening leaves black black; between the bands there is only shade.
    EXPECT_EQ (image.getPixelAt (5, 0), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (5, 0).getAlpha(), 255);
}

TEST (WindowReflection, theLeftIsDarkenedAndTheAlphaKept)
{
    juce::Image image (juce::Image::ARGB, 1000, 4, true);
    image.clear (image.getBounds(), juce::Colour (0xff808080));
    // With -1 for the rows the whole image is treated.
    torva::editor::applyWindowReflection (image, -1);

    // u = 0.0005: M = 0.42 × -0.06 × 0.9995 = -0.02519; 128 × (1 + M).
    EXPECT_EQ (image.getPixelAt (0, 2).getRed(), 125);
    EXPECT_EQ (image.getPixelAt (0, 2).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 3).getRed(), 125) << "rows = -1 reaches the last row";
    EXPECT_GT (image.getPixelAt (730, 3).getRed(), 128) << "the left band lightens";
}

TEST (WindowReflection, degenerateCallsChangeNothing)
{
    juce::Image empty;
    // A null image has no pixels to work on, so the call has to return before it touches any.
    torva::editor::applyWindowReflection (empty, -1);
    EXPECT_TRUE (empty.isNull());

    juce::Image image (juce::Image::ARGB, 50, 5, true);
    image.clear (image.getBounds(), juce::Colour (0xff808080));
    torva::editor::applyWindowReflection (image, 0);
    // x = 45 of 50 gives u = 0.91, inside the right band. The grey would change here if a single
    // row were lit.
    EXPECT_EQ (image.getPixelAt (45, 0), juce::Colour (0xff808080));

    // A single-channel image holds no colour to lighten, so its values must stay as they are.
    juce::Image alphaOnly (juce::Image::SingleChannel, 50, 5, true);
    alphaOnly.clear (alphaOnly.getBounds(), juce::Colours::white);
    torva::editor::applyWindowReflection (alphaOnly, -1);
    EXPECT_EQ (alphaOnly.getPixelAt (45, 0).getAlpha(), 255);

    juce::Image rgb (juce::Image::RGB, 50, 5, true);
    rgb.clear (rgb.getBounds(), juce::Colour (0xff808080));
    // 100 rows are asked of an image with 5, so the count has to be limited to the height or the
    // loop would run past the pixel data.
    torva::editor::applyWindowReflection (rgb, 100);
    EXPECT_GT (rgb.getPixelAt (45, 4).getRed(), 128) << "RGB images are lit too, all rows when rows is too large";
}
