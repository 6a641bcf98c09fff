#include "editor/PlateCard.h"

#include "editor/AboutPlate.h"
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

CardLook messageCardLook (juce::Rectangle<float> card)
{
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

    if (look.screws)
    {
        AboutPlate::screw (g, { card.getX() + 17.0f, card.getY() + 17.0f });
        AboutPlate::screw (g, { card.getRight() - 17.0f, card.getY() + 17.0f });
        AboutPlate::screw (g, { card.getX() + 17.0f, card.getBottom() - 17.0f });
        AboutPlate::screw (g, { card.getRight() - 17.0f, card.getBottom() - 17.0f });
    }
}

void paintCardTitle (juce::Graphics& g, juce::Rectangle<float> card, const juce::String& title)
{
    fittedText (g, title.toUpperCase(), torva::ui::FontStyle::condensedBold, 15.0f, 0.16f, juce::Colour (0xffeee4c8),
                { card.getX() + 34.0f, card.getY() + 24.0f, card.getWidth() - 68.0f, 18.0f });

    juce::ColourGradient rule (juce::Colour (0x00ffffff), card.getX() + 34.0f, 0.0f, juce::Colour (0x00ffffff),
                               card.getRight() - 34.0f, 0.0f, false);
    rule.addColour (0.5, juce::Colour (0x38ffffff));
    g.setGradientFill (rule);
    g.fillRect (juce::Rectangle<float> (card.getX() + 34.0f, card.getY() + 50.0f, card.getWidth() - 68.0f, 1.0f));
}

juce::Image blurredSnapshot (juce::Component& c, int kernelSize, float strength)
{
    if (c.getWidth() <= 0 || c.getHeight() <= 0)
        return {};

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
