// The preset metadata plate: what it starts with, how tags are typed,
// completed, shown and removed, what Save delivers and when, how it closes
// and deletes itself, and its card geometry.

#include "editor/PresetMetaPlate.h"

#include "editor/PresetBrowserTestKit.h"
#include "ui/SyntheticMouse.h"

namespace
{
using namespace torva::test;
using torva::ui::PresetMetaPlate;

struct Delivered
{
    // Refused saves count too, since the callback adds one before it answers. values holds the
    // last delivery, so a looping test checks it right after save() or resets the struct between
    // rounds.
    int calls = 0;
    PresetMetaPlate::Values values;
};

class PlateFixture : public ::testing::Test
{
protected:
    PlateFixture()
    {
        quietenXErrors();
        host = std::make_unique<juce::Component>();
        host->setSize (900, 600);
    }

    ~PlateFixture() override
    {
        // Members die in reverse order, so without this reset delivered and accept would go before
        // the host, while an open plate still held a callback that refers to them.
        host.reset(); // deletes an open plate with it
        // Runs the deletion that a closed plate may still have queued, so that it does not spill
        // into the next test.
        pumpMessages (10);
    }

    // The returned reference is good until the plate has closed and messages were pumped, or until
    // the host goes. The plate takes its size from the host here, so a test that needs another
    // size sets it first.
    PresetMetaPlate& open (bool nameEditable, const PresetMetaPlate::Values& initial)
    {
        PresetMetaPlate::show (*host, nameEditable ? "Save preset" : "Edit preset", nameEditable, initial,
                               [this] (const PresetMetaPlate::Values& v) {
                                   ++delivered.calls;
                                   delivered.values = v;
                                   // Read through this at the time of the call, so a test can
                                   // change accept while the plate is open. True lets the plate
                                   // close, false keeps it open.
                                   return accept;
                               });
        auto* plate = find();
        EXPECT_NE (plate, nullptr);
        return *plate;
    }

    // A closed plate stays a child of the host until its queued deletion runs, and a test may open
    // a second plate beside the first. Later children come later in the list, so the last match is
    // the newest plate.
    PresetMetaPlate* find() const
    {
        PresetMetaPlate* newest = nullptr;
        for (auto* child : host->getChildren())
            if (auto* p = dynamic_cast<PresetMetaPlate*> (child))
                newest = p;
        return newest;
    }

    // Stands in for typing. setText with false sends no change message, so the listener method is
    // called by hand, which makes it run once and before the next line of the test.
    static void type (PresetMetaPlate& plate, const juce::String& text)
    {
        plate.tagEntry.setText (text, false);
        plate.textEditorTextChanged (plate.tagEntry);
    }

    std::unique_ptr<juce::Component> host;
    Delivered delivered;
    bool accept = true; ///< what the callback answers
};

PresetMetaPlate::Values values (const juce::String& name, const juce::String& category,
                                const juce::StringArray& tags = {}, const juce::String& description = {})
{
    return { name, category, tags, description };
}

using PresetMetaPlateTests = PlateFixture;

TEST_F (PresetMetaPlateTests, storedCategoriesSelectTheirMenuRowAndUnknownOnesFallBackToUser)
{
    // One category on its way through the plate: the stored name, the row it selects, that row's
    // menu label, and the name delivered on Save. Label and stored name can differ: "Keys" selects
    // row 4, which reads "Keys / Synth", and is saved as "Keys" again.
    struct Case
    {
        const char* given;
        int index;
        const char* shown;
        const char* saved;
    };

    // The match is case-sensitive, so "keys" lands on row 0 like an unknown or empty name. Saving
    // then replaces the stored name: a preset that came in as "Leads" goes out as "User".
    const std::vector<Case> cases {
        { "Keys", 4, "Keys / Synth", "Keys" }, { "Vocals", 2, "Vocal", "Vocals" },
        { "Guitar", 3, "Guitar / Bass", "Guitar" }, { "Dual", 9, "Dual", "Dual" },
        { "Leads", 0, "User", "User" }, { "keys", 0, "User", "User" }, { "", 0, "User", "User" },
    };

    for (const auto& c : cases)
    {
        auto& plate = open (true, values ("Name", c.given));
        EXPECT_EQ (plate.categoryIndex, c.index) << c.given;
        EXPECT_EQ (PresetMetaPlate::menuCategories()[plate.categoryIndex], c.shown);
        plate.save();
        EXPECT_EQ (delivered.values.category, c.saved) << c.given;
        // The deletion is asynchronous, so find() would still see the closed plate without this.
        // The plate reference dangles from here on.
        pumpMessages (10);
        EXPECT_EQ (find(), nullptr) << "deleted after closing";
    }
}

TEST_F (PresetMetaPlateTests, theCategoryMenuTicksTheSelectionAndItsRowsChooseACategory)
{
    auto& plate = open (true, values ("Name", "Hard"));
    const auto menu = plate.categoryMenu();
    std::vector<juce::String> texts;
    // Points into an item owned by menu, so it holds only as long as that local does.
    juce::PopupMenu::Item* ticked = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.push_back (it.getItem().text);
        EXPECT_TRUE (it.getItem().isEnabled);
        if (it.getItem().isTicked)
            ticked = &it.getItem();
    }

    // Compares the order as well as the texts, because categoryIndex is an index into
    // menuCategories().
    EXPECT_EQ (texts, std::vector<juce::String> (PresetMetaPlate::menuCategories().begin(),
                                                   PresetMetaPlate::menuCategories().end()));
    ASSERT_NE (ticked, nullptr);
    EXPECT_EQ (ticked->text, "Hard");

    // Calling the item's action does what choosing the row would do, without showing a menu.
    // "Guitar / Bass" is row 3, and the plate opened on "Hard".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Guitar / Bass")
            it.getItem().action();

    EXPECT_EQ (plate.categoryIndex, 3);
}

// Of the four tags given, " Bass" becomes "bass", the second "bass" is then a duplicate, "Warm  "
// loses its spaces, and the empty one is dropped. Two are left, in the order of their first
// appearance.
TEST_F (PresetMetaPlateTests, initialTagsAreTrimmedLowerCasedAndKeptOnce)
{
    auto& plate = open (false, values ("Kit", "Drums", { " Bass", "bass", "Warm  ", "" }));
    EXPECT_EQ (plate.tags, juce::StringArray ({ "bass", "warm" }));
}

TEST_F (PresetMetaPlateTests, aCommaCommitsTheFirstWordAndReturnFocusLossOrSaveTheRest)
{
    // The three ways to finish a half-typed entry: 0 is Return, 1 is loss of focus, 2 is Save with
    // the text still in the box.
    for (const auto finish : { 0, 1, 2 })
    {
        auto& plate = open (true, values ("Name", "User", { "old" }));
        plate.tagEditing = true;

        type (plate, "Grit,");
        EXPECT_EQ (plate.tags, juce::StringArray ({ "old", "grit" }));
        EXPECT_TRUE (plate.tagEntry.isEmpty());

        // The semicolon does not commit while typing, but it separates words once the text is
        // committed. " Air ; OLD " then gives "air" and "old"; "old" is a chip already, so the
        // list grows from two to three.
        type (plate, " Air ; OLD ");
        EXPECT_EQ (plate.tags.size(), 2) << "no comma: nothing yet";

        if (finish == 0)
        {
            plate.textEditorReturnKeyPressed (plate.tagEntry);
            EXPECT_EQ (delivered.calls, 0) << "Return in a tag entry with text only commits";
            EXPECT_EQ (plate.tags, juce::StringArray ({ "old", "grit", "air" }));
            plate.save();
        }
        else if (finish == 1)
        {
            plate.textEditorFocusLost (plate.tagEntry);
            EXPECT_FALSE (plate.tagEditing);
            EXPECT_FALSE (plate.tagEntry.isVisible());
            EXPECT_EQ (plate.tags, juce::StringArray ({ "old", "grit", "air" }));
            plate.save();
        }
        else
        {
            // The pending words join the delivered tags, while the plate's own list stays at two.
            // A refused save would otherwise come back with the entry text already changed into
            // chips.
            plate.save();
            EXPECT_EQ (plate.tags.size(), 2) << "saving does not turn the text into chips";
        }

        EXPECT_EQ (delivered.values.tags, juce::StringArray ({ "old", "grit", "air" })) << finish;
        // Without the reset the next round could pass on the tags of this one, since the three
        // rounds expect the same list.
        delivered = {};
        pumpMessages (10);
    }
}

TEST_F (PresetMetaPlateTests, theSuggestionCompletesAKnownTagThatIsNotYetAChip)
{
    auto& plate = open (true, values ("Name", "User", { "backing" }));
    plate.tagEditing = true;

    struct Case
    {
        const char* typed;
        const char* suggestion;
    };

    // The text is trimmed and compared without regard to case, so "PIA " finds "piano". A word
    // typed in full has nothing left to complete, and blank text suggests nothing. "ba" gives
    // "bass" because "backing" is already a chip.
    const std::vector<Case> cases {
        { "PIA ", "piano" }, { "piano", "" }, { "ba", "bass" }, { "zzz", "" }, { "   ", "" },
    };

    for (const auto& c : cases)
    {
        type (plate, c.typed);
        EXPECT_EQ (plate.tagSuggestion(), c.suggestion) << c.typed;
    }

    type (plate, "pia");
    // With a suggestion showing, Tab turns it into a chip; the typed "pia" itself is not added.
    EXPECT_TRUE (plate.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (plate.tags, juce::StringArray ({ "backing", "piano" }));

    // A click right of the entry box takes the hint as well.
    type (plate, "ba");
    int shown = 0;
    // chipRects() returns the chips first and the entry box last, and writes the number of visible
    // chips to its argument.
    const auto entry = plate.chipRects (shown).back();
    click (plate, { entry.getRight() + 20.0f, entry.getCentreY() }, leftButton);
    EXPECT_EQ (plate.tags, juce::StringArray ({ "backing", "piano", "bass" }));
    EXPECT_TRUE (plate.tagEntry.isEmpty());
}

TEST_F (PresetMetaPlateTests, tagsThatDoNotFitAreCountedAndAClickedChipIsRemoved)
{
    juce::StringArray many;
    for (int i = 0; i < 12; ++i)
        many.add ("tag number " + juce::String (i));

    auto& plate = open (true, values ("Name", "User", many));
    int shown = 0;
    auto rects = plate.chipRects (shown);
    const auto card = plate.card();

    ASSERT_GT (shown, 0);
    ASSERT_LT (shown, 12);
    // The visible chips, then the overflow counter, then the entry box. Without overflow the
    // counter is missing and the list is one shorter, as the end of this test shows with two tags
    // and three rectangles.
    ASSERT_EQ (rects.size(), static_cast<size_t> (shown) + 2);
    const auto overflow = rects[static_cast<size_t> (shown)];
    EXPECT_EQ (overflow.getWidth(), 34.0f);
    // The counter's 34 px plus a gap of 6 px, the same gap that follows a chip.
    EXPECT_EQ (rects.back().getX(), overflow.getX() + 40.0f);
    // The row starts 39 px from the card's left edge and must end 39 px before its right one: 480
    // - 39 = 441.
    EXPECT_LE (rects.back().getRight(), card.getX() + 441.0f);
    EXPECT_EQ (rects.front().getPosition(), juce::Point<float> (card.getX() + 39.0f, card.getY() + 144.0f));

    // Rectangle i belongs to tag i for the visible chips, so a click on the second one takes out
    // "tag number 1" and leaves 11.
    click (plate, rects[1].getCentre(), leftButton);
    EXPECT_EQ (plate.tags.size(), 11);
    EXPECT_FALSE (plate.tags.contains ("tag number 1"));

    // With room to spare every chip shows and the entry box follows the last.
    plate.tags = { "a", "b" };
    // The earlier rectangles describe the old list, so they are fetched again after tags has
    // changed.
    rects = plate.chipRects (shown);
    EXPECT_EQ (shown, 2);
    EXPECT_EQ (rects.size(), 3u);
    EXPECT_EQ (rects[2].getX(), rects[1].getRight() + 6.0f);
}

TEST_F (PresetMetaPlateTests, aBlankEditableNameIsRefusedWhileEditModeAlwaysSaves)
{
    auto& plate = open (true, values ("   ", "User"));
    // A name of spaces counts as blank. The refusal comes before the callback, unlike one by the
    // caller, which does count as a call.
    plate.save();
    EXPECT_EQ (delivered.calls, 0);
    EXPECT_TRUE (plate.isVisible());
    EXPECT_FALSE (plate.isClosing());

    plate.nameBox.setText ("  Mine  ", false);
    plate.descriptionBox.setText (" One line ", false);
    // Return in the description saves just like the button, and both texts arrive trimmed.
    plate.textEditorReturnKeyPressed (plate.descriptionBox);
    EXPECT_EQ (delivered.calls, 1);
    EXPECT_EQ (delivered.values.name, "Mine");
    EXPECT_EQ (delivered.values.description, "One line");

    plate.save(); // closing already: nothing more
    EXPECT_EQ (delivered.calls, 1);
    pumpMessages (10);

    // The name cannot be typed in edit mode, so an empty one must not block the save. The count
    // goes from one to two because delivered is not reset here.
    auto& edit = open (false, values ("", "Drums"));
    EXPECT_TRUE (edit.nameBox.isReadOnly());
    edit.save();
    EXPECT_EQ (delivered.calls, 2);
}

TEST_F (PresetMetaPlateTests, aSaveTheCallerRefusesKeepsTheCardOpenWithEverythingTyped)
{
    // The callback does not look at the values; this flag alone makes it refuse, whatever name is
    // set below.
    accept = false;
    auto& plate = open (true, values ("Mine", "Drums", { "room" }, "Loud"));
    plate.nameBox.setText ("Kick: Punch", false);
    plate.save();

    EXPECT_EQ (delivered.calls, 1);
    EXPECT_FALSE (plate.isClosing());
    EXPECT_TRUE (plate.isVisible());
    EXPECT_EQ (plate.nameBox.getText(), "Kick: Punch");
    EXPECT_EQ (plate.tags.joinIntoString (","), "room");
    EXPECT_EQ (plate.descriptionBox.getText(), "Loud");

    // The same callback now accepts, so the second save() delivers again and closes. The failed
    // attempt must not have left the plate in its closing state, or this call would do nothing.
    accept = true;
    plate.save();
    EXPECT_EQ (delivered.calls, 2);
    EXPECT_TRUE (plate.isClosing());
    pumpMessages (10);
    EXPECT_EQ (find(), nullptr);
}

TEST_F (PresetMetaPlateTests, escapeClearsATypedTagFirstAndThenClosesWithoutSaving)
{
    auto& plate = open (true, values ("Name", "User"));
    plate.tagEditing = true;
    // The text decides what Escape does: with "half" in the box the first press clears it, and
    // with an empty box the second one closes the plate.
    type (plate, "half");

    plate.textEditorEscapeKeyPressed (plate.tagEntry);
    EXPECT_TRUE (plate.tagEntry.isEmpty());
    EXPECT_FALSE (plate.isClosing());

    plate.textEditorEscapeKeyPressed (plate.tagEntry);
    EXPECT_TRUE (plate.isClosing());
    // Closing hides the plate at once and leaves the deletion to the message loop, so code further
    // up the call stack can still touch the object.
    EXPECT_FALSE (plate.isVisible());
    EXPECT_NE (find(), nullptr) << "deleted asynchronously";
    pumpMessages (10);
    EXPECT_EQ (find(), nullptr);
    EXPECT_EQ (delivered.calls, 0);
}

// JUCE offers a key that a component does not take to its parent. keyPressed() therefore returns
// true even for keys the plate has no use for, so that shortcuts do not act on what lies behind
// it.
TEST_F (PresetMetaPlateTests, everyKeyStopsAtThePlate)
{
    auto& plate = open (true, values ("Name", "User"));

    for (const auto& key : { juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), juce::KeyPress ('a'),
                             juce::KeyPress (juce::KeyPress::F1Key), juce::KeyPress (juce::KeyPress::tabKey) })
        EXPECT_TRUE (plate.keyPressed (key));

    EXPECT_FALSE (plate.isClosing());
    // Return is the one key here with an effect: it saves, which the single delivery shows.
    EXPECT_TRUE (plate.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (delivered.calls, 1);
}

// A JUCE component that dies detaches its children but does not delete them, so losing the parent
// is a case of its own for the plate. It must not be taken for a save.
TEST_F (PresetMetaPlateTests, thePlateGoesWithItsParentAndNeverDeliversThen)
{
    open (true, values ("Name", "User"));
    host.reset();
    pumpMessages (10);
    EXPECT_EQ (delivered.calls, 0);
}

TEST_F (PresetMetaPlateTests, aCallbackThatDeletesTheParentLeavesNothingBehind)
{
    // Calls show() directly because open() installs a callback that leaves the host alone. Here
    // the parent goes while save() is still running, so save() must cope with that after the
    // callback returns.
    PresetMetaPlate::show (*host, "Save preset", true, values ("Name", "User"),
                           [this] (const PresetMetaPlate::Values&) {
                               host.reset();
                               return true;
                           });
    // The pointer is used for this one call and not kept, since the plate may be gone once the
    // host is.
    find()->save();
    EXPECT_EQ (host, nullptr);
    pumpMessages (10);
}

TEST_F (PresetMetaPlateTests, theCardIsCentredAndTheButtonsSitInItsLowerRightCorner)
{
    // The expected corner is half of what the 480 x 296 card leaves over: (900 - 480) / 2 = 210
    // and (600 - 296) / 2 = 152. A width of 901 gives 210.5, hence 211. A parent smaller than the
    // card gives a negative corner, (400 - 480) / 2 = -40, so the position is not clamped.
    struct Case
    {
        int width, height;
        float cardX, cardY;
    };

    // Halves round away from zero.
    const std::vector<Case> cases { { 900, 600, 210.0f, 152.0f }, { 901, 601, 211.0f, 153.0f },
                                    { 481, 297, 1.0f, 1.0f }, { 400, 200, -40.0f, -48.0f } };

    for (const auto& c : cases)
    {
        host->setSize (c.width, c.height);
        auto& plate = open (true, values ("Name", "User"));
        const auto card = plate.card();
        EXPECT_EQ (card, juce::Rectangle<float> (c.cardX, c.cardY, 480.0f, 296.0f)) << c.width;

        // Measured from the card's lower right corner. With the card at 210, 152 the Save button
        // ends at x = 690 - 34 = 656 and y = 448 - 22 = 426, and Cancel ends 8 px to its left.
        const auto save = plate.saveButton();
        const auto cancel = plate.cancelButton();
        EXPECT_EQ (save.getRight(), card.getRight() - 34.0f);
        EXPECT_EQ (save.getBottom(), card.getBottom() - 22.0f);
        EXPECT_EQ (cancel.getRight(), save.getX() - 8.0f);
        EXPECT_EQ (cancel.getY(), save.getY());
        EXPECT_GT (cancel.getWidth(), save.getWidth());
        EXPECT_EQ (plate.nameBox.getBounds(),
                   juce::Rectangle<float> (card.getX() + 35.0f, card.getY() + 82.0f, 248.0f, 28.0f).toNearestInt());

        // The plate keeps its size when the parent changes later.
        host->setSize (c.width + 100, c.height + 100);
        EXPECT_EQ (plate.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        // Each round needs a fresh plate, because an open one would not follow the host to the
        // next size.
        plate.close();
        pumpMessages (10);
    }
}

TEST_F (PresetMetaPlateTests, hoverAndClicksFollowTheButtonsFieldsAndChips)
{
    auto& plate = open (true, values ("Name", "User", { "one", "two" }));
    int shown = 0;
    const auto rects = plate.chipRects (shown);

    // hover codes: 0 is nothing, 1 Save, 2 Cancel, 3 the entry box, 4 the category field, and 10 +
    // i the chip with index i.
    struct Case
    {
        juce::Point<float> at;
        int hover;
    };

    const std::vector<Case> cases {
        { plate.saveButton().getCentre(), 1 },    { plate.cancelButton().getCentre(), 2 },
        { rects.back().getCentre(), 3 },          { plate.categoryField().getCentre(), 4 },
        { rects[0].getCentre(), 10 },             { rects[1].getCentre(), 11 },
        { plate.card().getTopLeft() + juce::Point<float> (5.0f, 5.0f), 0 },
    };

    for (const auto& c : cases)
    {
        // Empty modifiers mean that no button is held, so this is a plain move.
        plate.mouseMove (mouseEvent (plate, c.at, {}, c.at));
        EXPECT_EQ (plate.hover, c.hover) << c.at.toString();
    }

    // A click in the tag field opens the entry, which grows to 120 px.
    click (plate, plate.tagFrame().getBottomRight() - juce::Point<float> (4.0f, 4.0f), leftButton);
    EXPECT_TRUE (plate.tagEditing);
    EXPECT_TRUE (plate.tagEntry.isVisible());
    // Asked for again because rects dates from before the click, when the box was not yet open.
    // The editor component must lie where the box is drawn, rounded to whole pixels.
    EXPECT_EQ (plate.chipRects (shown).back().getWidth(), 120.0f);
    EXPECT_EQ (plate.tagEntry.getBounds(), plate.chipRects (shown).back().toNearestInt());

    click (plate, plate.cancelButton().getCentre(), leftButton);
    EXPECT_TRUE (plate.isClosing());
    EXPECT_EQ (delivered.calls, 0);
}

TEST_F (PresetMetaPlateTests, theNameIsDimmedAndReadOnlyInEditMode)
{
    const auto& edit = open (false, values ("Kit", "Drums"));
    // 0x8c is 140 of 255, about 55 % opacity, against full opacity for a name that can be edited.
    EXPECT_EQ (edit.nameBox.findColour (juce::TextEditor::textColourId).getAlpha(), 0x8c);
    EXPECT_TRUE (edit.nameBox.isReadOnly());
    EXPECT_FALSE (edit.nameBox.isCaretVisible());

    // The first plate is still open, so find() has to pick the newer of two children here; both
    // references stay valid.
    const auto& save = open (true, values ("Kit", "Drums"));
    EXPECT_EQ (save.nameBox.findColour (juce::TextEditor::textColourId).getAlpha(), 0xff);
    EXPECT_FALSE (save.nameBox.isReadOnly());
}

TEST_F (PresetMetaPlateTests, theTagEntryRefusesInputBeyond32Characters)
{
    auto& plate = open (true, values ("Name", "User"));
    plate.tagEditing = true;
    plate.resized();
    plate.tagEntry.setVisible (true);
    // Goes through insertTextAtCaret because JUCE applies the input filter there and not in
    // setText, which type() uses. Of the 40 characters the first 32 get in; the insertion is cut,
    // not refused as a whole.
    plate.tagEntry.insertTextAtCaret (juce::String::repeatedString ("x", 40));
    EXPECT_EQ (plate.tagEntry.getText().length(), 32);
}

TEST_F (PresetMetaPlateTests, paintingDimsTheSurroundAndLightsTheCard)
{
    auto& plate = open (true, values ("Name", "User", { "warm" }));
    // At scale 1 a pixel of the image is a point of the plate. Nothing lies behind the plate in
    // the snapshot, so alpha alone tells how much was painted.
    const auto image = plate.createComponentSnapshot (plate.getLocalBounds(), false, 1.0f);

    // Outside the card: the dimming over a blank backdrop.
    const auto corner = image.getPixelAt (5, 5);
    // 0x99 is 153 of 255, a dimming of 60 %.
    EXPECT_EQ (corner.getAlpha(), 0x99);

    // The card body is lighter than the dimmed surround near its top edge.
    const auto card = plate.card();
    // With the host at 900 x 600 this is the pixel 450, 160: the middle of the card, 8 px below
    // its top edge.
    const auto inside = image.getPixelAt (static_cast<int> (card.getCentreX()), static_cast<int> (card.getY()) + 8);
    EXPECT_GT (inside.getAlpha(), corner.getAlpha());
}
} // namespace
