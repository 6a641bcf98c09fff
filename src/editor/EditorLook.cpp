/*
 * Measures, places and paints tooltips, and builds alert boxes as the editor's own cards.
 * Measuring and painting both go through tipLayout, so a tip is drawn with the line breaks its box
 * was sized for. Alert windows are created here as EditorAlertWindow; the button overrides later
 * recognise their buttons by searching the parent chain and leave other buttons to LookAndFeel_V4.
 */
#include "editor/EditorLook.h"

#include "editor/Alerts.h"
#include "editor/PlateCard.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

bool insideAlert (const juce::Component& c)
{
    return c.findParentComponentOfClass<juce::AlertWindow>() != nullptr;
}
} // namespace

EditorLook::EditorLook()
{
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xfff3ead3));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff1d1a10));
    setColour (juce::TooltipWindow::outlineColourId, tipEdge);

    // Text fields (the rename prompt, a typed value) blink in the product's
    // amber, not the framework's blue.
    setColour (juce::CaretComponent::caretColourId, torva::ui::colours::caret);
}

namespace
{
/** The tip as it is laid out: the words of an aside in brackets are joined
    by no-break spaces, so that a short hint such as "(right-click: hide)"
    never wraps with half of it alone on a line. */
juce::String keepAsidesWhole (const juce::String& text)
{
    juce::String laidOut;
    int depth = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The depth changes before the character is written, so in "Gain (right-click: hide)" the
        // space after "Gain" can still break and the one after the colon cannot. A stray closing
        // bracket leaves the depth at 0; an unclosed opening one joins all the words after it.
        depth += c == '(' ? 1 : (c == ')' && depth > 0 ? -1 : 0);
        laidOut << juce::String::charToString (depth > 0 && c == ' ' ? static_cast<juce::juce_wchar> (0x00a0) : c);
    }

    return laidOut;
}
} // namespace

//==============================================================================
juce::TextLayout EditorLook::tipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (keepAsidesWhole (text), torva::ui::font (FontStyle::regular, 12.5f, 0.0f), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxTipWidth);
    return layout;
}

void EditorLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1.0f);

    // The inset takes back the 16 and 8 pixels that the bounds methods add around the text. Change
    // the padding in all three places together, or the text no longer fits its box.
    tipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds.reduced (8.0f, 4.0f));
}

juce::Rectangle<int> EditorLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                   juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so any will do for measuring.
    const auto layout = tipLayout (tipText, juce::Colours::black);
    // Rounded up, so that a text 100.3 wide gets 101 pixels plus 16 of padding rather than losing
    // a fraction and wrapping again.
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 16;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 8;

    // The tip opens towards the middle of the area. With a centre at 500, a pointer at x = 800 and
    // w = 100, it starts at 688 and ends 12 pixels left of the pointer.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

juce::Rectangle<int> EditorLook::tipBeside (const juce::String& tipText, juce::Point<int> pointer,
                                           juce::Rectangle<int> described, juce::Rectangle<int> parentArea)
{
    constexpr int gap = 4;
    const auto layout = tipLayout (tipText, juce::Colours::black);
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 16;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 8;
    const auto x = pointer.x > parentArea.getCentreX() ? pointer.x - (w + 12) : pointer.x + 24;

    // Falls back to a single pixel at the pointer. In a parentArea 900 high, a described area of
    // 300 is still avoided and one of 301 is not.
    if (described.isEmpty() || ! described.contains (pointer) || described.getHeight() * 3 > parentArea.getHeight())
        described = { pointer.x, pointer.y, 1, 1 };

    auto y = described.getBottom() + gap;

    // Goes above only if the tip fits there whole: with the area's bottom at 900, a described
    // strip from 850 to 880 and h = 30, below would end at 914, so y becomes 816. If neither side
    // fits, y stays below and constrainedWithin shifts the tip inside.
    if (y + h > parentArea.getBottom() && described.getY() - gap - h >= parentArea.getY())
        y = described.getY() - gap - h;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

//==============================================================================
juce::AlertWindow* EditorLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    // The framework's buttons and keys: one button answers Return and
    // Escape; of two, the first answers Return and the second Escape; of
    // three, the last answers Escape.
    auto* window = new EditorAlertWindow (title, message, associatedComponent);
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);

    // The numbers are the results the window returns: the button that answers Escape gives 0, the
    // others 1 and 2 from the left. Any count other than 1 or 2 is treated as three.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, escapeKey, returnKey);
    }
    else if (numButtons == 2)
    {
        window->addButton (button1, 1, returnKey);
        window->addButton (button2, 0, escapeKey);
    }
    else
    {
        window->addButton (button1, 1);
        window->addButton (button2, 2);
        window->addButton (button3, 0, escapeKey);
    }

    if (associatedComponent != nullptr)
        placeAlert (*associatedComponent, *window);

    return window;
}

void EditorLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                       bool highlighted, bool down)
{
    // Must test the same condition as drawButtonText: cardButton paints the caption along with the
    // background, so a mismatch would draw it twice or not at all.
    if (! insideAlert (button))
    {
        LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return;
    }

    // A button reached with Tab shows it as the pointer would.
    plate::cardButton (g, button.getLocalBounds().toFloat(), button.getButtonText().toUpperCase(),
                       EditorAlertWindow::kindOf (button), highlighted || button.hasKeyboardFocus (false), down);
}

void EditorLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto clear = [&label] (int id) { return label.findColour (id).isTransparent(); };

    // All three must be fully transparent; one visible colour is enough for the normal drawing.
    if (clear (juce::Label::textColourId) && clear (juce::Label::backgroundColourId) && clear (juce::Label::outlineColourId))
        return;

    LookAndFeel_V4::drawLabel (g, label);
}

void EditorLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // An alert's glass button carries its own text.
    if (! insideAlert (button))
        LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}
} // namespace torva::editor
