// The quick guide: its highlighted words, where the card goes beside the
// target, the step machine driven by clicks and keys, the lit hole, and the
// content's showGuide.

#include "editor/EditorContent.h"
#include "editor/PlateTestKit.h"
#include "editor/QuickGuide.h"
#include "editor/TorvaEditor.h"
#include "model/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/FaceplateTestKit.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using torva::editor::QuickGuide;
using namespace torva::test;

/** The words of the current step's body drawn in the highlight colour. */
juce::StringArray highlightedWords (const QuickGuide& guide)
{
    juce::StringArray words;
    // Laid out at the card's text width. Each run's range counts characters of the whole body
    // text, so the words can be cut from bodyText() even where a line wraps.
    const auto layout = guide.bodyLayout (260.0f);
    const auto text = guide.bodyText();

    for (int i = 0; i < layout.getNumLines(); ++i)
        for (auto* run : layout.getLine (i).runs)
            if (run->colour == juce::Colour (0xffffd9a0))
                words.addTokens (text.substring (run->stringRange.getStart(), run->stringRange.getEnd()), " ", "");

    // A run that begins or ends with a space yields empty tokens, which would show up as double
    // spaces in the joined string.
    words.removeEmptyStrings();
    return words;
}

TEST (QuickGuide, keywordsDashedRangesAndUnitsAreHighlightedExactly)
{
    // The three escaped bytes are an en dash in UTF-8. The literal is split after them because a
    // hex escape takes in the digits that follow, so the 7 or 5 would become part of it.
    // Punctuation inside a highlighted run counts too, as in "dB.".
    const std::pair<int, const char*> cases[] = {
        { 1, "INPUT 5\xe2\x80\x93" "7 dB. 3\xe2\x80\x93" "5 dB." },
        { 2, "OUTPUT. SHIFT INPUT. OUTPUT" },
        { 3, "RATIO harder. ATTACK RELEASE: 7 ALL ERA" },
    };

    for (const auto& [step, expected] : cases)
    {
        const auto guide = guideAt (step);
        EXPECT_EQ (highlightedWords (*guide).joinIntoString (" "), juce::String::fromUTF8 (expected)) << step;
    }
}

TEST (QuickGuide, theBodyWrapsAtTheCardsTextWidth)
{
    for (int step = 1; step <= 3; ++step)
    {
        const auto guide = guideAt (step);
        const auto layout = guide->bodyLayout (260.0f);
        EXPECT_GT (layout.getNumLines(), 2) << step;
        EXPECT_LE (layout.getWidth(), 260.0f) << step;
        // The card grows with its text: 147 px are fixed, the rest is the height of the wrapped
        // body. The 260 px are the card's 300 less 20 on either side.
        EXPECT_FLOAT_EQ (guide->cardArea().getHeight(), layout.getHeight() + 147.0f) << step;
    }
}

// One placement: the target for a step, the height of the guide and the card expected from them.
// With one of the pinned flags set, centreY is not read and the card must touch the 8 px margin
// instead.
struct PlaceCase
{
    const char* what;
    int step;
    juce::Rectangle<float> target;
    int height;
    float x; // expected card x
    float centreY; // expected card centre, or a negative edge rule below
    bool pinnedTop = false;
    bool pinnedBottom = false;
};

TEST (QuickGuide, theCardSitsBesideTheTargetAndStaysInside)
{
    // For steps 1 and 2 the card starts 34 px right of the target: 100 + 60 + 34 = 194. At 700
    // that would be 804, so it is held at 900 - 300 - 8 = 592. For step 3 it ends 24 px left of
    // the target: 420 - 24 - 300 = 96. A target at 332 gives exactly 8, and one at 331 would give
    // 7 and is held at 8.
    const PlaceCase cases[] = {
        { "right of INPUT, centred on it", 1, { 100, 100, 60, 60 }, 405, 194.0f, 130.0f },
        { "right of OUTPUT near the right edge", 2, { 700, 120, 70, 70 }, 405, 592.0f, 155.0f },
        { "left of the shaping area", 3, { 420, 90, 300, 150 }, 405, 96.0f, 165.0f },
        { "shaping area too far left", 3, { 331, 90, 300, 150 }, 405, 8.0f, 165.0f },
        { "shaping area just far enough", 3, { 332, 90, 300, 150 }, 405, 8.0f, 165.0f },
        { "shaping area further right", 3, { 340, 90, 300, 150 }, 405, 16.0f, 165.0f },
        { "target at the top", 1, { 100, 0, 40, 10 }, 405, 174.0f, -1.0f, true },
        { "target at the bottom", 1, { 100, 380, 40, 20 }, 405, 174.0f, -1.0f, false, true },
        { "guide shorter than the card", 1, { 100, 100, 40, 40 }, 120, 174.0f, -1.0f, true },
    };

    for (const auto& c : cases)
    {
        QuickGuide::Targets targets;
        // Steps count from 1, the targets from 0. The other two slots stay empty, so they cannot
        // influence the position.
        targets[(size_t) c.step - 1] = c.target;
        const auto guide = guideAt (c.step, targets, 900, c.height);
        const auto card = guide->cardArea();

        EXPECT_FLOAT_EQ (card.getX(), c.x) << c.what;
        EXPECT_FLOAT_EQ (card.getWidth(), 300.0f) << c.what;

        // The card is centred on the target's height unless that breaks the 8 px margin. In a
        // guide 120 px high the card, taller than 147 px, cannot keep both margins, and the top
        // one wins.
        if (c.pinnedTop)
            EXPECT_FLOAT_EQ (card.getY(), 8.0f) << c.what;
        else if (c.pinnedBottom)
            EXPECT_FLOAT_EQ (card.getBottom(), (float) c.height - 8.0f) << c.what;
        else
            EXPECT_FLOAT_EQ (card.getCentreY(), c.centreY) << c.what;

        const auto button = guide->buttonArea();
        const auto link = guide->linkArea();
        // The button ends 20 px before the card's right edge, and the link starts 20 px after its
        // left one. The button is 70 px wide on the last step and 62 px before that, and the
        // link's right edge moves with it to keep a gap of 10 px.
        EXPECT_FLOAT_EQ (button.getRight(), card.getX() + 280.0f) << c.what;
        EXPECT_FLOAT_EQ (button.getY(), card.getBottom() - 46.0f) << c.what;
        EXPECT_FLOAT_EQ (button.getWidth(), c.step == 3 ? 70.0f : 62.0f) << c.what;
        EXPECT_FLOAT_EQ (link.getX(), card.getX() + 20.0f) << c.what;
        EXPECT_FLOAT_EQ (button.getX() - link.getRight(), 10.0f) << c.what;
    }
}

// The places a click can hit. They are turned into points once the guide is on its step, since
// card, button and hole depend on it.
enum class Act
{
    clickButton,
    clickLink,
    clickCard,
    clickHole,
    clickDimmed
};

struct ClickCase
{
    int step;
    Act act;
    int stepAfter; // 0: closed
};

TEST (QuickGuide, clicksStepThroughTheTourOrCloseIt)
{
    // The button goes forward and closes on step 3. The link closes on step 1, goes back on step 2
    // and is dead on step 3. A click on the card's body changes nothing, while the hole and the
    // dimmed area both close the guide.
    const ClickCase cases[] = {
        { 1, Act::clickButton, 2 }, { 2, Act::clickButton, 3 }, { 3, Act::clickButton, 0 },
        { 1, Act::clickLink, 0 },   { 2, Act::clickLink, 1 },   { 3, Act::clickLink, 3 },
        { 1, Act::clickCard, 1 },   { 3, Act::clickCard, 3 },   { 1, Act::clickHole, 0 },
        { 2, Act::clickHole, 0 },   { 3, Act::clickHole, 0 },   { 2, Act::clickDimmed, 0 },
    };

    for (const auto& c : cases)
    {
        FlatHost content;
        auto* guide = QuickGuide::show (content, sampleGuideTargets);
        // Becomes null when the guide is deleted, which the raw pointer would not show.
        juce::Component::SafePointer<QuickGuide> guideAlive (guide);
        // Set before the areas below are read: they follow the current step, and a point taken for
        // step 1 could miss the button of step 3.
        guide->step = c.step;

        const auto card = guide->cardArea();
        const auto at = [&] {
            switch (c.act)
            {
                case Act::clickButton: return guide->buttonArea().getCentre();
                case Act::clickLink: return guide->linkArea().getCentre();
                // The middle of the card's width, 50 px down. Button and link sit at the bottom of
                // a card more than 147 px high, so the point misses both.
                case Act::clickCard: return card.getTopLeft() + juce::Point<float> (150.0f, 50.0f);
                case Act::clickHole: return sampleGuideTargets[(size_t) c.step - 1].getCentre();
                // Leaves the switch for the fixed point below, which lies outside the card and the
                // sample targets.
                case Act::clickDimmed: break;
            }
            return juce::Point<float> (890.0f, 400.0f);
        }();

        // The press alone triggers the action, so no release is sent.
        guide->mouseDown (mouseEvent (*guide, at, leftButton, at));
        // A closed guide is deleted by a queued call. Without this guideAlive would still be set
        // in the cases that expect a close.
        runPendingCalls();

        if (c.stepAfter == 0)
        {
            EXPECT_EQ (guideAlive, nullptr) << c.step << " " << (int) c.act;
        }
        else
        {
            ASSERT_NE (guideAlive, nullptr) << c.step << " " << (int) c.act;
            EXPECT_EQ (guide->step, c.stepAfter) << c.step << " " << (int) c.act;
            // Guides that survived the click are closed here, and their deletion is run before the
            // host goes out of scope.
            guide->close();
            runPendingCalls();
        }
    }
}

// A key with its modifiers, pressed on the given step.
struct KeyCase
{
    int step;
    int code;
    juce::ModifierKeys mods;
    int stepAfter; // 0: closed
};

TEST (QuickGuide, keysMoveAndCloseOnlyWithoutModifiers)
{
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto cmd = juce::ModifierKeys::commandModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    // Return and Right go forward and close on step 3, Left goes back and stops at step 1, and
    // Escape closes from any step. A modifier turns the same keys into ones without effect, so
    // Shift with Escape leaves step 1 open.
    const KeyCase cases[] = {
        { 1, juce::KeyPress::returnKey, {}, 2 },    { 2, juce::KeyPress::rightKey, {}, 3 },
        { 3, juce::KeyPress::returnKey, {}, 0 },    { 3, juce::KeyPress::rightKey, {}, 0 },
        { 3, juce::KeyPress::leftKey, {}, 2 },      { 2, juce::KeyPress::leftKey, {}, 1 },
        { 1, juce::KeyPress::leftKey, {}, 1 },      { 1, juce::KeyPress::escapeKey, {}, 0 },
        { 2, juce::KeyPress::escapeKey, {}, 0 },    { 3, juce::KeyPress::escapeKey, {}, 0 },
        { 1, juce::KeyPress::returnKey, shift, 1 }, { 3, juce::KeyPress::rightKey, cmd, 3 },
        { 2, juce::KeyPress::leftKey, alt, 2 },     { 1, juce::KeyPress::escapeKey, shift, 1 },
        { 2, 'a', {}, 2 },                          { 2, juce::KeyPress::spaceKey, {}, 2 },
    };

    for (const auto& c : cases)
    {
        FlatHost content;
        auto* guide = QuickGuide::show (content, sampleGuideTargets);
        juce::Component::SafePointer<QuickGuide> guideAlive (guide);
        guide->step = c.step;

        // True is expected for ignored keys as well: the guide swallows them so they do not reach
        // the content underneath.
        EXPECT_TRUE (guide->keyPressed (key (c.code, c.mods))) << c.step << " " << c.code;
        runPendingCalls();

        if (c.stepAfter == 0)
        {
            EXPECT_EQ (guideAlive, nullptr) << c.step << " " << c.code;
        }
        else
        {
            ASSERT_NE (guideAlive, nullptr) << c.step << " " << c.code;
            EXPECT_EQ (guide->step, c.stepAfter) << c.step << " " << c.code;
            guide->close();
            runPendingCalls();
        }
    }
}

TEST (QuickGuide, theLinkHoversOnlyWhereItCanBeClicked)
{
    for (int step = 1; step <= 3; ++step)
    {
        const auto guide = guideAt (step);
        const auto link = guide->linkArea().getCentre();
        guide->mouseMove (mouseEvent (*guide, link, {}, link));
        // Step 3 has no working link, which matches the click cases above, where a click on it
        // leaves the step unchanged.
        EXPECT_EQ (guide->hoverLink, step < 3) << step;
        EXPECT_FALSE (guide->hoverButton) << step;

        const auto button = guide->buttonArea().getCentre();
        // The second move also has to clear hoverLink, which the first one set on steps 1 and 2.
        guide->mouseMove (mouseEvent (*guide, button, {}, button));
        EXPECT_TRUE (guide->hoverButton) << step;
        EXPECT_FALSE (guide->hoverLink) << step;
    }
}

TEST (QuickGuide, theHoleIsLeftUnpaintedSoTheLiveControlShows)
{
    // An opaque colour to render the guide over. Where it comes through unchanged, the guide has
    // painted nothing at all, not even a faint tint.
    const auto marker = juce::Colour (0xff12ab34);

    for (int step = 1; step <= 3; ++step)
    {
        const auto guide = guideAt (step);
        const auto image = renderOnto (*guide, marker);
        const auto target = sampleGuideTargets[(size_t) step - 1];

        EXPECT_EQ (image.getPixelAt ((int) target.getCentreX(), (int) target.getCentreY()), marker) << step;
        // Counts for step 3 alone, whose hole must reach into the corners of its target. The hole
        // of step 1 is a circle, so its corners are no fair test.
        EXPECT_TRUE (guide->spotlight().contains (target.getTopLeft() + juce::Point<float> (2.0f, 2.0f))
                     || step < 3)
            << step;
        // The counterpart: a pixel in the upper right corner, away from the hole, must have been
        // dimmed.
        EXPECT_NE (image.getPixelAt (895, 5), marker) << step;
    }
}

TEST (QuickGuide, theStepOneHoleIsACircleAroundTheKnob)
{
    const auto guide = guideAt (1);
    const auto hole = guide->spotlight().getBounds();
    EXPECT_FLOAT_EQ (hole.getWidth(), 86.0f);
    EXPECT_FLOAT_EQ (hole.getHeight(), 86.0f);
    EXPECT_EQ (hole.getCentre(), sampleGuideTargets[0].getCentre());
    // Tells the circle from a square of the same bounds. The point is 40 px from the centre on
    // both axes, about 56.6 px away, and the radius is 43.
    EXPECT_FALSE (guide->spotlight().contains (hole.getTopLeft() + juce::Point<float> (3.0f, 3.0f)));
}

TEST (QuickGuide, targetsAreTakenInContentCoordinatesAndEmptyControlsAreLeftOut)
{
    // Nested like the real thing, with an offset at two levels: the rack adds 39 and the plate
    // takes away 20, so y in the content is y in the plate plus 19.
    juce::Component content, rack, plate, input, output, attack, release, hidden;
    content.setSize (900, 405);
    content.addAndMakeVisible (rack);
    rack.setBounds (0, 39, 900, 366);
    rack.addAndMakeVisible (plate);
    plate.setBounds (0, -20, 900, 293);

    for (auto* c : { &input, &output, &attack, &release, &hidden })
        plate.addAndMakeVisible (c);

    input.setBounds (100, 80, 60, 60);
    output.setBounds (600, 80, 60, 60);
    attack.setBounds (400, 50, 40, 40);
    release.setBounds (480, 150, 40, 40);
    hidden.setBounds (5, 5, 0, 0);

    // The third target is the union of the listed controls, without the null pointer and the
    // control of size zero. attack lies at 400, 69 and release ends at 520, 209, which gives 120 x
    // 140. Had hidden been counted, the area would have started at x = 5.
    const auto targets = QuickGuide::targetsIn (content, &input, &output, { &attack, nullptr, &hidden, &release });
    EXPECT_EQ (targets[0], juce::Rectangle<float> (100.0f, 99.0f, 60.0f, 60.0f));
    EXPECT_EQ (targets[1], juce::Rectangle<float> (600.0f, 99.0f, 60.0f, 60.0f));
    EXPECT_EQ (targets[2], juce::Rectangle<float> (400.0f, 69.0f, 120.0f, 140.0f));
}

TEST (QuickGuide, aFaceplatesTargetsAreItsLevelKnobsAndItsShapingControls)
{
    FaceplateBench bench;
    auto& unit = bench.build();
    // Moved off the origin so that a result left in the unit's own coordinates would not pass.
    unit.setTopLeftPosition (0, 39);

    const auto targets = QuickGuide::targetsOf (bench.surface, unit);
    // Adding the unit's position is enough here because the controls are taken as direct children
    // of the unit, and the unit as one of the surface.
    const auto inSurface = [&unit] (const juce::Component& c) {
        return (c.getBounds() + unit.getPosition()).toFloat();
    };

    EXPECT_EQ (targets[0], inSurface (unit.input));
    EXPECT_EQ (targets[1], inSurface (unit.output));

    auto shaping = inSurface (unit.attack).getUnion (inSurface (unit.release)).getUnion (inSurface (unit.allKey));

    // A slot may be null or a key may have no size, depending on the unit; neither takes part in
    // the union.
    for (const auto& key : unit.ratioKeys)
        if (key != nullptr && ! key->getBounds().isEmpty())
            shaping = shaping.getUnion (inSurface (*key));

    EXPECT_EQ (targets[2], shaping);
}

TEST (QuickGuide, showGuideOpensAGuideOverTheWholeContentWithoutTouchingTheSetting)
{
    // The first-run path is kept out (the setting says the guide was seen);
    // opening the guide must not write the setting either way.
    auto* settings = torva::settings::get();
    // Set before the editor is created, since the editor acts on them when it opens. Saving right
    // away leaves nothing pending, so a write by the guide would show in needsToBeSaved() or in
    // the file's text.
    settings->setValue ("checkForUpdates", false);
    settings->setValue ("firstRunGuideDone", true);
    settings->saveIfNeeded();
    const auto before = settings->getFile().loadFileAsString();

    TorvaProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& content = *dynamic_cast<TorvaEditor&> (*editor).content;

    content.showGuide();

    // Above everything but the value bubble, which always stays on top.
    QuickGuide* guide = nullptr;
    for (auto* child : content.getChildren())
        if (auto* found = dynamic_cast<QuickGuide*> (child))
            guide = found;
    ASSERT_NE (guide, nullptr);
    EXPECT_EQ (content.getChildren().getLast(), &content.bubble);
    // JUCE paints the last child on top. The bubble holds the last place, so the guide has to be
    // the one just before it.
    EXPECT_EQ (content.getChildren()[content.getNumChildComponents() - 2], guide);
    EXPECT_EQ (guide->getBounds(), content.getLocalBounds());
    EXPECT_EQ (guide->step, 1);
    EXPECT_TRUE (guide->isVisible());
    EXPECT_TRUE (guide->getWantsKeyboardFocus());
    EXPECT_FALSE (guide->backdrop.isNull());
    // One guide in all, so the first-run path did not open a second one beside it.
    EXPECT_EQ (content.guidesShown(), 1);
    EXPECT_TRUE (settings->getBoolValue ("firstRunGuideDone", false));
    EXPECT_FALSE (settings->needsToBeSaved());
    EXPECT_EQ (settings->getFile().loadFileAsString(), before);

    // Closing the editor with the guide open leaves nothing behind.
    juce::Component::SafePointer<QuickGuide> open (guide);
    // No pending calls are run afterwards: the guide has to be gone together with the editor and
    // not at some later message.
    editor.reset();
    EXPECT_EQ (open, nullptr);
}
} // namespace

namespace
{
/** The guide open on the content, or null. */
QuickGuide* openGuide (juce::Component& content)
{
    // A hidden guide counts as none, so one that has closed but is still a child would not be
    // returned.
    for (auto* child : content.getChildren())
        if (auto* found = dynamic_cast<QuickGuide*> (child); found != nullptr && found->isVisible())
            return found;
    return nullptr;
}

TEST (QuickGuide, onAScrolledRackEveryStepPointsAtItsControlInTheVisibleRackNeverAtTheToolbar)
{
    auto* settings = torva::settings::get();
    settings->setValue ("checkForUpdates", false);
    settings->setValue ("firstRunGuideDone", true);
    settings->saveIfNeeded();

    struct Case
    {
        const char* what;
        int viewHeight;
        bool scrolledToTheEnd;
    };

    // Two units make the rack 664 rows tall; the views are those of a short
    // display or 200 % (300 rows shows all three controls at once, 250 only
    // one step's control with its spotlight at a time).
    const Case cases[] { { "unit 2 in view, a view of 300", 300, true },
                         { "unit 2 in view, a view of 250", 250, true },
                         { "the top in view, a view of 250", 250, false } };

    for (const auto& c : cases)
    {
        TorvaProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& content = *dynamic_cast<TorvaEditor&> (*editor).content;
        auto& dual = *processor.apvts.getParameter ("dualUnit");
        // The parameter takes a normalised value from the host, so the plain value 1 is converted
        // first.
        dual.setValueNotifyingHost (dual.convertTo0to1 (1.0f));
        // The second unit has to be in place before the view is scrolled, because the end of the
        // rack is worked out from rackHeight().
        runPendingCalls();

        content.setSize (900, 39 + c.viewHeight);
        // The content is the 39 px toolbar plus the view. With a rack of 664 rows the end lies at
        // 664 - 300 = 364 for the taller view and at 664 - 250 = 414 for the lower one.
        content.viewport.setViewPosition (0, c.scrolledToTheEnd ? content.rackHeight() - c.viewHeight : 0);

        content.showGuide();
        auto* guide = openGuide (content);
        ASSERT_NE (guide, nullptr) << c.what;

        const auto visible = content.viewport.getBounds().toFloat();

        for (int step = 1; step <= 3; ++step)
        {
            ASSERT_EQ (guide->step, step) << c.what;
            // Read anew on each step: the target is set for the step as it begins, after the rack
            // has been scrolled to show the control.
            const auto target = guide->targets[(size_t) step - 1];
            // The glow reaches past the hole, so it is added here. Otherwise a target just below
            // the toolbar would pass while its glow ran across it.
            const auto spot = guide->spotlight().getBounds().expanded (QuickGuide::glowReach);
            const auto where = juce::String (c.what) + ", step " + juce::String (step) + ": " + target.toString();

            EXPECT_FALSE (target.isEmpty()) << where;
            EXPECT_TRUE (visible.contains (target)) << where;
            EXPECT_GE (spot.getY(), 39.0f) << where << ", spotlight " << spot.toString();
            EXPECT_LE (spot.getBottom(), visible.getBottom()) << where << ", spotlight " << spot.toString();

            // It is the control of the step as it lies now.
            const auto live = QuickGuide::targetsOf (content, *content.unit1)[(size_t) step - 1];
            EXPECT_EQ (target, live.getIntersection (visible)) << where;

            // The spotlight stays put while the step lasts, however the rack scrolls.
            const auto view = content.viewport.getViewPositionY();
            // The live control moves with the rack, but the stored target must not. The old
            // position is put back afterwards so the next step starts where the guide had left the
            // view.
            content.viewport.setViewPosition (0, view + 40);
            EXPECT_EQ (guide->targets[(size_t) step - 1], target) << where;
            content.viewport.setViewPosition (0, view);

            // Goes to the next step, and on step 3 closes the guide. Its deletion waits for the
            // pending calls below, so the pointer is not used again after the loop.
            guide->keyPressed (key (juce::KeyPress::returnKey));
        }

        runPendingCalls();
        EXPECT_EQ (openGuide (content), nullptr) << c.what;
    }
}
} // namespace
