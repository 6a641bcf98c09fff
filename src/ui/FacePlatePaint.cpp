/*
 * Renders the faceplate as three layers in 900 by 293 plate coordinates and composes them with the
 * live lights each frame. refreshLayers keeps the caller's images current for one era and scale,
 * taking them from the shared image cache or drawing them with paintPlate, drawKeyChannel and
 * paintOver. paintFaceplate then stacks plate, key glows, channels and panel lamp, while the over
 * layer goes on separately through paintOverLayer. Smudges and rust are placed by index from one
 * shared table, with their strength set by the era.
 */
#include "ui/FacePlatePaint.h"

#include "model/NearlyEqual.h"
#include "model/ParameterChoices.h"
#include "ui/Realism.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace torva::ui::plate
{
namespace
{
    constexpr float faceW = 900.0f;
    constexpr float faceH = 293.0f;
    constexpr float plateH = 292.0f;
    // The plate area the channels layer covers. The three drawn channels lie inside it, and its
    // origin is subtracted when that layer is rendered.
    const juce::Rectangle<float> channelsBounds (448.0f, 50.0f, 324.0f, 206.0f);

    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    int pixels (float size, float scale) { return static_cast<int> (std::lround (size * scale)); }

    /** An elliptical glow of radii rx and ry: a circular gradient stretched
        sideways, clipped so that the stretch cannot reach past the plate. */
    void ellipseGlow (juce::Graphics& g, juce::Rectangle<float> clip, juce::Point<float> c, float rx, float ry,
                      ColourStops stops)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (clip.getSmallestIntegerContainer());
        // The clip is set before this, so it stays in unstretched coordinates. Scaling x about c.x
        // leaves the centre in place and turns the radius ry into rx.
        g.addTransform (juce::AffineTransform::scale (rx / ry, 1.0f, c.x, 0.0f));

        // Four radii each way: wide enough that the stretched square covers
        // the whole clip, where the last stop continues.
        g.setGradientFill (radialGradient (c, ry, stops));
        g.fillRect (c.x - 4.0f * ry, c.y - 4.0f * ry, 8.0f * ry, 8.0f * ry);
    }

    struct RustScrew
    {
        float x, y, r;
    };

    // Centre and radius of each screw. The last four sit within half a pixel on each axis of the
    // rack-ear heads' centres, although the table of those heads gives corners instead.
    constexpr std::array<RustScrew, 8> rustScrews { { { 52.0f, 18.0f, 6.0f },
                                                      { 848.0f, 18.0f, 6.0f },
                                                      { 52.0f, 274.0f, 6.0f },
                                                      { 848.0f, 274.0f, 6.0f },
                                                      { 16.0f, 46.0f, 6.5f },
                                                      { 16.0f, 236.0f, 6.5f },
                                                      { 884.5f, 46.0f, 6.5f },
                                                      { 884.5f, 236.0f, 6.5f } } };

    struct EarScrew
    {
        // x and y are the top-left corner of the 13 px head, not its centre; degrees turns its
        // cross slot.
        float x, y, degrees;
    };

    constexpr std::array<EarScrew, 4> earScrews { { { 9.0f, 39.0f, 21.0f },
                                                    { 9.0f, 229.0f, -34.0f },
                                                    { 878.0f, 39.0f, 63.0f },
                                                    { 878.0f, 229.0f, 8.0f } } };

    bool warmTint (int era) noexcept
    {
        // Rev D/LN and AE age towards brown, Rev A and Rev F towards grey.
        return era == choices::indexOf (choices::Era::revDln) || era == choices::indexOf (choices::Era::ae);
    }

    void drawVignettesAndSmudges (juce::Graphics& g, int era, double w)
    {
        const auto warm = warmTint (era);
        const auto corner = rgbWithAlpha (warm ? 0x785f3cu : 0x5f4e32u, (warm ? 0.1 : 0.16) * w);

        for (const auto& [cx, cy] : { std::pair { 34.0f, 0.0f }, { 866.0f, 0.0f }, { 34.0f, plateH }, { 866.0f, plateH } })
            radial (g, cx, cy, 90.0f, { { 0.0, corner }, { 1.0, argb (0x00000000) } });

        const auto smudge = rgbWithAlpha (warm ? 0xa08c6eu : 0x5a503cu, (warm ? 0.05 : 0.07) * w);
        const auto& quads = realism::seeds4242().quads;

        // Fourteen smudges along the lower edge, from the first entries of the table: draws of 0.5
        // give a spot at (450, 265) with radius 22.
        for (std::size_t k = 0; k < 14; ++k)
        {
            const auto& d = quads[k];
            radial (g, static_cast<float> (60.0 + 780.0 * d[0]), static_cast<float> (240.0 + 50.0 * d[1]),
                    static_cast<float> (10.0 + 24.0 * d[2]), { { 0.0, smudge }, { 1.0, argb (0x00000000) } });
        }
    }

    void drawRust (juce::Graphics& g, int era, double w)
    {
        const auto count = rustDotsPerScrew (era);
        const auto strength = std::min (1.2 * w, 1.0);
        const auto halo = rgbWithAlpha (0x6e3c14, 0.09 * w);
        const auto& quads = realism::seeds4242().quads;

        for (std::size_t i = 0; i < rustScrews.size(); ++i)
        {
            const auto& s = rustScrews[i];
            const auto r = static_cast<double> (s.r);

            for (int j = 0; j < count; ++j)
            {
                // Each screw starts 97 entries after the one before, more than the 30 dots a screw
                // can use, so consecutive runs do not overlap before the index wraps at the
                // table's end.
                const auto& d = quads[(97 * i + static_cast<std::size_t> (j)) % quads.size()];
                const auto angle = 6.283 * d[0];
                // Dots gather around the rim: a draw of 0.5 puts one at 1.1 radii, 6.6 px from the
                // centre of a 6 px screw.
                const auto distance = (0.75 + 0.7 * d[1]) * r;
                const auto dot = 0.25 + 0.8 * d[2];
                const auto red = static_cast<juce::uint32> (120.0 + 50.0 * d[3]);
                const auto green = static_cast<juce::uint32> (60.0 + 30.0 * d[3]);
                const auto blue = static_cast<juce::uint32> (25.0 + 10.0 * d[3]);

                g.setColour (rgbWithAlpha ((red << 16) | (green << 8) | blue, (0.12 + 0.28 * d[2]) * strength));
                const auto px = static_cast<double> (s.x) + distance * std::cos (angle);
                const auto py = static_cast<double> (s.y) + distance * std::sin (angle);
                g.fillEllipse (static_cast<float> (px - dot), static_cast<float> (py - dot), static_cast<float> (2.0 * dot),
                               static_cast<float> (2.0 * dot));
            }

            const auto reach = 1.8f * s.r;
            juce::Path circle;
            circle.addEllipse (s.x - reach, s.y - reach, 2.0f * reach, 2.0f * reach);
            fillRadial (g, circle, { s.x, s.y }, reach,
                        { { 0.0, halo }, { 1.0 / 3.0, halo }, { 1.0, argb (0x00000000) } });
        }
    }

    void drawEarScrews (juce::Graphics& g)
    {
        for (const auto& s : earScrews)
        {
            juce::Path rim;
            rim.addEllipse (s.x - 2.2f, s.y - 2.2f, 17.4f, 17.4f);
            outerShadow (g, rim, argb (0xba000000), 1.0f, 2.0f, 3.0f);
            g.setColour (argb (0x8f000000));
            g.fillPath (rim);

            g.setColour (argb (0xff3c4043));
            g.fillEllipse (s.x - 1.5f, s.y - 1.5f, 16.0f, 16.0f);

            juce::Path head;
            head.addEllipse (s.x, s.y, 13.0f, 13.0f);
            fillRadial (g, head, { s.x + 4.68f, s.y + 3.9f }, 11.3f,
                        { { 0.0, argb (0xffe8eaeb) }, { 0.38, argb (0xffa7acaf) }, { 0.78, argb (0xff5c6164) },
                          { 1.0, argb (0xff2a2d2f) } });

            const juce::Point<float> c (s.x + 6.5f, s.y + 6.5f);

            // Two bars a quarter turn apart form the cross. The light bar is drawn first and 0.6
            // px lower, so the dark one leaves a thin lit lip; the offset turns with the slot.
            for (const auto degrees : { s.degrees, s.degrees + 90.0f })
            {
                const auto turn = juce::AffineTransform::rotation (juce::degreesToRadians (degrees), c.x, c.y);
                juce::Path light, dark;
                light.addRectangle (c.x - 3.5f, c.y - 0.2f, 7.0f, 1.6f);
                dark.addRectangle (c.x - 3.5f, c.y - 0.8f, 7.0f, 1.6f);
                g.setColour (argb (0x40ffffff));
                g.fillPath (light, turn);
                g.setColour (argb (0xff1b1d1e));
                g.fillPath (dark, turn);
            }
        }
    }

    void drawBevels (juce::Graphics& g)
    {
        realism::linear (g, 0.0f, 0.0f, 900.0f, 0.0f,
                         { { 0.0, argb (0x30ffffff) }, { 0.37, argb (0x70ffffff) }, { 1.0, argb (0x26ffffff) } });
        g.fillRect (0.0f, 0.0f, faceW, 1.0f);
        g.setColour (argb (0x54ffffff));
        g.fillRect (0.0f, 1.0f, faceW, 1.0f);
        realism::linear (g, 0.0f, 1.0f, 0.0f, 4.0f, { { 0.0, argb (0x1affffff) }, { 1.0, argb (0x00ffffff) } });
        g.fillRect (0.0f, 1.0f, faceW, 3.0f);

        realism::linear (g, 0.0f, 287.0f, 0.0f, 291.0f, { { 0.0, argb (0x00000000) }, { 1.0, argb (0x70000000) } });
        g.fillRect (0.0f, 287.0f, faceW, 4.0f);
        g.setColour (argb (0xab000000));
        g.fillRect (0.0f, 290.0f, faceW, 1.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (0.0f, 291.0f, faceW, 1.0f);
    }

    /** A scale that cannot make an image (not finite, not positive) renders
        at 1 rather than failing or allocating without bound. */
    float usableScale (float scale) noexcept
    {
        return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    }

    juce::Image cached (const juce::String& key)
    {
        const auto& cache = realism::imageCache();
        const auto it = cache.find (key);
        return it != cache.end() ? it->second : juce::Image();
    }

    void drawScaledInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
    {
        if (! image.isValid())
            return;

        // Maps image pixels onto the area: a layer rendered at scale 2 is 1800 px wide and shrinks
        // by 0.5 here, which the display's own factor of 2 undoes, so pixels land one to one.
        g.drawImageTransformed (image, juce::AffineTransform::scale (area.getWidth() / static_cast<float> (image.getWidth()),
                                                                     area.getHeight() / static_cast<float> (image.getHeight()))
                                           .translated (area.getX(), area.getY()));
    }
} // namespace

juce::String plateName (const PlateSpec& spec)
{
    // The name becomes part of the cache key, so it must hold whatever changes the plate's look
    // besides era and scale. Unit 2 is keyed by dual mode and ignores the serial.
    if (spec.unit == 2)
        return "plate/unit2/" + juce::String (spec.dualMode);

    return "plate/" + juce::String (spec.shownSerial);
}

double weathering (int era) noexcept
{
    static constexpr std::array<double, 4> amounts { 1.0, 0.45, 0.7, 0.05 };
    return amounts[static_cast<std::size_t> (std::clamp (era, 0, 3))];
}

int rustDotsPerScrew (int era) noexcept
{
    // Gives 30, 14, 21 and 2 dots for eras 0 to 3; 13.5 and 1.5 round away from zero.
    return static_cast<int> (std::lround (30.0 * weathering (era)));
}

bool sameScale (float a, float b) noexcept
{
    return model::nearlyEqual (a, b);
}

float physicalScale (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

bool refreshLayers (LayerSlots layers, const PlateSpec& spec, float scale)
{
    // Replaced before anything else uses it, so that the comparison, the recorded scale, the cache
    // key and the image sizes agree on one value.
    scale = usableScale (scale);

    // Serial and dual mode are not compared here. An owner that changes either has to set
    // cachedEra to -1 to force a refresh.
    if (layers.plateImage.isValid() && layers.cachedEra == spec.era && sameScale (layers.cachedScale, scale))
        return false;

    layers.cachedScale = scale;
    layers.cachedEra = spec.era;

    const auto key = realism::cacheKey (spec.era, scale, plateName (spec));

    // The plate entry stands for the whole set, since the three are stored together below. If
    // another one were absent, its slot would become a null image and simply not be drawn.
    if (const auto plate = cached (key + "/plate"); plate.isValid())
    {
        layers.plateImage = plate;
        layers.channelsImage = cached (key + "/channels");
        layers.overImage = cached (key + "/over");
        return true;
    }

    layers.plateImage = realism::blankImage (pixels (faceW, scale), pixels (faceH, scale));
    layers.channelsImage = realism::blankImage (pixels (channelsBounds.getWidth(), scale),
                                                pixels (channelsBounds.getHeight(), scale));
    layers.overImage = realism::blankImage (pixels (faceW, scale), pixels (faceH, scale));

    {
        juce::Graphics g (layers.plateImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintPlate (g, scale, spec);
    }

    {
        juce::Graphics g (layers.channelsImage);
        // Shift first, then scale: the channel at (462, 64) moves to (14, 14) and lands on pixel
        // (28, 28) at scale 2.
        g.addTransform (juce::AffineTransform::translation (-channelsBounds.getX(), -channelsBounds.getY()).scaled (scale));
        drawKeyChannel (g, { 462.0f, 64.0f, 30.0f, 152.0f });
        drawKeyChannel (g, { 724.0f, 64.0f, 30.0f, 152.0f });
        drawKeyChannel (g, { 462.0f, 224.0f, 30.0f, 22.0f });
    }

    {
        juce::Graphics g (layers.overImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintOver (g, spec.era);
    }

    realism::cacheStore (key + "/plate", layers.plateImage);
    realism::cacheStore (key + "/channels", layers.channelsImage);
    realism::cacheStore (key + "/over", layers.overImage);
    return true;
}

void paintFaceplate (juce::Graphics& g, juce::Rectangle<float> bounds, const PlateSpec& spec, LayerSlots layers,
                     juce::Rectangle<float> channelsArea, const FrameLights& lights)
{
    refreshLayers (layers, spec, physicalScale (g));

    drawScaledInto (g, layers.plateImage, bounds);

    // A switched-off panel or a bypassing host leaves the plate unlit even
    // where keys are latched.
    if (lights.panelOn && ! lights.hostBypassed)
    {
        const auto& look = eraLook (spec.era);

        // Ratio keys count upwards from the bottom: key 4 glows at y = 68 and key 1 at 179. The
        // positions must match the key bounds set in the faceplate, offset by 8 px.
        for (int n = 1; n <= 4; ++n)
            if (lights.ratioLit[static_cast<std::size_t> (n - 1)])
                keyGlow (look, g, { 466.0f, 68.0f + 37.0f * static_cast<float> (4 - n) }, false);

        for (int m = 0; m <= 3; ++m)
            if (lights.meterLit[static_cast<std::size_t> (m)])
                keyGlow (look, g, { 728.0f, 68.0f + 37.0f * static_cast<float> (m) }, m == 3);
    }

    // Drawn after the glows, so light spills onto the plate but not across the channels the keys
    // sit in.
    drawScaledInto (g, layers.channelsImage, channelsArea);
    paintPanelLamp (g, lights.lampLit, lights.lampGlow);
}

void paintOverLayer (juce::Graphics& g, const juce::Image& overImage, juce::Rectangle<float> bounds)
{
    drawScaledInto (g, overImage, bounds);
}

void paintOver (juce::Graphics& g, int era)
{
    const auto w = weathering (era);
    const juce::Rectangle<float> plateArea (0.0f, 0.0f, faceW, plateH);

    {
        juce::Graphics::ScopedSaveState saved (g);
        // Vignettes and smudges are clipped to the plate, since those near an edge would run
        // beyond it.
        g.reduceClipRegion (plateArea.toNearestInt());
        drawVignettesAndSmudges (g, std::clamp (era, 0, 3), w);
        drawRust (g, era, w);
    }

    // Sheen centred above the top edge. It has faded out at 0.6 of the radius, which is about y =
    // 128 below the centre.
    ellipseGlow (g, plateArea, { 288.0f, -29.2f }, 585.0f, 262.8f,
                 { { 0.0, argb (0x33ffe3b0) }, { 0.6, argb (0x00ffe3b0) }, { 1.0, argb (0x00ffe3b0) } });
    // Shading starts at 0.58 of the radius, so it reaches only the corners: the middle of the
    // lower edge lies at 0.5, the lower corners at 0.65.
    ellipseGlow (g, plateArea, { 450.0f, 131.4f }, 1080.0f, 321.2f,
                 { { 0.0, argb (0x00000000) }, { 0.58, argb (0x00000000) }, { 1.0, argb (0x5c000000) } });

    drawEarScrews (g);
    drawBevels (g);
}

void keyGlow (const EraLook& look, juce::Graphics& g, juce::Point<float> p, bool red)
{
    struct GlowStyle
    {
        juce::uint32 rgb;
        double centre, middle, middleStop;
    };

    const auto dark = look.darkPlate;
    const GlowStyle style = red ? (dark ? GlowStyle { 0xff6a3a, 0.4, 0.13, 0.38 } : GlowStyle { 0xff5a2a, 0.2, 0.06, 0.4 })
                                : (dark ? GlowStyle { 0xfff1cf, 0.44, 0.15, 0.38 } : GlowStyle { 0xfff8e4, 0.25, 0.07, 0.4 });

    // With p 8 px inside the key's corner this gives corner plus (19, 24.5), the centre of a 38 by
    // 49 key.
    const auto c = p + juce::Point<float> (11.0f, 16.5f);

    juce::Graphics::ScopedSaveState saved (g);
    // Squashes the circle of radius 38 into an ellipse reaching 28 px above and below the centre.
    // The gradient is clear from 0.7 outwards, so the light ends 26.6 px to the sides.
    g.addTransform (juce::AffineTransform::scale (1.0f, 14.0f / 19.0f, c.x, c.y));

    juce::Path circle;
    circle.addEllipse (c.x - 38.0f, c.y - 38.0f, 76.0f, 76.0f);
    fillRadial (g, circle, c, 38.0f,
                { { 0.0, rgbWithAlpha (style.rgb, style.centre) }, { style.middleStop, rgbWithAlpha (style.rgb, style.middle) },
                  { 0.7, rgbWithAlpha (style.rgb, 0.0) }, { 1.0, rgbWithAlpha (style.rgb, 0.0) } });
}

void paintPanelLamp (juce::Graphics& g, bool lit, float glow)
{
    // A glow that is not finite counts as none, so no invalid alpha reaches the colours below.
    const auto level = std::isfinite (glow) ? glow : 0.0f;

    juce::Path rim;
    rim.addEllipse (810.0f, 27.0f, 30.0f, 30.0f);
    const auto offset = lightOffset ({ 825.0f, 42.0f });
    outerShadow (g, rim, argb (0x8c000000), offset.x, offset.y, 3.0f);
    outerShadow (g, rim, argb (0xde000000), 0.0f, 0.0f, 1.0f);
    outerShadow (g, rim, argb (0x80000000), 0.0f, 2.0f, 4.0f);

    // The halo grows with the glow but does not vanish at zero: level 0 still gives 0.38 alpha and
    // 0.5 gives 0.49.
    if (lit)
        outerShadow (g, rim, rgbWithAlpha (0xff2a10, 0.38 + 0.22 * static_cast<double> (level)), 0.0f, 0.0f, 18.0f);

    g.setColour (argb (0xff1a1a1a));
    g.fillEllipse (810.0f, 27.0f, 30.0f, 30.0f);
    g.setColour (argb (0xffb8b8b4));
    g.fillEllipse (811.0f, 28.0f, 28.0f, 28.0f);

    juce::Path lens;
    lens.addEllipse (814.0f, 31.0f, 22.0f, 22.0f);
    // The gradient centre sits 38% across and 32% down the 22 px lens, up and left of its middle,
    // and is shared by the lit and unlit looks.
    const juce::Point<float> centre (822.36f, 38.04f);

    if (lit)
        fillRadial (g, lens, centre, 20.245f,
                    { { 0.0, argb (0xfffff0e8) }, { 0.18, argb (0xffe8765a) }, { 0.45, argb (0xffb8412a) },
                      { 0.85, argb (0xff4a130a) }, { 1.0, argb (0xff4a130a) } });
    else
        fillRadial (g, lens, centre, 20.245f,
                    { { 0.0, argb (0xffa4675e) }, { 0.4, argb (0xff5a1610) }, { 0.85, argb (0xff240504) },
                      { 1.0, argb (0xff240504) } });

    if (lit && level > 0.01f)
    {
        g.setColour (rgbWithAlpha (0xffd2b4, 0.16 * static_cast<double> (level)));
        g.fillEllipse (817.0f, 34.0f, 16.0f, 16.0f);
    }

    // Painted last so the mark stays visible over lit and unlit glass alike; its 8 by 12 box is
    // centred on the lens.
    g.setColour (argb (0x543a0a04));
    g.fillPath (hourglassPath ({ 821.0f, 36.0f, 8.0f, 12.0f }));
}
} // namespace torva::ui::plate
