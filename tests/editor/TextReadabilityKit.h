#pragma once

// How readable the text of a painted component is at 100 %: each glyph's
// size in pixels and its contrast against what lies under it, as its ink
// colour and as rendered, found by painting twice (once as usual, once with
// no glyphs for the ground).

#include "editor/TextFitKit.h"

#include <cmath>
#include <functional>
#include <vector>

namespace torva::test
{
/** A renderer that paints everything except glyphs: the ground under the
    text. */
class GroundOnly : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GroundOnly (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}
    void drawGlyph (int, const juce::AffineTransform&) override {}
};

/** The relative luminance of a colour (sRGB). */
inline double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v) {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The average colour of the picture over the rectangle (clipped to it). */
inline juce::Colour averageOver (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            r += p.getRed();
            g += p.getGreen();
            b += p.getBlue();
            ++n;
        }
    if (n == 0)
        return juce::Colours::black;
    return juce::Colour ((juce::uint8) juce::roundToInt (r / n), (juce::uint8) juce::roundToInt (g / n),
                         (juce::uint8) juce::roundToInt (b / n));
}

struct TextReading
{
    juce::Rectangle<float> bounds;
    float size = 0.0f;     ///< em size in image pixels
    double contrast = 0.0; ///< of the glyph's ink colour over its ground
    /** Of the glyph's strongest pixel as rendered over its ground: at small
        sizes thin strokes never reach the ink's colour, so this is what the
        eye gets. */
    double rendered = 0.0;
};

/** The contrast against the ground of the pixel in the area that stands
    out most from it. */
inline double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    area = area.getIntersection (image.getBounds());
    double best = 1.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, contrastRatio (image.getPixelAt (x, y), ground));

    return best;
}

/** Whether the picture with the text and the ground alone are the same
    over the area: a glyph whose ink should show there is hidden under
    something painted after it. */
inline bool sameOver (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Paints with the painter twice into w × h pictures on the ground colour
    and reads every glyph that is the last one drawn at its place: earlier
    passes within 2 px (engraving shadows, highlights, drop shadows) take
    no part, as the eye reads the ink on top. A glyph wholly hidden under
    what is painted after it (a row's name under the summary pill) is not
    read; one whose ink matches its ground is, and fails. */
inline std::vector<TextReading> readText (int w, int h, const std::function<void (juce::Graphics&)>& painter,
                                          juce::Colour ground = juce::Colours::black)
{
    juce::Image groundImage (juce::Image::ARGB, w, h, true);
    {
        GroundOnly context (groundImage);
        juce::Graphics g (context);
        g.fillAll (ground);
        painter (g);
    }

    const auto text = recordInk (w, h, painter, ground);

    std::vector<TextReading> readings;
    const auto& inks = text.inks;

    for (size_t i = 0; i < inks.size(); ++i)
    {
        bool covered = false;
        for (size_t j = i + 1; j < inks.size() && ! covered; ++j)
            covered = std::abs (inks[j].bounds.getX() - inks[i].bounds.getX()) < 2.1f
                      && std::abs (inks[j].bounds.getY() - inks[i].bounds.getY()) < 2.1f
                      && std::abs (inks[j].bounds.getWidth() - inks[i].bounds.getWidth()) < 0.2f
                      && std::abs (inks[j].bounds.getHeight() - inks[i].bounds.getHeight()) < 0.2f;
        if (covered)
            continue;

        const auto& ink = inks[i];
        const auto box = ink.bounds.getSmallestIntegerContainer();
        const auto under = averageOver (groundImage, box);
        const auto shown = under.overlaidWith (ink.colour);

        if (contrastRatio (shown, under) >= 1.5 && sameOver (text.image, groundImage, box))
            continue;

        readings.push_back ({ ink.bounds, ink.fontSize, contrastRatio (shown, under),
                              strongestContrast (text.image, box, under) });
    }

    return readings;
}
} // namespace torva::test
