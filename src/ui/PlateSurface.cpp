/*
 * Paints the whole plate from back to front in plate coordinates. paintPlate looks up the era's
 * colours, seeds two random generators and calls the helpers in a fixed order: metal, noise and
 * light first, then the machined parts and screws, then wear and print. Noise and strokes draw
 * from one generator, chips and scratches from the other, so within each pair the order of calls
 * and the number of draws decide the picture. Shadow directions and the large light gradient start
 * from the same light point, which keeps them in agreement.
 */
#include "ui/PlateSurface.h"
#include "model/ParameterChoices.h"

#include "ui/PlateLegends.h"
#include "ui/Realism.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace torva::ui::plate
{
namespace
{
    constexpr float plateW = 900.0f;
    constexpr float plateH = 292.0f;

    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    struct Screw
    {
        float x, y, degrees;
    };

    // Top-left corners of the 12 px front-screw heads and their socket angles.
    constexpr std::array<Screw, 4> frontScrews { { { 46.0f, 12.0f, 17.0f },
                                                   { 842.0f, 12.0f, -38.0f },
                                                   { 46.0f, 268.0f, 52.0f },
                                                   { 842.0f, 268.0f, -9.0f } } };

    // Top-left corners of the 22 × 11 slots. The last four chip centres lie on the slots' middles,
    // such as x = 6 + 11 = 17, so moving a slot means moving its chips too.
    constexpr std::array<juce::Point<float>, 4> earSlots { { { 6.0f, 40.0f }, { 6.0f, 230.0f },
                                                             { 872.0f, 40.0f }, { 872.0f, 230.0f } } };

    // The first four are the front screws, which also collect the scratches.
    constexpr std::array<juce::Point<float>, 8> chipCentres { { { 52.0f, 18.0f }, { 848.0f, 18.0f },
                                                                { 52.0f, 274.0f }, { 848.0f, 274.0f },
                                                                { 17.0f, 45.0f }, { 17.0f, 235.0f },
                                                                { 883.0f, 45.0f }, { 883.0f, 235.0f } } };

    constexpr int aeEra = choices::indexOf (choices::Era::ae);

    float f (double v) noexcept { return static_cast<float> (v); }

    void fillBase (juce::Graphics& g, const EraLook& look)
    {
        realism::linear (g, 0.0f, 0.0f, 0.0f, plateH, { { 0.0, look.plateTop }, { 1.0, look.plateBottom } });
        g.fillRect (0.0f, 0.0f, plateW, plateH);
    }

    void fillBlueBand (juce::Graphics& g)
    {
        juce::Path band;
        band.addRoundedRectangle (458.0f, 0.0f, 300.0f, 244.0f, 3.0f, 3.0f, false, false, true, true);
        realism::linear (g, 0.0f, 0.0f, 0.0f, 244.0f, { { 0.0, argb (0xff3b7ccd) }, { 1.0, argb (0xff245aa2) } });
        g.fillPath (band);

        g.setColour (argb (0x0affffff));
        for (int y = 0; y <= 240; y += 3)
            g.fillRect (458.0f, static_cast<float> (y), 300.0f, 1.0f);

        g.setColour (argb (0x66000000));
        g.fillRect (458.0f, 0.0f, 1.0f, 244.0f);
        g.fillRect (757.0f, 0.0f, 1.0f, 244.0f);
    }

    /** One plate unit per pixel, written directly: a quarter of a million
        tiny fills would cost far more than the pixels themselves. */
    void drawNoise (juce::Graphics& g, realism::Lcg& surface, bool dark)
    {
        const int w = static_cast<int> (plateW);
        const int h = static_cast<int> (plateH);
        // The image is left uncleared because the loops below write every pixel.
        juce::Image noise (juce::Image::ARGB, w, h, false);

        {
            juce::Image::BitmapData pixels (noise, juce::Image::BitmapData::writeOnly);
            const double gain = dark ? 0.025 : 0.04;

            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    // One draw per pixel makes 900 × 292 = 262800 draws before the strokes begin,
                    // so another plate size would move every stroke as well.
                    const auto v = surface();
                    const auto alpha = rgbWithAlpha (0, v * gain).getAlpha();
                    // Premultiplied: white at alpha a stores a in every channel.
                    const auto c = dark ? alpha : static_cast<juce::uint8> (0);
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                    pixel->setARGB (alpha, c, c, c);
                }
            }
        }

        // With the identity transform one noise pixel covers one plate unit, and g's own transform
        // scales it, so the grain pattern is the same at every scale.
        g.drawImageTransformed (noise, juce::AffineTransform());
    }

    // Draws 300 short strokes along the borders and then 120 long, thin ones over the face. Their
    // alpha follows the era's wear; a wear of 0 makes them invisible, but the generator still
    // advances by the same amount.
    void drawStrokes (juce::Graphics& g, realism::Lcg& surface, const EraLook& look)
    {
        const auto dark = look.darkPlate;
        const juce::uint32 rgb = dark ? 0xd7d7d2u : 0x232323u;
        const double gain = dark ? 0.16 : 0.18;

        for (int i = 0; i < 420; ++i)
        {
            // Every stroke takes all six draws so that the sequence never
            // depends on which branch a stroke took.
            const auto r1 = surface();
            const auto r2 = surface();
            const auto r3 = surface();
            const auto r4 = surface();
            const auto r5 = surface();
            const auto r6 = surface();

            double x = 0.0, y = 0.0, length = 0.0, slope = 0.0, thickness = 0.0;

            if (i < 300)
            {
                // r1 picks the border: below 0.5 the stroke starts within 18 units of the top or
                // bottom edge, otherwise within 22 units of a rack ear, at x 34 to 56 or 844 to
                // 866.
                if (r1 < 0.5)
                {
                    x = 34.0 + 832.0 * r2;
                    y = r3 < 0.5 ? 18.0 * r4 : 292.0 - 18.0 * r4;
                }
                else
                {
                    y = 292.0 * r2;
                    x = r3 < 0.5 ? 34.0 + 22.0 * r4 : 866.0 - 22.0 * r4;
                }

                length = 4.0 + 18.0 * r5;
                slope = 0.6;
                thickness = 0.4 + 1.1 * r6;
            }
            else
            {
                x = 40.0 + 820.0 * r2;
                y = 292.0 * r4;
                length = 10.0 + 80.0 * r5;
                slope = 0.15;
                thickness = 0.5;
            }

            // r5 sets both length and alpha, so longer strokes are also stronger. On a dark plate
            // with wear 1, r5 = 0.5 gives 0.16 × 0.5 × 255 = 20.4, an alpha of 20.
            g.setColour (rgbWithAlpha (rgb, gain * r5 * static_cast<double> (look.wear)));
            // r6 - 0.5 tilts the stroke either way, by at most half of slope × length: a border
            // stroke of 20 units rises or falls by up to 6.
            g.drawLine (f (x), f (y), f (x + length), f (y + (r6 - 0.5) * slope * length), f (thickness));
        }
    }

    void shadeCorners (juce::Graphics& g, bool dark)
    {
        const auto inner = argb (dark ? 0x1aaaaaa5 : 0x1a000000);

        // The centres are the corners of the area between the ears. Each gradient reaches zero
        // alpha at 48 units, so the rest of the square that radial fills stays unchanged.
        for (const auto& [cx, cy] : { std::pair { 34.0f, 0.0f }, { 866.0f, 0.0f }, { 34.0f, plateH }, { 866.0f, plateH } })
            radial (g, cx, cy, 48.0f, { { 0.0, inner }, { 1.0, argb (0x00000000) } });
    }

    // From the bottom up, every three rows are a light line, a bare row and a dark line, such as
    // 291, 290 and 289. A grain of 0 makes both lines transparent.
    void drawHairlines (juce::Graphics& g, const EraLook& look)
    {
        const auto grain = static_cast<double> (look.grain);
        const auto white = rgbWithAlpha (0xffffff, 0.031 * grain);
        const auto black = rgbWithAlpha (0x000000, 0.047 * grain);

        // The last pair's dark line lands at y -2, off the plate.
        for (int y = 291; y >= 0; y -= 3)
        {
            g.setColour (white);
            g.fillRect (0.0f, static_cast<float> (y), plateW, 1.0f);
            g.setColour (black);
            g.fillRect (0.0f, static_cast<float> (y - 2), plateW, 1.0f);
        }
    }

    void drawSheenAndLight (juce::Graphics& g, bool dark)
    {
        // The two zero-alpha stops leave the middle untouched, from 0.35 × 292 = 102 to 0.7 × 292
        // = 204; above it the plate is lightened, below it darkened.
        realism::linear (g, 0.0f, 0.0f, 0.0f, plateH,
                         { { 0.0, argb (0x14ffffff) }, { 0.35, argb (0x00ffffff) }, { 0.7, argb (0x00000000) },
                           { 1.0, argb (0x30000000) } });
        g.fillRect (0.0f, 0.0f, plateW, plateH);

        // The warm tint fades out 0.45 × 560 = 252 units from the light point on a dark plate and
        // 308 on a light one; farther away the same gradient darkens the metal.
        if (dark)
            radial (g, lightX, lightY, 560.0f,
                    { { 0.0, argb (0x14fff4dc) }, { 0.45, argb (0x00000000) }, { 1.0, argb (0x52000000) } });
        else
            radial (g, lightX, lightY, 560.0f,
                    { { 0.0, argb (0x1ffff8e8) }, { 0.35, argb (0x0afff8e8) }, { 0.55, argb (0x00000000) },
                      { 1.0, argb (0x38000000) } });
    }

    void drawRackEars (juce::Graphics& g)
    {
        const ColourStops earStops { { 0.0, argb (0x30000000) }, { 0.5, argb (0x00000000) }, { 1.0, argb (0x10ffffff) } };
        realism::linear (g, 0.0f, 0.0f, 34.0f, 0.0f, earStops);
        g.fillRect (0.0f, 0.0f, 34.0f, plateH);
        realism::linear (g, 866.0f, 0.0f, 900.0f, 0.0f, earStops);
        g.fillRect (866.0f, 0.0f, 34.0f, plateH);

        g.setColour (argb (0x70000000));
        g.fillRect (33.0f, 0.0f, 1.0f, plateH);
        g.fillRect (866.0f, 0.0f, 1.0f, plateH);
        g.setColour (argb (0x14ffffff));
        g.fillRect (34.0f, 0.0f, 1.0f, plateH);
        g.fillRect (865.0f, 0.0f, 1.0f, plateH);

        const ColourStops foldStops { { 0.0, argb (0x00000000) }, { 0.5, argb (0x4c000000) }, { 1.0, argb (0x1cffffff) } };
        realism::linear (g, 32.0f, 0.0f, 35.0f, 0.0f, foldStops);
        g.fillRect (32.0f, 0.0f, 3.0f, plateH);
        // Running from 868 back to 865 mirrors the left fold, so the bright end faces the plate's
        // middle on both sides.
        realism::linear (g, 868.0f, 0.0f, 865.0f, 0.0f, foldStops);
        g.fillRect (865.0f, 0.0f, 3.0f, plateH);
    }

    void drawEarSlots (juce::Graphics& g)
    {
        for (const auto& s : earSlots)
        {
            // The light lip goes down first and the translucent rim over it. The slot then hides
            // most of both, leaving the bottom unit, y + 11 to y + 12, where the lip shines
            // through.
            g.setColour (argb (0x26ffffff));
            g.fillRoundedRectangle (s.x, s.y + 1.0f, 22.0f, 11.0f, 5.5f);
            g.setColour (argb (0x70000000));
            g.fillRoundedRectangle (s.x - 1.0f, s.y - 1.0f, 24.0f, 13.0f, 6.5f);

            juce::Path slot;
            slot.addRoundedRectangle (s.x, s.y, 22.0f, 11.0f, 5.5f);
            realism::linear (g, s.x, s.y, s.x, s.y + 11.0f,
                             { { 0.0, argb (0xff1a1b1c) }, { 0.6, argb (0xff0b0b0c) }, { 1.0, argb (0xff171818) } });
            g.fillPath (slot);
            insetShadow (g, slot, juce::Colours::black, 2.0f, 3.0f);
        }
    }

    void drawFrontScrews (juce::Graphics& g)
    {
        for (const auto& s : frontScrews)
        {
            // The head is 12 wide, so its centre is 6 in from the corner. These centres equal the
            // first four chipCentres, which puts the chips and scratches around the screws.
            const juce::Point<float> c (s.x + 6.0f, s.y + 6.0f);

            juce::Path rim;
            rim.addEllipse (s.x - 1.0f, s.y - 1.0f, 14.0f, 14.0f);
            const auto offset = lightOffset (c);
            outerShadow (g, rim, argb (0x8c000000), offset.x, offset.y, 3.0f);
            outerShadow (g, rim, argb (0xde000000), 0.0f, 0.0f, 1.0f);
            g.setColour (juce::Colours::black);
            g.fillPath (rim);

            juce::Path head;
            head.addEllipse (s.x, s.y, 12.0f, 12.0f);
            // The highlight sits above and to the left of the centre. The radius 11.46 is the
            // distance from it to the far corner of the head's 12 × 12 box, the root of 7.8² +
            // 8.4².
            fillRadial (g, head, { s.x + 4.2f, s.y + 3.6f }, 11.46f,
                        { { 0.0, argb (0xff5a5a5c) }, { 0.72, argb (0xff141415) }, { 1.0, argb (0xff141415) } });

            const juce::Point<float> p (s.x + 3.0f, s.y + 3.0f);
            juce::Path socket;
            socket.startNewSubPath (p.x + 1.5f, p.y + 0.3f);
            socket.lineTo (p.x + 4.5f, p.y + 0.3f);
            socket.lineTo (p.x + 6.0f, p.y + 3.0f);
            socket.lineTo (p.x + 4.5f, p.y + 5.7f);
            socket.lineTo (p.x + 1.5f, p.y + 5.7f);
            socket.lineTo (p.x, p.y + 3.0f);
            socket.closeSubPath();
            socket.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (s.degrees), c.x, c.y));
            g.setColour (argb (0xff0b0b0b));
            g.fillPath (socket);
        }
    }

    void drawChips (juce::Graphics& g, realism::Lcg& wear, const EraLook& look, int era)
    {
        const auto dark = look.darkPlate;
        // Out of 255, the chips get 71 on a dark plate and 89 on a light one; the ae era keeps 0.3
        // of that, so 21 or 27.
        const double alpha = (dark ? 0x47 : 0x59) * (era == aeEra ? 0.3 : 1.0);
        const auto colour = rgbWithAlpha (dark ? 0x969ca0u : 0x464644u, alpha / 255.0);
        g.setColour (colour);

        for (const auto& c : chipCentres)
        {
            for (int chip = 0; chip < 4; ++chip)
            {
                // A distance of 8 to 14 keeps each chip's centre outside the front screws' rims,
                // whose radius is 7.
                const auto a = 6.283 * wear();
                const auto d = 8.0 + 6.0 * wear();
                const auto z = 0.8 + 1.6 * wear();
                const auto qx = static_cast<double> (c.x) + d * std::cos (a);
                const auto qy = static_cast<double> (c.y) + d * std::sin (a);

                juce::Path blob;
                blob.startNewSubPath (f (qx), f (qy));

                for (int k = 0; k < 7; ++k)
                {
                    const auto b = 6.283 * k / 7.0;
                    // Both draws are named before use because C++ leaves the evaluation order of
                    // function arguments open, and swapped draws would change the shape.
                    const auto rx = wear();
                    const auto ry = wear();
                    blob.lineTo (f (qx + z * (rx + 0.5) * std::cos (b)), f (qy + z * (ry + 0.5) * std::sin (b)));
                }

                blob.closeSubPath();
                g.fillPath (blob);
            }
        }
    }

    // Takes over the wear generator after the 32 chips have used 17 draws each, 544 in all, so a
    // chip with more or fewer points would move the scratches too.
    void drawScratches (juce::Graphics& g, realism::Lcg& wear, const EraLook& look, int era)
    {
        const auto alpha = std::lround (64.0 * (era == aeEra ? 0.3 : 1.0));
        g.setColour (argb (look.darkPlate ? 0xc8c8c3u : 0x1e1e1eu).withAlpha (static_cast<juce::uint8> (alpha)));

        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto cx = static_cast<double> (chipCentres[i].x);
            const auto cy = static_cast<double> (chipCentres[i].y);

            for (int k = 0; k < 5; ++k)
            {
                const auto a = 6.283 * wear();
                const auto r1 = wear();
                const auto r2 = wear();
                // Each scratch starts on the rim, 7 from the centre. Its end uses separate reaches
                // of 11 to 15 for x and y, so a line can lean off the radius.
                g.drawLine (f (cx + 7.0 * std::cos (a)), f (cy + 7.0 * std::sin (a)),
                            f (cx + (11.0 + 4.0 * r1) * std::cos (a)), f (cy + (11.0 + 4.0 * r2) * std::sin (a)),
                            0.6f);
            }
        }
    }

    void drawPrintedMarks (juce::Graphics& g, const EraLook& look)
    {
        const auto glass = hourglassPath ({ 66.0f, 251.5f, 13.44f, 23.04f });
        g.setColour (argb (0x66000000));
        g.fillPath (glass, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (colours::red);
        g.fillPath (glass);

        g.setColour (look.ink);
        for (const auto& [x, y] : { std::pair { 793.251f, 176.5f }, { 807.923f, 164.189f }, { 827.077f, 164.189f },
                                    { 841.749f, 176.5f } })
            g.fillEllipse (x, y, 3.0f, 3.0f);

        g.setColour (argb (0x21ffffff));
        g.fillRect (0.0f, 0.0f, plateW, 1.0f);
        g.setColour (argb (0x8f000000));
        g.fillRect (0.0f, 291.0f, plateW, 1.0f);
        g.setColour (juce::Colours::black);
        // Row 292 lies just below the metal and is painted opaque, last of all, which hides
        // whatever spilled over the plate's lower edge.
        g.fillRect (0.0f, 292.0f, plateW, 1.0f);
    }
} // namespace

juce::Colour rgbWithAlpha (juce::uint32 rgb, double a) noexcept
{
    const auto scaled = 255.0 * a;
    // The test is false for NaN as well as for negative values, so neither reaches lround. An a of
    // 0.5 gives 127.5, rounded to 128.
    const auto alpha = scaled > 0.0 ? std::min (255L, std::lround (scaled)) : 0L;
    return juce::Colour ((static_cast<juce::uint32> (alpha) << 24) | (rgb & 0x00ffffffu));
}

juce::Colour alphaTimes (juce::Colour colour, double k) noexcept
{
    const auto scaled = static_cast<double> (colour.getAlpha()) * k;
    // An alpha of 102 times 0.3 gives 30.6, stored as 31. The cap matters because a larger number
    // would wrap in the cast to eight bits.
    const auto alpha = scaled > 0.0 ? std::min (255L, std::lround (scaled)) : 0L;
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

juce::Point<float> lightOffset (juce::Point<float> c) noexcept
{
    const auto v = c - juce::Point<float> (lightX, lightY);
    const auto length = v.getDistanceFromOrigin();
    // Things farther from the light cast longer shadows. The screw centred at (52, 18) is 291.6
    // away, so its reach is 2.72 and its offset about (-2.59, 0.82).
    const auto reach = length / 260.0f + 1.6f;
    // An object right under the light has no direction away from it: its
    // shadow falls straight down, as the key channels' does.
    const auto direction = length > 0.0f ? v / length : juce::Point<float> (0.0f, 1.0f);
    return direction * reach;
}

void radial (juce::Graphics& g, float cx, float cy, float r, ColourStops stops)
{
    if (stops.size() == 0)
        return;

    g.setGradientFill (radialGradient ({ cx, cy }, r, stops));
    // The square's corners lie beyond the radius and take the last stop's colour, so a caller that
    // wants a round patch ends on a transparent stop.
    g.fillRect (cx - r, cy - r, 2.0f * r, 2.0f * r);
}

void paintPlate (juce::Graphics& g, float scale, const PlateSpec& spec)
{
    const auto& look = eraLook (spec.era);
    const auto era = std::clamp (spec.era, 0, 3);
    const auto dark = look.darkPlate;

    // Two independent generators, restarted on every call, so the same plate
    // comes out the same at every rendering and every scale.
    realism::Lcg surface (5252);
    // With its own generator, the wear keeps its places when the number of noise or stroke draws
    // changes.
    realism::Lcg wear (7);

    fillBase (g, look);

    // The band goes on before the noise so that grain, strokes and light lie over it as over the
    // bare metal.
    if (look.zaveRedudi)
        fillBlueBand (g);

    drawNoise (g, surface, dark);
    drawStrokes (g, surface, look);
    shadeCorners (g, dark);
    drawHairlines (g, look);
    drawSheenAndLight (g, dark);
    drawRackEars (g);
    drawEarSlots (g);
    drawFrontScrews (g);
    paintSerialTag (g, spec);
    // Wear goes over the serial tag, which is already painted, but under the knob scales and
    // legends that follow.
    drawChips (g, wear, look, era);
    drawScratches (g, wear, look, era);
    paintKnobScales (g, look);
    paintLegends (g, scale, spec);
    drawPrintedMarks (g, look);
}
} // namespace torva::ui::plate
