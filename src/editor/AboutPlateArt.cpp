// The shared drawing of the plates: the blurred backdrop, the glass button
// and the card ornaments.

#include "editor/AboutPlate.h"

#include "editor/PlateCard.h"
#include "ui/Theme.h"

namespace torva::editor
{
juce::Image AboutPlate::blurOf (juce::Component& c)
{
    auto image = plate::blurredSnapshot (c, 19, 9.0f);

    if (image.isNull())
        return {};

    // Blurring greys colours out; a little more saturation keeps the glass
    // from looking washed out.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
            colour.getHSB (hue, saturation, brightness);
            pixels.setPixelColour (x, y,
                                   juce::Colour::fromHSV (hue, juce::jmin (1.0f, saturation * 1.25f), brightness,
                                                          colour.getAlpha()));
        }
    }

    return image;
}

void AboutPlate::glassButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool hover,
                              bool down)
{
    juce::Path p;
    p.addRoundedRectangle (r, 5.0f);
    torva::ui::outerShadow (g, p, juce::Colour (0x73000000), 0.0f, 2.0f, 6.0f);

    const auto lift = (hover ? 0.06f : 0.0f) - (down ? 0.04f : 0.0f);
    const auto white = [] (float alpha) {
        return juce::Colour::fromRGBA (255, 255, 255, (juce::uint8) std::lround (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
    };
    g.setGradientFill (juce::ColourGradient::vertical (white (0.16f + lift), r.getY(), white (0.04f + lift), r.getBottom()));
    g.fillPath (p);

    torva::ui::insetShadow (g, p, juce::Colour (0x40ffffff), 1.0f, 0.0f);

    g.setColour (juce::Colour (0x2effffff));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                            juce::jmax (0.0f, r.getHeight() - 1.0f), 5.0f, 1.0f);

    const auto f = torva::ui::font (torva::ui::FontStyle::condensedBold, 10.0f, 0.2f);
    const auto tw = f.getStringWidthFloat (text);
    g.setFont (f);
    g.setColour (juce::Colour (0xffeee8d6));
    g.drawText (text, juce::Rectangle<float> (r.getCentreX() - tw / 2.0f, r.getY(), tw + 4.0f, r.getHeight()),
                juce::Justification::centredLeft, false);
}

void AboutPlate::screw (juce::Graphics& g, juce::Point<float> centre)
{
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

void AboutPlate::divider (juce::Graphics& g, float y, float x1, float x2)
{
    juce::ColourGradient gradient (juce::Colour (0x00ffffff), x1, y, juce::Colour (0x00ffffff), x2, y, false);
    gradient.addColour (0.2, juce::Colour (0x38ffffff));
    gradient.addColour (0.8, juce::Colour (0x38ffffff));
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (x1, y, x2 - x1, 1.0f));
}
} // namespace torva::editor
