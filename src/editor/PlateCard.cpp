#include "editor/PlateCard.h"

#include "ui/Theme.h"

namespace torva::editor::plate
{
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isNull())
        return;

    g.drawImageTransformed (image,
                            juce::AffineTransform::scale (area.getWidth() / (float) image.getWidth(),
                                                          area.getHeight() / (float) image.getHeight())
                                .translated (area.getX(), area.getY()));
}

void paintCard (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> card,
                const juce::Image& backdrop, const CardLook& look)
{
    drawStretched (g, backdrop, bounds);
    g.setColour (look.dim);
    g.fillRect (bounds);

    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, 10.0f);
    torva::ui::outerShadow (g, cardPath, look.shadow, 0.0f, 18.0f, 40.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cardPath);
        drawStretched (g, backdrop, bounds);

        g.setGradientFill (juce::ColourGradient::vertical (look.tintTop, card.getY(), look.tintBottom, card.getBottom()));
        g.fillRect (card);

        const auto corner = card.getTopLeft();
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
    g.drawRoundedRectangle (card.getX() + 1.5f, card.getY() + 1.5f, juce::jmax (0.0f, card.getWidth() - 3.0f),
                            juce::jmax (0.0f, card.getHeight() - 3.0f), 9.0f, 1.0f);
    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, juce::jmax (0.0f, card.getWidth() - 1.0f),
                            juce::jmax (0.0f, card.getHeight() - 1.0f), 10.0f, 1.0f);
}

void boxedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x,
                float y, float height)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (x, y, font.getStringWidthFloat (text) + 4.0f, height),
                juce::Justification::centredLeft, false);
}

void fittedText (juce::Graphics& g, const juce::String& text, torva::ui::FontStyle style, float size, float tracking,
                 juce::Colour colour, juce::Rectangle<float> box)
{
    g.setFont (torva::ui::fittedFont (style, size, tracking, text, box.getWidth()));
    g.setColour (colour);
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

void deleteLater (juce::Component& c)
{
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<juce::Component> (&c)] {
        delete weak.getComponent();
    });
}

void deleteWhenUnhosted (juce::Component& c, bool& hosted)
{
    if (c.getParentComponent() != nullptr)
        hosted = true;
    else if (hosted)
        delete &c;
}
} // namespace torva::editor::plate
