#include "ui/VuMeter.h"

#include "dsp/Calibration.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/Brand.h"
#include "ui/Realism.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace torva::ui
{
using choices::Era;
using choices::indexOf;
using choices::MeterMode;

namespace
{
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    juce::Colour rgbAlpha (juce::uint32 rgb, float alpha)
    {
        return juce::Colour (rgb | 0xff000000u).withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    }

    // The face window in component coordinates, and the needle pivot in
    // window coordinates (below the window).
    const juce::Rectangle<float> window (19.0f, 19.0f, 178.0f, 141.0f);
    constexpr float pivotX = 89.0f, pivotY = 168.0f;

    constexpr float leftStop = -44.0f;

    /** A point at radius rho and angle a (degrees clockwise from straight up)
        about the pivot, in window coordinates. */
    juce::Point<float> polar (float rho, float degrees)
    {
        const auto a = juce::degreesToRadians (degrees);
        return { pivotX + rho * std::sin (a), pivotY - rho * std::cos (a) };
    }

    /** Fills the window-sized area at origin with a radial gradient about
        centre whose stop 1.0 lies on the ellipse of radii rx, ry. */
    void fillEllipseGradient (juce::Graphics& g, juce::Point<float> origin, juce::Point<float> centre, float rx,
                              float ry, ColourStops stops)
    {
        juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<float> area (origin.x, origin.y, 178.0f, 141.0f);
        g.reduceClipRegion (area.getSmallestIntegerContainer());

        juce::ColourGradient gradient;
        gradient.isRadial = true;
        gradient.point1 = centre;
        gradient.point2 = centre.translated (0.0f, ry);

        for (const auto& [position, colour] : stops)
            gradient.addColour (position, colour);

        juce::FillType fill (gradient);
        fill.transform = juce::AffineTransform::scale (rx / ry, 1.0f, centre.x, centre.y);
        g.setFillType (fill);
        g.fillRect (area);
    }

    void strokeArc (juce::Graphics& g, float fromDegrees, float toDegrees, float rho, float width, juce::Colour c)
    {
        juce::Path arc;
        arc.addCentredArc (pivotX, pivotY, rho, rho, 0.0f, juce::degreesToRadians (fromDegrees),
                           juce::degreesToRadians (toDegrees), true);
        g.setColour (c);
        g.strokePath (arc, juce::PathStrokeType (width));
    }

    /** A single line of text centred on x with its baseline at y. */
    void centredLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> at)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, at.x - font.getStringWidthFloat (text) / 2.0f, at.y + 3.0f);
        glyphs.draw (g);
    }

    /** Where a figure of the VU scale stands (the left end of its
        baseline): centred over its mark at radius 146. The scale's left end
        lies on the window's side, so the figure there would fall off the
        face: it moves inwards to lie whole inside the face, its baseline
        just above the arcs, which still leave room there. (At the right end
        the figures close in on each other; "+3" stays off the face and the
        red zone marks the end.) */
    juce::Point<float> figurePlace (float width, float degrees)
    {
        constexpr float margin = 4.0f;     // off the window's side, out of the glass's edge shadow
        constexpr float arcClear = 133.0f; // the outer edge of the arcs, and a little air
        constexpr float gap = 2.5f;        // between the arcs and the figure's baseline

        const auto mark = polar (146.0f, degrees);
        const auto left = mark.x - width / 2.0f;

        if (left >= margin || mark.x >= pivotX)
            return { left, mark.y + 3.0f };

        // The arcs rise towards the middle: the figure's right end is the
        // part that must clear them.
        const auto dx = margin + width - pivotX;
        return { margin, pivotY - std::sqrt (arcClear * arcClear - dx * dx) - gap };
    }

    void fillQuad (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                   juce::Point<float> d, juce::Colour colour)
    {
        juce::Path quad;
        quad.startNewSubPath (a);
        quad.lineTo (b);
        quad.lineTo (c);
        quad.lineTo (d);
        quad.closeSubPath();
        g.setColour (colour);
        g.fillPath (quad);
    }

    /** A fingerprint texture as an image of pale grease. */
    juce::Image smudgeImage (const realism::AlphaTex& tex)
    {
        auto image = realism::blankImage (tex.w, tex.h);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < tex.h; ++y)
            for (int x = 0; x < tex.w; ++x)
                pixels.setPixelColour (x, y, rgbAlpha (0xebebeb, 0.8f * tex.at (x, y)));

        return image;
    }
} // namespace

//==============================================================================
VuMeter::VuMeter (TorvaProcessor& p) : processor (p)
{
    setSize (216, 196);
    // A new meter starts at rest on its reading instead of swinging up.
    needleAngle = angleFor (reading());
    startTimer (33);
}

VuMeter::~VuMeter()
{
    stopTimer();
}

float VuMeter::angleFor (float r) noexcept
{
    if (! (r >= -20.0f))
        return leftStop;

    // Linear in voltage: 0.1 (-20 VU) to 10^(3/20) (+3 VU) spans 88 degrees.
    constexpr float span = 1.3125375f;
    return (std::pow (10.0f, std::min (r, 3.0f) / 20.0f) - 0.1f) * 88.0f / span - 44.0f;
}

float VuMeter::gainReduction() const noexcept
{
    return unit == 2 ? processor.engine.grUnit2Db.load() : processor.grDb.load();
}

float VuMeter::reading() const noexcept
{
    const auto unitIndex = unit == 2 ? 1 : 0;
    const auto mode = processor.meterMode[static_cast<std::size_t> (unitIndex)].load();

    if (mode == indexOf (MeterMode::gainReduction))
    {
        const auto gr = gainReduction();
        return gr < 20.0f ? -gr : -20.0f; // NaN fails the comparison: the left stop
    }

    if (mode != indexOf (MeterMode::output8) && mode != indexOf (MeterMode::output4))
        return -20.0f; // off, or a mode this meter does not know

    using torva::params::position;
    const auto rawOf = [this] (std::size_t row) { return processor.raw[row].load(); };

    float headroom = rawOf (position (ids::headroom));

    if (rawOf (position (ids::headroomAuto)) > 0.5f)
    {
        const auto eraValue = rawOf (unit == 2 ? position (ids::era2) : position (ids::era));
        const auto eraIndex = choices::clampedIndex<Era> (eraValue);
        headroom = torva::cal::autoHeadroomDbfs[static_cast<std::size_t> (eraIndex)];
    }

    const auto calibration = juce::jlimit (0, static_cast<int> (TorvaProcessor::vuCalibrationOffsetsDb.size()) - 1,
                                           processor.vuCalibration.load());
    headroom += TorvaProcessor::vuCalibrationOffsetsDb[static_cast<std::size_t> (calibration)];

    const auto level = processor.outputLevel.load();
    const auto levelDb = level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
    const auto reference = mode == indexOf (MeterMode::output8) ? 8.0f : 4.0f;
    return levelDb - headroom - reference + 4.0f;
}

bool VuMeter::step() noexcept
{
    const auto startAngle = needleAngle;
    const auto target = angleFor (reading());

    // An underdamped spring, two sub-steps per tick.
    for (int i = 0; i < 2; ++i)
    {
        needleVelocity = (needleVelocity + (target - needleAngle) * 0.1f) * 0.74f;
        needleAngle += needleVelocity;
    }

    const bool lit = (! lampOn || lampOn()) && ! processor.hostBypassed.load();

    if (lit && processor.outputLevel.load() > 0.001f)
        needleAngle += (random.nextFloat() - 0.5f) * 0.45f;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto gr = gainReduction();
    // A gain reduction that is not a number reads as the left stop.
    const auto g = std::isnan (gr) ? 20.0f : std::min (gr, 20.0f);

    if (g > peakGr || now - peakTime > 2000.0)
    {
        peakGr = g;
        peakTime = now;
    }

    const auto newLamp = lamp + ((lit ? 1.0f : 0.0f) - lamp) * 0.0799556f;
    const auto newFlicker = lit && g > 12.0f
                                ? 1.0f + 0.05f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 8.0 * now / 1000.0))
                                : 1.0f;

    const bool moved = std::abs (needleAngle - startAngle) > 0.01f || std::abs (newLamp - lamp) > 0.002f
                       || std::abs (newFlicker - flicker) > 0.002f;
    lamp = newLamp;
    flicker = newFlicker;
    return moved;
}

void VuMeter::timerCallback()
{
    if (step())
        repaint();
}

//==============================================================================
void VuMeter::paint (juce::Graphics& g)
{
    const auto p = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (faceImage.isNull() || p != imageScale)
    {
        imageScale = p;
        const auto w = std::max (1, static_cast<int> (std::lround (216.0f * p)));
        const auto h = std::max (1, static_cast<int> (std::lround (196.0f * p)));
        faceImage = realism::blankImage (w, h);
        glassImage = realism::blankImage (w, h);

        juce::Graphics face (faceImage);
        face.addTransform (juce::AffineTransform::scale (p));
        drawFace (face);

        juce::Graphics glass (glassImage);
        glass.addTransform (juce::AffineTransform::scale (p));
        drawGlassOverlay (glass);
    }

    const auto stretch = [this] (const juce::Image& image)
    {
        return juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (image.getWidth()),
                                             static_cast<float> (getHeight()) / static_cast<float> (image.getHeight()));
    };

    g.drawImageTransformed (faceImage, stretch (faceImage));

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (window.getSmallestIntegerContainer());
        g.setOrigin (19, 19);

        const auto mode = processor.meterMode[unit == 2 ? 1u : 0u].load();

        if (mode == indexOf (MeterMode::gainReduction))
        {
            const auto peakAngle = peakGr > 20.0f ? leftStop : angleFor (-peakGr);
            g.setColour (argb (0xccc0321f));
            g.drawLine ({ juce::Point<float> (pivotX, pivotY), polar (132.0f, peakAngle) }, 1.0f);
        }

        juce::Path needle;
        needle.startNewSubPath (pivotX, pivotY);
        needle.lineTo (polar (135.0f, needleAngle));

        juce::Path shadow;
        juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (shadow, needle);
        shadow.applyTransform (juce::AffineTransform::translation (3.2f, 4.6f));
        g.setColour (argb (0x3d2a1c05));
        g.fillPath (shadow);

        g.setColour (argb (0xff0e0e0e));
        g.drawLine ({ juce::Point<float> (pivotX, pivotY), polar (135.0f, needleAngle) }, 1.5f);

        g.setColour (argb (0xff101010));
        g.fillRect (0.0f, 126.0f, 178.0f, 16.0f);

        fillEllipseGradient (g, {}, { 89.0f, 148.05f }, 124.6f, 126.9f,
                             { { 0.0, argb (0x66ee9d3a) }, { 0.45, argb (0x21ee9d3a) },
                               { 0.75, argb (0x00ee9d3a) }, { 1.0, argb (0x00ee9d3a) } });
        fillEllipseGradient (g, {}, { 89.0f, 70.5f }, 125.8f, 99.7f,
                             { { 0.0, argb (0x00361e06) }, { 0.55, argb (0x00361e06) }, { 1.0, argb (0x54361e06) } });

        if (lamp > 0.001f)
        {
            const auto a = std::min (1.0f, lamp * 0.33f * flicker);
            fillEllipseGradient (g, {}, { 89.0f, 141.0f }, 106.8f, 98.7f,
                                 { { 0.0, rgbAlpha (0xfffae6, a) }, { 0.7, argb (0x00fffae6) }, { 1.0, argb (0x00fffae6) } });
        }

        const juce::Rectangle<float> local (0.0f, 0.0f, 178.0f, 141.0f);

        if (lamp < 0.999f)
        {
            g.setColour (rgbAlpha (0x0b0907, (1.0f - lamp) * 0.55f));
            g.fillRect (local);
        }

        if (era >= indexOf (Era::ae))
        {
            g.setColour (argb (0x08ffffff));
        }
        else
        {
            constexpr float tint[] { 0.45f, 0.25f, 0.10f };
            g.setColour (rgbAlpha (0x704214, 0.28f * tint[std::max (era, 0)]));
        }

        g.fillRect (local);
    }

    g.drawImageTransformed (glassImage, stretch (glassImage));
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (19.5f, 19.5f, 177.0f, 140.0f, 2.0f, 1.0f);
}

//==============================================================================
void VuMeter::drawFace (juce::Graphics& g)
{
    // 1-2: bezel, its shadow cast away from the faceplate's light.
    juce::Path bezel;
    bezel.addRoundedRectangle (10.0f, 10.0f, 196.0f, 176.0f, 5.0f);
    const juce::Point<float> away (608.0f - lightX, 132.0f - lightY);
    const auto reach = away.getDistanceFromOrigin() / 260.0f + 1.6f;
    const auto offset = away / away.getDistanceFromOrigin() * reach;
    outerShadow (g, bezel, argb (0x8c000000), offset.x, offset.y, 3.0f);
    outerShadow (g, bezel, argb (0xcc000000), 0.0f, 3.0f, 8.0f);

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (9.0f, 9.0f, 198.0f, 178.0f, 6.0f);
    g.setGradientFill (juce::ColourGradient (argb (0xff1b1b1c), 0.0f, 10.0f, argb (0xff0a0a0b), 0.0f, 186.0f, false));
    g.fillPath (bezel);
    insetShadow (g, bezel, argb (0x21ffffff), 1.0f, 0.0f);

    // 3: the screw below the window.
    g.setColour (juce::Colours::black);
    g.fillEllipse (101.0f, 166.0f, 14.0f, 14.0f);
    juce::Path head;
    head.addEllipse (102.0f, 167.0f, 12.0f, 12.0f);
    fillRadial (g, head, { 106.8f, 171.2f }, 9.3f, { { 0.0, argb (0xff666666) }, { 1.0, argb (0xff111111) } });
    juce::Path screwSlot;
    screwSlot.addRectangle (104.0f, 172.0f, 8.0f, 2.0f);
    screwSlot.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (20.0f), 108.0f, 173.0f));
    g.setColour (juce::Colours::black);
    g.fillPath (screwSlot);

    // 4: the paper, lightest near the pivot, with a brown vignette.
    juce::Path paper;
    paper.addRoundedRectangle (window, 2.0f);
    fillEllipseGradient (g, window.getPosition(), { 108.0f, 188.2f }, 125.8f, 239.3f,
                         { { 0.0, argb (0xfffbf4df) }, { 0.45, argb (0xffeee4c8) },
                           { 0.85, argb (0xffd6c79f) }, { 1.0, argb (0xffb2a07a) } });
    insetShadow (g, paper, argb (0xff5a4214), 0.0f, 26.0f);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (window.getSmallestIntegerContainer());
    g.setOrigin (19, 19);

    // 5: the arcs.
    const auto zero = angleFor (0.0f);
    strokeArc (g, leftStop, zero, 128.0f, 1.3f, colours::slate);
    strokeArc (g, zero, 44.0f, 130.0f, 5.0f, colours::red);
    strokeArc (g, leftStop, 44.0f, 106.0f, 0.8f, colours::slate);

    // 6: the VU scale, in bold: the thin strokes of a lighter weight (the
    // minus signs above all) never reach their ink at 100 %.
    const auto mainFont = font (FontStyle::condensedBold, 9.0f, 0.0f);
    for (const int value : { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 })
    {
        const auto colour = value > 0 ? colours::meterRedInk : colours::slate;
        const auto a = angleFor (static_cast<float> (value));
        const auto outer = value >= -3 || value % 5 == 0 ? 137.0f : 134.0f;
        g.setColour (colour);
        g.drawLine ({ polar (128.0f, a), polar (outer, a) }, 1.2f);

        const auto label = value > 0 ? "+" + juce::String (value) : value < 0 ? "-" + juce::String (-value) : juce::String ("0");
        const auto at = figurePlace (mainFont.getStringWidthFloat (label), a);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (mainFont, label, at.x, at.y);
        glyphs.draw (g);
    }

    // 7: the percentage scale, in percent of the 0 VU voltage.
    // 8 px semi-bold: at 7 px, or in the regular weight, the strokes on the
    // light face stay too faint to read at 100 %.
    const auto smallFont = font (FontStyle::condensedSemiBold, 8.0f, 0.0f);
    g.setColour (colours::slate);
    for (const int percent : { 0, 20, 40, 60, 80, 100 })
    {
        const auto level = std::max (-20.0f, 20.0f * std::log10 (std::max (static_cast<float> (percent) / 100.0f, 0.1f)));
        const auto a = angleFor (level);
        g.drawLine ({ polar (101.0f, a), polar (106.0f, a) }, 0.9f);
        centredLabel (g, juce::String (percent), smallFont, polar (93.0f, a));
    }

    // 8-9: the two "VU" legends and the brand.
    const auto legendFont = font (FontStyle::condensedBold, 12.0f, 0.0f);
    g.setFont (legendFont);
    g.setColour (colours::slate);
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (legendFont, "VU", 12.0f, 20.0f);
        glyphs.draw (g);
    }
    g.setColour (colours::meterRedInk);
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (legendFont, "VU", 166.0f - legendFont.getStringWidthFloat ("VU"), 20.0f);
        glyphs.draw (g);
    }

    g.setColour (argb (0xff172036));
    g.fillPath (brand::horizontalAt (59.96f, 107.0f, 14.0f));
}

void VuMeter::drawGlassOverlay (juce::Graphics& g)
{
    const juce::Rectangle<float> local (0.0f, 0.0f, 178.0f, 141.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (window.getSmallestIntegerContainer());
        g.setOrigin (19, 19);

        // 1: a hard-edged diagonal reflection and a soft top sheen.
        realism::linear (g, 59.78f, -19.42f, 118.22f, 160.42f,
                         { { 0.0, argb (0x70ffffff) }, { 0.3, argb (0x1cffffff) },
                           { 0.3001, argb (0x00ffffff) }, { 1.0, argb (0x00ffffff) } });
        g.fillRect (local);
        realism::linear (g, 0.0f, 0.0f, 0.0f, 28.2f, { { 0.0, argb (0x17ffffff) }, { 1.0, argb (0x00ffffff) } });
        g.fillRect (local);

        // 2: the window's depth under the bezel.
        insetShadowRect (g, local, 2.0f, argb (0xde000000), 0.0f, 14.0f, 12.0f, -6.0f);
        insetShadowRect (g, local, 2.0f, argb (0xab000000), 8.0f, 0.0f, 10.0f, -6.0f);
        insetShadowRect (g, local, 2.0f, argb (0xab000000), -8.0f, 0.0f, 10.0f, -6.0f);
        insetShadowRect (g, local, 2.0f, argb (0x66000000), 0.0f, -3.0f, 4.0f, -2.0f);

        // 3: dust on the glass, the same grains in every meter.
        realism::Lcg dust (180180);
        constexpr int cells = 180;
        constexpr float pitch = 178.0f / 180.0f;
        const auto brightSpeck = juce::Colour (0xffebebeb);

        for (int row = 0; row < cells; ++row)
        {
            const auto y = static_cast<float> (row) * pitch;

            for (int column = 0; column < cells; ++column)
            {
                const auto u = dust();

                if (y > 141.0f)
                    continue;

                const auto x = static_cast<float> (column) * pitch;

                if (u > 0.9965)
                {
                    const auto alpha = (90.0 + 120.0 * dust()) / 255.0 * 0.55;
                    g.setColour (brightSpeck.withAlpha (static_cast<float> (alpha)));
                    g.fillRect (x, y, 1.0f, 1.0f);
                }
                else if (u < 0.002)
                {
                    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x21)));
                    g.fillRect (x, y, 1.0f, 1.0f);
                }
            }
        }

        // 4: a glare band.
        realism::linear (g, -9.37f, 53.15f, 187.37f, 87.85f,
                         { { 0.0, argb (0x00ffffff) }, { 0.86, argb (0x00ffffff) }, { 0.91, argb (0x26ffffff) },
                           { 0.94, argb (0x00ffffff) }, { 1.0, argb (0x00ffffff) } });
        g.fillRect (local);

        // 5: two fingerprints on the glass.
        const auto& seeds = realism::seeds4242();
        const auto place = [&g] (const realism::AlphaTex& tex, juce::Rectangle<float> box, float degrees)
        {
            const auto image = smudgeImage (tex);
            g.drawImageTransformed (image, juce::AffineTransform::scale (box.getWidth() / static_cast<float> (tex.w),
                                                                          box.getHeight() / static_cast<float> (tex.h))
                                               .translated (box.getX(), box.getY())
                                               .rotated (juce::degreesToRadians (degrees), box.getCentreX(),
                                                         box.getCentreY()));
        };
        place (seeds.fingerprints[0], { 118.0f, 62.0f, 40.0f, 48.0f }, -22.0f);
        place (seeds.fingerprints[1], { 22.0f, 20.0f, 30.0f, 36.0f }, 35.0f);
    }

    // 6: the bevel between the bezel opening and the window, lit from above.
    const juce::Point<float> o1 (14.0f, 14.0f), o2 (202.0f, 14.0f), o3 (202.0f, 165.0f), o4 (14.0f, 165.0f);
    const juce::Point<float> w1 (19.0f, 19.0f), w2 (197.0f, 19.0f), w3 (197.0f, 160.0f), w4 (19.0f, 160.0f);
    fillQuad (g, o1, o2, w2, w1, argb (0xff020202));
    fillQuad (g, o2, o3, w3, w2, argb (0xff111112));
    fillQuad (g, o3, o4, w4, w3, argb (0xff3a3a3c));
    fillQuad (g, o4, o1, w1, w4, argb (0xff0b0b0c));
}
} // namespace torva::ui
