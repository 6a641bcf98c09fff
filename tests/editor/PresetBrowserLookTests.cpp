// What the browser shows of its controls: the search prompt while the field
// is empty (the field has the focus whenever the browser opens), the search
// mark over the field, and the star and load-default marks drawn as
// outlines rather than taken from whatever system font has the character.

#include "editor/PresetBrowserTestKit.h"
#include "editor/TextFitKit.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace torva::test;

/** Pixels of the picture inside the area whose colour lies within the
    distance of the colour (on each of red, green and blue). */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int distance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= distance && std::abs (p.getGreen() - colour.getGreen()) <= distance
                && std::abs (p.getBlue() - colour.getBlue()) <= distance)
                ++count;
        }
    return count;
}

bool anyInkIn (const std::vector<InkRecorder::Ink>& inks, juce::Rectangle<float> area)
{
    for (const auto& ink : inks)
        if (ink.bounds.intersects (area))
            return true;
    return false;
}

class BrowserLook : public BrowserFixture
{
protected:
    BrowserLook()
    {
        host.setBounds (0, 0, 900, 600);
        host.addToDesktop (0);
        host.setVisible (true);
        browser.setVisible (true);
        showCategory ("Drums");
    }

    ~BrowserLook() override { host.removeFromDesktop(); }

    /** The search field alone, painted on the browser's dark ground. */
    juce::Image searchPicture()
    {
        return paintRecordingInk (browser.search, 1.0f, juce::Colour (0xff101214)).image;
    }
};

TEST_F (BrowserLook, theSearchPromptShowsWhileTheFieldIsEmptyWithOrWithoutTheFocus)
{
    const auto prompt = torva::ui::PresetBrowser::SearchField::promptColour;
    const juce::Rectangle<int> textArea (22, 0, browser.search.getWidth() - 22, 26);

    browser.search.grabKeyboardFocus();
    pumpMessages (50);
    const auto focused = browser.search.hasKeyboardFocus (false);
    const auto withFocus = searchPicture();

    browser.unfocusAllComponents();
    pumpMessages (50);
    ASSERT_FALSE (browser.search.hasKeyboardFocus (false));
    const auto withoutFocus = searchPicture();

    // The display must give the focus for the first picture to mean anything.
    ASSERT_TRUE (focused) << "the test window did not get the keyboard focus";
    EXPECT_GT (pixelsNear (withFocus, textArea, prompt, 24), 40);
    EXPECT_GT (pixelsNear (withoutFocus, textArea, prompt, 24), 40);

    // Typed text replaces the prompt, focus or not: nothing of the prompt's
    // colour right of the typed word.
    browser.search.setText ("kick", false);
    const auto typedWidth = juce::roundToInt (browser.search.getFont().getStringWidthFloat ("kick")) + 4;
    EXPECT_EQ (pixelsNear (searchPicture(), textArea.withTrimmedLeft (typedWidth), prompt, 24), 0);
}

TEST_F (BrowserLook, theSearchMarkIsDrawnOverTheFieldsBackgroundAsAnOutline)
{
    const auto painted = paintRecordingInk (browser, 1.0f, juce::Colour (0xff101214));
    const juce::Rectangle<int> markCell (17, 10, 14, 26);

    EXPECT_GT (pixelsNear (painted.image, markCell, torva::ui::PresetBrowser::SearchField::promptColour, 28), 12);
    EXPECT_FALSE (anyInkIn (painted.inks, markCell.toFloat()));
}

TEST_F (BrowserLook, starsAndTheLoadDefaultMarkAreOutlinesInTheirColours)
{
    const auto entries = browser.visibleEntries();
    ASSERT_GE (entries.size(), 2u);
    browser.favourites = { entries[0].name };

    const auto painted = paintRecordingInk (browser, 1.0f, juce::Colour (0xff101214));
    const auto w = browser.getWidth();
    const auto starCell = [w] (int row) { return juce::Rectangle<int> (w - 32, 64 + 19 * row, 22, 19); };

    // The favourite's star is amber; the other row's star only a faint mark.
    EXPECT_GT (pixelsNear (painted.image, starCell (0), juce::Colour (0xffffb25a), 40), 15);
    EXPECT_EQ (pixelsNear (painted.image, starCell (1), juce::Colour (0xffffb25a), 40), 0);

    // The mark's cell; its last pixels are where the label's box begins.
    const juce::Rectangle<int> defaultMark (w - 118, 10, 21, 26);
    EXPECT_GT (pixelsNear (painted.image, defaultMark, juce::Colour (0xffd8d2c0), 40), 10);

    for (const auto& area : { starCell (0), starCell (1), defaultMark })
        EXPECT_FALSE (anyInkIn (painted.inks, area.toFloat()));

    // At twice the size the marks grow with the rest: no fixed-size glyph.
    const auto large = paintRecordingInk (browser, 2.0f, juce::Colour (0xff101214));
    EXPECT_GT (pixelsNear (large.image, starCell (0) * 2, juce::Colour (0xffffb25a), 40),
               3 * pixelsNear (painted.image, starCell (0), juce::Colour (0xffffb25a), 40));
}

/** The caret of a text field, when it has one. */
juce::CaretComponent* caretOf (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
            return caret;
        if (auto* deeper = caretOf (*child))
            return deeper;
    }
    return nullptr;
}

// The caret blinks in the product's amber, not the framework's blue, and
// the prompt beside it starts clear of it instead of under it.
TEST_F (BrowserLook, theSearchCaretIsAmberAndThePromptStartsClearOfIt)
{
    browser.search.grabKeyboardFocus();
    pumpMessages (50);
    ASSERT_TRUE (browser.search.hasKeyboardFocus (false)) << "the test window did not get the keyboard focus";

    auto* caret = caretOf (browser.search);
    ASSERT_NE (caret, nullptr);
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId, true), torva::ui::colours::caret);

    const auto caretArea = browser.search.getLocalArea (caret, caret->getLocalBounds()).toFloat();
    const auto painted = paintRecordingInk (browser.search, 1.0f, juce::Colour (0xff101214));
    ASSERT_FALSE (painted.inks.empty());

    for (const auto& ink : painted.inks)
        EXPECT_GE (ink.bounds.getX(), caretArea.getRight() + 1.0f) << "prompt ink at " << ink.bounds.toString()
                                                                   << ", caret at " << caretArea.toString();
}
} // namespace
