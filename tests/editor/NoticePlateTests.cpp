// The notice card: one per parent, its size from the body text, OK and the
// keys, and what it does when its parent changes or goes.

#include "editor/NoticePlate.h"
#include "editor/PlateTestKit.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using torva::editor::NoticePlate;
using namespace torva::test;

// A closed notice stays a child of its parent until the pending calls have run, so hidden plates
// are left out of the count.
int visibleNotices (juce::Component& parent)
{
    int count = 0;

    for (auto* child : parent.getChildren())
        if (dynamic_cast<NoticePlate*> (child) != nullptr && child->isVisible())
            ++count;

    return count;
}

TEST (NoticePlate, theCardIsTheBodyHeightPlus140InWholePixels)
{
    // No text, a short text and one long enough to wrap, so that the height formula is tried with
    // different layout heights.
    const char* bodies[] = {
        "",
        "You're up to date: TORVA-52 1.0.6 is the latest version.",
        "Could not check for updates. Check the connection and try again later. "
        "Could not check for updates. Check the connection and try again later. "
        "Could not check for updates. Check the connection and try again later.",
    };

    // The odd size puts the centre on half pixels: 901 / 2 - 240 = 210.5, which lround takes away
    // from zero to 211, while 900 gives exactly 210.
    for (auto size : { juce::Point<int> (900, 405), juce::Point<int> (901, 333) })
    {
        for (const auto* body : bodies)
        {
            FlatHost parent ({}, size.x, size.y);
            auto* plate = NoticePlate::attach (parent, "TORVA-52", body);
            const auto card = plate->card();
            const auto layoutHeight = plate->bodyLayout().getHeight();

            EXPECT_EQ (card.getHeight(), (float) std::lround (layoutHeight + 140.0f)) << body;
            EXPECT_EQ (card.getX(), (float) std::lround ((float) size.x / 2.0f - 240.0f));
            // The card is centred by its height after rounding. With an empty body in the 333
            // pixel parent this is 166.5 - 70 = 96.5, so 97.
            EXPECT_EQ (card.getY(), (float) std::lround ((float) size.y / 2.0f - card.getHeight() / 2.0f));
            EXPECT_EQ (card.getWidth(), 480.0f);

            const auto ok = plate->okButton();
            // OK hangs on the card's bottom right corner and thus moves down as the body grows.
            // With the card at x = 210 its right edge is at 210 + 480 - 34 = 656.
            EXPECT_EQ (ok.getRight(), card.getRight() - 34.0f);
            EXPECT_EQ (ok.getBottom(), card.getBottom() - 22.0f);
            EXPECT_EQ (ok.getHeight(), 26.0f);
            EXPECT_GT (ok.getWidth(), 28.0f);

            if (juce::String (body).isEmpty())
            {
                // An empty body has to add no height at all, not even that of a blank line.
                EXPECT_EQ (card.getHeight(), 140.0f);
            }

            // close() leaves the deletion to a pending call. Running it here removes the plate
            // while its parent still exists.
            plate->close();
            runPendingCalls();
        }
    }
}

TEST (NoticePlate, aLongBodyWrapsInsideTheCard)
{
    FlatHost parent;
    auto* plate = NoticePlate::attach (parent, "t", juce::String::repeatedString ("word ", 60));
    const auto layout = plate->bodyLayout();
    EXPECT_GT (layout.getNumLines(), 2);
    // 412 is the card's 480 less 34 on both sides, the same margin that OK keeps on the right.
    EXPECT_LE (layout.getWidth(), 412.0f);
    plate->close();
    runPendingCalls();
}

TEST (NoticePlate, aNewNoticeReplacesTheOpenOne)
{
    FlatHost parent;
    auto* first = NoticePlate::attach (parent, "TORVA-52", "first");
    // Taken before the second attach(), because it is the only way to ask about the first plate
    // once it has been deleted.
    juce::Component::SafePointer<NoticePlate> firstAlive (first);
    auto* second = NoticePlate::attach (parent, "TORVA-52", "second");
    juce::Component::SafePointer<NoticePlate> secondAlive (second);

    // The replaced plate is already closing but still exists, so reading it through the plain
    // pointer works until the pending calls run.
    EXPECT_TRUE (first->isClosing());
    EXPECT_EQ (visibleNotices (parent), 1);
    // JUCE paints the last child in front, so the new notice covers its siblings.
    EXPECT_EQ (parent.getChildren().getLast(), second);
    EXPECT_EQ (second->getBounds(), parent.getLocalBounds());
    EXPECT_FALSE (second->backdrop.isNull());

    // From here on first dangles and only its SafePointer may be used.
    runPendingCalls();
    EXPECT_EQ (firstAlive, nullptr);
    ASSERT_NE (secondAlive, nullptr);
    EXPECT_EQ (second->body, "second");
    second->close();
    runPendingCalls();
}

// One input and whether it should close the plate. act returns whether the plate took the input,
// and the click helpers, which have no such result, simply return true.
struct InputCase
{
    const char* what;
    bool (*act) (NoticePlate&);
    bool closes;
};

bool clickOk (NoticePlate& p)
{
    click (p, p.okButton().getCentre(), leftButton);
    return true;
}

bool clickInCard (NoticePlate& p)
{
    click (p, p.card().getCentre(), leftButton);
    return true;
}

bool clickOutside (NoticePlate& p)
{
    click (p, { 3.0f, 3.0f }, leftButton);
    return true;
}

// Keys go straight to keyPressed(), so these cases do not depend on keyboard focus.
bool pressReturn (NoticePlate& p) { return p.keyPressed (key (juce::KeyPress::returnKey)); }
bool pressEscape (NoticePlate& p) { return p.keyPressed (key (juce::KeyPress::escapeKey)); }
bool pressShiftReturn (NoticePlate& p) { return p.keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)); }
bool pressCtrlEscape (NoticePlate& p) { return p.keyPressed (key (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier)); }
bool pressSpace (NoticePlate& p) { return p.keyPressed (key (juce::KeyPress::spaceKey)); }

TEST (NoticePlate, okReturnAndEscapeCloseWhileOtherInputDoesNothing)
{
    const InputCase cases[] = {
        { "OK", clickOk, true },
        { "Return", pressReturn, true },
        { "Escape", pressEscape, true },
        { "inside the card", clickInCard, false },
        { "outside the card", clickOutside, false },
        { "Shift+Return", pressShiftReturn, false },
        { "Ctrl+Escape", pressCtrlEscape, false },
        { "space", pressSpace, false },
    };

    for (const auto& c : cases)
    {
        FlatHost parent;
        auto* plate = NoticePlate::attach (parent, "TORVA-52", "text");
        juce::Component::SafePointer<NoticePlate> plateAlive (plate);
        // For the key cases this also demands that keys without effect, such as the space, are
        // consumed and not passed on to the parent.
        EXPECT_TRUE (c.act (*plate)) << c.what;
        // Closing takes effect in two stages: the plate is marked and hidden at once, and it is
        // gone only after the pending calls.
        EXPECT_EQ (plate->isClosing(), c.closes) << c.what;
        EXPECT_EQ (plate->isVisible(), ! c.closes) << c.what;

        runPendingCalls();
        EXPECT_EQ (plateAlive == nullptr, c.closes) << c.what;

        // The inputs that close nothing leave a live plate, which is closed here before its parent
        // goes out of scope.
        if (plateAlive != nullptr)
            plate->close();

        runPendingCalls();
    }
}

TEST (NoticePlate, closeRunsOnceAndTheParentsFateIsFollowed)
{
    FlatHost parent;
    auto* plate = NoticePlate::attach (parent, "TORVA-52", "text");
    juce::Component::SafePointer<NoticePlate> plateAlive (plate);
    // The plate has to follow a change of its parent's size while it is open.
    parent.setSize (1200, 540);
    EXPECT_EQ (plate->getBounds(), parent.getLocalBounds());

    plate->close();
    // The second call comes before the deletion has run, so it meets a plate that exists but is
    // already closing.
    plate->close();
    runPendingCalls();
    EXPECT_EQ (plateAlive, nullptr);

    // Here the parent goes while its notice is open. Neither close() nor the pending calls are
    // involved, so the plate has to be gone as soon as the scope ends.
    juce::Component::SafePointer<NoticePlate> orphan;
    {
        FlatHost doomed;
        orphan = NoticePlate::attach (doomed, "TORVA-52", "text");
    }

    EXPECT_EQ (orphan, nullptr);
}

TEST (NoticePlate, theTitleIsShownInCapitals)
{
    FlatHost parent;
    // With an empty body the title is the only text given that differs between the two plates.
    auto* plate = NoticePlate::attach (parent, "Torva-52 note", "");

    // Painted twice, the upper-cased title and the given one must look the
    // same: the card shows the title in capitals.
    const auto shown = renderOnto (*plate, juce::Colours::black);
    plate->close();
    auto* upper = NoticePlate::attach (parent, "TORVA-52 NOTE", "");
    const auto expected = renderOnto (*upper, juce::Colours::black);

    int differing = 0;

    // One size serves both images, since both plates fill the same parent.
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    upper->close();
    runPendingCalls();
}
} // namespace
