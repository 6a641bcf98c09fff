#include "editor/EditorLook.h"

#include "editor/AboutPlate.h"
#include "editor/Alerts.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

const juce::Colour cardTintTop { 0xff1e2327 };
const juce::Colour cardTintBottom { 0xff0c0e10 };
const juce::Colour titleColour { 0xffeee4c8 };
const juce::Colour bodyColour { 0xffd6dad6 };
const juce::Colour editorBackground { 0xff0a0a0b };

constexpr float buttonTracking = 0.2f;

bool insideAlert (const juce::Component& c)
{
    return c.findParentComponentOfClass<juce::AlertWindow>() != nullptr;
}

juce::Font buttonFont()
{
    return torva::ui::font (FontStyle::condensedBold, 10.0f, buttonTracking);
}

/** The alert's dark glass card over its whole bounds, screws in the corners. */
void paintAlertCard (juce::Graphics& g, juce::Rectangle<float> card)
{
    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, 10.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cardPath);
        g.setGradientFill (juce::ColourGradient::vertical (cardTintTop, card.getY(), cardTintBottom, card.getBottom()));
        g.fillRect (card);

        const auto corner = card.getTopLeft();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x1affffff), corner, juce::Colour (0x00ffffff),
                                                 corner + juce::Point<float> (0.1292f * card.getWidth(),
                                                                              0.3572f * card.getHeight()),
                                                 false));
        g.fillRect (card);

        g.setColour (juce::Colour (0x04ffffff));
        for (auto x = card.getX(); x < card.getRight(); x += 3.0f)
            g.fillRect (juce::Rectangle<float> (x, card.getY(), 1.0f, card.getHeight()));
    }

    torva::ui::insetShadow (g, cardPath, juce::Colour (0x47ffffff), 1.0f, 0.0f);
    g.setColour (juce::Colour (0x1fffffff));
    g.drawRoundedRectangle (card.reduced (1.5f), 9.0f, 1.0f);
    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.0f);

    AboutPlate::screw (g, { card.getX() + 17.0f, card.getY() + 17.0f });
    AboutPlate::screw (g, { card.getRight() - 17.0f, card.getY() + 17.0f });
    AboutPlate::screw (g, { card.getX() + 17.0f, card.getBottom() - 17.0f });
    AboutPlate::screw (g, { card.getRight() - 17.0f, card.getBottom() - 17.0f });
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

    setColour (juce::AlertWindow::backgroundColourId, cardTintBottom);
    setColour (juce::AlertWindow::textColourId, bodyColour);
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0x99000000));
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

    tipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds.reduced (8.0f, 4.0f));
}

juce::Rectangle<int> EditorLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                   juce::Rectangle<int> parentArea)
{
    const auto layout = tipLayout (tipText, juce::Colours::black);
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 16;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + 8;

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

    if (described.isEmpty() || ! described.contains (pointer) || described.getHeight() * 3 > parentArea.getHeight())
        described = { pointer.x, pointer.y, 1, 1 };

    auto y = described.getBottom() + gap;

    if (y + h > parentArea.getBottom() && described.getY() - gap - h >= parentArea.getY())
        y = described.getY() - gap - h;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

//==============================================================================
void EditorLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                               juce::TextLayout& textLayout)
{
    // An opaque window leaves its rounded corners to us.
    if (alert.isOpaque())
        g.fillAll (editorBackground);

    paintAlertCard (g, alert.getLocalBounds().toFloat());

    // The title's runs in the ivory of the plates' titles, the message in
    // their body grey.
    const auto titleHeight = getAlertWindowTitleFont().getHeight();

    for (auto& line : textLayout)
        for (auto* run : line.runs)
            run->colour = std::abs (run->font.getHeight() - titleHeight) < 0.01f ? titleColour : bodyColour;

    textLayout.draw (g, textArea.toFloat().withTrimmedTop (8.0f));
}

juce::AlertWindow* EditorLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType iconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                      associatedComponent);
    window->setLookAndFeel (this);
    fitAlertToLook (*window);
    return window;
}

int EditorLook::getAlertWindowButtonHeight()
{
    return 26;
}

juce::Font EditorLook::getAlertWindowTitleFont()
{
    return torva::ui::font (FontStyle::condensedBold, 17.0f, 0.06f);
}

juce::Font EditorLook::getAlertWindowMessageFont()
{
    return torva::ui::font (FontStyle::regular, 13.0f, 0.0f);
}

juce::Font EditorLook::getAlertWindowFont()
{
    return torva::ui::font (FontStyle::condensedSemiBold, 11.0f, 0.1f);
}

//==============================================================================
void EditorLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                       bool highlighted, bool down)
{
    if (! insideAlert (button))
    {
        LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return;
    }

    const auto area = button.getLocalBounds().toFloat().reduced (1.0f, 0.0f);
    AboutPlate::glassButton (g, area, button.getButtonText().toUpperCase(), highlighted, down);

    // The button Return presses, ringed in amber like the notice card's OK.
    if (button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)))
    {
        g.setColour (juce::Colour (0x73ffb25a));
        g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
    }
}

void EditorLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // An alert's glass button carries its own text.
    if (! insideAlert (button))
        LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

juce::Array<int> EditorLook::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    // Measured as drawn: in capitals, with the glass button's padding.
    juce::Array<int> widths;

    for (auto* button : buttons)
        widths.add (juce::jmax (64, static_cast<int> (std::ceil (buttonFont().getStringWidthFloat (
                                        button->getButtonText().toUpperCase()))) + 32));

    return widths;
}

juce::Font EditorLook::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (insideAlert (button))
        return buttonFont();

    return LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void EditorLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! insideAlert (editor))
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    // The dark value well of the plates.
    const juce::Rectangle<float> box (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (editorBackground);
    g.fillRect (box);
    g.setColour (juce::Colour (0x4c000000));
    g.fillRoundedRectangle (box, 5.0f);
    torva::ui::insetShadowRect (g, box, 5.0f, juce::Colour (0x73000000), 0.0f, 1.0f, 3.0f, 0.0f);
}

void EditorLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! insideAlert (editor))
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    const juce::Rectangle<float> box (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f);
    g.setColour (editor.hasKeyboardFocus (true) ? juce::Colour (0x73ffb25a) : juce::Colour (0x17ffffff));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);
}
} // namespace torva::editor
