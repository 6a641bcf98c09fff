/*
 * Drives the segmented control and the era selector with made-up mouse events against a real
 * processor, and checks four things together: the control's index, the parameter's plain value,
 * the reported changes and the number of undo steps. Input runs from the mouse event through the
 * control to the parameter; undo and direct parameter changes run the other way and must move the
 * control too. Undo steps are counted from a cleared history, so the fixtures clear it once the
 * starting value is in place. Painting is checked by pixel brightness and by recorded glyphs.
 */
#include "ui/SegmentedControl.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include "processor/ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace torva::ui;
using torva::test::RecordingContext;

// One description is returned for each transaction that can be undone, so the list size is the
// step count.
int undoSteps (TorvaProcessor& p) { return p.undoManager.getUndoDescriptions().size(); }

// The member order matters: the control refers to the parameter and the undo manager, both owned
// by the processor. The processor is therefore built first and destroyed after the control.
struct SegmentedFixture : ::testing::Test
{
    TorvaProcessor processor;
    juce::RangedAudioParameter& mode = torva::test::parameter (processor, "stereoMode");
    SegmentedControl control { mode, &processor.undoManager, { "LINK", "DUAL", "M-S" }, { 40.0f, 40.0f, 40.0f } };
    std::vector<std::pair<int, int>> changes;

    SegmentedFixture()
    {
        control.onChange = [this] (int oldIndex, int newIndex) { changes.emplace_back (oldIndex, newIndex); };
        processor.undoManager.clearUndoHistory();
    }

    float plainMode() const { return torva::test::plain (const_cast<TorvaProcessor&> (processor), "stereoMode"); }
};

//==============================================================================
TEST (SegmentedControl, sizesItselfToItsSegmentsWithMarginsAndGaps)
{
    TorvaProcessor processor;
    auto& mode = torva::test::parameter (processor, "stereoMode");

    struct Case
    {
        std::vector<float> widths;
        int width;
    };

    // width = round(sum + 3 × (count − 1) + 6), halves away from zero.
    const Case cases[] { { { 40.0f, 40.0f, 40.0f }, 132 }, { { 52.5f, 40.0f, 40.0f }, 145 }, { { 30.0f }, 36 } };

    // Three widths of 40 give 120 + 6 + 6 = 132; 132.5 + 12 is 144.5 and rounds to 145. The single
    // width comes with three labels, so the count is taken from the widths.
    for (const auto& c : cases)
    {
        SegmentedControl control (mode, nullptr, { "A", "B", "C" }, c.widths);
        EXPECT_EQ (control.getWidth(), c.width);
        EXPECT_EQ (control.getHeight(), 25);
        EXPECT_EQ (control.getProperties()["paramId"].toString(), "stereoMode");
    }
}

TEST_F (SegmentedFixture, aClickSelectsTheSegmentUpToTheMiddleOfTheFollowingGap)
{
    // Segments at x 3, 46 and 89; the gap middles lie at 44.5 and 87.5.
    struct Case
    {
        float x;
        int segment;
    };

    // Segment 0 ends at 43 and the next starts at 46, hence the middle at 44.5. Positions in the
    // margins or beyond the right edge go to the nearest segment. The clicks run on one control,
    // and the last case moves the selection back.
    const Case cases[] { { 0.0f, 0 },  { 44.49f, 0 }, { 44.5f, 1 }, { 87.49f, 1 },
                         { 87.5f, 2 }, { 131.0f, 2 }, { 400.0f, 2 }, { 20.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        torva::test::click (control, { c.x, 12.0f }, torva::test::leftButton);
        EXPECT_EQ (control.index, c.segment);
        EXPECT_FLOAT_EQ (plainMode(), static_cast<float> (c.segment));
    }
}

TEST_F (SegmentedFixture, eachChangingClickIsOneUndoStepAndARepeatedClickOnlyReportsItself)
{
    torva::test::click (control, { 60.0f, 12.0f }, torva::test::leftButton);
    EXPECT_EQ (undoSteps (processor), 1);
    torva::test::click (control, { 60.0f, 12.0f }, torva::test::leftButton);
    EXPECT_EQ (undoSteps (processor), 1) << "the selected segment leaves the parameter untouched";
    torva::test::click (control, { 100.0f, 12.0f }, torva::test::leftButton);
    EXPECT_EQ (undoSteps (processor), 2);

    // The repeated click appears as 1 to 1: it is reported although nothing changed. The list is
    // compared before the undo, so it holds the clicks alone.
    EXPECT_EQ (changes, (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 1 }, { 1, 2 } }));

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (plainMode(), 1.0f);
    EXPECT_EQ (control.index, 1) << "the control follows the parameter";
}

TEST_F (SegmentedFixture, popupClicksAndDisabledParentsChangeNothing)
{
    juce::Component parent;
    // The parent does not own the control. It is destroyed first, at the end of the test body, and
    // merely lets go of its child.
    parent.addAndMakeVisible (control);

    torva::test::click (control, { 100.0f, 12.0f }, torva::test::rightButton);
    torva::test::click (control, { 100.0f, 12.0f }, torva::test::ctrlLeftButton);
    // The control's own flag stays set; it counts as disabled because its parent is.
    parent.setEnabled (false);
    torva::test::click (control, { 100.0f, 12.0f }, torva::test::leftButton);

    EXPECT_EQ (control.index, 0);
    EXPECT_FLOAT_EQ (plainMode(), 0.0f);
    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (undoSteps (processor), 0);
}

TEST_F (SegmentedFixture, followsTheParameterAndLightsOnlyTheSelectedLens)
{
    torva::test::setPlain (processor, "stereoMode", 2.0f);
    EXPECT_EQ (control.index, 2);

    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    RecordingContext context (image);
    juce::Graphics g (context);
    control.paintEntireComponent (g, false);

    // Lens interiors low in each segment, clear of the label.
    for (int i = 0; i < 3; ++i)
    {
        // Three pixels in from the segment's left edge, so the first sample is at x 6.
        const auto lens = image.getPixelAt (static_cast<int> (control.left (i)) + 3, 19);
        EXPECT_EQ (lens.getPerceivedBrightness() > 0.6f, i == 2) << i;
    }

    // The selected label in one slate pass; the others engraved first.
    const juce::Colour slate (0xff2f3a40), engrave (0x99000000), cream (0xffd8d2c2);
    int slateGlyphs = 0, engraveGlyphs = 0, creamGlyphs = 0;
    for (const auto& glyph : context.glyphs)
    {
        slateGlyphs += glyph.colour == slate ? 1 : 0;
        engraveGlyphs += glyph.colour == engrave ? 1 : 0;
        creamGlyphs += glyph.colour == cream ? 1 : 0;
    }

    EXPECT_EQ (slateGlyphs, 3);    // "M-S"
    EXPECT_EQ (engraveGlyphs, 8);  // "LINK", "DUAL"
    EXPECT_EQ (creamGlyphs, 8);
    // 3 slate, 8 engraved and 8 cream glyphs make 19. This has to hold before glyphs are picked by
    // index below.
    ASSERT_EQ (context.glyphs.size(), 19u);
    // The four engraved letters of "LINK" come first, so glyph 4 is the cream version of glyph 0.
    EXPECT_NEAR (context.glyphs[0].y - context.glyphs[4].y, -1.0f, 1.0e-4f) << "engraving sits 1 pixel higher";
}

//==============================================================================
struct EraFixture : ::testing::Test
{
    TorvaProcessor processor;
    juce::RangedAudioParameter& era = torva::test::parameter (processor, "era");
    EraSelector selector { era, &processor.undoManager };
    std::vector<int> reports;

    EraFixture()
    {
        selector.onChange = [this] (int i) { reports.push_back (i); };
    }

    // The order matters: the parameter is set first, then written to the state tree, and only then
    // is the history cleared, so the setup does not count as a step. Reports are cleared last
    // because setting the parameter causes some.
    void startAt (int index)
    {
        torva::test::setPlain (processor, "era", static_cast<float> (index));
        processor.apvts.copyState(); // the state tree holds the start, so undo steps are counted from it
        processor.undoManager.clearUndoHistory();
        reports.clear();
    }

    /** Press at y 40, move through the given upward offsets, release. */
    void gesture (std::initializer_list<float> upwards, juce::ModifierKeys mods = torva::test::leftButton)
    {
        const juce::Point<float> start (38.0f, 40.0f);
        selector.mouseDown (torva::test::mouseEvent (selector, start, mods, start));
        auto last = start;

        // Offsets are measured from the press, not from the previous move. Screen y grows
        // downwards, so 22 upwards means y 18.
        for (const auto up : upwards)
        {
            last = { 38.0f, 40.0f - up };
            selector.mouseDrag (torva::test::mouseEvent (selector, last, mods, start, true));
        }

        selector.mouseUp (torva::test::mouseEvent (selector, last, mods, start, upwards.size() > 0));
    }

    int plainEra() { return static_cast<int> (torva::test::plain (processor, "era")); }
};

TEST_F (EraFixture, startsFromTheParameterAndNamesIt)
{
    EXPECT_EQ (selector.index, 1);
    EXPECT_EQ (selector.getWidth(), 76);
    EXPECT_EQ (selector.getHeight(), 76);
    EXPECT_EQ (selector.getProperties()["paramId"].toString(), "era");

    auto& era2 = torva::test::parameter (processor, "era2");
    EraSelector second (era2, nullptr);
    EXPECT_EQ (second.index, 2);
}

TEST_F (EraFixture, dragsStepEvery22PixelsRelativeToThePressAndSmallMovesClick)
{
    struct Case
    {
        const char* name;
        int start;
        std::initializer_list<float> upwards;
        int end;
        int steps;
    };

    // The target is the starting index plus the offset over 22, rounded with halves to even and
    // held between 0 and 3. 33 pixels is 1.5 and becomes 2; 200 pixels is about 9 and stays at 3,
    // so it adds no undo step. In the case that returns to the start, 25 pixels moves to 2 and 2
    // pixels moves back to 1, which makes two steps. Its release is close to the press but no
    // longer counts as a click, which would have moved on to 2.
    const Case cases[] {
        { "click", 0, {}, 1, 1 },
        { "a 3-pixel wobble is still a click", 0, { 3.0f }, 1, 1 },
        { "10 pixels moved but rounds to no step", 0, { 10.0f }, 0, 0 },
        { "11 pixels is half a step, rounded to even", 0, { 11.0f }, 0, 0 },
        { "33 pixels is one and a half, rounded to even", 0, { 33.0f }, 2, 1 },
        { "one step per 22 pixels, each undoable", 0, { 22.0f, 44.0f, 66.0f }, 3, 3 },
        { "70 pixels jumps to AE", 0, { 70.0f }, 3, 1 },
        { "no further than AE", 0, { 70.0f, 200.0f }, 3, 1 },
        { "down from Rev A stays", 0, { -30.0f, -90.0f }, 0, 0 },
        { "down one step from Rev F", 2, { -22.0f }, 1, 1 },
        { "back to the start undoes nothing", 1, { 25.0f, 2.0f }, 1, 2 },
        { "a click at AE wraps to Rev A", 3, {}, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAt (c.start);
        gesture (c.upwards);
        EXPECT_EQ (selector.index, c.end);
        EXPECT_EQ (plainEra(), c.end);
        EXPECT_EQ (undoSteps (processor), c.steps);
    }
}

TEST_F (EraFixture, aPopupClickOrPopupDragChangesNothing)
{
    for (const auto mods : { torva::test::rightButton, torva::test::ctrlLeftButton })
    {
        startAt (2);
        gesture ({}, mods);
        // With the left button, 30 pixels would have been one step, from 2 to 3.
        gesture ({ 30.0f }, mods);
        EXPECT_EQ (plainEra(), 2);
        EXPECT_EQ (undoSteps (processor), 0);
    }
}

TEST_F (EraFixture, reportsEveryParameterReportEvenWhenTheIndexStays)
{
    startAt (0);
    // Sends the current value, 0, again. The index does not change, yet a report is expected.
    selector.attachment.sendInitialUpdate();
    torva::test::setPlain (processor, "era", 3.0f);
    EXPECT_EQ (reports, (std::vector<int> { 0, 3 }));
}

TEST_F (EraFixture, thePointerMarkTurnsFortyDegreesPerEraFromMinusSixty)
{
    // The pointer's middle sits 17.46 pixels above the centre before turning.
    const auto pointerAt = [] (float degrees)
    {
        // Zero degrees points straight up, so x uses the sine and y subtracts the cosine. At -60
        // degrees the mark's middle falls on pixel (23, 29).
        const auto a = juce::degreesToRadians (degrees);
        return juce::Point<int> (static_cast<int> (std::lround (38.0f + 17.46f * std::sin (a))),
                                 static_cast<int> (std::lround (38.0f - 17.46f * std::cos (a))));
    };

    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE (index);
        startAt (index);
        juce::Image image (juce::Image::ARGB, 76, 76, true);
        juce::Graphics g (image);
        selector.paintEntireComponent (g, false);

        // Looks at all four possible positions, so a pointer drawn twice or left in its old place
        // fails as well.
        for (int other = 0; other < 4; ++other)
        {
            const auto at = pointerAt (40.0f * static_cast<float> (other) - 60.0f);
            const auto brightness = image.getPixelAt (at.x, at.y).getPerceivedBrightness();
            EXPECT_EQ (brightness > 0.8f, other == index) << other << ": " << brightness;
        }
    }
}
} // namespace
