/*
 * Draws a modal-looking card with the product's wordmark, version and current unit over a blurred
 * picture of its host, and handles its two buttons. The card is centred in the component, and the
 * button rectangles are measured from it on every call, so painting and hit testing share one
 * geometry. The mouse handlers reduce a position to a button number through buttonAt and keep it
 * in hover and pressed, which paint reads to pick each button's look.
 */
#include "editor/AboutPlate.h"

#include "editor/PlateCard.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/UnitSerials.h"
#include "processor/PluginProcessor.h"
#include "ui/Brand.h"
#include "ui/Theme.h"

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

constexpr float cardWidth = 480.0f;
constexpr float cardHeight = 236.0f;

// Indexed by the era parameter's choice, so the order must match choices::Era.
const char* const eraNames[] = { "REV A", "REV D (LN)", "REV F", "AE" };

// Reads the parameter's current value through its atomic; an unknown id gives 0 instead of a null
// dereference.
float rawValue (TorvaProcessor& processor, const char* id)
{
    if (auto* value = processor.apvts.getRawParameterValue (id))
        return value->load();

    return 0.0f;
}

// top is the card's top edge, not the cell's: the label sits 106 px below it and the box 123 px.
void valueCell (juce::Graphics& g, const juce::String& label, const juce::String& value, float x, float top,
                float width)
{
    plate::boxedText (g, label, torva::ui::font (FontStyle::condensedSemiBold, 9.0f, 0.3f), juce::Colour (0xffa3aaa8),
                      x, top + 106.0f, 12.0f);

    juce::Path box;
    box.addRoundedRectangle (juce::Rectangle<float> (x, top + 123.0f, width, 30.0f), 5.0f);
    g.setColour (juce::Colour (0x4c000000));
    g.fillPath (box);
    torva::ui::insetShadow (g, box, juce::Colour (0x73000000), 1.0f, 3.0f);
    g.setColour (juce::Colour (0x17ffffff));
    // The half-pixel inset keeps the 1 px outline inside the box, and jmax stops a width under 1
    // from going negative.
    g.drawRoundedRectangle (x + 0.5f, top + 123.5f, juce::jmax (0.0f, width - 1.0f), 29.0f, 5.0f, 1.0f);

    // The unit line of the longest era name fills the box at the full size:
    // it keeps the same 10 px of air on the right as on the left.
    plate::fittedText (g, value, FontStyle::condensedBold, 15.0f, 0.11f, juce::Colour (0xfff1f3ef),
                       { x + 10.0f, top + 123.0f, width - 20.0f, 30.0f });
}
} // namespace

AboutPlate::AboutPlate (TorvaProcessor& processorToShow, juce::Image blurredBackdrop)
    : OverlayPlate (std::move (blurredBackdrop)),
      processor (processorToShow)
{
}

AboutPlate::~AboutPlate() = default;

// The backdrop is taken from the host before showOver runs, and onManual is set by then too.
AboutPlate* AboutPlate::show (juce::Component& host, TorvaProcessor& processor, std::function<void()> onManual)
{
    auto* plate = new AboutPlate (processor, blurOf (host));
    plate->onManual = std::move (onManual);
    plate->showOver (host);
    return plate;
}

juce::Rectangle<float> AboutPlate::card() const noexcept
{
    return { (float) getWidth() / 2.0f - cardWidth / 2.0f, (float) getHeight() / 2.0f - cardHeight / 2.0f, cardWidth,
             cardHeight };
}

juce::Rectangle<float> AboutPlate::manualButton() const noexcept
{
    const auto c = card();
    return { c.getX() + 284.0f, c.getY() + 188.0f, 92.0f, 26.0f };
}

juce::Rectangle<float> AboutPlate::closeButton() const noexcept
{
    const auto c = card();
    return { c.getX() + 384.0f, c.getY() + 188.0f, 62.0f, 26.0f };
}

// Returns 1 for the manual button, 2 for close and 0 for neither; hover and pressed hold the same
// numbers.
int AboutPlate::buttonAt (juce::Point<float> p) const noexcept
{
    if (manualButton().contains (p))
        return 1;

    if (closeButton().contains (p))
        return 2;

    return 0;
}

juce::String AboutPlate::unitLine() const
{
    const auto era = torva::choices::clampedIndex<torva::choices::Era> (rawValue (processor, ids::era));
    // Until a unit has been chosen, the serial comes from this instance and not from the
    // parameter.
    auto serial = processor.unitChosen.load() ? juce::roundToInt (rawValue (processor, ids::unitSerial))
                                              : processor.instanceSerial.load();

    // The separator is a two-byte UTF-8 character, so it needs CharPointer_UTF8. Serial 7 prints
    // as #0007, and the hidden 5252 prints as #1967.
    return juce::String (juce::CharPointer_UTF8 (eraNames[era])) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
           + juce::String::formatted ("#%04d", torva::serials::shownSerial (serial));
}

void AboutPlate::mouseMove (const juce::MouseEvent& e)
{
    const auto now = buttonAt (e.position);
    setMouseCursor (now != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Repaints only when the hovered button changes, not on every mouse move.
    if (now != hover)
    {
        hover = now;
        repaint();
    }
}

void AboutPlate::mouseDown (const juce::MouseEvent& e)
{
    pressed = buttonAt (e.position);
    repaint();

    // A press outside the card closes at once, without waiting for the release; a press on its
    // bare surface does nothing.
    if (pressed == 0 && ! card().contains (e.position))
        close();
}

void AboutPlate::mouseUp (const juce::MouseEvent& e)
{
    // A button fires only if press and release land on the same one, so dragging off cancels. The
    // state is cleared first because close or onManual comes last, with no member touched
    // afterwards.
    const auto wasPressed = pressed;
    pressed = 0;
    repaint();

    const auto over = buttonAt (e.position);

    if (wasPressed == 2 && over == 2)
        close();
    else if (wasPressed == 1 && over == 1 && onManual)
        onManual();
}

void AboutPlate::paint (juce::Graphics& g)
{
    const auto c = card();
    plate::paintCard (g, getLocalBounds().toFloat(), c, backdrop,
                      { .sheenSpan = { 62.016f, 84.2992f }, .hairlines = true, .topHighlight = true, .screws = true });

    // Wordmark: the letters first with their shadow, then the hourglass
    // standing in for the "O" between them.
    const auto mark = torva::ui::font (FontStyle::condensedBlack, 50.0f, 0.01f);
    const auto x0 = c.getX() + 34.0f;
    const auto ty = c.getY() + 30.55f;
    const auto tw = mark.getStringWidthFloat ("T");
    // The 25 px gap holds the 21 px hourglass, with 1.5 px before it and 2.5 px after.
    const auto rvaX = x0 + tw + 25.0f;

    for (const auto& [colour, dy] : { std::pair { juce::Colour (0x59000000), 2.0f }, std::pair { juce::Colour (0xffeee4c8), 0.0f } })
    {
        plate::boxedText (g, "T", mark, colour, x0, ty + dy, 50.0f);
        plate::boxedText (g, "RVA", mark, colour, rvaX, ty + dy, 50.0f);
    }

    const juce::Rectangle<float> glass (x0 + tw + 1.5f, ty + 8.0f, 21.0f, 36.0f);
    const auto hourglass = torva::ui::hourglassPath (glass);
    g.setColour (juce::Colour (0x54e0472a));

    // The translucent strokes overlap, so the glow is strongest at the outline and fades out 3 px
    // away; the fill then covers its inner half.
    for (auto width : { 6.0f, 4.0f, 2.0f })
        g.strokePath (hourglass, juce::PathStrokeType (width));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffd65a3e), glass.getY(), juce::Colour (0xffa3361f),
                                                       glass.getBottom()));
    g.fillPath (hourglass);

    const auto right = c.getX() + 446.0f;
    // Measured at the origin first, so that the logo can be placed with its right edge on the
    // margin.
    const auto logoWidth = torva::ui::brand::horizontalAt (0.0f, 0.0f, 30.0f).getBounds().getRight();
    g.setColour (juce::Colour (0xfff4f1ea));
    g.fillPath (torva::ui::brand::horizontalAt (right - logoWidth, c.getY() + 21.0f, 30.0f));

    const auto caption = torva::ui::font (FontStyle::condensedBold, 10.5f, 0.32f);

    for (const auto& [text, y] : { std::pair { "FET LIMITING AMPLIFIER", 52.0f }, std::pair { "MODEL 52", 68.3f } })
        plate::boxedText (g, text, caption, juce::Colour (0xffb6bcba), right - caption.getStringWidthFloat (text),
                          c.getY() + y, 16.0f);

    divider (g, c.getY() + 90.0f, x0, right);
    divider (g, c.getY() + 172.0f, x0, right);

    valueCell (g, "VERSION", TORVA_VERSION_STRING, x0, c.getY(), 94.0606f);
    // 304.909 plus 141.0909 ends the box at 446, the right margin shared with the dividers and the
    // close button.
    valueCell (g, "UNIT", unitLine(), c.getX() + 304.909f, c.getY(), 141.0909f);

    glassButton (g, manualButton(), "USER MANUAL", hover == 1, pressed == 1);
    glassButton (g, closeButton(), "CLOSE", hover == 2, pressed == 2);
}
} // namespace torva::editor
