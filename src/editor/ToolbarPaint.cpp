// Painting of the toolbar: the cached background, the logo tile and
// wordmark, the preset name well, the PEAK lamp and the update badge.

#include "editor/Toolbar.h"

#include "editor/Panel.h"
#include "processor/PluginProcessor.h"
#include "ui/Realism.h"
#include "ui/Theme.h"

namespace
{
using torva::ui::FontStyle;

// Draws the toolbar from back to front in fixed coordinates of a 900 by 39 bar. The background
// comes from an image cache shared through the realism helpers, while logo, wordmark, name well,
// lamp and badge are drawn afresh on each paint over it. The preset name, lamp state and badge
// text are read from the processor and toolbar, and painting changes none of them. Colours are
// written as hexadecimal values with alpha in the top byte, which this helper turns into colour
// objects.
juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}

/** The bar's gradient with the window reflection, baked once per pixel
    scale: the per-pixel reflection is far too slow for every repaint. */
juce::Image toolbarBackground (float scale)
{
    namespace realism = torva::ui::realism;
    // The scale is part of the key, so a window moved to a display with another pixel scale gets
    // its own image instead of a stretched one.
    const auto key = realism::cacheKey (0, scale, "toolbarbg");
    auto& cache = realism::imageCache();

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    // At scale 2 the image is 1800 by 78 pixels. The lower limit of 1 keeps a tiny scale from
    // asking for an empty image.
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt (900.0f * scale)),
                       juce::jmax (1, juce::roundToInt (39.0f * scale)), true);
    {
        // The inner block ends this graphics context before the reflection works on the image, so
        // all drawing is finished by then.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setGradientFill (juce::ColourGradient (argb (0xff34414a), 0.0f, 0.0f, argb (0xff262f35), 0.0f, 38.0f, false));
        g.fillRect (0.0f, 0.0f, 900.0f, 38.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (0.0f, 38.0f, 900.0f, 1.0f);
    }

    // The height passed leaves out the black line at the bottom: at scale 2 it is 76 of the 78
    // pixel rows.
    torva::editor::applyWindowReflection (image, juce::roundToInt (38.0f * scale));
    image = juce::NativeImageType().convert (image);
    // Stored only after reflection and conversion, so a cache hit needs no further work.
    realism::cacheStore (key, image);
    return image;
}

void paintLogo (juce::Graphics& g)
{
    juce::Path tile;
    tile.addRoundedRectangle (12.0f, 7.0f, 24.0f, 24.0f, 5.0f);
    torva::ui::outerShadow (g, tile, argb (0x87000000), 0.0f, 3.0f, 5.0f);

    // The key's side, two pixels lower, shows below the face.
    g.setColour (argb (0xff6e1e10));
    g.fillRoundedRectangle (12.0f, 9.0f, 24.0f, 24.0f, 5.0f);

    g.setGradientFill (juce::ColourGradient (argb (0xffcd5238), 0.0f, 7.0f, argb (0xffa3361f), 0.0f, 31.0f, false));
    g.fillPath (tile);
    torva::ui::insetShadow (g, tile, argb (0x40ffffff), 1.0f, 0.0f);

    juce::Path mark;
    mark.startNewSubPath (0.0f, 0.0f);
    mark.lineTo (10.0f, 0.0f);
    mark.lineTo (5.4f, 8.0f);
    mark.lineTo (10.0f, 16.0f);
    mark.lineTo (0.0f, 16.0f);
    mark.lineTo (4.6f, 8.0f);
    mark.closeSubPath();
    // Scaling comes first, so the offset is in bar units. The 10 by 16 mark becomes 9.375 by 15,
    // which puts its centre at 24, 19, the centre of the tile.
    mark.applyTransform (juce::AffineTransform::scale (0.9375f).translated (19.3125f, 11.5f));
    g.setColour (torva::ui::colours::ivory);
    g.fillPath (mark);
}

void paintWordmark (juce::Graphics& g)
{
    const auto wordFont = torva::ui::font (FontStyle::condensedBlack, 22.0f, 0.01f);
    g.setFont (wordFont);
    g.setColour (torva::ui::colours::ivory);
    g.drawText ("T", juce::Rectangle<float> (44.0f, 8.0f, wordFont.getStringWidthFloat ("T") + 4.0f, 22.0f),
                juce::Justification::centredLeft, false);

    g.setColour (torva::ui::colours::red);
    // The hourglass stands between the letters as part of the word. It ends at 65.14, just before
    // "RVA" at 66.24; these positions are fixed, so a change of font or size means moving them by
    // hand.
    g.fillPath (torva::ui::hourglassPath ({ 55.9f, 11.1f, 9.24f, 15.84f }));

    g.setColour (torva::ui::colours::ivory);
    g.drawText ("RVA", juce::Rectangle<float> (66.24f, 8.0f, wordFont.getStringWidthFloat ("RVA") + 4.0f, 22.0f),
                juce::Justification::centredLeft, false);
}

void paintPeakLamp (juce::Graphics& g, bool lit)
{
    g.setColour (argb (0xb2000000));
    g.fillEllipse (720.5f, 12.0f, 14.0f, 14.0f);

    if (lit)
    {
        // The glow fades to full transparency 12 units from the lamp's centre, inside the
        // ellipse's radius of 13.5, so no hard edge shows.
        g.setGradientFill (juce::ColourGradient (argb (0x73ff3b2a), 727.5f, 19.0f, argb (0x00ff3b2a), 739.5f, 19.0f, true));
        g.fillEllipse (714.0f, 5.5f, 27.0f, 27.0f);
    }

    // The gradient's centre lies up and left of the lens centre at 727.5, 19, which makes the lens
    // look domed and lit from above.
    g.setGradientFill (juce::ColourGradient (argb (lit ? 0xffff8a70 : 0xff5a2420), 725.5f, 16.5f,
                                             argb (lit ? 0xffb3160c : 0xff1c0907), 730.5f, 24.5f, true));
    g.fillEllipse (722.0f, 13.5f, 11.0f, 11.0f);

    g.setColour (argb (lit ? 0xbfffffff : 0x47ffffff));
    g.fillEllipse (724.5f, 15.5f, 3.0f, 2.2f);
}
} // namespace

void TorvaEditor::Toolbar::paint (juce::Graphics& g)
{
    // The physical scale includes display scaling and component transforms, so the background is
    // baked at the pixels really shown.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    g.drawImage (toolbarBackground (scale), juce::Rectangle<float> (0.0f, 0.0f, 900.0f, 39.0f));

    paintLogo (g);
    paintWordmark (g);

    juce::Path well;
    well.addRoundedRectangle (presetField, 3.0f);
    g.setColour (argb (0xff0c0c0d));
    g.fillPath (well);
    torva::ui::insetShadow (g, well, juce::Colours::black, 1.0f, 3.0f);
    g.setColour (argb (0xff2f3134));
    // The outline is the field rectangle moved in by half a unit, so the one-unit stroke stays
    // inside it. It is written out in numbers, as is the name's position below, so both must
    // follow if presetField moves.
    g.drawRoundedRectangle (142.4f, 6.5f, 275.0f, 25.0f, 3.0f, 1.0f);

    const auto nameFont = torva::ui::font (FontStyle::condensedSemiBold, 12.0f, 0.06f);
    const auto name = processor.presetName.get();
    g.setFont (nameFont);
    g.setColour (argb (0xffece6d2));
    g.drawText (name, juce::Rectangle<float> (154.9f, 6.0f, nameFont.getStringWidthFloat (name) + 4.0f, 26.0f),
                juce::Justification::centredLeft, false);

    const auto peakFont = torva::ui::font (FontStyle::condensedSemiBold, 10.0f, 0.16f);
    g.setFont (peakFont);
    g.setColour (argb (0xe6c9c3b0));
    g.drawText ("PEAK", juce::Rectangle<float> (694.0f, 12.0f, peakFont.getStringWidthFloat ("PEAK") + 4.0f, 14.0f),
                juce::Justification::centredLeft, false);

    paintPeakLamp (g, peakLit);

    const auto badge = badgeText();

    // The badge is drawn last because of this return; anything added after it would vanish while
    // no update is known.
    if (badge.isEmpty())
        return;

    // Taking the area from the same function that defines the clickable area keeps the two in
    // step.
    const auto b = badgeArea (badge);
    g.setColour (argb (0x29ffb25a));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (argb (0x99ffb25a));
    // The half-unit inset takes one unit off each dimension, and the limit at zero keeps a very
    // small badge from getting a negative size.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), 4.0f, 1.0f);

    const auto badgeFont = torva::ui::font (FontStyle::condensedBold, 10.0f, 0.12f);
    const auto textWidth = badgeFont.getStringWidthFloat (badge);
    g.setFont (badgeFont);
    g.setColour (torva::ui::colours::highlight);
    // Centred by hand: a badge at 500, 80 wide, with text 60 wide starts at 510. The 4 spare units
    // guard against clipping and, with left justification, do not shift the text.
    g.drawText (badge, juce::Rectangle<float> (b.getX() + b.getWidth() / 2.0f - textWidth / 2.0f, b.getY(), textWidth + 4.0f, b.getHeight()),
                juce::Justification::centredLeft, false);
}
