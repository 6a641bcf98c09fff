// The control menu: which press opens it and for which control, the rows it
// builds from the state of the moment, and what each row does to the
// parameter, the controller map and the undo history.

#include "ContentTestKit.h"
#include "../ui/KnobTestKit.h"
#include "../ui/SyntheticMouse.h"

#include "editor/ControlMenu.h"

#include <cmath>
#include <limits>

namespace
{
using namespace torva::test;

// Rows are looked up by comparing whole strings, so the ellipsis must be this one character (three
// UTF-8 bytes), not three dots.
const juce::String typeValue = "Type value" + juce::String::fromUTF8 ("\xe2\x80\xa6");
const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");

class ControlMenu : public ContentFixture
{
protected:
    /** A press on the component, delivered to the content as its mouse
        listener would receive it. */
    void press (juce::Component& on, juce::ModifierKeys mods)
    {
        // Drops the menu caught earlier, so that a value in shown afterwards can only come from
        // this press.
        shown.reset();
        content().mouseDown (mouseEvent (on, { 2.0f, 2.0f }, mods, { 2.0f, 2.0f }));
    }

    // Asks the content for the menu directly, without a press, so the rules about which press
    // opens one play no part here. The rows are copies: their actions can still be called after a
    // later menu has replaced this one in shown.
    std::vector<Row> menuFor (juce::Component& control)
    {
        shown.reset();
        content().showControlMenu (control, control.getProperties()["paramId"].toString());
        EXPECT_TRUE (shown.has_value());
        return shown ? rowsOf (*shown) : std::vector<Row>();
    }

    // Builds a new menu on each call, so the row reflects the state at that moment. A failed
    // assertion ends only this helper; the calling test runs on.
    void choose (juce::Component& control, const juce::String& rowText)
    {
        const auto rows = menuFor (control);
        const auto* row = findRow (rows, rowText);
        ASSERT_NE (row, nullptr) << rowText;
        ASSERT_TRUE (row->enabled) << rowText;
        // Calling an empty std::function throws, so a row without an action of its own is chosen
        // without effect.
        if (const auto& action = row->action)
            action();
    }

    torva::ui::Knob& inputKnob() { return content().unit1->input; }
};

TEST_F (ControlMenu, opensOnlyForAPopupPressOnAControlFoundByWalkingUp)
{
    auto& key = *content().unit1->ratioKeys[0];
    // The child has no paramId property, so its press can open a menu only if the search climbs to
    // the knob.
    juce::Component inner;
    inputKnob().addAndMakeVisible (inner);

    struct Case
    {
        const char* what;
        juce::Component* on;
        juce::ModifierKeys mods;
        bool opens;
    };

    // The same Ctrl press has two outcomes: it opens the menu on a key, but not on a knob. The
    // last two cases start above the controls, where walking up meets none.
    const std::vector<Case> cases {
        { "right button on a knob", &inputKnob(), rightButton, true },
        { "right button on a child inside a knob", &inner, rightButton, true },
        { "right button on a ratio key", &key, rightButton, true },
        { "Ctrl with the left button on a key", &key, ctrlLeftButton, true },
        { "Ctrl with the left button on a knob types a value instead", &inputKnob(), ctrlLeftButton, false },
        { "plain left button on a knob", &inputKnob(), leftButton, false },
        { "right button on the faceplate's background", content().unit1.get(), rightButton, false },
        { "right button on the content itself", &content(), rightButton, false },
    };

    for (const auto& c : cases)
    {
        press (*c.on, c.mods);
        EXPECT_EQ (shown.has_value(), c.opens) << c.what;
    }
}

TEST_F (ControlMenu, aParamIdThatNamesNoParameterOpensNothing)
{
    // The property is present, so the search stops at this component; it is the parameter lookup
    // that has to fail without opening a menu.
    juce::Component stray;
    stray.getProperties().set ("paramId", "noSuchParameter");
    content().addAndMakeVisible (stray);

    press (stray, rightButton);

    EXPECT_FALSE (shown.has_value());
}

TEST_F (ControlMenu, rowsFollowTheBindingAndTheControlsEnabling)
{
    // ccParam is indexed by controller number and holds the parameter's position in the
    // processor's list. Writing it directly binds controller 21 to INPUT without going through
    // learn.
    processor.ccParam[21].store (processor.getParameters().indexOf (&param ("input")));

    struct Case
    {
        const char* what;
        juce::Component* control;
        juce::String learnNote, clearNote;
        bool clearEnabled, editable;
    };

    auto* blend = content().advanced.unitBlendKnob; // disabled while one unit runs
    ASSERT_NE (blend, nullptr);
    // The third case below expects greyed rows, which means something only while this knob really
    // is disabled.
    ASSERT_FALSE (blend->isEnabled());

    // A binding shows in two places: INPUT has "CC 21" beside learn and no note beside clear,
    // while an unbound control has no note beside learn and a dash beside a disabled clear.
    const std::vector<Case> cases {
        { "bound INPUT", &inputKnob(), "CC 21", "", true, true },
        { "unbound ATTACK", &content().unit1->attack, "", emDash, false, true },
        { "disabled UNIT BLEND", blend, "", emDash, false, false },
    };

    for (const auto& c : cases)
    {
        const auto rows = menuFor (*c.control);
        // Stops the test here on a wrong count, because the checks below index rows 0 to 7
        // directly.
        ASSERT_EQ (rows.size(), 8u) << c.what;

        // A blank text stands for a separator, expected at rows 2 and 5.
        const std::vector<juce::String> texts { "MIDI Learn", "Clear MIDI", "", typeValue, "Reset to default", "",
                                                "Copy value", "Paste value" };

        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ (rows[i].separator, texts[i].isEmpty()) << c.what << " row " << i;
            if (! rows[i].separator)
            {
                EXPECT_EQ (rows[i].text, texts[i]) << c.what;
            }
        }

        EXPECT_EQ (rows[0].note, c.learnNote) << c.what;
        // Learn and copy stay available even on the disabled knob; only the rows that would change
        // its value follow its enabling.
        EXPECT_TRUE (rows[0].enabled) << c.what;
        EXPECT_EQ (rows[1].note, c.clearNote) << c.what;
        EXPECT_EQ (rows[1].enabled, c.clearEnabled) << c.what;
        EXPECT_EQ (rows[3].note, "Ctrl+click");
        EXPECT_EQ (rows[4].note, "Dbl-click");
        EXPECT_EQ (rows[3].enabled, c.editable) << c.what;
        EXPECT_EQ (rows[4].enabled, c.editable) << c.what;
        EXPECT_TRUE (rows[6].enabled) << c.what;
        EXPECT_EQ (rows[7].enabled, c.editable) << c.what;
    }
}

TEST_F (ControlMenu, learnArmsTheParameterAndTheFirstControllerBindsIt)
{
    choose (inputKnob(), "MIDI Learn");

    EXPECT_EQ (processor.getMidiLearnParam(), "input");
    EXPECT_TRUE (content().midiOverlay.isTimerRunning());

    choose (content().unit1->attack, "MIDI Learn");
    EXPECT_EQ (processor.getMidiLearnParam(), "attack") << "arming another control moves the target";

    // ATTACK is the target at this point, so INPUT must be armed again or controller 33 would bind
    // to the wrong parameter.
    choose (inputKnob(), "MIDI Learn");
    sendController (33, 64);

    EXPECT_EQ (processor.getMidiCcFor ("input"), 33);
    EXPECT_EQ (processor.getMidiLearnParam(), "");

    // The tick is called by hand, so the check does not depend on real time passing.
    content().midiOverlay.timerCallback();
    EXPECT_FALSE (content().midiOverlay.isTimerRunning()) << "the pulse stops at the first tick after binding";

    const auto rows = menuFor (inputKnob());
    EXPECT_EQ (rows[0].note, "CC 33");
    EXPECT_TRUE (rows[1].enabled);
    EXPECT_EQ (rows[1].note, "");
}

TEST_F (ControlMenu, clearMidiUnbindsOnceAndStaysQuietWhenTheBindingIsAlreadyGone)
{
    processor.ccParam[40].store (processor.getParameters().indexOf (&param ("input")));
    const auto rows = menuFor (inputKnob());
    const auto* clear = findRow (rows, "Clear MIDI");
    ASSERT_NE (clear, nullptr);

    BroadcastCounter changes;
    processor.midiChanged.addChangeListener (&changes);

    // The action is kept apart from the menu so that it can run twice, the second time with no
    // binding left.
    const auto clearNow = clear->action;
    clearNow();
    // Change messages are delivered asynchronously, so the message loop has to run before the
    // counter is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor.getMidiCcFor ("input"), -1);
    EXPECT_EQ (changes.count, 1);

    clearNow(); // a menu that stayed open while the binding went
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (changes.count, 1);

    // The counter is a local that dies before the processor does, so it must be taken off the
    // broadcaster first.
    processor.midiChanged.removeChangeListener (&changes);
}

TEST_F (ControlMenu, resetToDefaultIsOneUndoStep)
{
    const auto before = param ("attack").getDefaultValue();
    setPlain ("attack", 6.5f);
    const auto moved = param ("attack").getValue();
    // If 6.5 were the default, the reset would change nothing and the undo check would prove
    // nothing.
    ASSERT_NE (moved, before);

    choose (content().unit1->attack, "Reset to default");
    EXPECT_FLOAT_EQ (param ("attack").getValue(), before);

    // A single undo must land on the moved value: further back would mean that the reset had been
    // merged with the change before it.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (param ("attack").getValue(), moved);
}

TEST_F (ControlMenu, resettingAControlThatHoldsItsDefaultOpensNoGestureAndKeepsTheLastUndoStep)
{
    setPlain ("attack", 6.5f);
    const auto moved = param ("attack").getValue();
    choose (content().unit1->attack, "Reset to default");
    ASSERT_FLOAT_EQ (param ("attack").getValue(), param ("attack").getDefaultValue());

    // Attached after the real reset, so the log counts only gestures of the second, redundant one.
    torva::test::GestureLog gestures (param ("attack"));
    choose (content().unit1->attack, "Reset to default");
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.ends, 0);

    // An empty step left by the second reset would use up this undo and leave the value at its
    // default.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (param ("attack").getValue(), moved) << "the undo takes back the real reset";
}

// The X clipboard is shared by every test process on the display; the test
// runner serialises the suites whose names end in "Clipboard".
using ControlMenuClipboard = ControlMenu;

TEST_F (ControlMenuClipboard, copyAndPasteCarryAValueThroughItsTextBetweenParameters)
{
    // With the link off and both units running, the second plate's ATTACK drives attack2. The
    // assertions below confirm it, since pasting back onto attack would show nothing.
    setPlain ("unitLink", 0.0f);
    setPlain ("dualUnit", 1.0f); // unit 2 with its own ATTACK 2
    ASSERT_NE (content().unit2, nullptr);
    ASSERT_EQ (content().unit2->attack.getParameter().getParameterID(), "attack2");
    setPlain ("attack", 100.0f);

    choose (content().unit1->attack, "Copy value");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), param ("attack").getCurrentValueAsText());

    choose (content().unit2->attack, "Paste value");
    // The value travels as display text, which may be rounded, so the texts are compared and not
    // the raw values.
    EXPECT_EQ (param ("attack2").getCurrentValueAsText(), param ("attack").getCurrentValueAsText());
    // Matching texts alone would also pass if 100 happened to be the default and the paste did
    // nothing.
    EXPECT_NE (param ("attack2").getValue(), param ("attack2").getDefaultValue());
}

TEST_F (ControlMenuClipboard, pastingBlankOrUnreadableTextKeepsTheValue)
{
    setPlain ("era", 2.0f);
    const auto era = param ("era").getValue();
    // Set away from zero, so that a blank wrongly read as the number 0 would visibly move the
    // knob.
    setPlain ("input", 20.0f);
    const auto input = param ("input").getValue();

    struct Case
    {
        const char* clipboard;
        juce::Component* control;
        const char* id;
        float expected;
    };

    auto& eraSelector = content().unit1->eraSelector;

    const std::vector<Case> cases {
        { "", &inputKnob(), "input", input },
        { "   \n", &inputKnob(), "input", input },
        { "\t", &inputKnob(), "input", input },
        { "no such era", &eraSelector, "era", era },
    };

    for (const auto& c : cases)
    {
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        // Choosing also asserts that the row is enabled, so paste is offered even for blank text
        // and the action itself has to ignore it.
        choose (*c.control, "Paste value");
        EXPECT_FLOAT_EQ (param (c.id).getValue(), c.expected) << '"' << c.clipboard << '"';
    }

    // Readable but too large: 1000 is held at the top of the range, which is 1.0 in normalised
    // terms.
    juce::SystemClipboard::copyTextToClipboard ("1000");
    choose (inputKnob(), "Paste value");
    EXPECT_FLOAT_EQ (param ("input").getValue(), 1.0f) << "a reading past the range is held at its end";
}

TEST_F (ControlMenu, typeValueOpensTheBubbleOverTheKnobsCircleAndNotForAGoneControl)
{
    choose (inputKnob(), "Type value" + juce::String::fromUTF8 ("\xe2\x80\xa6"));

    auto& bubble = content().bubble;
    EXPECT_TRUE (bubble.isTyping());
    EXPECT_EQ (bubble.editedParam, &param ("input"));
    // Ends this edit, so that the final check can only see a bubble opened by the stale menu.
    bubble.finishTyping (false);

    // The faceplate is rebuilt while its menu is open.
    const auto rows = menuFor (content().unit1->attack);
    setPlain ("stereoEdit", 0.0f);
    // Lets the pending rebuild happen before the old row is used.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    const auto* type = findRow (rows, typeValue);
    ASSERT_NE (type, nullptr);
    // The copied action outlives the control it was built for, so it must notice that the control
    // is gone and open nothing.
    type->action();
    EXPECT_FALSE (bubble.isTyping());
}
} // namespace
