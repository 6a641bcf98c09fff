/*
 * Paints a toggle switch, lever up or down, in fixed coordinates on an area 30 wide and 58 high,
 * centred on (15, 29). drawToggleArt paints from back to front: plate, slot, wear, the lever's
 * shadow, shaft, ball and the ball's top face. A Lever holds the few heights that depend on the
 * switch position, and the lever's painters take their places from it. One random generator is
 * handed by reference through the painters that add wear, so the order of these calls and the
 * number of values each takes decide how the marks look.
 */
#include "ui/ToggleArt.h"

#include "ui/Realism.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace torva::ui
{
namespace
{
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    juce::Colour withAlpha (juce::uint32 rgb, double alpha)
    {
        // Callers pass only red, green and blue; the top byte is filled in here, then replaced by
        // the given alpha.
        return juce::Colour (rgb | 0xff000000u).withAlpha (static_cast<float> (alpha));
    }

    float f (double v) { return static_cast<float> (v); }

    constexpr double twoPi = 6.283185307179586;

    /** One grey level of the shaft's chrome, tinted slightly blue. */
    juce::Colour chromeLevel (double level)
    {
        // The caps keep the added blue tint inside a byte: level 248 gives 248, 251, 254, and 255
        // gives plain white. The level itself must lie between 0 and 255.
        const auto v = static_cast<int> (std::lround (level));
        return juce::Colour (static_cast<juce::uint8> (v), static_cast<juce::uint8> (std::min (v, 252) + 3),
                             static_cast<juce::uint8> (std::min (v, 249) + 6));
    }

    /** An elliptical arc about (cx, cy), angles clockwise from 12 o'clock. */
    void strokeArc (juce::Graphics& g, double cy, double rx, double from, double to, double width, juce::Colour c)
    {
        juce::Path arc;
        // The arc is centred on the switch's axis at x = 15, and its height is 0.62 of its width,
        // the flattening of a ring seen at a slant.
        arc.addCentredArc (15.0f, f (cy), f (rx), f (0.62 * rx), 0.0f, f (from), f (to), true);
        g.setColour (c);
        g.strokePath (arc, juce::PathStrokeType (f (width)));
    }

    /** A polyline along the ellipse of the ball's top face. */
    void strokeFaceEdge (juce::Graphics& g, double t, double from, double to, double width, juce::Colour c)
    {
        // The centre and both radii repeat those of the face in paintBallFace. Change them
        // together, or the edge light comes off the face.
        const auto at = [t] (double a)
        { return juce::Point<float> (f (15.0 + 5.428 * std::sin (a)), f (t - 0.6 - 3.894 * std::cos (a))); };

        juce::Path edge;
        edge.startNewSubPath (at (from));

        // Each angle is computed from the step number, so no rounding error builds up, and the end
        // point is added separately to land exactly on it. An arc from 4.6053 to 6.5973 gets 39
        // points in between.
        for (int n = 1; from + 0.05 * n < to; ++n)
            edge.lineTo (at (from + 0.05 * n));

        edge.lineTo (at (to));
        g.setColour (c);
        g.strokePath (edge, juce::PathStrokeType (f (width)));
    }

    /** Where the lever stands: its pivot, the top of the ball and the end
        of the shaft, all in y, for the lever up (on) or down (off). */
    struct Lever
    {
        // On gives pivot 30, top 12.2 and end 15.8; off gives 28, 45.8 and 42.2, the mirror image
        // about y = 29. In both cases the shaft ends 3.6 short of top, on the pivot's side.
        explicit Lever (bool on)
            : direction (on ? 1.0 : -1.0),
              pivot (29.0 + direction),
              top (on ? 12.2 : 45.8),
              end (top + 3.6 * direction)
        {
        }

        // The order matters: members are initialised as declared here, and pivot, top and end use
        // direction, while end also uses top.
        double direction, pivot, top, end;
    };

    /** Mounting plate, its face and the light caught by its rim. */
    void paintMountingPlate (juce::Graphics& g)
    {
        juce::Path plate;
        plate.addRoundedRectangle (4.5f, 8.0f, 21.0f, 42.0f, 10.5f);
        outerShadow (g, plate, argb (0xc0000000), 1.2f, 2.6f, 5.0f);
        g.setColour (argb (0xff0a0a0b));
        g.fillPath (plate);

        juce::Path face;
        // The face is as tall as the plate but 2 pixels narrower on each side, so the darker plate
        // shows only along the flanks and round the ends.
        face.addRoundedRectangle (6.5f, 8.0f, 17.0f, 42.0f, 8.5f);
        realism::linear (g, 0.0f, 8.0f, 0.0f, 50.0f,
                         { { 0.0, argb (0xff2c2e31) }, { 0.15, argb (0xff131416) },
                           { 0.85, argb (0xff0c0c0d) }, { 1.0, argb (0xff202124) } });
        g.fillPath (face);

        juce::Path rim;
        // Inset by half a pixel so that the 0.8 stroke stays within the face. Its gradient runs
        // diagonally, brightest at the upper left where the light comes from.
        rim.addRoundedRectangle (7.0f, 8.5f, 16.0f, 41.0f, 8.0f);
        realism::linear (g, 7.0f, 8.0f, 23.0f, 50.0f,
                         { { 0.0, argb (0x60ffffff) }, { 0.35, argb (0x1effffff) },
                           { 0.7, argb (0x08ffffff) }, { 1.0, argb (0x2affffff) } });
        g.strokePath (rim, juce::PathStrokeType (0.8f));
    }

    /** The slot, with the reflections of the lever's collar on its walls. */
    void paintSlot (juce::Graphics& g)
    {
        juce::Path slot;
        slot.addRoundedRectangle (9.3f, 11.0f, 11.4f, 36.0f, 5.7f);
        realism::linear (g, 0.0f, 10.0f, 0.0f, 48.0f,
                         { { 0.0, argb (0xff010101) }, { 0.5, argb (0xff050506) }, { 1.0, argb (0xff0e0f10) } });
        g.fillPath (slot);

        juce::Graphics::ScopedSaveState saved (g);
        // Keeps the arcs and the sheen below inside the slot; both are drawn without regard to its
        // rounded ends.
        g.reduceClipRegion (slot);

        // Each set has three arcs that get smaller, thinner and fainter towards the middle of the
        // slot. Upper and lower heights mirror each other about y = 29, as 18.6 and 39.4 do.
        const double radii[] { 5.2, 4.8, 4.4 };
        const double widths[] { 1.5, 1.2, 1.0 };
        const double upperY[] { 18.6, 21.8, 24.6 };
        // The element type selects the withAlpha overload that takes 0 to 255; the float overload
        // expects 0 to 1.
        const juce::uint8 upperAlpha[] { 0x3c, 0x22, 0x10 };
        const double lowerY[] { 39.4, 36.2, 33.4 };
        const juce::uint8 lowerAlpha[] { 0x44, 0x26, 0x10 };

        for (int i = 0; i < 3; ++i)
        {
            // Measured clockwise from 12 o'clock, the upper arcs run from about 284 degrees over
            // the top to 76, and the lower ones from 104 through the bottom to 256.
            strokeArc (g, upperY[i], radii[i], 4.9637, 7.6027, widths[i], juce::Colours::white.withAlpha (upperAlpha[i]));
            strokeArc (g, lowerY[i], radii[i], 1.8221, 4.4611, widths[i], juce::Colours::white.withAlpha (lowerAlpha[i]));
        }

        // A faint vertical sheen close to the left wall, strongest at x = 11.16 and gone by 12.6.
        realism::linear (g, 9.0f, 0.0f, 21.0f, 0.0f,
                         { { 0.0, argb (0x00ffffff) }, { 0.18, argb (0x10ffffff) },
                           { 0.3, argb (0x00ffffff) }, { 1.0, argb (0x00ffffff) } });
        g.fillRect (9.0f, 10.0f, 12.0f, 38.0f);
    }

    /** Wear on the plate: fine scratches round the slot and dull specks. */
    void paintPlateWear (juce::Graphics& g, realism::Lcg& random)
    {
        for (int i = 0; i < 7; ++i)
        {
            // No statement here or in the other wear painters takes more than one random value.
            // C++ leaves the order of calls within an expression open, so merging two could change
            // the art between compilers.
            const auto a = twoPi * random();
            const auto x = 15.0 + (10.0 + 0.4 * random()) * std::cos (a);
            // The scratches start on a narrow elliptical band round the slot, about 10 by 20
            // pixels in half axes, instead of being scattered over the plate.
            const auto y = 29.0 + (0.96 + 0.04 * random()) * 20.5 * std::sin (a);
            g.setColour (withAlpha (0xc8cdd2, 0.10 + 0.14 * random()));
            const auto ex = x + (random() - 0.5) * 2.2;
            const auto ey = y + (random() - 0.5) * 1.2;
            g.drawLine (f (x), f (y), f (ex), f (ey), 0.25f);
        }

        for (int i = 0; i < 10; ++i)
        {
            // The colour's value is taken before the position here, unlike in the loop above.
            // Swapping them changes every later mark.
            g.setColour (withAlpha (0xa0a5aa, 0.05 + 0.08 * random()));
            const auto cx = 6.0 + 18.0 * random();
            const auto cy = 10.0 + 38.0 * random();
            const auto r = 0.2 + 0.25 * random();
            g.fillEllipse (f (cx - r), f (cy - r), f (2.0 * r), f (2.0 * r));
        }
    }

    /** The tapered shaft outline, 25 points down each side. */
    juce::Path shaftOutline (const Lever& lever)
    {
        juce::Path shaft;
        for (int j = 0; j < 25; ++j)
        {
            const auto s = j / 24.0;
            // The half width shrinks evenly from 3.3 at the pivot to 2.5 at the end of the shaft.
            const auto p = juce::Point<float> (f (15.0 - (3.3 - 0.8 * s)), f (lever.pivot + (lever.end - lever.pivot) * s));
            if (j == 0)
                shaft.startNewSubPath (p);
            else
                shaft.lineTo (p);
        }
        // The right side is walked backwards, from the end to the pivot, so the outline goes once
        // round the shaft without crossing itself.
        for (int j = 24; j >= 0; --j)
        {
            const auto s = j / 24.0;
            shaft.lineTo (f (15.0 + (3.3 - 0.8 * s)), f (lever.pivot + (lever.end - lever.pivot) * s));
        }
        shaft.closeSubPath();
        return shaft;
    }

    /** The lever's shadow on the plate. */
    void paintLeverShadow (juce::Graphics& g, const juce::Path& shaft, const Lever& lever)
    {
        juce::Path leverShadow (shaft);
        leverShadow.applyTransform (juce::AffineTransform::translation (1.4f, 2.6f));
        // The ball's shadow is added after the shift, with its offset already in its centre; added
        // earlier it would be moved twice.
        leverShadow.addEllipse (f (16.5 - 5.9), f (lever.top + 2.8 - 5.9), f (11.8), f (11.8));
        outerShadow (g, leverShadow, argb (0xb8000000), 0.0f, 0.0f, 2.5f);
        g.setColour (argb (0xb8000000));
        // The solid fill over the blurred copy gives the shadow a dark core, leaving only its
        // fringe soft.
        g.fillPath (leverShadow);
    }

    /** The shaft body in 64 bands, darker near the pivot. */
    void paintShaftBody (juce::Graphics& g, const Lever& lever)
    {
        // Positions run across the shaft from left to right edge, and each has its grey level at
        // the same index. The loop below takes 8 of both, so the tables and that number change
        // together.
        constexpr double positions[] { 0.0, 0.14, 0.30, 0.42, 0.60, 0.78, 0.92, 1.0 };
        constexpr double levels[] { 52, 140, 248, 216, 118, 58, 140, 66 };
        const auto pivot = lever.pivot;
        const auto e = lever.end;

        for (int i = 0; i < 64; ++i)
        {
            const auto y0 = pivot + (e - pivot) * (i / 64.0);
            const auto y1 = pivot + (e - pivot) * ((i + 1) / 64.0);
            const auto middle = (i + 0.5) / 64.0;
            const auto hw = 3.3 - 0.8 * middle;
            // Brightness climbs from a quarter at the pivot to full at band 44. The brightest
            // level, 248, is therefore 62 in the first band.
            const auto k = std::min (1.0, 0.25 + 1.1 * i / 64.0);

            juce::ColourGradient band;
            band.isRadial = false;
            band.point1 = { f (15.0 - hw), 0.0f };
            band.point2 = { f (15.0 + hw), 0.0f };
            for (int s = 0; s < 8; ++s)
                band.addColour (positions[s], chromeLevel (levels[s] * k));

            g.setGradientFill (band);
            // With the lever up the bands run upwards, so the smaller y has to be picked as the
            // top. The extra 0.1 overlaps neighbours, each only about 0.22 high, to hide seams
            // between them.
            g.fillRect (juce::Rectangle<float> (f (15.0 - hw), f (std::min (y0, y1)), f (2.0 * hw),
                                                f (std::abs (y1 - y0) + 0.1)));
        }
    }

    /** A dark ring round the shaft and fine streaks along it. */
    void paintShaftMarks (juce::Graphics& g, const juce::Path& shaft, const Lever& lever, realism::Lcg& random)
    {
        const auto pivot = lever.pivot;
        const auto e = lever.end;

        juce::Graphics::ScopedSaveState saved (g);
        // The outline limits both the ring and the streaks, which is why the ring can be painted
        // with a rectangle over the whole area.
        g.reduceClipRegion (shaft);
        // The dark ring peaks 55 percent of the way from pivot to end and fades out by 45 and 65
        // percent. Running the gradient between these two points makes it follow the lever in
        // either position.
        realism::linear (g, 0.0f, f (pivot), 0.0f, f (e),
                         { { 0.0, argb (0x00000000) }, { 0.45, argb (0x00000000) }, { 0.55, argb (0x40000000) },
                           { 0.65, argb (0x00000000) }, { 1.0, argb (0x00000000) } });
        g.fillRect (0.0f, 0.0f, 30.0f, 58.0f);

        for (int i = 0; i < 5; ++i)
        {
            const auto y1 = pivot + (e - pivot) * (0.3 + 0.65 * random());
            const auto rgb = random() < 0.5 ? 0xffffffu : 0x000000u;
            g.setColour (withAlpha (rgb, 0.18 + 0.2 * random()));
            // A streak starts in the left half of the shaft and ends in the right half, with
            // little change in height.
            const auto x0 = 12.5 + 2.0 * random();
            const auto x1 = 15.0 + 2.5 * random();
            const auto yEnd = y1 + 1.4 * (random() - 0.5);
            g.drawLine (f (x0), f (y1), f (x1), f (yEnd), 0.18f);
        }
    }

    /** The ball end. */
    void paintBall (juce::Graphics& g, const Lever& lever)
    {
        realism::linear (g, 9.1f, 0.0f, 20.9f, 0.0f,
                         { { 0.0, argb (0xff3d4246) }, { 0.18, argb (0xff9ea5aa) }, { 0.34, argb (0xffeef1f3) },
                           { 0.55, argb (0xff8d9499) }, { 0.8, argb (0xff3a3f43) }, { 1.0, argb (0xff80878c) } });
        // The ball's centre lies 1.7 below that of the face painted over it, so a crescent of
        // about 2.4 pixels stays visible under the face, with the lever up or down.
        g.fillEllipse (f (15.0 - 5.9), f (lever.top + 1.1 - 4.602), f (11.8), f (9.204));
    }

    /** The ball's turned top face with its rings, scratches and pits. */
    void paintBallFace (juce::Graphics& g, const Lever& lever, realism::Lcg& random)
    {
        constexpr double faceRx = 5.428, faceRy = 3.894;
        const auto t = lever.top;
        const auto faceCy = t - 0.6;
        juce::Path top;
        top.addEllipse (f (15.0 - faceRx), f (faceCy - faceRy), f (2.0 * faceRx), f (2.0 * faceRy));
        // The bright spot is left of and above the face's centre, in keeping with the light on the
        // plate's rim.
        fillRadial (g, top, { 13.2f, f (t - 2.0) }, 7.728f,
                    { { 0.0, juce::Colours::white }, { 0.35, argb (0xffeceff1) },
                      { 0.7, argb (0xffb9bfc3) }, { 1.0, argb (0xff8a9195) } });

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (top);

        for (int n = 0;; ++n)
        {
            const auto r = 0.8 + 0.55 * n;
            // The small tolerance keeps a ring that falls exactly on the edge. With these numbers
            // nine rings are drawn, from 0.8 to 5.2.
            if (r > faceRx + 1.0e-9)
                break;

            const auto ry = r * faceRy / faceRx;
            // The step of 0.55 is half of 1.1, so the remainder alternates between about 0.8 and
            // 0.25 and the rings turn light and dark by turns.
            g.setColour (argb (std::fmod (r, 1.1) > 0.55 ? 0x38ffffff : 0x385a6064));
            g.drawEllipse (f (15.0 - r), f (faceCy - ry), f (2.0 * r), f (2.0 * ry), 0.14f);
        }

        for (int i = 0; i < 4; ++i)
        {
            // Scratches start within 70 percent of the face's half axes; the clip cuts off any
            // that run over the edge.
            const auto x = 15.0 + (random() - 0.5) * faceRx * 1.4;
            const auto y = faceCy + (random() - 0.5) * faceRy * 1.4;
            g.setColour (withAlpha (0x282c30, 0.25 + 0.2 * random()));
            const auto ex = x + (random() - 0.5) * 2.4;
            const auto ey = y + (random() - 0.5) * 1.4;
            g.drawLine (f (x), f (y), f (ex), f (ey), 0.16f);
        }

        for (int i = 0; i < 4; ++i)
        {
            g.setColour (withAlpha (0x32363a, 0.25 + 0.25 * random()));
            const auto x = 15.0 + (random() - 0.5) * faceRx * 1.4;
            const auto y = faceCy + (random() - 0.5) * faceRy * 1.3;
            const auto r = 0.16 + 0.16 * random();
            g.fillEllipse (f (x - r), f (y - r), f (2.0 * r), f (2.0 * r));
        }
    }
} // namespace

void drawToggleArt (juce::Graphics& g, bool on)
{
    const Lever lever (on);

    paintMountingPlate (g);
    paintSlot (g);

    // One generator feeds every random value from here on, in drawing order,
    // so the art is the same in every render.
    realism::Lcg random (7);
    paintPlateWear (g, random);

    const auto shaft = shaftOutline (lever);
    // The shadow has to follow the plate, slot and wear it falls on and precede the shaft, which
    // would otherwise be darkened by it.
    paintLeverShadow (g, shaft, lever);
    paintShaftBody (g, lever);
    paintShaftMarks (g, shaft, lever, random);
    paintBall (g, lever);
    paintBallFace (g, lever, random);

    // Light on the upper left of the face's edge, shadow below.
    strokeFaceEdge (g, lever.top, 4.6053, 6.5973, 0.35, argb (0x90ffffff));
    // This arc runs clockwise from about 102 to 252 degrees, along the bottom; the light one goes
    // from 264 over the top to 18. Both are stroked after paintBallFace has released its clip, so
    // their outer half is not cut off.
    strokeFaceEdge (g, lever.top, 1.7779, 4.3982, 0.30, argb (0x702a2e31));
}
} // namespace torva::ui
