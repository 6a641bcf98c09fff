// The advanced drawer on a real processor: where its controls sit and what
// they are bound to, the controls that follow the dual-unit mode, the unit
// picker of the sidechain high-pass knob, LINK in linked stereo only, and the
// HEADROOM detent.

#include "editor/AdvancedDrawer.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"
#include "ui/Realism.h"

#include "support/ListenerCount.h"
#include "ui/KnobTestKit.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Drawer = TorvaEditor::Advanced;

// Each test drives a real processor through the parameter helpers of the base and looks at what
// the drawer made of it. The drawer is a member of the derived struct, so it is destroyed before
// the base's processor, bubble and surface that it was built on.
struct DrawerBench : torva::test::KnobBench
{
    std::unique_ptr<Drawer> drawer;

    DrawerBench() { rebuild(); }

    /** A fresh drawer over the current parameter values, as a new editor
        would make it. */
    void rebuild()
    {
        // The old drawer goes first. A plain assignment would build the new one while the old one
        // still listened to the same parameters, and the listener counts and reactions of two
        // drawers would mix.
        drawer.reset();
        drawer = std::make_unique<Drawer> (processor, bubble);
        // The surface does not own the drawer; a JUCE component takes itself off its parent when
        // it is destroyed, so the reset above leaves no stale child behind.
        surface.addAndMakeVisible (*drawer);
        drawer->setBounds (0, 0, 900, 194);
    }

    /** The one child bound to the parameter. */
    juce::Component* control (const char* id)
    {
        juce::Component* found = nullptr;
        int count = 0;

        // The scan goes on after a match so that a second child with the same id is counted too.
        // With duplicates the last one is returned, with none a null pointer.
        for (auto* child : drawer->getChildren())
        {
            if (child->getProperties()["paramId"].toString() == id)
            {
                found = child;
                ++count;
            }
        }

        // A fatal ASSERT needs a void function, so this only records the failure and callers have
        // to check the pointer before using it.
        EXPECT_EQ (count, 1) << id;
        return found;
    }

    Drawer::UnitPicker& picker() { return drawer->unitPicker; }

    void clickPicker (float x, juce::ModifierKeys mods = torva::test::leftButton)
    {
        // The height is fixed inside the 25 px tall picker, so x alone decides which lens is hit.
        torva::test::click (picker(), { x, 12.0f }, mods);
    }
};

// Both x positions fall inside a lens of the picker: unit 1's spans 3 to 27, unit 2's 30 to 54.
constexpr float u1 = 14.0f;
constexpr float u2 = 42.0f;

// The mean over the area's pixels. The area must not be empty, since its size is the divisor.
float averageBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return sum / static_cast<float> (area.getWidth() * area.getHeight());
}
} // namespace

TEST (AdvancedDrawer, everyControlSitsWhereThePlateEngravesItAndIsBoundToItsParameter)
{
    struct Case
    {
        const char* id;
        char kind; // k knob (centre), l lamp (bounds), s segmented control (bounds)
        // For a knob only the position counts, as its centre, and the size stays zero; the other
        // kinds give the whole rectangle.
        juce::Rectangle<float> place;
    };

    const std::vector<Case> cases {
        { "scHpfSlope", 's', { 202, 20, 90, 25 } },
        { "scTilt", 'k', { 349.1f, 30, 0, 0 } },
        { "scExt", 'l', { 398, 17, 38, 30 } },
        { "scListen", 'l', { 473, 17, 38, 30 } },
        { "delta", 'l', { 571, 17, 38, 30 } },
        { "dryGain", 'k', { 657.7f, 30, 0, 0 } },
        { "fetDrive", 'k', { 103.2f, 94, 0, 0 } },
        { "xfmrDrive", 'k', { 184.4f, 94, 0, 0 } },
        { "noise", 'l', { 242, 81, 38, 30 } },
        { "headroom", 'k', { 372.4f, 94, 0, 0 } },
        { "nukeBlend", 'k', { 453.9f, 94, 0, 0 } },
        { "punch", 'k', { 539.5f, 94, 0, 0 } },
        { "catch", 'k', { 624.5f, 94, 0, 0 } },
        { "os", 's', { 49, 148, 90, 25 } },
        { "osRender", 's', { 192, 148, 129, 25 } },
        { "tracking", 'l', { 377, 145, 38, 30 } },
        { "era2", 's', { 465, 148, 119, 25 } },
        { "unitBlend", 'k', { 650.2f, 158, 0, 0 } },
        { "link", 'k', { 762, 30, 0, 0 } },
    };

    DrawerBench bench;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* control = bench.control (c.id);
        // Fatal, because the lines below dereference the control; one missing control ends the
        // whole test, and the trace names its id.
        ASSERT_NE (control, nullptr);

        if (c.kind == 'k')
        {
            auto* knob = dynamic_cast<torva::ui::Knob*> (control);
            ASSERT_NE (knob, nullptr);
            // The component sits on whole pixels although the plate's centre may be fractional:
            // 349.1, 30 puts scTilt's centre at 349, 30.
            EXPECT_EQ (knob->getBounds().getCentre(), c.place.getPosition().roundToInt()) << "centred, whole pixels";
            EXPECT_FLOAT_EQ (knob->getRadius(), 13.0f);
            // The light position keeps the fraction that the bounds lose, with 405 added to y:
            // scTilt at 349.1, 30 gives 349.1, 435.
            EXPECT_EQ (knob->lightPos, (juce::Point<float> { c.place.getX(), c.place.getY() + 405.0f }));
            // Compares addresses, so the knob must hold the processor's own parameter object and
            // not merely one with an equal id.
            EXPECT_EQ (&knob->getParameter(), bench.processor.apvts.getParameter (c.id));
        }
        else
        {
            EXPECT_EQ (control->getBounds(), c.place.toNearestInt());
        }

        if (c.kind == 'l')
        {
            EXPECT_NE (dynamic_cast<torva::ui::LampButton*> (control), nullptr);
        }
        else if (c.kind == 's')
        {
            EXPECT_NE (dynamic_cast<torva::ui::SegmentedControl*> (control), nullptr);
        }
    }

    // The HPF pair shares one place; the picker sits left of it.
    ASSERT_NE (bench.drawer->hpfKnob, nullptr);
    ASSERT_NE (bench.drawer->hpf2Knob, nullptr);
    EXPECT_EQ (bench.drawer->hpfKnob->getBounds(), bench.drawer->hpf2Knob->getBounds());
    EXPECT_EQ (bench.drawer->hpfKnob->getBounds().getCentre(), juce::Point<int> (137, 30));
    EXPECT_EQ (bench.picker().getBounds(), juce::Rectangle<int> (22, 19, 57, 25));
    EXPECT_EQ (bench.drawer->captions.size(), 19u);

    // One scale per knob, except that the HPF pair shares one and LINK's is
    // drawn live.
    EXPECT_EQ (bench.drawer->scales.size(), bench.drawer->knobs.size() - 2);
}

TEST (AdvancedDrawer, eraTwoBlendAndThePickerFollowTheDualUnitModeAndUnitLink)
{
    struct Case
    {
        float dualUnit, unitLink;
        bool era2Enabled, blendEnabled, pickerActive, pickerLinked;
        const char* era2Tip;
        const char* blendTip;
    };

    // The two escaped bytes are the UTF-8 form of the middle dot, which is why the tips are
    // compared through fromUTF8. The space after the second escape also ends it; a hex digit there
    // would be read as part of the number.
    const char* era2On = "ERA 2 \xc2\xb7 revision of the second unit (Dual Unit)";
    const char* era2Off = "Era of unit 2. Turn DUAL UNIT on (SER or PAR) to use it.";
    const char* blendOn = "UNIT BLEND \xc2\xb7 balance of the two units in parallel";
    const char* blendOff = "Unit 1/unit 2 balance in PAR mode. Set DUAL UNIT to PAR to use it.";

    // Mode 0 is off, 1 serial and 2 parallel. Era 2 needs a mode other than 0, the blend needs
    // mode 2, and the picker is active only with the second unit on and the link off. Linked shows
    // only with the second unit on: 0 / 1 leaves it false, 2 / 1 sets it. Neighbouring rows such
    // as 2 / 0 and 2 / 1 differ in the link alone, so a link change by itself has to reach the
    // picker.
    const std::vector<Case> cases {
        { 0, 0, false, false, false, false, era2Off, blendOff },
        { 0, 1, false, false, false, false, era2Off, blendOff },
        { 1, 0, true, false, true, false, era2On, blendOff },
        { 2, 0, true, true, true, false, era2On, blendOn },
        { 2, 1, true, true, false, true, era2On, blendOn },
    };

    // The first pass keeps one drawer through the rows, so it has to follow each change as it
    // comes. The second builds a new drawer after each change, so the constructor has to read the
    // current state without any callback.
    for (const auto rebuilt : { false, true })
    {
        DrawerBench bench;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.dualUnit) + " / " + juce::String (c.unitLink) + (rebuilt ? " new" : ""));
            bench.setPlain ("unitLink", c.unitLink);
            bench.setPlain ("dualUnit", c.dualUnit);

            if (rebuilt)
                bench.rebuild();

            auto& d = *bench.drawer;
            ASSERT_NE (d.era2Selector, nullptr);
            ASSERT_NE (d.unitBlendKnob, nullptr);
            EXPECT_EQ (d.era2Selector->isEnabled(), c.era2Enabled);
            EXPECT_FLOAT_EQ (d.era2Selector->getAlpha(), c.era2Enabled ? 1.0f : 0.4f);
            EXPECT_EQ (d.era2Selector->getTooltip(), juce::String::fromUTF8 (c.era2Tip));
            EXPECT_EQ (d.unitBlendKnob->isEnabled(), c.blendEnabled);
            EXPECT_FLOAT_EQ (d.unitBlendKnob->getAlpha(), c.blendEnabled ? 1.0f : 0.4f);
            // The qualified call skips virtual dispatch and reads the tooltip that was set on the
            // knob, whatever the knob's own getTooltip would answer.
            EXPECT_EQ (d.unitBlendKnob->juce::SettableTooltipClient::getTooltip(), juce::String::fromUTF8 (c.blendTip));
            EXPECT_EQ (d.unitPicker.active, c.pickerActive);
            EXPECT_EQ (d.unitPicker.linked, c.pickerLinked);
        }
    }
}

TEST (AdvancedDrawer, disabledControlsIgnoreInput)
{
    DrawerBench bench;
    bench.setPlain ("dualUnit", 0.0f);
    const auto era2 = bench.plain ("era2");
    const auto blend = bench.plain ("unitBlend");

    auto& selector = *bench.drawer->era2Selector;
    // Clicks each of the four segments, because a click on the one already selected would change
    // nothing even on an enabled selector.
    for (int i = 0; i < 4; ++i)
        torva::test::click (selector, { selector.left (i) + 5.0f, 12.0f }, torva::test::leftButton);

    torva::test::drag (*bench.drawer->unitBlendKnob, { -40.0f, -40.0f });

    EXPECT_EQ (bench.plain ("era2"), era2);
    EXPECT_EQ (bench.plain ("unitBlend"), blend);
    // The empty undo history also rules out an edit that moved a value and then brought it back,
    // which the two comparisons above would miss.
    EXPECT_FALSE (bench.processor.undoManager.canUndo());
}

TEST (AdvancedDrawer, thePickerKeepsOneUnitSelectedAndTakesClicksOnlyWhenItHasAChoice)
{
    struct Step
    {
        float x;
        juce::ModifierKeys mods;
        bool unit1, unit2;
        // A running total since the start of the case, not the number of changes made by this
        // step.
        int changes;
    };

    struct Case
    {
        const char* name;
        float dualUnit, unitLink;
        std::vector<Step> steps;
    };

    const auto left = torva::test::leftButton;
    const std::vector<Case> cases {
        { "off: nothing to choose", 0, 0, { { u2, left, true, false, 0 }, { u1, left, true, false, 0 } } },
        { "linked: clicks ignored", 2, 1, { { u2, left, true, false, 0 }, { u1, left, true, false, 0 } } },
        { "serial: add U2, drop U1, U2 must stay",
          1,
          0,
          { { u2, left, true, true, 1 },
            { u1, left, false, true, 2 },
            { u2, left, false, true, 2 },
            { u1, left, true, true, 3 },
            { u2, left, true, false, 4 } } },
        { "popup clicks change nothing",
          2,
          0,
          { { u2, torva::test::rightButton, true, false, 0 }, { u2, torva::test::ctrlLeftButton, true, false, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh bench per case starts again with unit 1 alone selected. In the serial case the
        // total goes 1, 2, 2, 3, 4: the third click hits the only selected unit, so it is refused
        // and reports no change.
        DrawerBench bench;
        bench.setPlain ("unitLink", c.unitLink);
        bench.setPlain ("dualUnit", c.dualUnit);

        int changes = 0;
        // The drawer's own callback is kept and called from the counting one. Without that call
        // the HPF knobs would not be swapped and the visibility checks below would fail.
        auto update = bench.picker().onChange;
        bench.picker().onChange = [&] {
            ++changes;
            update();
        };

        for (const auto& s : c.steps)
        {
            bench.clickPicker (s.x, s.mods);
            EXPECT_EQ (bench.picker().unit1Selected, s.unit1);
            EXPECT_EQ (bench.picker().unit2Selected, s.unit2);
            EXPECT_EQ (changes, s.changes);
            // With both units selected unit 1's knob is the one shown; unit 2's appears only when
            // unit 1 is deselected.
            EXPECT_EQ (bench.drawer->hpfKnob->isVisible(), s.unit1);
            EXPECT_EQ (bench.drawer->hpf2Knob->isVisible(), ! s.unit1);
        }
    }
}

TEST (AdvancedDrawer, leavingTheDualUnitModeResetsThePickerToUnitOne)
{
    DrawerBench bench;
    bench.setPlain ("unitLink", 0.0f);
    bench.setPlain ("dualUnit", 1.0f);
    // The first click adds unit 2, the second drops unit 1, which leaves unit 2 alone with its
    // knob showing. The order matters: clicking unit 1 first would be refused, as it is then the
    // only one selected.
    bench.clickPicker (u2);
    bench.clickPicker (u1);
    ASSERT_TRUE (bench.drawer->hpf2Knob->isVisible());

    bench.setPlain ("dualUnit", 0.0f);
    EXPECT_TRUE (bench.picker().unit1Selected);
    EXPECT_FALSE (bench.picker().unit2Selected);
    EXPECT_TRUE (bench.drawer->hpfKnob->isVisible());
    EXPECT_FALSE (bench.drawer->hpf2Knob->isVisible());
}

TEST (AdvancedDrawer, withBothUnitsPickedTheHpfKnobSetsBothInOneUndoStep)
{
    DrawerBench bench;
    bench.setPlain ("unitLink", 0.0f);
    bench.setPlain ("dualUnit", 1.0f);
    bench.clickPicker (u2);
    ASSERT_TRUE (bench.picker().unit1Selected && bench.picker().unit2Selected);

    const auto hpf = bench.plain ("scHpf");
    const auto hpf2 = bench.plain ("scHpf2");
    // The log watches the parameter whose knob is hidden, so it counts only gestures that the
    // dragged knob passes on.
    torva::test::GestureLog gestures2 (bench.param ("scHpf2"));

    // Two mouse moves in one drag, so a gesture opened per move would show up below as two begins.
    torva::test::drag (*bench.drawer->hpfKnob, { -30.0f, -30.0f });
    EXPECT_NE (bench.plain ("scHpf"), hpf);
    EXPECT_EQ (bench.plain ("scHpf2"), bench.plain ("scHpf"));
    EXPECT_EQ (gestures2.begins, 1) << "the other unit moves inside one gesture";
    EXPECT_EQ (gestures2.ends, 1);
    // The flag must be down again once the drag is over, or later changes would count as part of a
    // gesture that has ended.
    EXPECT_FALSE (bench.drawer->hpf2Knob->linkGesture);
    EXPECT_EQ (bench.undoSteps(), 1);

    bench.processor.undoManager.undo();
    // A single undo has to bring back both values, so the two parameter changes must share one
    // transaction.
    EXPECT_EQ (bench.plain ("scHpf"), hpf);
    EXPECT_EQ (bench.plain ("scHpf2"), hpf2);
    bench.processor.undoManager.redo();

    // A wheel step is a complete gesture on both.
    bench.drawer->hpfKnob->mouseWheelMove (torva::test::mouseAt (*bench.drawer->hpfKnob, { 20, 20 }, {}),
                                           torva::test::wheel (0.0f, 1.0f));
    EXPECT_EQ (bench.plain ("scHpf2"), bench.plain ("scHpf"));
    // One gesture from the drag and one from the wheel; the undo and redo in between are expected
    // to add none.
    EXPECT_EQ (gestures2.begins, 2);
    EXPECT_EQ (gestures2.ends, 2);

    // A reset by double-click carries the other unit too.
    bench.drawer->hpfKnob->mouseDoubleClick (torva::test::mouseAt (*bench.drawer->hpfKnob, { 20, 20 }, torva::test::left, 2));
    EXPECT_EQ (bench.plain ("scHpf2"), bench.plain ("scHpf"));
}

TEST (AdvancedDrawer, withOneUnitPickedTheVisibleHpfKnobSetsOnlyThatUnit)
{
    struct Case
    {
        const char* name;
        float dualUnit, unitLink;
        bool pickUnit2Only;
        const char* moves;
        const char* stays;
    };

    // In the linked case the picker is inactive and unit 1 stays selected, so the knob writes
    // scHpf alone: linking the units does not copy the value into scHpf2.
    const std::vector<Case> cases {
        { "single unit", 0, 0, false, "scHpf", "scHpf2" },
        { "parallel, linked", 2, 1, false, "scHpf", "scHpf2" },
        { "serial, U2 only", 1, 0, true, "scHpf2", "scHpf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DrawerBench bench;
        bench.setPlain ("unitLink", c.unitLink);
        bench.setPlain ("dualUnit", c.dualUnit);

        if (c.pickUnit2Only)
        {
            bench.clickPicker (u2);
            bench.clickPicker (u1);
        }

        // Takes the knob the user could reach. The check below then proves that it is bound to the
        // parameter the case expects to move.
        auto* visible = bench.drawer->hpfKnob->isVisible() ? bench.drawer->hpfKnob : bench.drawer->hpf2Knob;
        EXPECT_EQ (visible->getParameter().getParameterID(), c.moves);

        const auto stays = bench.plain (c.stays);
        const auto moves = bench.plain (c.moves);
        torva::test::drag (*visible, { -30.0f });
        visible->mouseWheelMove (torva::test::mouseAt (*visible, { 20, 20 }, {}), torva::test::wheel (0.0f, 1.0f));

        EXPECT_NE (bench.plain (c.moves), moves);
        EXPECT_EQ (bench.plain (c.stays), stays);
    }
}

TEST (AdvancedDrawer, theLinkKnobWithItsCaptionAndScaleShowsOnlyInLinkedStereo)
{
    DrawerBench bench;
    // The picture cache outlives a single test, so it is emptied to make the first paint here bake
    // its own picture.
    torva::ui::realism::imageCache().clear();

    // Counts the glyphs drawn straight into the recording context. Captions that come from the
    // baked picture arrive as pixels and leave none, so any glyph found was drawn live.
    const auto liveGlyphs = [&bench] {
        juce::Image image (juce::Image::ARGB, 900, 194, true);
        torva::test::RecordingContext context (image);
        juce::Graphics g (context);
        bench.drawer->paint (g);
        return context.glyphs.size();
    };

    struct Case
    {
        float mode;
        bool visible;
    };

    // Mode 0 comes back at the end to show that LINK returns after it has been hidden.
    for (const auto& c : std::vector<Case> { { 0, true }, { 1, false }, { 2, false }, { 0, true } })
    {
        bench.setPlain ("stereoMode", c.mode);
        EXPECT_EQ (bench.drawer->linkKnob->isVisible(), c.visible) << c.mode;
        EXPECT_EQ (liveGlyphs() > 0, c.visible) << "LINK and its scale are drawn live: " << c.mode;
    }

    bench.setPlain ("stereoMode", 1.0f);
    bench.rebuild();
    EXPECT_FALSE (bench.drawer->linkKnob->isVisible()) << "a new drawer starts from the current mode";
}

TEST (AdvancedDrawer, theDrawerPaintsFromOneBakedPictureInTheLookOfThePanelEra)
{
    DrawerBench bench;
    bench.setPlain ("era", 3.0f);
    bench.setPlain ("era2", 1.0f);
    // Emptied so that the entry found below can only come from this paint.
    torva::ui::realism::imageCache().clear();

    juce::Image image (juce::Image::ARGB, 900, 194, true);
    {
        juce::Graphics g (image);
        bench.drawer->paint (g);
    }

    const auto key = torva::ui::realism::cacheKey (3, 1.0f, "drawer");
    // Fatal and ahead of the subscript below, which would insert an empty entry for a missing key.
    ASSERT_EQ (torva::ui::realism::imageCache().count (key), 1u);
    EXPECT_EQ (torva::ui::realism::imageCache()[key].getBounds(), juce::Rectangle<int> (0, 0, 900, 194));

    // Plate colours: the top shadow darkens the first rows; the row grooves
    // are darker than the plate beside them.
    EXPECT_LT (image.getPixelAt (450, 0).getBrightness(), image.getPixelAt (450, 40).getBrightness());
    EXPECT_LT (image.getPixelAt (450, 64).getBrightness(), image.getPixelAt (450, 62).getBrightness());
    EXPECT_EQ (image.getPixelAt (450, 100).getAlpha(), 255);

    // With the second unit on in parallel, the panel takes its look from era2, so the same paint
    // call now bakes a picture for era 1 instead of era 3.
    bench.setPlain ("dualUnit", 2.0f);
    {
        juce::Graphics g (image);
        bench.drawer->paint (g);
    }
    EXPECT_EQ (torva::ui::realism::imageCache().count (torva::ui::realism::cacheKey (1, 1.0f, "drawer")), 1u);
}

TEST (AdvancedDrawer, theUnitTwoLensIsDimmedWhileThereIsNoChoice)
{
    DrawerBench bench;
    auto& picker = bench.picker();

    // Paints the picker by itself into an image of its own size, 57 by 25, so lens areas are in
    // the picker's coordinates.
    const auto render = [&picker] {
        juce::Image image (juce::Image::ARGB, 57, 25, true);
        juce::Graphics g (image);
        picker.paint (g);
        return image;
    };

    // The flag is set directly, without going through the parameters, so the two pictures differ
    // in nothing else.
    picker.active = false;
    const auto dimmed = render();
    picker.active = true;
    const auto lit = render();

    const juce::Rectangle<int> unit2Lens (30, 3, 24, 19);
    const juce::Rectangle<int> unit1Lens (3, 3, 24, 19);
    // Dimmed means at least a fifth darker: a lit average of 0.5 asks for less than 0.4. Unit 1's
    // lens must not change at all.
    EXPECT_LT (averageBrightness (dimmed, unit2Lens), averageBrightness (lit, unit2Lens) * 0.8f);
    EXPECT_FLOAT_EQ (averageBrightness (dimmed, unit1Lens), averageBrightness (lit, unit1Lens));
}

TEST (AdvancedDrawer, theHeadroomKnobFullyLeftTurnsAutoOn)
{
    DrawerBench bench;
    bench.setPlain ("headroomAuto", 0.0f);
    // Starts with auto off and a value below the top of the range, so both drags have something to
    // change.
    bench.setPlain ("headroom", -12.0f);
    auto* headroom = dynamic_cast<torva::ui::Knob*> (bench.control ("headroom"));
    ASSERT_NE (headroom, nullptr);

    // Three moves to the left end of the travel, where auto switches on. The switch is read as a
    // number, so 0.5 separates on from off.
    torva::test::drag (*headroom, { 100.0f, 100.0f, 100.0f });
    EXPECT_GT (bench.plain ("headroomAuto"), 0.5f);
    EXPECT_FLOAT_EQ (headroom->currentTravel(), 0.0f);

    // One long move the other way has to leave auto and then stop at the end of the range, however
    // far the mouse goes on.
    torva::test::drag (*headroom, { -400.0f });
    EXPECT_LT (bench.plain ("headroomAuto"), 0.5f);
    EXPECT_FLOAT_EQ (bench.plain ("headroom"), -6.0f) << "the top of the travel is -6 dB";
}

TEST (AdvancedDrawer, aClosedEditorsDrawerStopsListeningToItsParameters)
{
    DrawerBench bench;
    bench.drawer.reset();
    // The baseline is taken with the drawer already gone, so listeners that belong to the
    // processor itself are not mistaken for the drawer's.
    const auto withoutDrawer = torva::test::parameterListenerCount (bench.processor);

    bench.rebuild();
    // Shows that a drawer does add listeners; otherwise the equal counts below would prove
    // nothing.
    ASSERT_GT (torva::test::parameterListenerCount (bench.processor), withoutDrawer);

    bench.drawer.reset();
    EXPECT_EQ (torva::test::parameterListenerCount (bench.processor), withoutDrawer);

    // Changes the parameters with no drawer alive. A listener left behind would be called on a
    // destroyed object here, so getting through the loop is the check.
    for (const auto* id : { "stereoMode", "dualUnit", "unitLink", "tracking", "era2" })
        bench.setPlain (id, 1.0f);
}
