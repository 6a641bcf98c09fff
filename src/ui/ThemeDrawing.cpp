/*
 * Paints the engraved texts, knob scales, shadows, lens keys and screws of the interface straight
 * onto a juce::Graphics. Blurred shadows go through outerShadow: the inset ones hand it a large
 * frame with a hole and clip to the shape, so only the part spilling inwards shows. Lamp glass and
 * screw heads go through fillRadial, which builds its gradient with radialGradient. Painting runs
 * back to front, with shadows and highlights before the top colour, so the order of calls is part
 * of the picture. The functions share no state of their own, but they leave the font and fill of
 * the Graphics changed for the caller.
 */
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace torva::ui
{
namespace
{
    constexpr float degToRad = juce::MathConstants<float>::pi / 180.0f;

    juce::Colour shade (juce::uint32 value) noexcept
    {
        return juce::Colour (value);
    }

    // The highlight under engraved marks is weaker on dark plates, where a
    // bright edge would read as a scratch rather than a lit bevel.
    juce::Colour engravingHighlight (const EraLook& look) noexcept
    {
        return shade (look.darkPlate ? 0x1cffffff : 0x45ffffff);
    }

    // Callers set the clip to the shape first; the frame reaches far outside it and would
    // otherwise darken the surroundings. The offset is zero because the hole has already been
    // moved into place.
    void fillFrame (juce::Graphics& g, const juce::Path& frame, juce::Colour colour, float radius)
    {
        outerShadow (g, frame, colour, 0.0f, 0.0f, radius);
    }

    struct ScalePass
    {
        float dy;
        juce::Colour colour;
        bool ink;
    };
} // namespace

// For x = 100 and width = 40 the left edge is 100, 80 or 60 for left, centre and right. A value
// outside the enumeration also leaves the switch and gets the right-anchored result.
float anchoredLeft (float x, float width, Anchor anchor) noexcept
{
    switch (anchor)
    {
        case Anchor::left:   return x;
        case Anchor::centre: return x - width / 2.0f;
        case Anchor::right:  break;
    }

    return x - width;
}

void engravedText (juce::Graphics& g, const juce::String& text, float x, float y, float boxHeight, Anchor anchor,
                   const juce::Font& font, const EraLook& look)
{
    // The anchor is resolved here from the measured width, so every pass can draw left-justified
    // from the same edge and the passes differ only in height and colour.
    const auto width = font.getStringWidthFloat (text);
    const auto left = anchoredLeft (x, width, anchor);

    // Painted in this order, each over the one before: dark edges just above and below, the
    // highlight one pixel down, then the ink at the true position. The ink must stay last or the
    // bevel would cover it.
    const ScalePass passes[] {
        { -0.7f, shade (0xcc000000), false },
        { 0.3f, shade (0xcc000000), false },
        { 1.0f, engravingHighlight (look), false },
        { 0.0f, look.ink, true },
    };

    g.setFont (font);

    for (const auto& pass : passes)
    {
        g.setColour (pass.colour);
        // The 4 spare pixels keep the last character from being cut off by rounding in the
        // measured width. They do not move the text, which is justified to the left.
        g.drawText (text, juce::Rectangle<float> (left, y + pass.dy, width + 4.0f, boxHeight),
                    juce::Justification::centredLeft, false);
    }
}

void outerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
{
    juce::Path shifted (path);
    // The path itself is moved because juce::DropShadow takes only whole-pixel offsets; a shift
    // such as (1.2, 2.6) would lose its fraction there.
    shifted.applyTransform (juce::AffineTransform::translation (dx, dy));

    // Written as a negation so that a NaN radius also takes the plain fill. Whatever passes rounds
    // to at least 1, which matters because JUCE expects a drop shadow's radius to be above zero.
    if (! (radius > 0.5f))
    {
        g.setColour (colour);
        g.fillPath (shifted);
        return;
    }

    juce::DropShadow (colour, juce::roundToInt (radius), {}).drawForPath (g, shifted);
}

void insetShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dy, float radius)
{
    // The frame's outer edge has to stay beyond the reach of blur and shift, or its own soft
    // border would lighten the shadow inside the shape. With dy = 2 and radius = 3 the margin is 2
    // + 6 + 4 = 12 pixels.
    const auto margin = std::abs (dy) + 2.0f * radius + 4.0f;

    juce::Path frame;
    frame.addRectangle (path.getBounds().expanded (margin));
    frame.addPath (path);
    // Under the even-odd rule the area covered by both the rectangle and the path counts as
    // outside, which turns the path into a hole in the frame.
    frame.setUsingNonZeroWinding (false);
    // Only the frame moves, while the clip below uses the path where it stands. A positive dy
    // therefore uncovers shadow along the upper edge of the shape.
    frame.applyTransform (juce::AffineTransform::translation (0.0f, dy));

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);
    fillFrame (g, frame, colour, radius);
}

void insetShadowRect (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour, float dx,
                      float dy, float radius, float spread)
{
    juce::Path clip;
    clip.addRoundedRectangle (r, corner);

    // As in insetShadow, but a shift in x and the spread can also bring the frame's outer edge
    // closer, so both are added.
    const auto margin = 2.0f * radius + std::abs (dx) + std::abs (dy) + std::abs (spread) + 4.0f;

    // A spread beyond half the rectangle leaves an empty hole, so the whole
    // clip area is in shadow rather than the hole turning inside out.
    const juce::Rectangle<float> hole (r.getX() + spread + dx, r.getY() + spread + dy,
                                       std::max (0.0f, r.getWidth() - 2.0f * spread),
                                       std::max (0.0f, r.getHeight() - 2.0f * spread));

    juce::Path frame;
    frame.addRectangle (r.expanded (margin));

    // The hole's corner changes with the spread to stay parallel to the outline: corner 3 with
    // spread -1 gives 4. It stops at 0 for a spread larger than the corner.
    if (! hole.isEmpty())
        frame.addRoundedRectangle (hole, std::max (0.0f, corner - spread));

    frame.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip);
    fillFrame (g, frame, colour, radius);
}

juce::Path hourglassPath (juce::Rectangle<float> r)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path p;
    p.startNewSubPath (x, y);
    p.lineTo (x + w, y);
    // The waist is 8 percent of the width, from 0.46 to 0.54, so the two halves stay joined by a
    // narrow neck instead of meeting in a point.
    p.lineTo (x + 0.54f * w, y + h / 2.0f);
    p.lineTo (x + w, y + h);
    p.lineTo (x, y + h);
    p.lineTo (x + 0.46f * w, y + h / 2.0f);
    p.closeSubPath();
    return p;
}

juce::Path infinityGlyph (float centreX, float baselineY, float size)
{
    // Two loops of a lemniscate, stroked: about as wide as an em and as tall
    // as a lower-case letter, centred on the figures' mid-height.
    const auto halfWidth = 0.46f * size;
    const auto cy = baselineY - 0.36f * size;

    juce::Path curve;
    constexpr int steps = 72;

    for (int i = 0; i <= steps; ++i)
    {
        const auto t = juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (steps);
        // This denominator runs from 1 to 2, so the divisions below cannot fail. For size 16 the
        // curve is 14.72 wide, its centre is 5.76 above the baseline and the stroke is 1.36 thick.
        const auto d = 1.0f + std::sin (t) * std::sin (t);
        const auto px = centreX + halfWidth * std::cos (t) / d;
        const auto py = cy + 1.25f * halfWidth * std::sin (t) * std::cos (t) / d;

        if (i == 0)
            curve.startNewSubPath (px, py);
        else
            curve.lineTo (px, py);
    }

    // The last step returns to the starting point; closing there gives the stroke a joint instead
    // of two rounded end caps.
    curve.closeSubPath();

    juce::Path outline;
    juce::PathStrokeType (0.085f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, curve);
    return outline;
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::StringArray& labels,
                    int count, bool large, juce::Colour colour, const EraLook* look)
{
    // Ticks follow this number, while labels are spread over the same sweep by their own number.
    // Eleven labels with count 0 on a large knob give 10 intervals of 10 steps, so 101 ticks 2.7
    // degrees apart.
    const auto positions = count > 0 ? count : labels.size();
    const auto stepsPerInterval = large ? 10 : 3;
    const auto ticks = std::max (0, positions - 1) * stepsPerInterval;
    const auto majorLength = large ? 14.0f : 10.0f;
    const auto minorLength = large ? 9.0f : 7.0f;

    const auto pointAt = [centre] (float angle, float distance)
    {
        // Angles run clockwise from 12 o'clock. The cosine is subtracted because y grows
        // downwards.
        return juce::Point<float> (centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle));
    };

    // One position (or none) has no interval to divide: its single tick
    // stands at the start of the sweep instead of at a 0/0 angle.
    const auto angleOf = [] (int index, int last)
    {
        const auto fraction = last > 0 ? static_cast<float> (index) / static_cast<float> (last) : 0.0f;
        // The sweep covers 270 degrees: fraction 0 gives -135 at the lower left, 0.5 points
        // straight up and 1 gives +135 at the lower right.
        return (fraction * 270.0f - 135.0f) * degToRad;
    };

    const auto labelSize = large ? 12.0f : 10.0f;
    const auto infinitySize = large ? 16.0f : 12.0f;
    const auto labelFont = font (FontStyle::condensedSemiBold, labelSize, 0.0f);
    const auto lastLabel = labels.size() - 1;

    // Each pass draws the whole scale, ticks and labels, moved by dy. All the engraving therefore
    // lies beneath all the ink, even where a label comes close to a tick.
    const auto drawPass = [&] (float dy, juce::Colour passColour, bool ink)
    {
        if (positions > 0)
        {
            for (int i = 0; i <= ticks; ++i)
            {
                const auto major = i % stepsPerInterval == 0;
                const auto angle = angleOf (i, ticks);
                const auto inner = pointAt (angle, radius + 3.0f).translated (0.0f, dy);
                const auto outer = pointAt (angle, radius + (major ? majorLength : minorLength)).translated (0.0f, dy);
                // Only the ink pass fades the ticks, the minor ones more. The factor multiplies
                // the alpha the colour already has, because withAlpha replaces it.
                const auto alpha = ink ? passColour.getFloatAlpha() * (major ? 0.92f : 0.6f) : passColour.getFloatAlpha();

                g.setColour (passColour.withAlpha (alpha));
                g.drawLine ({ inner, outer }, major ? 1.2f : 0.65f);
            }
        }

        // The tick loop leaves its last faded colour set; labels need the full colour of the pass.
        g.setColour (passColour);

        for (int j = 0; j <= lastLabel; ++j)
        {
            const auto& text = labels[j];

            if (text.isEmpty())
                continue;

            const auto angle = angleOf (j, lastLabel);
            // On large knobs, labels more than 1.6 radians (about 92 degrees) from the top, so
            // those on the lower part, stand 5 pixels farther out than the rest.
            const auto d = large ? (std::abs (angle) > 1.6f ? 18.0f : 13.0f) : 10.0f;
            const auto anchor = pointAt (angle, radius + 8.0f + d).translated (0.0f, dy);
            const auto baseline = anchor.y + 4.0f;

            if (text == juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
            {
                g.fillPath (infinityGlyph (anchor.x, baseline, infinitySize));
                continue;
            }

            juce::GlyphArrangement line;
            // Text is placed by its baseline and centred by its measured width, so it lines up
            // with the infinity outline, which uses the same baseline.
            line.addLineOfText (labelFont, text, anchor.x - labelFont.getStringWidthFloat (text) / 2.0f, baseline);
            line.draw (g);
        }
    };

    // Without a look there is nothing to engrave into, and the scale is drawn flat with the ink
    // pass alone.
    if (look != nullptr)
    {
        drawPass (-0.7f, shade (0xcc000000), false);
        drawPass (0.3f, shade (0xcc000000), false);
        drawPass (1.0f, engravingHighlight (*look), false);
    }

    drawPass (0.0f, colour, true);
}

juce::ColourGradient radialGradient (juce::Point<float> centre, float radius, ColourStops stops)
{
    // Starts from an empty gradient because the two-colour constructor would add stops of its own
    // at 0 and 1. JUCE expects the first stop at position 0, so a new list should begin there.
    juce::ColourGradient gradient;
    gradient.isRadial = true;
    gradient.point1 = centre;
    gradient.point2 = centre.translated (radius, 0.0f);

    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);

    return gradient;
}

void fillRadial (juce::Graphics& g, const juce::Path& path, juce::Point<float> centre, float radius,
                 ColourStops stops)
{
    // A gradient without any stops has no colour to paint with, so nothing is drawn.
    if (stops.size() == 0)
        return;

    g.setGradientFill (radialGradient (centre, radius, stops));
    g.fillPath (path);
}

void fillWarmLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r)
{
    // The radius is the distance from the hot spot to the lower corners of r, so the last stop is
    // reached only at the farthest point. For a 40 by 20 lens it is hypot (20, 12.4), about 23.5.
    fillRadial (g, lens, { r.getX() + 0.5f * r.getWidth(), r.getY() + 0.38f * r.getHeight() },
                std::hypot (0.5f * r.getWidth(), 0.62f * r.getHeight()),
                { { 0.0, shade (0xfff6f1e4) }, { 0.45, shade (0xffe8e0cc) },
                  { 0.92, shade (0xffcfc4a6) }, { 1.0, shade (0xffcfc4a6) } });
}

void fillDarkLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r)
{
    fillRadial (g, lens, { r.getX() + 0.5f * r.getWidth(), r.getY() + 0.36f * r.getHeight() },
                std::hypot (0.5f * r.getWidth(), 0.64f * r.getHeight()),
                { { 0.0, shade (0xff8e8a80) }, { 0.5, shade (0xff5c5850) }, { 1.0, shade (0xff2e2c28) } });
}

void fillDarkLegendLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r)
{
    // The glass of a key with its legend printed on it is smoked where the
    // legend sits, so that the light legend keeps 4.5:1 against it; the rim
    // stays as dark as the plain lens's.
    fillRadial (g, lens, { r.getX() + 0.5f * r.getWidth(), r.getY() + 0.36f * r.getHeight() },
                std::hypot (0.5f * r.getWidth(), 0.64f * r.getHeight()),
                { { 0.0, shade (0xff66635c) }, { 0.5, shade (0xff47443e) }, { 1.0, shade (0xff2e2c28) } });
}

void drawLensWell (juce::Graphics& g, float w, float h)
{
    juce::Path well;
    well.addRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    // A light lip along the lower edge, then the well over it.
    g.setColour (shade (0x30ffffff));
    // The same shape one pixel lower; the well painted next covers all of it but a thin line at
    // the bottom.
    g.fillRoundedRectangle (0.0f, 1.0f, w, h, 3.0f);
    g.setColour (shade (0xff050506));
    g.fillPath (well);
    insetShadow (g, well, juce::Colours::black, 2.0f, 3.0f);
}

void drawKeyChannel (juce::Graphics& g, juce::Rectangle<float> r)
{
    constexpr float corner = 3.0f;

    juce::Path body;
    body.addRoundedRectangle (r, corner);

    // The soft shadow falls away from the light; a channel right under the
    // light casts it straight down instead of along an undefined direction.
    const auto v = r.getCentre() - juce::Point<float> (lightX, lightY);
    const auto length = v.getDistanceFromOrigin();
    // The shadow lengthens with distance from the light: 1.6 pixels right under it, 2.6 at a
    // distance of 260 and 3.6 at 520.
    const auto reach = length / 260.0f + 1.6f;
    const auto direction = length > 0.0f ? v / length : juce::Point<float> (0.0f, 1.0f);

    outerShadow (g, body, shade (0x8c000000), direction.x * reach, direction.y * reach, 3.0f);
    outerShadow (g, body, shade (0xde000000), 0.0f, 0.0f, 1.0f);

    g.setColour (shade (0x8f000000));
    // These two copies, one pixel up and 1.5 down, end up as a dark line above and a light line
    // below once the body is filled over them.
    g.fillRoundedRectangle (r.translated (0.0f, -1.0f), corner);
    g.setColour (shade (0x38ffffff));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), corner);

    g.setColour (shade (0xff050506));
    g.fillRoundedRectangle (r, corner);

    // The hole is one pixel larger on every side and 6 lower, so its top lies 5 pixels inside r
    // while the sides stay clear before the blur.
    insetShadowRect (g, r, corner, juce::Colours::black, 0.0f, 6.0f, 7.0f, -1.0f);
    // Here the shift is upwards: the hole ends one pixel above the bottom of r, leaving a faint
    // light line there.
    insetShadowRect (g, r, corner, shade (0x1cffffff), 0.0f, -2.0f, 1.0f, -1.0f);

    g.setColour (juce::Colours::black);
    // The half-pixel inset keeps the one-pixel stroke entirely inside r.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, corner, 1.0f);
}

void drawLensKey (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path bezel, rim, lens;
    // r is the lens alone; the housing extends 2.5 pixels beyond it, so callers must leave that
    // room. Corner radii grow with the distance (2, 3.5, 4.5) to keep the rings even.
    bezel.addRoundedRectangle (x - 2.5f, y - 2.5f, w + 5.0f, h + 5.0f, 4.5f);
    rim.addRoundedRectangle (x - 1.5f, y - 1.5f, w + 3.0f, h + 3.0f, 3.5f);
    lens.addRoundedRectangle (x, y, w, h, 2.0f);

    paintLensHousing (g, bezel, rim, lens, r, lit);
}

void paintLensHousing (juce::Graphics& g, const juce::Path& bezel, const juce::Path& rim, const juce::Path& lens,
                       juce::Rectangle<float> r, bool lit)
{
    // The glow goes first so that the bezel covers its inner part and it shows only around the
    // key.
    if (lit)
        outerShadow (g, rim, shade (0x40fff4d4), 0.0f, 0.0f, 9.0f);

    g.setColour (shade (0xff111111));
    // Bezel, rim and lens are filled whole, one over the other. Each has to be smaller than the
    // one before, or its ring disappears.
    g.fillPath (bezel);
    g.setColour (shade (0xffb9b9b5));
    g.fillPath (rim);

    if (lit)
    {
        fillWarmLens (g, lens, r);
        return;
    }

    fillDarkLegendLens (g, lens, r);
    insetShadow (g, lens, shade (0xcc000000), 1.0f, 3.0f);
}

void stripCaption (juce::Graphics& g, const juce::String& text, float x, float y, const StripLook& look)
{
    const auto captionFont = font (FontStyle::condensedSemiBold, 11.0f, 0.06f);
    const auto width = captionFont.getStringWidthFloat (text) + 4.0f;

    g.setFont (captionFont);
    g.setColour (look.engrave);
    // The engraving is drawn before the ink and moved by the panel's own offset, below the text
    // for a positive value and above it for a negative one.
    g.drawText (text, juce::Rectangle<float> (x, y + look.engraveOffset, width, 13.0f),
                juce::Justification::centredLeft, false);
    g.setColour (look.ink);
    g.drawText (text, juce::Rectangle<float> (x, y, width, 13.0f), juce::Justification::centredLeft, false);
}

void stripScrew (juce::Graphics& g, float x, float y)
{
    juce::Path head;
    head.addEllipse (x, y, 11.0f, 11.0f);

    outerShadow (g, head, shade (0x99000000), 1.0f, 2.0f, 2.0f);

    g.setColour (shade (0x99000000));
    // A disc one pixel larger than the head, painted beneath it, leaves a dark ring round the
    // screw.
    g.fillEllipse (x - 1.0f, y - 1.0f, 13.0f, 13.0f);

    // The highlight sits at 36 and 30 percent of the 11-pixel head, at the upper left, opposite
    // the shadow. The radius reaches from there to the lower right corner of its box.
    fillRadial (g, head, { x + 3.96f, y + 3.3f }, std::hypot (7.04f, 7.7f),
                { { 0.0, shade (0xffd9dcde) }, { 0.4, shade (0xff9aa0a3) },
                  { 0.8, shade (0xff4f5457) }, { 1.0, shade (0xff232628) } });
}
} // namespace torva::ui
