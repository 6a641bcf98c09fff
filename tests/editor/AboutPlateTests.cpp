// The About plate: its unit line, its buttons' press-and-release rules,
// keys, closing, and the shared backdrop and glass button.

#include "editor/AboutPlate.h"
#include "editor/PlateTestKit.h"
#include "processor/ProcessorTestKit.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using torva::editor::AboutPlate;
using namespace torva::test;

struct UnitCase
{
    int era;
    int instanceSerial;
    // Decides which serial is shown: `unitSerial` when true, `instanceSerial` when false. Each row
    // gives the two different values, so reading the wrong one fails.
    bool chosen;
    float unitSerial;
    const char* line; // UTF-8
};

// Serials are padded to four digits, so 7 reads #0007. The rows with 5252 expect #1967 whether the
// number comes from the instance or from the parameter.
TEST (AboutPlate, theUnitLineNamesTheEraAndTheSerialTheFaceplateShows)
{
    const UnitCase cases[] = {
        { 1, 412, false, 1.0f, "REV D (LN) \xc2\xb7 #0412" },
        { 0, 412, true, 5252.0f, "REV A \xc2\xb7 #1967" },
        { 3, 7, false, 9000.0f, "AE \xc2\xb7 #0007" },
        { 2, 5252, false, 3.0f, "REV F \xc2\xb7 #1967" },
        { 2, 33, true, 9999.0f, "REV F \xc2\xb7 #9999" },
    };

    TorvaProcessor processor;
    AboutPlate plate (processor, {});

    // One plate serves all rows, so the line has to be worked out anew on each call and not kept
    // from construction.
    for (const auto& c : cases)
    {
        setPlain (processor, "era", (float) c.era);
        setPlain (processor, "unitSerial", c.unitSerial);
        processor.instanceSerial = c.instanceSerial;
        processor.unitChosen = c.chosen;
        EXPECT_EQ (plate.unitLine(), juce::String::fromUTF8 (c.line));
    }
}

// The sibling is added first, so the plate must end up after it in the child list, which is what
// puts it in front. After closing, the sibling is the one child left.
TEST (AboutPlate, showCoversTheHostInFrontAndCarriesTheManualAction)
{
    TorvaProcessor processor;
    FlatHost host;
    juce::Component sibling;
    host.addAndMakeVisible (sibling);

    int manualCalls = 0;
    auto* plate = AboutPlate::show (host, processor, [&manualCalls] { ++manualCalls; });

    EXPECT_EQ (plate->getParentComponent(), &host);
    EXPECT_EQ (plate->getBounds(), host.getLocalBounds());
    EXPECT_EQ (host.getChildren().getLast(), plate);
    EXPECT_TRUE (plate->isVisible());
    EXPECT_TRUE (plate->getWantsKeyboardFocus());
    // Half the width of the 900-pixel host, since the blurred backdrop is kept at half scale.
    EXPECT_EQ (plate->backdrop.getWidth(), 450);
    // The card is centred: in a host of 900 by 405, (900 - 480) / 2 = 210 and (405 - 236) / 2 =
    // 84.5.
    EXPECT_EQ (plate->card(), juce::Rectangle<float> (210.0f, 84.5f, 480.0f, 236.0f));

    plate->onManual();
    EXPECT_EQ (manualCalls, 1);
    plate->close();
    // `close` hides the plate at once but posts its deletion, so the child count is right only
    // after the pending calls have run.
    runPendingCalls();
    EXPECT_EQ (host.getNumChildComponents(), 1);
}

struct PressCase
{
    const char* what;
    // Functions instead of fixed points, because the positions follow from the layout of a plate
    // that exists only once the row is running.
    juce::Point<float> (*press) (const AboutPlate&);
    juce::Point<float> (*release) (const AboutPlate&);
    bool closes;
    int manualCalls;
};

juce::Point<float> onClose (const AboutPlate& p) { return p.closeButton().getCentre(); }
juce::Point<float> onManual (const AboutPlate& p) { return p.manualButton().getCentre(); }
juce::Point<float> inCardAway (const AboutPlate& p) { return p.card().getTopLeft() + juce::Point<float> (60.0f, 200.0f); }
juce::Point<float> outsideCard (const AboutPlate& p) { return p.card().getTopLeft() - juce::Point<float> (20.0f, 20.0f); }

// A button needs both halves of the click, but a press outside the card closes the plate even when
// the release lands on a button. A press on close that is released outside does not close.
TEST (AboutPlate, aButtonActsOnlyWhenPressAndReleaseAreBothOnIt)
{
    const PressCase cases[] = {
        { "close, released on close", onClose, onClose, true, 0 },
        { "close, released off it", onClose, inCardAway, false, 0 },
        { "close, released outside the card", onClose, outsideCard, false, 0 },
        { "manual, released on close", onManual, onClose, false, 0 },
        { "manual, released on manual", onManual, onManual, false, 1 },
        { "inside the card away from the buttons", inCardAway, inCardAway, false, 0 },
        { "outside the card", outsideCard, outsideCard, true, 0 },
        { "outside, released on close", outsideCard, onClose, true, 0 },
    };

    TorvaProcessor processor;

    for (const auto& c : cases)
    {
        // A new host for each row, as a closing row deletes its plate.
        FlatHost host;
        int manualCalls = 0;
        auto* plate = AboutPlate::show (host, processor, [&manualCalls] { ++manualCalls; });
        juce::Component::SafePointer<AboutPlate> plateAlive (plate);

        const auto down = c.press (*plate);
        const auto up = c.release (*plate);
        // The last argument is the point of the press, and it stays the same for the release, as
        // in a real drag.
        plate->mouseDown (mouseEvent (*plate, down, leftButton, down));
        plate->mouseUp (mouseEvent (*plate, up, leftButton, down));
        // The pressed state must be cleared by every release, even one that triggers nothing, or
        // the next click would start from a stale button.
        EXPECT_EQ (plate->pressed, 0) << c.what;

        // Reading `plate` is still valid here, even in closing rows, because the deletion runs
        // only with the pending calls below.
        EXPECT_EQ (! plate->isVisible(), c.closes) << c.what;
        EXPECT_EQ (manualCalls, c.manualCalls) << c.what;

        runPendingCalls();
        EXPECT_EQ (plateAlive == nullptr, c.closes) << c.what;

        // Rows that leave the plate open close it here, so the deletion runs while this row's host
        // still exists.
        if (plateAlive != nullptr)
            plate->close();

        runPendingCalls();
    }
}

// `hover` is 1 over the manual button, 2 over the close button and 0 elsewhere, inside or outside
// the card. The hand cursor must show exactly when it is not 0.
TEST (AboutPlate, hoverFollowsThePointerAndShowsTheHandOverButtons)
{
    TorvaProcessor processor;
    FlatHost host;
    auto* plate = AboutPlate::show (host, processor, {});

    const std::pair<juce::Point<float>, int> moves[] = {
        { plate->manualButton().getCentre(), 1 },
        { plate->closeButton().getCentre(), 2 },
        { plate->card().getCentre(), 0 },
        { { 1.0f, 1.0f }, 0 },
    };

    for (const auto& [at, expected] : moves)
    {
        plate->mouseMove (mouseEvent (*plate, at, {}, at));
        EXPECT_EQ (plate->hover, expected);
        EXPECT_EQ (plate->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), expected != 0);
    }

    plate->close();
    runPendingCalls();
}

// Returning true keeps a key from travelling on to the parent components, so undo or return cannot
// act behind the plate. The plain escape has to be the last row, since it closes the plate the
// others are tried on.
TEST (AboutPlate, onlyAPlainEscapeClosesAndEveryKeyIsConsumed)
{
    const std::pair<juce::KeyPress, bool> keys[] = {
        { key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier), false },
        { key (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier), false },
        { key (juce::KeyPress::returnKey), false },
        { key ('z', juce::ModifierKeys::commandModifier), false },
        { key (juce::KeyPress::escapeKey), true },
    };

    TorvaProcessor processor;
    FlatHost host;
    auto* plate = AboutPlate::show (host, processor, {});

    for (const auto& [k, closes] : keys)
    {
        EXPECT_TRUE (plate->keyPressed (k)) << k.getTextDescription();
        EXPECT_EQ (! plate->isVisible(), closes) << k.getTextDescription();
    }

    runPendingCalls();
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

TEST (AboutPlate, aSecondCloseAndALostHostDoNoHarm)
{
    TorvaProcessor processor;

    {
        FlatHost host;
        auto* plate = AboutPlate::show (host, processor, {});
        juce::Component::SafePointer<AboutPlate> plateAlive (plate);
        plate->close();
        // The first call has already hidden the plate and posted its deletion; the second must
        // leave that intact.
        plate->close();
        runPendingCalls();
        EXPECT_EQ (plateAlive, nullptr);
    }

    juce::Component::SafePointer<AboutPlate> orphan;

    {
        FlatHost host;
        // Here the plate is never closed: the end of the scope destroys the host, and the plate
        // must go with it.
        orphan = AboutPlate::show (host, processor, {});
    }

    EXPECT_EQ (orphan, nullptr);

    // Closed, then its host gone before the posted deletion ran.
    {
        FlatHost host;
        auto* plate = AboutPlate::show (host, processor, {});
        orphan = plate;
        plate->close();
    }

    EXPECT_EQ (orphan, nullptr);
    // The deletion posted by `close` runs only now, when the plate is already gone, so it must
    // notice that and do nothing.
    runPendingCalls();
}

// The serial changes between two renders without any notice to the plate, so the second image can
// differ only if painting asks the processor again.
TEST (AboutPlate, paintReadsTheUnitOnEveryPaint)
{
    TorvaProcessor processor;
    FlatHost host;
    auto* plate = AboutPlate::show (host, processor, {});
    processor.instanceSerial = 412;

    const auto before = renderOnto (*plate, juce::Colours::black);
    processor.instanceSerial = 413;
    const auto after = renderOnto (*plate, juce::Colours::black);

    // Only the UNIT cell changes.
    const auto cell = juce::Rectangle<int> (515, 207, 141, 30);
    bool changedInCell = false, changedElsewhere = false;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                (cell.contains (x, y) ? changedInCell : changedElsewhere) = true;

    EXPECT_TRUE (changedInCell);
    EXPECT_FALSE (changedElsewhere);
    plate->close();
    runPendingCalls();
}

TEST (AboutPlate, theBackdropIsAHalfScaleBlurWithMoreSaturation)
{
    // A muted red square on grey: the blur must soften its edge, and the
    // tone pass raise the saturation of its inside by a quarter.
    struct Square : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff808080));
            g.setColour (juce::Colour::fromHSV (0.0f, 0.4f, 0.6f, 1.0f));
            g.fillRect (60, 60, 120, 120);
        }
    } square;
    square.setSize (240, 240);

    const auto image = AboutPlate::blurOf (square);
    ASSERT_EQ (image.getWidth(), 120);
    ASSERT_EQ (image.getHeight(), 120);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

    // At half scale this is the centre of the square, far from its blurred edges. The saturation
    // of 0.4 times 1.25 gives the expected 0.5, while the brightness stays at 0.6.
    const auto inside = image.getPixelAt (60, 60);
    EXPECT_NEAR (inside.getSaturation(), 0.5f, 0.015f);
    EXPECT_NEAR (inside.getBrightness(), 0.6f, 0.01f);

    // Across the square's left edge (image x 30) the blur leaves a ramp.
    const auto edge = image.getPixelAt (30, 60).getSaturation();
    EXPECT_GT (edge, 0.1f);
    EXPECT_LT (edge, 0.45f);

    // A component without a size has nothing to render, and the result must be a null image.
    juce::Component empty;
    EXPECT_TRUE (AboutPlate::blurOf (empty).isNull());
}

TEST (AboutPlate, theGlassButtonBrightensOnHoverAndDarkensWhenDown)
{
    // Draws one button on black and samples a point inside it. The empty label keeps text out of
    // the sampled pixel, and the inner scope ends the drawing before the image is read.
    const auto brightness = [] (bool hover, bool down) {
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            AboutPlate::glassButton (g, { 10.0f, 7.0f, 100.0f, 26.0f }, "", hover, down);
        }
        return image.getPixelAt (30, 20).getBrightness();
    };

    // Together the checks fix an order: down, plain, hover with down, hover, from dark to bright.
    // The margins demand a visible step, not a rounding difference.
    const auto plain = brightness (false, false);
    EXPECT_GT (brightness (true, false), plain + 0.04f);
    EXPECT_LT (brightness (false, true), plain - 0.02f);
    EXPECT_GT (brightness (true, true), plain);
    EXPECT_LT (brightness (true, true), brightness (true, false));
}
} // namespace

namespace
{
TEST (AboutPlate, theLogoEndsAtTheCaptionsRightEdge)
{
    TorvaProcessor processor;
    AboutPlate plate (processor, {});
    // The plate is built without `show`, so no host gives it bounds; the card's position depends
    // on this size.
    plate.setSize (900, 405);

    juce::Image image (juce::Image::ARGB, 900, 405, true);
    torva::test::RecordingContext context (image);
    {
        juce::Graphics g (context);
        plate.paint (g);
    }

    const auto card = plate.card();
    juce::Rectangle<float> logo;

    // The logo is recognised by its solid colour, and the last such fill wins. If none is
    // recorded, the rectangle stays empty and the width check fails.
    for (const auto& fill : context.fills)
        if (fill.colour == juce::Colour (0xfff4f1ea) && ! fill.gradient)
            logo = fill.bounds;

    // 446 lies 34 short of the card's width of 480, so with the card at 210 the logo must end at
    // 656.
    EXPECT_NEAR (logo.getRight(), card.getX() + 446.0f, 0.01f);
    EXPECT_GT (logo.getWidth(), 120.0f);
    EXPECT_NEAR (logo.getY(), card.getY() + 21.0f, 0.01f);
}
} // namespace
