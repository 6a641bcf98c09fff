// The MIDI-learn overlay: where its marks go for each kind of control, the
// learn outline, the controller badges and their clipping to the rack's view.

#include "ContentTestKit.h"
#include "../ui/RecordingContext.h"

#include "ui/Buttons.h"

#include <cmath>

namespace
{
using namespace torva::test;
using torva::editor::MidiOverlay;

// Lays out the editor's content through ContentFixture, then paints only the overlay into a
// cleared image. A test can check both the pixels that landed there and the recorded fills and
// glyphs, which keep their paint order.
class MidiOverlayMarks : public ContentFixture
{
protected:
    MidiOverlay& overlay() { return content().midiOverlay; }

    // Calling paint() directly leaves out the rest of the content, so an alpha of 0 in the
    // returned image means that the overlay drew nothing there. The pointer handed out through
    // recorded belongs to the fixture and dangles after the next render().
    juce::Image render (RecordingContext** recorded = nullptr)
    {
        juce::Image image (juce::Image::ARGB, overlay().getWidth(), overlay().getHeight(), true);
        context = std::make_unique<RecordingContext> (image);
        juce::Graphics g (*context);
        overlay().paint (g);

        if (recorded != nullptr)
            *recorded = context.get();

        return image;
    }

    // Writes the parameter's index straight into the controller's slot, which gives a binding
    // without any MIDI input. The controller number has to be a valid index of ccParam.
    void bind (int controller, const char* id)
    {
        processor.ccParam[static_cast<size_t> (controller)].store (processor.getParameters().indexOf (&param (id)));
    }

    /** A control's mark area in the overlay's coordinates, as whole pixels. */
    juce::Rectangle<float> markOf (juce::Component& control)
    {
        // The area is rounded in the control's own coordinates before it is converted, so the
        // expected positions in the tests start from whole pixels.
        return overlay().getLocalArea (&control, MidiOverlay::markArea (control).toNearestInt()).toFloat();
    }

    // Compares the full ARGB value, alpha included, and keeps the paint order, so a later entry
    // lies over an earlier one.
    std::vector<RecordingContext::Fill> fillsOf (RecordingContext& recorded, juce::uint32 argb)
    {
        std::vector<RecordingContext::Fill> found;
        for (const auto& f : recorded.fills)
            if (f.colour.getARGB() == argb)
                found.push_back (f);
        return found;
    }

    // Held here so that the recording outlives render(); each call replaces it.
    std::unique_ptr<RecordingContext> context;
};

TEST_F (MidiOverlayMarks, drawsNothingWithoutALearnTargetOrABinding)
{
    RecordingContext* recorded = nullptr;
    const auto image = render (&recorded);

    EXPECT_TRUE (recorded->fills.empty());
    EXPECT_TRUE (recorded->glyphs.empty());
}

TEST_F (MidiOverlayMarks, markAreasFollowTheKindOfControl)
{
    torva::ui::KeyButton key;
    torva::ui::LampButton lamp, tinyLamp;
    juce::Component plainControl;
    key.setSize (40, 44);
    lamp.setSize (60, 20);
    tinyLamp.setSize (10, 4);
    plainControl.setSize (30, 12);

    // The knob comes from the laid-out content, while the other controls stand alone without a
    // parent: for them the expected area follows from the size alone.
    auto& knob = content().unit1->input;
    const auto r = knob.getRadius();
    const auto kw = static_cast<float> (knob.getWidth());
    const auto kh = static_cast<float> (knob.getHeight());

    struct Case
    {
        const char* what;
        juce::Component* control;
        juce::Rectangle<float> expected;
    };

    // The key loses 8 pixels on each side (40 x 44 gives 24 x 28) and the lamp 6 (60 x 20 gives 48
    // x 8). The tiny lamp would come to 10 - 12 = -2 by 4 - 12 = -8, which has to end as 0 by 0.
    const std::vector<Case> cases {
        { "knob: its circle", &knob, { kw / 2 - r, kh / 2 - r, 2 * r, 2 * r } },
        { "key: the face inside its frame", &key, { 8, 8, 24, 28 } },
        { "lamp: the glass", &lamp, { 6, 6, 48, 8 } },
        { "lamp smaller than its frame: no negative size", &tinyLamp, { 6, 6, 0, 0 } },
        { "any other control: all of it", &plainControl, { 0, 0, 30, 12 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiOverlay::markArea (*c.control), c.expected) << c.what;
}

TEST_F (MidiOverlayMarks, theLearnOutlineIsARingForAKnobAndARoundedFrameForAKey)
{
    struct Case
    {
        const char* what;
        juce::Component* control;
        bool cornerFilled;
    };

    const std::vector<Case> cases {
        { "INPUT knob", &content().unit1->input, false },
        { "ratio key", content().unit1->ratioKeys[1].get(), true },
    };

    for (const auto& c : cases)
    {
        // The id is read from the control's own property, so the test also relies on the link from
        // a control to its parameter that the overlay's marks are checked against.
        const auto id = c.control->getProperties()["paramId"].toString();
        processor.learnParam.store (processor.getParameters().indexOf (processor.apvts.getParameter (id)));

        RecordingContext* recorded = nullptr;
        const auto image = render (&recorded);
        const auto ring = markOf (*c.control).expanded (6.0f);

        // An assertion that stops the test, because the two fills are indexed next.
        ASSERT_EQ (recorded->fills.size(), 2u) << c.what << ": a wide soft stroke, then a thin bright one";
        const auto& soft = recorded->fills[0];
        const auto& bright = recorded->fills[1];
        // The alpha moves with the pulse, so it is set to 1 on both sides and only the hue is
        // compared.
        EXPECT_EQ (soft.colour.withAlpha (1.0f).getARGB(), 0xffffb25au) << c.what;
        EXPECT_EQ (bright.colour.withAlpha (1.0f).getARGB(), 0xffffb25au) << c.what;
        // Alphas are stored in steps of 1/255. Half a step of rounding in the soft alpha counts
        // four times, and the bright one adds its own half: 4 x 0.5 + 0.5 = 2.5 steps.
        EXPECT_NEAR (bright.colour.getFloatAlpha(), 4.0f * soft.colour.getFloatAlpha(), 2.5f / 255.0f) << c.what;
        // The moment of painting is not controlled, so the alpha may lie anywhere from 0.8 x 0.55
        // = 0.44 to 0.8 x 1, give or take one step.
        EXPECT_GE (bright.colour.getFloatAlpha(), 0.8f * 0.55f - 1.0f / 255.0f) << c.what;
        EXPECT_LE (bright.colour.getFloatAlpha(), 0.8f + 1.0f / 255.0f) << c.what;

        // Stroke bounds: the shape plus half the stroke width on every side.
        EXPECT_NEAR (bright.bounds.getX(), ring.getX() - 1.0f, 0.5f) << c.what;
        EXPECT_NEAR (bright.bounds.getWidth(), ring.getWidth() + 2.0f, 1.0f) << c.what;
        // An offset of 3 belongs to a stroke 6 pixels wide, against 2 pixels for the bright one
        // above.
        EXPECT_NEAR (soft.bounds.getY(), ring.getY() - 3.0f, 0.5f) << c.what;

        // One pixel inside the top left corner of the outline's bounds tells the shapes apart: a
        // circle stays well away from it, while the stroke of a rounded frame reaches it.
        const auto corner = image.getPixelAt (juce::roundToInt (ring.getX()) + 1, juce::roundToInt (ring.getY()) + 1);
        EXPECT_EQ (corner.getAlpha() > 0, c.cornerFilled) << c.what;
    }
}

TEST_F (MidiOverlayMarks, badgesSitOnTheTopRightCornerWithTheHighestControllerOnTop)
{
    bind (7, "input");
    bind (21, "input");

    RecordingContext* recorded = nullptr;
    render (&recorded);
    const auto area = markOf (content().unit1->input);

    const auto bodies = fillsOf (*recorded, 0xff1b1f22);
    ASSERT_EQ (bodies.size(), 2u);

    // Both badges have the same origin, so the later one covers the earlier one instead of
    // standing beside it.
    for (const auto& body : bodies)
    {
        EXPECT_NEAR (body.bounds.getX(), area.getRight() - 10.0f, 0.01f);
        EXPECT_NEAR (body.bounds.getY(), area.getY() - 4.0f, 0.01f);
        EXPECT_NEAR (body.bounds.getHeight(), 15.0f, 0.01f);
    }

    // The longer text makes the wider body, and the widths therefore reveal which controller was
    // painted last.
    EXPECT_GT (bodies[1].bounds.getWidth(), bodies[0].bounds.getWidth()) << "\"CC 21\" is drawn after \"CC 7\"";

    const auto shadows = fillsOf (*recorded, 0x99000000);
    ASSERT_EQ (shadows.size(), 2u);
    // The shadow starts 2 pixels below its body, at -2 against -4 from the top of the mark.
    EXPECT_NEAR (shadows[0].bounds.getY(), area.getY() - 2.0f, 0.01f);

    ASSERT_FALSE (recorded->glyphs.empty());
    EXPECT_EQ (recorded->glyphs.back().colour.getARGB(), 0xffffd9a0u);
    // Three glyphs for the first badge and four for the second.
    EXPECT_EQ (recorded->glyphs.size(), 7u) << "\"CC 7\" and \"CC 21\" without the blanks";
}

TEST_F (MidiOverlayMarks, aControlScrolledOutOfTheRacksViewShowsNoBadge)
{
    auto& knob = content().unit1->input;
    bind (12, "input");

    content().setSize (900, 150); // a view 111 pixels high
    auto& viewport = content().viewport;
    // Measured in the rack's coordinates, so the value does not depend on the current scroll
    // position.
    const auto capTopInRack = content().rack.getLocalArea (&knob, MidiOverlay::markArea (knob)).getY();

    // Scrolled so that the badge would land over the toolbar.
    viewport.setViewPosition (0, juce::roundToInt (capTopInRack) + 25);
    // Proves that the scroll really took place. Had the viewport stopped short, the badge could
    // still lie inside the view and the check below would test something else.
    ASSERT_LT (markOf (knob).getY(), 39.0f);
    auto badge = markOf (knob);
    // A point inside the badge body, which starts 10 left of the mark's right edge and 4 above its
    // top: 6 pixels in from the left, and -4 + 15 / 2 = 3.5 down, its middle.
    auto centre = juce::Point<int> (juce::roundToInt (badge.getRight() - 4.0f), juce::roundToInt (badge.getY() + 3.5f));
    // A point above the image would read as transparent and let the next check pass without
    // proving a thing.
    ASSERT_GE (centre.y, 0);
    EXPECT_EQ (render().getPixelAt (centre.x, centre.y).getAlpha(), 0);

    viewport.setViewPosition (0, 0);
    // The knob moved with the rack, so its mark has to be worked out again before sampling.
    badge = markOf (knob);
    centre = { juce::roundToInt (badge.getRight() - 4.0f), juce::roundToInt (badge.getY() + 3.5f) };
    EXPECT_EQ (render().getPixelAt (centre.x, centre.y).getAlpha(), 255) << "scrolling back brings the badge back";
}

TEST_F (MidiOverlayMarks, thePulseRunsOnceASecondBetweenItsBounds)
{
    struct Case
    {
        double ms;
        float expected;
    };

    // The values swing by 0.225 around 0.775. At 1000.5 the half millisecond would shift a sine of
    // that swing by about 0.0007, more than the tolerance of 0.0001, so the pulse has to drop the
    // fraction.
    const std::vector<Case> cases {
        { 0.0, 0.775f },
        { 250.1, 1.0f },   // a quarter cycle: brightest
        { 750.4, 0.55f },  // three quarters: dimmest
        { 1000.5, 0.775f } // one whole cycle
    };

    for (const auto& c : cases)
        EXPECT_NEAR (MidiOverlay::pulse (c.ms), c.expected, 1.0e-4f) << c.ms;
}
} // namespace
