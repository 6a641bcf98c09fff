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
    plate::cardButton (g, r, text, plate::ButtonKind::plain, hover, down);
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
