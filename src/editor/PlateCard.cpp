/*
 * Measures and paints the glass cards that plates lay over the editor, and ends the plates' lives.
 * A plate takes one blurred picture of its host, gets its body height from messageLayout() and its
 * rectangles from layOutMessageCard(), then paints from back to front: dimmed backdrop, card,
 * title, body, buttons. The painting functions keep no state of their own, so the same rectangles
 * must be passed for painting and for hit testing.
 */
#include "editor/PlateCard.h"

#include "ui/Theme.h"

#include <cmath>

namespace torva::editor::plate
{
namespace
{
/** A 12-pixel screw head centred on the point. */
void screw (juce::Graphics& g, juce::Point<float> centre)
{
    // From here on c is the top-left corner of the head. The faint halo reaches 3 pixels beyond it
    // on each side, and the dark disc is centred 2 pixels below the head, as its shadow.
    const auto c = centre - juce::Point<float> (6.0f, 6.0f);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillEllipse (c.x - 3.0f, c.y - 3.0f, 18.0f, 18.0f);
    g.setColour (juce::Colour (0x99000000));
    g.fillEllipse (c.x - 0.5f, c.y + 1.5f, 13.0f, 13.0f);

    juce::Path head;
    head.addEllipse (c.x, c.y, 12.0f, 12.0f);
    torva::ui::fillRadial (g, head, { c.x + 4.2f, c.y + 3.6f }, 9.6f,
                           { { 0.0, juce::Colours::white }, { 0.5625, juce::Colour (0xffb9c0c4) },
                             { 1.0, juce::Colour (0xff5d6468) } });

    g.setColour (juce::Colour (0x73000000));
    g.drawEllipse (c.x + 0.5f, c.y + 0.5f, 11.0f, 11.0f, 1.0f);
}
} // namespace

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isNull())
        return;

    // The scale comes first and the move second, so the offset is not scaled. A 400 × 300 picture
    // over an 800 × 600 area is enlarged twice.
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale (area.getWidth() / (float) image.getWidth(),
                                                          area.getHeight() / (float) image.getHeight())
                                .translated (area.getX(), area.getY()));
}

CardLook messageCardLook (juce::Rectangle<float> card)
{
    // The sheen's reach follows the card: 480 × 180 gives a span of about (62, 64).
    return { .dim = juce::Colour (0x990a0c0e),
             .shadow = juce::Colour (0xba000000),
             .tintTop = juce::Colour (0xb81e2327),
             .tintBottom = juce::Colour (0xd10c0e10),
             .sheen = juce::Colour (0x1affffff),
             .sheenSpan = { 0.1292f * card.getWidth(), 0.3572f * card.getHeight() },
             .hairlines = true,
             .topHighlight = true,
             .screws = true };
}

void paintCard (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> card,
                const juce::Image& backdrop, const CardLook& look)
{
    drawStretched (g, backdrop, bounds);
    g.setColour (look.dim);
    g.fillRect (bounds);
    // The dimming must come first: the glass then draws its own part of the backdrop over it, so
    // the picture looks brighter through the card than around it.
    paintCardGlass (g, bounds, card, backdrop, look);
}

void paintCardGlass (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> card,
                     const juce::Image& backdrop, const CardLook& look)
{
    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, 10.0f);
    torva::ui::outerShadow (g, cardPath, look.shadow, 0.0f, look.shadowOffset, look.shadowRadius);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cardPath);
        // The picture is stretched over the full bounds and merely clipped to the card, so that it
        // lines up with the backdrop outside. Stretching it to the card would shift and shrink it.
        drawStretched (g, backdrop, bounds);

        g.setGradientFill (juce::ColourGradient::vertical (look.tintTop, card.getY(), look.tintBottom, card.getBottom()));
        g.fillRect (card);

        const auto corner = card.getTopLeft();
        // Past the end of the span the gradient stays fully transparent, so only the area near the
        // top-left corner is brightened.
        g.setGradientFill (juce::ColourGradient (look.sheen, corner, juce::Colour (0x00ffffff), corner + look.sheenSpan,
                                                 false));
        g.fillRect (card);

        if (look.hairlines)
        {
            g.setColour (juce::Colour (0x04ffffff));

            for (auto x = card.getX(); x < card.getRight(); x += 3.0f)
                g.fillRect (juce::Rectangle<float> (x, card.getY(), 1.0f, card.getHeight()));
        }
    }

    if (look.topHighlight)
        torva::ui::insetShadow (g, cardPath, juce::Colour (0x47ffffff), 1.0f, 0.0f);

    g.setColour (juce::Colour (0x1fffffff));
    // The light line covers the second pixel in from the edge and the dark one below the first, so
    // the two lie side by side. The lower limit of 0 keeps a tiny card from getting a negative
    // size.
    g.drawRoundedRectangle (card.getX() + 1.5f, card.getY() + 1.5f, juce::jmax (0.0f, card.getWidth() - 3.0f),
                            juce::jmax (0.0f, card.getHeight() - 3.0f), 9.0f, 1.0f);
    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, juce::jmax (0.0f, card.getWidth() - 1.0f),
                            juce::jmax (0.0f, card.getHeight() - 1.0f), 10.0f, 1.0f);

    if (look.screws)
    {
        screw (g, { card.getX() + 17.0f, card.getY() + 17.0f });
        screw (g, { card.getRight() - 17.0f, card.getY() + 17.0f });
        screw (g, { card.getX() + 17.0f, card.getBottom() - 17.0f });
        screw (g, { card.getRight() - 17.0f, card.getBottom() - 17.0f });
    }
}

void paintCardTitle (juce::Graphics& g, juce::Rectangle<float> card, const juce::String& title)
{
    fittedText (g, title.toUpperCase(), torva::ui::FontStyle::condensedBold, 15.0f, 0.16f, torva::ui::colours::ivory,
                { card.getX() + 34.0f, card.getY() + 24.0f, card.getWidth() - 68.0f, 18.0f });

    // Both ends are transparent and the middle is the brightest point, so the rule under the title
    // fades out towards the margins.
    juce::ColourGradient rule (juce::Colour (0x00ffffff), card.getX() + 34.0f, 0.0f, juce::Colour (0x00ffffff),
                               card.getRight() - 34.0f, 0.0f, false);
    rule.addColour (0.5, juce::Colour (0x38ffffff));
    g.setGradientFill (rule);
    g.fillRect (juce::Rectangle<float> (card.getX() + 34.0f, card.getY() + 50.0f, card.getWidth() - 68.0f, 1.0f));
}

namespace
{
constexpr float messageCardWidth = 480.0f;
constexpr float margin = 34.0f;
constexpr float bodyTop = 64.0f;
constexpr float fieldGap = 12.0f;
constexpr float fieldHeight = 30.0f;
constexpr float buttonGap = 28.0f;
constexpr float buttonHeight = 26.0f;
constexpr float bottomMargin = 22.0f;
constexpr float buttonSpacing = 8.0f;

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float roundedAway (float v)
{
    return static_cast<float> (std::lround (v));
}

juce::Font buttonFont()
{
    return torva::ui::font (torva::ui::FontStyle::condensedBold, 10.0f, 0.2f);
}

/** The text with the space before each line's closing label (a last word
    that ends in a colon) made a no-break space, so that the label wraps
    together with the word before it. */
juce::String withLabelsKept (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text);

    for (auto& line : lines)
    {
        // Trailing spaces are ignored when looking for the colon, and dropped only from a line
        // that is changed.
        const auto trimmed = line.trimEnd();
        const auto space = trimmed.lastIndexOfChar (' ');

        // In "New name:" the space at index 3 is replaced. A line of one word has no space to
        // replace, and one whose only text is the label after leading spaces is left alone.
        if (trimmed.endsWithChar (':') && space > 0 && trimmed.substring (0, space).trim().isNotEmpty())
            line = trimmed.substring (0, space) + juce::String::charToString (0x00a0) + trimmed.substring (space + 1);
    }

    return lines.joinIntoString ("\n");
}
} // namespace

MessageCardLayout layOutMessageCard (juce::Rectangle<float> bounds, float bodyHeight, bool withField,
                                     const juce::StringArray& buttonTexts)
{
    const auto fieldSpace = withField ? fieldGap + fieldHeight : 0.0f;
    // The parts are stacked from the top down. A body 40 high without a field gives 64 + 40 + 28 +
    // 26 + 22 = 180; a field adds 42.
    const auto height = roundedAway (bodyTop + bodyHeight + fieldSpace + buttonGap + buttonHeight + bottomMargin);
    // Over 800 × 600 that card lies at (160, 210). The edges are whole numbers so that the
    // half-pixel insets in paintCardGlass() put each one-pixel outline on a single row of pixels
    // at scale 1.
    const juce::Rectangle<float> card (roundedAway (bounds.getCentreX() - messageCardWidth / 2.0f),
                                       roundedAway (bounds.getCentreY() - height / 2.0f), messageCardWidth, height);

    MessageCardLayout layout;
    layout.card = card;
    layout.body = { card.getX() + margin, card.getY() + bodyTop, messageBodyWidth, bodyHeight };

    if (withField)
        layout.field = layout.body.withY (layout.body.getBottom() + fieldGap).withHeight (fieldHeight);

    // Buttons are placed from right to left, so the first text gets the rightmost one and
    // layout.buttons keeps the order of the texts. With the right limit at 606, widths of 50 and
    // 70 start at 556 and 478.
    auto right = card.getRight() - margin;

    for (const auto& text : buttonTexts)
    {
        const auto width = cardButtonWidth (text);
        layout.buttons.emplace_back (right - width, card.getBottom() - bottomMargin - buttonHeight, width, buttonHeight);
        right -= width + buttonSpacing;
    }

    return layout;
}

juce::TextLayout messageLayout (const juce::String& text, float width)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (withLabelsKept (text), torva::ui::font (torva::ui::FontStyle::regular, 13.0f, 0.0f),
                       juce::Colour (0xffd6dad6));

    juce::TextLayout layout;
    // The width fixes the line breaks, and through them the height that callers pass on to
    // layOutMessageCard().
    layout.createLayout (attributed, width);
    return layout;
}

float cardButtonWidth (const juce::String& text)
{
    // The text is measured in capitals and gets 14 pixels on either side: 22.3 becomes 23 + 28 =
    // 51. cardButton() draws the text in the case it is given.
    return std::ceil (buttonFont().getStringWidthFloat (text.toUpperCase())) + 28.0f;
}

void cardButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, ButtonKind kind, bool hover,
                 bool down)
{
    juce::Path p;
    p.addRoundedRectangle (r, 5.0f);
    torva::ui::outerShadow (g, p, juce::Colour (0x73000000), 0.0f, 2.0f, 6.0f);

    // Hover brightens and a press takes some of that back: with both, the lift is 0.02 and the
    // gradient runs from 0.18 to 0.06. A press without hover brings the lower end down to 0, where
    // the clamp catches rounding below zero.
    const auto lift = (hover ? 0.06f : 0.0f) - (down ? 0.04f : 0.0f);
    const auto white = [] (float alpha) {
        return juce::Colour::fromRGBA (255, 255, 255, (juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
    };
    g.setGradientFill (juce::ColourGradient::vertical (white (0.16f + lift), r.getY(), white (0.04f + lift), r.getBottom()));
    g.fillPath (p);

    // The red of the product's mark, as a tint in the glass and as the rim.
    if (kind == ButtonKind::destructive)
    {
        g.setColour (torva::ui::colours::red.withAlpha (hover ? 0.34f : 0.24f));
        g.fillPath (p);
    }

    torva::ui::insetShadow (g, p, juce::Colour (0x40ffffff), 1.0f, 0.0f);

    const auto rim = kind == ButtonKind::primary       ? juce::Colour (0x73ffb25a)
                     : kind == ButtonKind::destructive ? juce::Colour (0xd9d65a3e)
                                                       : juce::Colour (0x2effffff);
    g.setColour (rim);
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                            juce::jmax (0.0f, r.getHeight() - 1.0f), 5.0f, 1.0f);

    const auto ink = kind == ButtonKind::primary       ? torva::ui::colours::highlight
                     : kind == ButtonKind::destructive ? juce::Colour (0xffffb4a4)
                                                       : juce::Colour (0xffeee8d6);
    const auto f = buttonFont();
    const auto tw = f.getStringWidthFloat (text);
    g.setFont (f);
    g.setColour (ink);
    // The text starts half its width left of the centre and is drawn left-aligned, so the 4 spare
    // pixels on the right keep its last letter whole without moving it off centre.
    g.drawText (text, juce::Rectangle<float> (r.getCentreX() - tw / 2.0f, r.getY(), tw + 4.0f, r.getHeight()),
                juce::Justification::centredLeft, false);
}

void styleField (juce::TextEditor& field, const juce::Font& font, juce::Colour colour)
{
    field.setFont (font);
    // setFont() governs text added later; text already in the field needs this call. The colour
    // below is set in the same two steps.
    field.applyFontToAllText (font);
    field.setJustification (juce::Justification::centredLeft);
    field.setIndents (10, 0);
    field.setBorder ({});
    // The editor's own background and outlines are made invisible because paintField() draws the
    // box around it.
    const auto clear = juce::Colours::transparentBlack;
    field.setColour (juce::TextEditor::backgroundColourId, clear);
    field.setColour (juce::TextEditor::outlineColourId, clear);
    field.setColour (juce::TextEditor::focusedOutlineColourId, clear);
    field.setColour (juce::TextEditor::shadowColourId, clear);
    field.setColour (juce::TextEditor::textColourId, colour);
    field.applyColourToAllText (colour);
    field.setColour (juce::TextEditor::highlightedTextColourId, colour);
    field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4cffb25a));
    field.setColour (juce::CaretComponent::caretColourId, torva::ui::colours::caret);
}

void paintField (juce::Graphics& g, juce::Rectangle<float> r, bool focused)
{
    juce::Path path;
    path.addRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colour (0x61000000));
    g.fillPath (path);
    torva::ui::insetShadow (g, path, juce::Colour (0x73000000), 1.0f, 3.0f);

    auto rim = juce::Colour (0x17ffffff);

    if (focused)
    {
        g.setColour (juce::Colour (0x1fffb25a));
        // Centred one pixel outside the box, this 2-pixel ring covers the two pixels around it, so
        // the caller must leave that much room to repaint.
        g.drawRoundedRectangle (r.expanded (1.0f), 6.0f, 2.0f);
        rim = juce::Colour (0x8cffb25a);
    }

    g.setColour (rim);
    g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);
}

juce::Image messageBackdrop (juce::Component& c)
{
    return blurredSnapshot (c, 13, 6.0f);
}

juce::Image blurredSnapshot (juce::Component& c, int kernelSize, float strength)
{
    // A component without an area gives a null image, which drawStretched() skips; the card then
    // shows only its dimming and tints.
    if (c.getWidth() <= 0 || c.getHeight() <= 0)
        return {};

    // At half scale there are a quarter of the pixels to blur, and each pixel of blur counts
    // double once the picture is stretched back. The component must still be without its plate
    // here, or the plate would be in its own backdrop.
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 0.5f).convertedToFormat (juce::Image::ARGB);

    if (image.isNull())
        return {};

    juce::ImageConvolutionKernel kernel (kernelSize);
    kernel.createGaussianBlur (strength);
    kernel.applyToImage (image, image, image.getBounds());
    return image;
}

void boxedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x,
                float y, float height)
{
    g.setFont (font);
    g.setColour (colour);
    // The box is made from the text's own width, so the text is neither shortened nor limited by
    // the caller.
    g.drawText (text, juce::Rectangle<float> (x, y, font.getStringWidthFloat (text) + 4.0f, height),
                juce::Justification::centredLeft, false);
}

void fittedText (juce::Graphics& g, const juce::String& text, torva::ui::FontStyle style, float size, float tracking,
                 juce::Colour colour, juce::Rectangle<float> box)
{
    g.setFont (torva::ui::fittedFont (style, size, tracking, text, box.getWidth()));
    g.setColour (colour);
    // The font is already chosen for the box's width; text that still does not fit ends in an
    // ellipsis.
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

void deleteLater (juce::Component& c)
{
    // The deletion waits until the current call has returned, so a plate can close itself from its
    // own mouse or key handler. If it is deleted earlier, by deleteWhenUnhosted() for one, the
    // weak pointer is null and the delete does nothing.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<juce::Component> (&c)] {
        delete weak.getComponent();
    });
}

void deleteWhenUnhosted (juce::Component& c, bool& hosted)
{
    // The flag remembers that there once was a parent, so a component not yet added anywhere is
    // kept. After the delete, both c and the flag, if it is a member of c, are gone, and the
    // caller must return at once.
    if (c.getParentComponent() != nullptr)
        hosted = true;
    else if (hosted)
        delete &c;
}
} // namespace torva::editor::plate
