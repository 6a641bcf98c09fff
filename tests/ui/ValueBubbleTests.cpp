// The value bubble: placement at the editor's edges, fade ballistics driven
// tick by tick, the type-in field (commit, cancel, focus loss, a second
// parameter) and what is painted.

#include "ui/KnobTestKit.h"
#include "ui/RecordingContext.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using namespace torva::test;
using torva::ui::ValueBubble;

// The width needed before rounding to whole pixels: 6 between name and value, and 18 for the two
// sides together.
float expectedWidth (const ValueBubble& b)
{
    return b.nameWidth() + 6.0f + b.valueWidth() + 18.0f;
}

// True only when the component and its children both accept clicks, so a half-restored state
// counts as false.
bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self && children;
}

// Runs the message loop for 20 ms so that posted callbacks and deferred deletions happen. JUCE
// timers are delivered by the same loop, so the tests that count fade ticks do not call this.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST (BubblePlacement, theBubbleSitsAboveTheAreaAndStaysTwoPixelsInsideTheEditor)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<float> area; // in the owner's coordinates
        int expectedX;               // -1: centred on the area
        int expectedY;
        bool endsTwoBeforeRightEdge;
    };

    // The owner sits at (100, 60) in the 900 × 400 surface.
    const std::vector<Case> cases {
        { "middle", { 300.0f, 100.0f, 84.0f, 84.0f }, -1, 60 + 100 - 32, false },
        { "left edge", { -100.0f, 100.0f, 20.0f, 20.0f }, 2, 60 + 100 - 32, false },
        { "right edge", { 785.0f, 100.0f, 20.0f, 20.0f }, -1, 60 + 100 - 32, true },
        { "top", { 300.0f, -50.0f, 84.0f, 84.0f }, -1, 2, false },
        { "fractional area rounds first", { 300.4f, 99.6f, 84.2f, 83.7f }, -1, 60 + 100 - 32, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component surface, owner;
        ValueBubble bubble;
        surface.setSize (900, 400);
        surface.addAndMakeVisible (owner);
        owner.setBounds (100, 60, 700, 300);
        surface.addChildComponent (bubble);
        bubble.nameText = "INPUT";
        bubble.valueText = "28.00 dB";

        // The area is in the owner's coordinates but the bubble is a child of the surface, so the
        // owner's offset must be added. For "middle" the area's top is 60 + 100 = 160, and 27 of
        // height plus a gap of 5 puts the bubble at y 128. For "top" the sum is 60 - 50 - 32 =
        // -22, which is held at 2.
        bubble.place (owner, c.area);

        const auto w = expectedWidth (bubble);
        const auto b = bubble.getBounds();
        EXPECT_EQ (b.getHeight(), 27);
        EXPECT_EQ (b.getY(), c.expectedY);
        // Bounds are whole pixels and must enclose a fractional width at a fractional position,
        // which can cost one pixel more than rounding the width up.
        EXPECT_LE (b.getWidth(), static_cast<int> (std::ceil (w)) + 1);
        EXPECT_GE (static_cast<float> (b.getWidth()), w);

        // Position and size are rounded separately. The fractional row becomes 300, 100, 84, 84,
        // so its centre is 342 in the owner and 442 on the surface.
        const juce::Rectangle<int> rounded (juce::roundToInt (c.area.getX()), juce::roundToInt (c.area.getY()),
                                            juce::roundToInt (c.area.getWidth()),
                                            juce::roundToInt (c.area.getHeight()));
        const auto areaCentre = 100.0f + rounded.toFloat().getCentreX();

        if (c.expectedX >= 0)
        {
            EXPECT_EQ (b.getX(), c.expectedX);
        }
        else if (c.endsTwoBeforeRightEdge)
        {
            // Measured from the unrounded width, because the whole-pixel bounds may reach slightly
            // further right.
            EXPECT_NEAR (b.toFloat().getX() + w, 900.0f - 2.0f, 1.0f);
        }
        else
        {
            EXPECT_NEAR (b.toFloat().getX() + w / 2.0f, areaCentre, 1.0f);
        }

        if (c.expectedY > 2)
        {
            EXPECT_EQ (b.getBottom(), 60 + rounded.getY() - 5) << "the tail's tip is 5 pixels above the area";
        }
    }
}

// There is no parent to convert coordinates into or to stay inside, so the old bounds must
// survive.
TEST (BubblePlacement, withoutAParentPlacingDoesNothing)
{
    juce::Component owner;
    owner.setSize (100, 100);
    ValueBubble bubble;
    bubble.setBounds (1, 2, 3, 4);
    bubble.place (owner, { 10.0f, 10.0f, 40.0f, 40.0f });
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

//==============================================================================
TEST (BubbleFade, aWheelStepFadesInOverSixTicksHoldsUntilItsTimeAndFadesOutOverSix)
{
    KnobBench bench;
    auto knob = bench.knob ("input");
    auto& bubble = bench.bubble;
    ASSERT_FALSE (bubble.isVisible());

    knob->mouseWheelMove (mouseAt (*knob, { 80.0f, 80.0f }, {}), wheel (0.0f, 1.0f));
    ASSERT_TRUE (bubble.isVisible());
    ASSERT_TRUE (bubble.isFading());
    EXPECT_FLOAT_EQ (bubble.alpha, 0.0f) << "only the target rises at once";

    std::vector<float> rising;
    for (int i = 0; i < 6; ++i)
    {
        // Ticks are made by calling the callback directly. The message loop does not run in this
        // test, so the real timer adds none and six calls are exactly six steps.
        bubble.timerCallback();
        rising.push_back (bubble.alpha);
    }
    EXPECT_LT (rising[4], 1.0f);
    EXPECT_FLOAT_EQ (rising[5], 1.0f) << "fully shown after six ticks of 16 ms";
    EXPECT_NEAR (rising[0], 1.0f / 6.0f, 1.0e-6f);

    // Held while the hide time lies ahead.
    const auto hideAt = bubble.hideAtMs;
    // The hold is measured against the clock and not in ticks, which is why ten further ticks
    // change neither the opacity nor the hide time.
    EXPECT_GT (hideAt, juce::Time::getMillisecondCounterHiRes() + 600.0);
    for (int i = 0; i < 10; ++i)
        bubble.timerCallback();
    EXPECT_FLOAT_EQ (bubble.alpha, 1.0f);
    EXPECT_EQ (bubble.hideAtMs, hideAt);

    // Moving the hide time into the past avoids waiting for it.
    bubble.hideAtMs = juce::Time::getMillisecondCounterHiRes() - 1.0; // the time has come
    bubble.timerCallback();
    // Zero means that no hide is pending. The tick that notices the time has come also takes the
    // first step down, from 1 to 5/6.
    EXPECT_EQ (bubble.hideAtMs, 0.0);
    EXPECT_FLOAT_EQ (bubble.targetAlpha, 0.0f);
    EXPECT_NEAR (bubble.alpha, 5.0f / 6.0f, 1.0e-6f);

    // Four more steps leave 1/6, still visible; the sixth, below, reaches zero, hides the bubble
    // and stops the timer.
    for (int i = 0; i < 4; ++i)
        bubble.timerCallback();
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_GT (bubble.alpha, 0.0f);
    bubble.timerCallback();
    EXPECT_FLOAT_EQ (bubble.alpha, 0.0f);
    EXPECT_FALSE (bubble.isVisible()) << "hidden after six ticks of fading";
    EXPECT_FALSE (bubble.isFading()) << "and the timer stops";
}

TEST (BubbleFade, aChangeWhileFadingRaisesTheTargetAgainAndClearsTheHideTime)
{
    KnobBench bench;
    auto knob = bench.knob ("input");
    auto& bubble = bench.bubble;
    knob->showValue();
    for (int i = 0; i < 6; ++i)
        bubble.timerCallback();

    bubble.hideAtMs = juce::Time::getMillisecondCounterHiRes() - 1.0;
    // This tick starts the fade and the next continues it, leaving the opacity near 4/6, well
    // between its two ends.
    bubble.timerCallback();
    bubble.timerCallback();
    const auto fadingAlpha = bubble.alpha;
    ASSERT_LT (fadingAlpha, 1.0f);

    // A press during the fade must cancel it. The opacity then climbs from where it stands instead
    // of restarting at zero.
    knob->mouseDown (mouseAt (*knob, { 82.0f, 82.0f }, left));
    EXPECT_EQ (bubble.hideAtMs, 0.0);
    EXPECT_FLOAT_EQ (bubble.targetAlpha, 1.0f);
    bubble.timerCallback();
    EXPECT_GT (bubble.alpha, fadingAlpha);
    // Ends the press so that the knob is not destroyed in the middle of a drag.
    knob->mouseUp (mouseAt (*knob, { 82.0f, 82.0f }, left));
}

//==============================================================================
struct TypeInBench
{
    KnobBench bench;
    // Declared after the bench because it is made from it, and so also destroyed before it.
    std::unique_ptr<torva::ui::Knob> knob = bench.knob ("input");

    // The knob is the same for each id; only the parameter being edited changes.
    void open (const char* id = "input")
    {
        bench.bubble.typeIn (*knob, knob->capArea(), bench.param (id));
        ASSERT_TRUE (bench.bubble.isTyping());
    }

    // Fetched anew on each call, since a field lasts only until its typing ends. Call it only
    // while the bubble is typing.
    juce::TextEditor& field() { return *bench.bubble.editor; }

    void type (const juce::String& text) { field().setText (text, true); }

    /** The field answers Return and Escape through a posted message, so
        the loop runs until it has been handled. */
    bool press (int keyCode)
    {
        // The result says only whether the field took the key. The commit or cancel happens while
        // the loop runs, so it is complete when this returns.
        const auto used = field().keyPressed (juce::KeyPress (keyCode));
        pumpMessages();
        return used;
    }
};

TEST (BubbleTypeIn, theFieldOpensOnTheNumberWithoutItsUnitAndTakesClicks)
{
    TypeInBench t;
    t.bench.setPlain ("input", 28.0f);
    t.open();

    const auto shown = t.bench.param ("input").getCurrentValueAsText();
    ASSERT_TRUE (shown.containsChar (' ')) << "the parameter's text carries a unit";
    // Everything from the first space on is dropped, so a text such as "28.00 dB" would open as
    // "28.00".
    EXPECT_EQ (t.field().getText(), shown.upToFirstOccurrenceOf (" ", false, false));
    EXPECT_EQ (t.bench.bubble.nameText, "INPUT");
    EXPECT_TRUE (t.bench.bubble.valueText.isEmpty());
    EXPECT_FLOAT_EQ (t.bench.bubble.alpha, 1.0f) << "shown at once, not faded in";
    EXPECT_TRUE (takesClicks (t.bench.bubble));
    // The field starts where the value would: 9 of side margin, the name, then the gap of 6, hence
    // the 15.
    EXPECT_EQ (t.field().getBounds(),
               juce::Rectangle<int> (juce::roundToInt (t.bench.bubble.nameWidth() + 15.0f), 3, 64, 16));
    // The same sum as for a plain bubble, with the field's fixed 64 in place of the value's width.
    const auto width = t.bench.bubble.nameWidth() + 6.0f + 64.0f + 18.0f;
    EXPECT_GE (static_cast<float> (t.bench.bubble.getWidth()), width);
    EXPECT_LE (static_cast<float> (t.bench.bubble.getWidth()), width + 2.0f);
    t.bench.bubble.finishTyping (false);
}

TEST (BubbleTypeIn, returnSetsTheParameterThroughItsOwnParserInOneGestureAndUndoStep)
{
    TypeInBench t;
    t.bench.setPlain ("input", 28.0f);
    // Attached before the field opens, so a gesture begun by merely opening it would be counted
    // too.
    GestureLog log (t.bench.param ("input"));
    t.open();
    t.type ("12.5");

    // The commit happens at some moment inside the key press, which also runs the loop. Reading
    // the clock on both sides bounds the hide time, set 900 ms after the commit, without relying
    // on exact timing.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (t.press (juce::KeyPress::returnKey));
    const auto after = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (t.bench.bubble.isTyping());
    EXPECT_NEAR (t.bench.plain ("input"), 12.5f, 0.005f);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    // The bubble shows the parameter's own text after the change, not the characters that were
    // typed.
    EXPECT_EQ (t.bench.bubble.valueText, t.bench.param ("input").getCurrentValueAsText());
    EXPECT_GE (t.bench.bubble.hideAtMs, before + 900.0);
    EXPECT_LE (t.bench.bubble.hideAtMs, after + 900.0);
    EXPECT_FALSE (takesClicks (t.bench.bubble)) << "clicks pass through again";
    EXPECT_EQ (t.bench.undoSteps(), 1);

    pumpMessages(); // the field is deleted later, outside its own callback
    EXPECT_EQ (t.bench.bubble.getNumChildComponents(), 0);
}

TEST (BubbleTypeIn, whatCancelsOrCommitsAndWhatIsLeftShowing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int key;             // 0: focus loss
        float expectedDb;
    };

    // Blank text must leave 28 and not be read as zero, and 400 is held at the upper end of 48.
    // Escape and focus loss start from the same text, so only the way of leaving differs.
    const std::vector<Case> cases {
        { "Escape leaves the value", "40", juce::KeyPress::escapeKey, 28.0f },
        { "focus loss commits", "40", 0, 40.0f },
        { "blank text commits nothing", "   ", juce::KeyPress::returnKey, 28.0f },
        { "out of range is held at the end", "400", juce::KeyPress::returnKey, 48.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TypeInBench t;
        t.bench.setPlain ("input", 28.0f);
        t.open();
        t.type (c.text);

        // Focus loss is driven through the field's callback, with no real change of keyboard
        // focus.
        if (c.key != 0)
            t.press (c.key);
        else
            t.field().onFocusLost();

        EXPECT_FALSE (t.bench.bubble.isTyping());
        EXPECT_NEAR (t.bench.plain ("input"), c.expectedDb, 0.005f);
        // The value text is empty during typing, so a cancel has to restore it just as a commit
        // does.
        EXPECT_EQ (t.bench.bubble.valueText, t.bench.param ("input").getCurrentValueAsText());
        // The hide time is 900 ms after the end of typing; asking for 800 leaves room for the time
        // the key press has already used.
        EXPECT_GT (t.bench.bubble.hideAtMs, juce::Time::getMillisecondCounterHiRes() + 800.0);
        pumpMessages();
    }
}

TEST (BubbleTypeIn, openingASecondParameterCancelsTheFirstWithoutApplyingIt)
{
    TypeInBench t;
    t.bench.setPlain ("input", 28.0f);
    t.bench.setPlain ("output", 0.0f);
    t.open ("input");
    t.type ("5");

    t.open ("output");
    // Opening another field ends the first as a cancel, so the typed 5 must be lost, unlike on
    // focus loss.
    EXPECT_NEAR (t.bench.plain ("input"), 28.0f, 0.005f);
    EXPECT_EQ (t.bench.bubble.editedParam, &t.bench.param ("output"));
    EXPECT_EQ (t.bench.bubble.nameText, "OUTPUT");
    EXPECT_EQ (t.bench.bubble.hideAtMs, 0.0) << "the cancelled field's fade does not hide the new one";

    t.type ("-6");
    t.press (juce::KeyPress::returnKey);
    // The commit must reach the second parameter alone, so the first is read again below.
    EXPECT_NEAR (t.bench.plain ("output"), -6.0f, 0.005f);
    EXPECT_NEAR (t.bench.plain ("input"), 28.0f, 0.005f);
    pumpMessages();
}

TEST (BubbleTypeIn, closingTheBubbleWhileTypingLeavesNothingBehind)
{
    TypeInBench t;
    t.open();
    t.type ("7");
    // The bubble leaves its parent with the field still open. Finishing must still apply the 7,
    // although without a parent there is nothing to place the bubble in.
    t.bench.surface.removeChildComponent (&t.bench.bubble);
    t.bench.bubble.finishTyping (true);
    EXPECT_NEAR (t.bench.plain ("input"), 7.0f, 0.005f);
    // Lets the deferred deletion of the field run while the bench still exists.
    pumpMessages();
}

//==============================================================================
std::set<juce::uint32> glyphColours (const ValueBubble& bubble)
{
    // The image takes the bubble's size, so the bubble must have been placed before its colours
    // are gathered.
    juce::Image image (juce::Image::ARGB, bubble.getWidth(), bubble.getHeight(), true);
    RecordingContext context (image);
    juce::Graphics g (context);
    const_cast<ValueBubble&> (bubble).paint (g);

    // A set keeps each colour once, so the tests can ask whether a colour was used, but not where
    // or how often.
    std::set<juce::uint32> colours;
    for (const auto& glyph : context.glyphs)
        colours.insert (glyph.colour.getARGB());
    return colours;
}

TEST (BubblePaint, textColoursFollowTheOpacityAndTheValueIsHiddenWhileTyping)
{
    TypeInBench t;
    auto& bubble = t.bench.bubble;
    t.knob->showValue();

    struct Case
    {
        float alpha;
        juce::uint8 valueAlpha, glowAlpha;
    };

    // Text opacity follows directly, 0.5 * 255 = 127.5 rounded to 128, while the glow is scaled
    // from its own full strength of 34, giving 17.
    for (const auto& c : std::vector<Case> { { 1.0f, 255, 34 }, { 0.5f, 128, 17 } })
    {
        SCOPED_TRACE (c.alpha);
        // Set directly to skip the fade; no tick runs between this and the painting.
        bubble.alpha = c.alpha;
        const auto colours = glyphColours (bubble);
        EXPECT_TRUE (colours.count (juce::Colour (0xffd9a0).withAlpha (c.valueAlpha).getARGB()));
        EXPECT_TRUE (colours.count (juce::Colour (0xffb25a).withAlpha (c.glowAlpha).getARGB()));
        EXPECT_TRUE (colours.count (juce::Colour (0xd9d3c2).withAlpha (c.valueAlpha).getARGB()));
    }

    t.open();
    const auto typing = glyphColours (bubble);
    // Opening the field puts the opacity back to 1 after the loop left it at 0.5, so the colours
    // to look for here are the fully opaque ones.
    EXPECT_FALSE (typing.count (0xffffd9a0)) << "the field shows the value instead";
    EXPECT_TRUE (typing.count (0xffd9d3c2)) << "the name stays";
    bubble.finishTyping (false);
    pumpMessages();
}
} // namespace
