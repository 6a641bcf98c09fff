// The stereo strip: where its controls sit and what they are bound to, the
// side selector and MIX pair following the stereo mode and side, "=" making
// the sides equal, MIX carrying the right/side MIX along, UNIT LINK following
// the dual-unit mode, and the plate and side pilot it paints.

#include "editor/StripTestKit.h"

#include <cmath>
#include <vector>

using torva::test::StripBench;

namespace
{
juce::Component* boundTo (TorvaEditor::Strip& strip, const char* id)
{
    juce::Component* found = nullptr;
    int count = 0;

    for (auto* child : strip.getChildren())
        if (child->getProperties()["paramId"].toString() == id)
        {
            found = child;
            ++count;
        }

    EXPECT_EQ (count, 1) << id;
    return found;
}
} // namespace

TEST (Strip, everyControlSitsWhereThePlateEngravesItAndIsBoundToItsParameter)
{
    StripBench bench;
    auto& strip = *bench.strip;

    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };

    const std::vector<Case> cases {
        { "autoGain", { 74, 23, 38, 30 } },   { "colorOnly", { 142, 23, 38, 30 } },
        { "stereoMode", { 244, 17, 42, 30 } }, { "stereoEdit", { 288, 26, 111, 25 } },
        { "dualUnit", { 458, 26, 102, 25 } }, { "unitLink", { 566, 25, 59, 26 } },
    };

    for (const auto& c : cases)
    {
        if (auto* control = boundTo (strip, c.id))
        {
            EXPECT_EQ (control->getBounds(), c.bounds) << c.id;
        }
    }

    EXPECT_EQ (strip.learnLamp->getBounds(), juce::Rectangle<int> (209, 23, 38, 30));
    EXPECT_FALSE (strip.learnLamp->getProperties().contains ("paramId"));
    EXPECT_EQ (strip.advancedKey.getBounds(), juce::Rectangle<int> (783, 24, 91, 29));
    EXPECT_EQ (strip.advancedKey.getButtonText(), juce::String::fromUTF8 ("ADVANCED \xe2\x96\xbe"));

    // MIX and its right/side twin share one place and one baked scale.
    ASSERT_NE (strip.mixKnob, nullptr);
    ASSERT_NE (strip.sideMixKnob, nullptr);
    EXPECT_EQ (strip.mixKnob->getBounds(), strip.sideMixKnob->getBounds());
    // Whole pixels: an odd-sized knob's centre is half a pixel off its mark.
    EXPECT_NEAR (strip.mixKnob->getBounds().toFloat().getCentreX(), 672.6f, 1.0f);
    EXPECT_NEAR (strip.mixKnob->getBounds().toFloat().getCentreY(), 36.0f, 1.0f);
    EXPECT_EQ (&strip.mixKnob->getParameter(), &bench.param ("mix"));
    EXPECT_EQ (&strip.sideMixKnob->getParameter(), &bench.param ("sideMix"));
    EXPECT_EQ (strip.scales.size(), 1u);
}

TEST (Strip, theLampsAndUnitLinkAreOneUndoStepEachAndThePopupClickChangesNothing)
{
    StripBench bench;
    bench.setPlain ("dualUnit", 1.0f);
    auto& strip = *bench.strip;

    for (const char* id : { "autoGain", "colorOnly", "unitLink" })
    {
        auto* button = dynamic_cast<juce::Button*> (boundTo (strip, id));
        ASSERT_NE (button, nullptr) << id;
        const auto before = bench.plain (id) > 0.5f;

        StripBench::clickButton (*button, torva::test::rightButton);
        EXPECT_EQ (bench.plain (id) > 0.5f, before) << id;

        StripBench::clickButton (*button);
        EXPECT_NE (bench.plain (id) > 0.5f, before) << id;
        EXPECT_EQ (bench.undoSteps(), 1) << id;

        bench.processor.undoManager.undo();
        EXPECT_EQ (bench.plain (id) > 0.5f, before) << id;
        bench.settle();
    }
}

TEST (Strip, unitLinkIsUsableAtFullOpacityOnlyWhileASecondUnitIsInUse)
{
    StripBench bench;
    auto& key = bench.strip->linkKey;

    struct Case
    {
        int dualUnit;
        bool usable;
    };

    // Each change arrives as a host would send it, while the strip is open.
    for (const auto& c : std::vector<Case> { { 0, false }, { 1, true }, { 0, false }, { 2, true } })
    {
        bench.setPlain ("dualUnit", static_cast<float> (c.dualUnit));
        EXPECT_EQ (key.isEnabled(), c.usable) << c.dualUnit;
        EXPECT_FLOAT_EQ (key.getAlpha(), c.usable ? 1.0f : 0.4f) << c.dualUnit;

        const auto before = bench.plain ("unitLink") > 0.5f;
        StripBench::clickButton (key);
        EXPECT_EQ (bench.plain ("unitLink") > 0.5f, c.usable ? ! before : before) << c.dualUnit;
        bench.settle();
    }

    // A strip built while a second unit is in use starts usable.
    bench.rebuild();
    EXPECT_TRUE (bench.strip->linkKey.isEnabled());
}

TEST (Strip, theSideSelectorAndTheMixPairFollowTheStereoModeAndTheSideBeingEdited)
{
    struct Case
    {
        int edit;
        int mode;
        const char* right;
        bool sideMixShown;
    };

    const std::vector<Case> cases {
        { 1, 0, "RIGHT", false }, { 0, 1, "RIGHT", false }, { 2, 1, "RIGHT", true },
        { 1, 2, "SIDE", false },  { 2, 2, "SIDE", true },   { 0, 2, "SIDE", false },
    };

    for (const auto& c : cases)
    {
        StripBench bench;

        // The side first: choosing one side may turn Link into Dual Mono.
        for (auto rebuilt : { false, true })
        {
            bench.setPlain ("stereoEdit", static_cast<float> (c.edit));
            bench.setPlain ("stereoMode", static_cast<float> (c.mode));

            if (rebuilt)
                bench.rebuild();

            const auto& strip = *bench.strip;
            const auto midSide = c.mode == 2;
            const juce::StringArray expected { midSide ? "MID" : "LEFT", "=", c.right };
            const auto label = "edit " + std::to_string (c.edit) + " mode " + std::to_string (c.mode)
                               + (rebuilt ? " (new strip)" : "");

            EXPECT_EQ (strip.sideSelector->labels, expected) << label;
            EXPECT_EQ (strip.modeLabel.midSide, midSide) << label;
            EXPECT_EQ (strip.mixKnob->isVisible(), ! c.sideMixShown) << label;
            EXPECT_EQ (strip.sideMixKnob->isVisible(), c.sideMixShown) << label;
            EXPECT_EQ (strip.sideSelector->getWidth(), 111) << label;
        }
    }
}

TEST (Strip, choosingEqualsMakesTheSidesOneAndLinksThemAsOneUndoStep)
{
    struct Case
    {
        int from;
        int mode;
        bool copiesRightSide;
        int modeAfter;
    };

    const std::vector<Case> cases {
        { 2, 1, true, 0 },  // RIGHT in dual mono: right copied, back to Link
        { 0, 1, false, 0 }, // LEFT: nothing copied, still linked again
        { 2, 2, true, 2 },  // SIDE in mid/side: copied, mid/side kept
    };

    const std::vector<std::pair<const char*, const char*>> pairs {
        { "sideInput", "input" }, { "sideOutput", "output" },   { "sideRatio3", "ratio3" },
        { "sideMix", "mix" },     { "side2Input", "input2" }, { "side2Release", "release2" },
    };

    for (const auto& c : cases)
    {
        StripBench bench;
        auto& selector = *bench.strip->sideSelector;

        // A single side chosen by the user splits the sides, as in use.
        StripBench::clickSegment (selector, c.from);
        bench.setPlain ("stereoMode", static_cast<float> (c.mode));
        ASSERT_GT (bench.plain ("stereoSplit"), 0.5f) << c.from;

        std::vector<float> mains;
        std::vector<float> sides;

        for (const auto& [side, main] : pairs)
        {
            auto& p = bench.param (side);
            // A distinct value on each right/side parameter, inside its range.
            p.setValueNotifyingHost (0.25f + 0.05f * static_cast<float> (sides.size()));
            sides.push_back (bench.plain (side));
            mains.push_back (bench.plain (main));
        }

        bench.settle();

        StripBench::clickSegment (selector, 1);

        const auto label = "from " + std::to_string (c.from) + " mode " + std::to_string (c.mode);
        EXPECT_EQ (bench.choice ("stereoEdit"), 1) << label;
        EXPECT_LT (bench.plain ("stereoSplit"), 0.5f) << label;
        EXPECT_EQ (bench.choice ("stereoMode"), c.modeAfter) << label;
        EXPECT_TRUE (bench.strip->mixKnob->isVisible()) << label;
        EXPECT_FALSE (bench.strip->sideMixKnob->isVisible()) << label;

        for (size_t i = 0; i < pairs.size(); ++i)
            EXPECT_FLOAT_EQ (bench.plain (pairs[i].second), c.copiesRightSide ? sides[i] : mains[i])
                << label << " " << pairs[i].second;

        // The newest undo step takes the whole equalisation back at once.
        bench.processor.undoManager.undo();
        EXPECT_GT (bench.plain ("stereoSplit"), 0.5f) << label;
        EXPECT_EQ (bench.choice ("stereoMode"), c.mode) << label;

        for (size_t i = 0; i < pairs.size(); ++i)
            EXPECT_FLOAT_EQ (bench.plain (pairs[i].second), mains[i]) << label << " " << pairs[i].second;
    }
}

TEST (Strip, choosingASideOrClickingEqualsAgainDoesNotEqualiseTheSides)
{
    StripBench bench;
    auto& selector = *bench.strip->sideSelector;

    bench.setPlain ("stereoSplit", 1.0f);
    bench.setPlain ("sideInput", 10.0f);
    const auto input = bench.plain ("input");

    // "=" while already on "=": no change, the split stays.
    StripBench::clickSegment (selector, 1);
    EXPECT_GT (bench.plain ("stereoSplit"), 0.5f);

    // RIGHT, then LEFT: the sides stay apart, nothing is copied.
    StripBench::clickSegment (selector, 2);
    StripBench::clickSegment (selector, 0);
    EXPECT_GT (bench.plain ("stereoSplit"), 0.5f);
    EXPECT_FLOAT_EQ (bench.plain ("input"), input);
    EXPECT_FLOAT_EQ (bench.plain ("sideInput"), 10.0f);
}

TEST (Strip, mixCarriesTheRightSideMixByTheSameStepOnlyWhileSplitSidesAreEditedTogether)
{
    struct Case
    {
        int edit;
        bool split;
        float sideFrom;
        float sideAfterStepOf20;
    };

    const std::vector<Case> cases {
        { 1, true, 70.0f, 90.0f },   // together but split: carried along
        { 1, true, 90.0f, 100.0f },  // ... and stopped at the top of its range
        { 1, false, 70.0f, 70.0f },  // not split: one MIX for both, nothing to carry
        { 0, true, 70.0f, 70.0f },   // one side edited alone
    };

    for (const auto& c : cases)
    {
        StripBench bench;
        bench.setPlain ("stereoEdit", static_cast<float> (c.edit));
        bench.setPlain ("stereoSplit", c.split ? 1.0f : 0.0f);
        bench.setPlain ("mix", 40.0f);
        bench.setPlain ("sideMix", c.sideFrom);

        auto& mix = *bench.strip->mixKnob;
        const auto label = "edit " + std::to_string (c.edit) + " split " + std::to_string (c.split) + " from "
                           + std::to_string (c.sideFrom);

        // 40 pixels up are a fifth of the travel: MIX 40 -> 60.
        torva::test::drag (mix, { -20.0f, -20.0f });
        const auto step = bench.plain ("mix") - 40.0f;
        EXPECT_NEAR (step, 20.0f, 0.5f) << label;
        const auto carried = c.sideAfterStepOf20 != c.sideFrom;
        EXPECT_NEAR (bench.plain ("sideMix"), c.sideAfterStepOf20, 0.5f) << label;

        if (carried)
        {
            EXPECT_NEAR (bench.plain ("sideMix"), std::min (c.sideFrom + step, 100.0f), 1.0e-3f) << label;
        }

        // The drag is one undo step for both parameters.
        EXPECT_EQ (bench.undoSteps(), 1) << label;
        bench.processor.undoManager.undo();
        EXPECT_NEAR (bench.plain ("mix"), 40.0f, 1.0e-3f) << label;
        EXPECT_NEAR (bench.plain ("sideMix"), c.sideFrom, 1.0e-3f) << label;
        bench.settle();

        // A wheel step outside a drag carries it along as a change of its own.
        mix.mouseWheelMove (torva::test::mouseAt (mix, mix.getLocalBounds().toFloat().getCentre(), {}),
                            torva::test::wheel (0.0f, 1.0f));
        const auto wheelStep = bench.plain ("mix") - 40.0f;
        EXPECT_GT (wheelStep, 0.0f) << label;
        EXPECT_NEAR (bench.plain ("sideMix"), carried ? std::min (c.sideFrom + wheelStep, 100.0f) : c.sideFrom,
                     1.0e-3f)
            << label;
    }
}

TEST (Strip, aDragThatBeganWhileTheSidesWereApartNeverMovesTheOtherSide)
{
    StripBench bench;
    bench.setPlain ("stereoSplit", 1.0f);
    bench.setPlain ("stereoEdit", 0.0f);
    bench.setPlain ("mix", 40.0f);
    bench.setPlain ("sideMix", 70.0f);
    torva::test::GestureLog sideGestures (bench.param ("sideMix"));

    auto& mix = *bench.strip->mixKnob;
    const auto centre = mix.getLocalBounds().toFloat().getCentre();
    mix.mouseDown (torva::test::mouseAt (mix, centre, torva::test::left));

    // The sides are joined half way through the drag (by a host, say).
    bench.param ("stereoEdit").setValueNotifyingHost (bench.param ("stereoEdit").convertTo0to1 (1.0f));
    mix.mouseDrag (torva::test::mouseAt (mix, centre.translated (0.0f, -40.0f), torva::test::left));
    mix.mouseUp (torva::test::mouseAt (mix, centre.translated (0.0f, -40.0f), torva::test::left));

    EXPECT_GT (bench.plain ("mix"), 50.0f);
    EXPECT_FLOAT_EQ (bench.plain ("sideMix"), 70.0f);
    EXPECT_EQ (sideGestures.begins, 0);
    EXPECT_EQ (sideGestures.ends, 0);
}

namespace
{
juce::Image render (TorvaEditor::Strip& strip)
{
    juce::Image image (juce::Image::ARGB, 900, 73, true);
    juce::Graphics g (image);
    strip.paintEntireComponent (g, false);
    return image;
}

/** The box of pixels that differ between two images inside an area. */
juce::Rectangle<int> differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    juce::Rectangle<int> box;
    bool any = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                box = any ? box.getUnion (pixel) : pixel;
                any = true;
            }

    return box;
}
} // namespace

TEST (Strip, anAmberPilotLightsAboveTheSideEditedAloneAndNoneWhileBothAreEdited)
{
    StripBench bench;
    auto& strip = *bench.strip;
    const auto& selector = *strip.sideSelector;

    bench.setPlain ("stereoEdit", 1.0f);
    const auto together = render (strip);

    // Above the selector, where only the pilot draws.
    const juce::Rectangle<int> above (selector.getX(), 14, selector.getWidth(), selector.getY() - 14);

    for (int edit : { 0, 2 })
    {
        bench.setPlain ("stereoEdit", static_cast<float> (edit));
        const auto alone = render (strip);
        const auto box = differing (together, alone, above);
        const auto segmentLeft = static_cast<float> (selector.getX()) + selector.left (edit);
        const auto segmentRight = segmentLeft + selector.widths[static_cast<size_t> (edit)];

        ASSERT_FALSE (box.isEmpty()) << edit;
        EXPECT_LE (box.getWidth(), 11) << edit;
        EXPECT_LE (box.getHeight(), 11) << edit;
        EXPECT_GT (box.toFloat().getCentreX(), segmentLeft) << edit;
        EXPECT_LT (box.toFloat().getCentreX(), segmentRight) << edit;

        // Its core is the warm amber of a pilot bulb.
        const auto core = alone.getPixelAt (box.getCentreX(), box.getCentreY());
        EXPECT_GT (core.getRed(), 200) << edit;
        EXPECT_GT (core.getRed(), core.getBlue() + 40) << edit;
    }
}

TEST (Strip, thePlateLeavesADarkGapUnderTheFaceplate)
{
    StripBench bench;
    const auto image = render (*bench.strip);

    // The window reflection lightens the gap towards the right as it does
    // the plate, so the gap is compared with the metal under it.
    for (int x : { 5, 300, 600, 895 })
        for (int y = 0; y < 3; ++y)
            EXPECT_LT (image.getPixelAt (x, y).getBrightness() * 2.0f, image.getPixelAt (x, 40).getBrightness())
                << x << "," << y;

    EXPECT_LT (image.getPixelAt (5, 1).getBrightness(), 0.03f);
}
