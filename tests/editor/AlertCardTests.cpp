// The editor's messages and confirmations are cards of the plates' kind:
// laid over the whole host on the blurred backdrop, the title in tracked
// capitals over its rule, a label kept on the line it ends, the buttons
// from the right with the one that cannot be undone apart from the others,
// and every text readable.

#include "editor/Alerts.h"
#include "editor/EditorLook.h"
#include "editor/PlateCard.h"
#include "editor/TextFitKit.h"
#include "editor/TextReadabilityKit.h"
#include "support/QuietX.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using torva::editor::EditorAlertWindow;
using torva::editor::plate::ButtonKind;

/** A host as large as the editor's content, in the editor's look. */
struct LookHost : juce::Component
{
    LookHost()
    {
        torva::test::quietenXErrors();
        setSize (900, 405);
        setLookAndFeel (&look);
    }

    ~LookHost() override
    {
        // The alert deletes itself as it is taken off.
        removeAllChildren();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff304050)); }

    torva::editor::EditorLook look;
};

/** The confirmation the preset browser asks before deleting a preset. */
EditorAlertWindow& deleteQuestion (LookHost& host)
{
    auto window = torva::editor::makeAlert ("Delete preset", "Delete \"Keeper\"? It goes to the recycle bin.");
    window->addDestructiveButton ("Delete", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto& shown = *window.release();
    torva::editor::placeAlert (host, shown);
    return shown;
}

juce::StringArray linesOf (const juce::TextLayout& layout, const juce::String& text)
{
    juce::StringArray lines;

    for (const auto& line : layout)
        lines.add (text.substring (line.stringRange.getStart(), line.stringRange.getEnd()).trim());

    return lines;
}

TEST (AlertCard, liesOverTheWholeHostWithItsCardInTheMiddleAndItsButtonsFromTheRight)
{
    LookHost host;
    auto& alert = deleteQuestion (host);

    EXPECT_EQ (alert.getBounds(), host.getLocalBounds());
    EXPECT_TRUE (alert.backdrop.isValid()) << "no blurred picture of the host behind the card";

    const auto parts = alert.layout();
    EXPECT_EQ (parts.card.getWidth(), 480.0f);
    EXPECT_LE (parts.card.getCentre().getDistanceFrom (host.getLocalBounds().toFloat().getCentre()), 0.5f);

    // The first button added is the rightmost; each sits where the layout
    // puts it, 34 px in from the card's right and 22 px up from its bottom.
    const auto buttons = alert.buttonsInOrder();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Delete");
    EXPECT_EQ (buttons[0]->getBounds(), parts.buttons[0].toNearestInt());
    EXPECT_EQ (buttons[1]->getBounds(), parts.buttons[1].toNearestInt());
    EXPECT_EQ (buttons[0]->getRight(), juce::roundToInt (parts.card.getRight() - 34.0f));
    EXPECT_EQ (buttons[0]->getBottom(), juce::roundToInt (parts.card.getBottom() - 22.0f));
    EXPECT_LT (buttons[1]->getRight(), buttons[0]->getX());
}

TEST (AlertCard, theDestructiveButtonLooksApartFromCancelAndReturnsAmberForTheDefault)
{
    LookHost host;
    auto& alert = deleteQuestion (host);
    const auto buttons = alert.buttonsInOrder();
    ASSERT_EQ (buttons.size(), 2u);

    EXPECT_EQ (EditorAlertWindow::kindOf (*buttons[0]), ButtonKind::destructive);
    EXPECT_EQ (EditorAlertWindow::kindOf (*buttons[1]), ButtonKind::plain);

    // The ink of each button's caption: red-leaning on DELETE, the neutral
    // ivory on CANCEL.
    const auto captionInk = [] (juce::Button& button) {
        const auto painted = torva::test::paintRecordingInk (button, 2.0f, juce::Colour (0xff15181b));
        EXPECT_FALSE (painted.inks.empty());
        return painted.inks.empty() ? juce::Colour() : painted.inks.front().colour;
    };

    const auto deleteInk = captionInk (*buttons[0]);
    const auto cancelInk = captionInk (*buttons[1]);
    EXPECT_GT (deleteInk.getRed() - deleteInk.getBlue(), 60) << deleteInk.toDisplayString (true);
    EXPECT_LT (std::abs (cancelInk.getRed() - cancelInk.getBlue()), 40) << cancelInk.toDisplayString (true);

    // And the whole button differs, rim and glass, not the caption alone.
    const auto picture = [] (juce::Button& button) {
        return button.createComponentSnapshot (button.getLocalBounds().withWidth (30), true, 2.0f);
    };
    const auto deleteEdge = torva::test::averageOver (picture (*buttons[0]), { 0, 0, 60, 52 });
    const auto cancelEdge = torva::test::averageOver (picture (*buttons[1]), { 0, 0, 60, 52 });
    EXPECT_GT (deleteEdge.getRed() - cancelEdge.getRed(), 8) << deleteEdge.toDisplayString (true) << " "
                                                             << cancelEdge.toDisplayString (true);

    // A button Return presses is the amber one.
    auto ok = torva::editor::makeAlert ("TORVA-52", "System info copied.");
    ok->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (EditorAlertWindow::kindOf (*ok->buttonsInOrder().front()), ButtonKind::primary);
}

TEST (AlertCard, aLabelThatEndsALineKeepsTheWordBeforeItAtEveryWidth)
{
    const juce::String message ("The manual was not found. Put TORVA-52-User-Manual.pdf in:\n/home/user/Documents/Orlu DSP/TORVA-52");

    // From the card's text width down to where the file name alone fills
    // a line: somewhere on the way the label alone would spill over.
    for (auto width = 412.0f; width >= 170.0f; width -= 2.0f)
    {
        SCOPED_TRACE (width);
        const auto lines = linesOf (torva::editor::plate::messageLayout (message, width), message);
        ASSERT_GE (lines.size(), 2);

        for (const auto& line : lines)
            EXPECT_NE (line, "in:") << lines.joinIntoString (" / ");

        const auto labelled = lines.indexOf ("/home/user/Documents/Orlu DSP/TORVA-52");
        if (labelled > 0)
        {
            EXPECT_TRUE (lines[labelled - 1].endsWith ("User-Manual.pdf" + juce::String::charToString (0x00a0) + "in:")
                         || lines[labelled - 1].endsWith ("User-Manual.pdf in:"))
                << lines.joinIntoString (" / ");
        }
    }

    // The text the card keeps is the text it was given.
    LookHost host;
    auto window = torva::editor::makeAlert ("User manual", message);
    EXPECT_EQ (window->message, message);
    EXPECT_EQ (window->getDescription(), message);
}

TEST (AlertCard, everyTextOnTheCardsIsReadable)
{
    LookHost host;
    auto& question = deleteQuestion (host);

    auto rename = torva::editor::makeAlert ("Rename preset", "New name:");
    rename->addTextEditor ("name", "Keeper");
    rename->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    rename->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto& card = *rename.release();

    for (auto* alert : { &question, &card })
    {
        if (alert == &card)
        {
            question.setVisible (false);
            torva::editor::placeAlert (host, card);
        }

        alert->setVisible (true);
        const auto readings = torva::test::readText (host.getWidth(), host.getHeight(),
                                                     [alert] (juce::Graphics& g) { alert->paintEntireComponent (g, false); },
                                                     juce::Colour (0xff304050));
        ASSERT_FALSE (readings.empty()) << alert->getName();

        for (const auto& r : readings)
        {
            EXPECT_GE (r.size, 7.0f) << alert->getName() << " at " << r.bounds.toString();
            EXPECT_GE (r.contrast, 4.5) << alert->getName() << " at " << r.bounds.toString();
        }
    }
}
} // namespace
