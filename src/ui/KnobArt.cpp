/*
 * Computes a knob cap as a picture, pixel by pixel, and draws the pointer separately as a vector
 * shape. capLighting reduces a light position to a few rounded numbers; renderCap hands them to
 * one CapShader, which draws its random Material from the seed once and then shades every pixel
 * from it. Layers build up in a fixed order: cast shadow, skirt, cap, era grading, fingerprint.
 * Cap and skirt are shaded in units of the cap radius around the centre, shadows and print in
 * picture pixels. Colours run 0..255 until renderCap divides them for grading.
 */
#include "ui/KnobArt.h"

#include "ui/Realism.h"
#include "ui/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace torva::ui::knobart
{
namespace
{
    // The virtual light in the coordinates of lightPos. With y growing downwards, -70 puts it
    // above the origin.
    constexpr double lightX = 330.0;
    constexpr double lightY = -70.0;

    // Eases from 0 to 1 with a flat slope at both ends: 0.25 gives 0.15625. The clamp lets callers
    // pass distances far outside the range.
    double smoothstep (double t) noexcept
    {
        const auto u = std::clamp (t, 0.0, 1.0);
        return u * u * (3.0 - 2.0 * u);
    }

    /** Wraps an index into 0..n-1, also for negative values. */
    std::size_t wrapIndex (double position, int n) noexcept
    {
        // Floor keeps cell 0 from taking in -1..0 as well, which truncation would do.
        auto i = static_cast<long long> (std::floor (position)) % n;

        // The remainder keeps the sign of its left side: -1 with n = 1440 stays -1 and becomes
        // 1439 here.
        if (i < 0)
            i += n;

        return static_cast<std::size_t> (i);
    }

    juce::String realText (double v)
    {
        // %g keeps six significant digits and drops trailing zeros, so a float 0.3 widened to
        // double still prints as "0.3" without its rounding noise.
        char buffer[48];
        std::snprintf (buffer, sizeof (buffer), "%g", v);
        return juce::String (buffer);
    }

    //==============================================================================
    // Colour-matrix filters, each result clamped to 0..1.
    using Rgb = std::array<double, 3>;
    using Matrix = std::array<std::array<double, 3>, 3>;

    Rgb apply (const Matrix& m, const Rgb& c) noexcept
    {
        // Clamping after each filter discards what overshoots, so chained filters can't be merged
        // into one matrix or swapped without changing colours.
        Rgb out {};

        for (std::size_t row = 0; row < 3; ++row)
            out[row] = std::clamp (m[row][0] * c[0] + m[row][1] * c[1] + m[row][2] * c[2], 0.0, 1.0);

        return out;
    }

    Rgb sepia (const Rgb& c, double amount) noexcept
    {
        // Blends linearly between the identity matrix (amount 0, where 0.393 + 0.607 = 1 and 0.769
        // - 0.769 = 0) and the full brown tone (amount 1).
        const auto k = 1.0 - amount;
        return apply ({ { { 0.393 + 0.607 * k, 0.769 - 0.769 * k, 0.189 - 0.189 * k },
                          { 0.349 - 0.349 * k, 0.686 + 0.314 * k, 0.168 - 0.168 * k },
                          { 0.272 - 0.272 * k, 0.534 - 0.534 * k, 0.131 + 0.869 * k } } },
                      c);
    }

    Rgb saturate (const Rgb& c, double s) noexcept
    {
        // Every row sums to 1, so greys pass unchanged. s = 1 is the identity; s = 0 makes all
        // three rows equal, giving a plain grey.
        return apply ({ { { 0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s },
                          { 0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s },
                          { 0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s } } },
                      c);
    }

    Rgb hueRotate (const Rgb& c, double degrees) noexcept
    {
        // The sine and cosine weights of each row cancel out for equal channels, so a grey has no
        // hue to turn and comes back as it was.
        const auto a = degrees * juce::MathConstants<double>::pi / 180.0;
        const auto cs = std::cos (a);
        const auto sn = std::sin (a);
        return apply ({ { { 0.213 + cs * 0.787 - sn * 0.213, 0.715 - cs * 0.715 - sn * 0.715,
                            0.072 - cs * 0.072 + sn * 0.928 },
                          { 0.213 - cs * 0.213 + sn * 0.143, 0.715 + cs * 0.285 + sn * 0.140,
                            0.072 - cs * 0.072 - sn * 0.283 },
                          { 0.213 - cs * 0.213 - sn * 0.787, 0.715 - cs * 0.715 + sn * 0.715,
                            0.072 + cs * 0.928 + sn * 0.072 } } },
                      c);
    }

    Rgb brightness (const Rgb& c, double amount) noexcept
    {
        return { std::clamp (c[0] * amount, 0.0, 1.0), std::clamp (c[1] * amount, 0.0, 1.0),
                 std::clamp (c[2] * amount, 0.0, 1.0) };
    }

    Rgb contrast (const Rgb& c, double amount) noexcept
    {
        // Pivots on mid grey: with 0.94, black rises to 0.03 and white drops to 0.97.
        Rgb out {};

        for (std::size_t i = 0; i < 3; ++i)
            out[i] = std::clamp ((c[i] - 0.5) * amount + 0.5, 0.0, 1.0);

        return out;
    }

    Rgb grade (int era, Rgb c) noexcept
    {
        // The innermost call runs first. In era 0 the sepia step has to precede the hue rotation,
        // because it gives the nearly grey metal the tint that the rotation then turns. Era 1
        // falls to the default and stays ungraded.
        switch (era)
        {
            case 0:
                return brightness (saturate (hueRotate (sepia (c, 0.28), 172.0), 1.25), 1.03);
            case 2:
                return contrast (brightness (saturate (sepia (c, 0.16), 0.9), 0.95), 0.94);
            case 3:
                return brightness (saturate (sepia (c, 0.22), 1.05), 0.98);
            default:
                return c;
        }
    }

    //==============================================================================
    /** The random material of one cap, drawn in a fixed order from one
        generator so that a knob's marks depend on its seed alone. */
    struct Material
    {
        // Positions, widths and offsets are in cap radii, angles and the scratch length in
        // radians.
        struct Scratch { double rho, alpha, length, strength; };
        struct Blotch { double x, y, width, amplitude; };
        struct Hairline { double sinG, cosG, offset, amplitude; };

        std::vector<double> ring = std::vector<double> (2048);
        std::vector<double> ang = std::vector<double> (1440);
        std::array<Scratch, 70> scratches {};
        std::array<Blotch, 5> blotches {};
        std::array<Hairline, 7> hairlines {};
        double sheenCentre = 0.0;
        double sheenHalfWidth = 1.0;

        explicit Material (std::int64_t seed)
        {
            // Any draw added, removed or moved below shifts all the later ones and so changes the
            // look of every knob.
            realism::Lcg g (seed);

            for (auto& r : ring)
                r = g() - 0.5;

            for (auto& a : ang)
                a = g() - 0.5;

            for (auto& s : scratches)
            {
                // Separate declarators are evaluated left to right, which pins the order of the
                // draws; as arguments of one function call their order would be unspecified.
                const auto u1 = g(), u2 = g(), u3 = g(), u4 = g();
                s = { 0.93 * u1, 6.283 * u2, 0.25 * u3 + 0.05, 0.5 * u4 + 0.2 };
            }

            for (auto& b : blotches)
            {
                const auto u1 = g(), u2 = g(), u3 = g(), u4 = g();
                // A polar draw: direction, then distance up to 0.8 radii for draws in 0..1.
                // Distance is spread evenly, so blotches gather towards the centre.
                const auto beta = 6.283 * u1;
                const auto delta = 0.8 * u2;
                b = { delta * std::cos (beta), delta * std::sin (beta), 0.3 * u3 + 0.18, 0.5 * u4 + 0.5 };
            }

            for (auto& h : hairlines)
            {
                const auto u1 = g(), u2 = g(), u3 = g();
                // Half a turn covers every line direction, since the offset below takes both
                // signs.
                const auto gamma = 3.1416 * u1;
                h = { std::sin (gamma), std::cos (gamma), 1.4 * (u2 - 0.5), 0.18 * (0.7 * u3 + 0.3) };
            }

            const auto u1 = g(), u2 = g();
            sheenCentre = 6.283 * u1;
            // The 0.6 keeps the half width above zero for draws from 0 up; rimLight divides by it.
            sheenHalfWidth = 1.2 * u2 + 0.6;

            // Lathe rings: each ring leans on its inner neighbour.
            for (std::size_t i = 1; i < ring.size(); ++i)
                ring[i] = 0.45 * ring[i - 1] + 0.55 * ring[i];

            // Brushed streaks: forty in-place passes around the circle.
            const auto n = ang.size();
            // The weights 1, 2, 1 over 4 keep the level while smoothing. Neighbours wrap around,
            // so no seam shows where the circle closes, and adding n before subtracting 1 avoids
            // unsigned underflow at i = 0. The left neighbour is already this pass's value, so
            // working from a copy would give different streaks.
            for (int pass = 0; pass < 40; ++pass)
                for (std::size_t i = 0; i < n; ++i)
                    ang[i] = (ang[(i + n - 1) % n] + 2.0 * ang[i] + ang[(i + 1) % n]) / 4.0;
        }
    };

    struct ShadowDisc
    {
        // All lengths are picture pixels; the alpha is flat at peak out to inner, then falls in a
        // straight line to 0 at outer.
        double cx, cy, inner, outer, peak;

        double alphaAt (double px, double py) const noexcept
        {
            const auto d = std::hypot (px - cx, py - cy);

            if (d <= inner)
                return peak;

            if (d >= outer)
                return 0.0;

            // The two returns above leave d strictly between the radii, so the divisor can't be
            // zero. With inner 98 and outer 113, d = 105.5 gives half of peak.
            return peak * (1.0 - (d - inner) / (outer - inner));
        }
    };

    /** Where the fingerprint sits on the face, in image pixels. */
    struct PrintBox
    {
        // Null means no print. The box then has no size either, so sample must not be called;
        // fingerprint tests this pointer first.
        const realism::AlphaTex* tex = nullptr;
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0;

        double sample (double px, double py) const noexcept
        {
            const auto bx = (px - x) / w;
            const auto by = (py - y) / h;

            if (bx < 0.0 || by < 0.0 || bx >= 1.0 || by >= 1.0)
                return 0.0;

            // Texel centres lie at half positions, hence the shift: the middle of the first texel
            // maps to 0 and takes its full weight there.
            const auto sx = bx * tex->w - 0.5;
            const auto sy = by * tex->h - 0.5;
            const auto x0 = std::floor (sx);
            const auto y0 = std::floor (sy);
            const auto fx = std::clamp (sx - x0, 0.0, 1.0);
            const auto fy = std::clamp (sy - y0, 0.0, 1.0);
            // At the border one of the two neighbours lies outside. Clamping repeats the edge
            // texel: bx = 0 gives x0 = -1, and both columns become 0.
            const auto clampX = [this] (double v) { return std::clamp (static_cast<int> (v), 0, tex->w - 1); };
            const auto clampY = [this] (double v) { return std::clamp (static_cast<int> (v), 0, tex->h - 1); };
            const auto ix0 = clampX (x0), ix1 = clampX (x0 + 1.0);
            const auto iy0 = clampY (y0), iy1 = clampY (y0 + 1.0);
            const auto top = static_cast<double> (tex->at (ix0, iy0)) * (1.0 - fx) + static_cast<double> (tex->at (ix1, iy0)) * fx;
            const auto bottom = static_cast<double> (tex->at (ix0, iy1)) * (1.0 - fx) + static_cast<double> (tex->at (ix1, iy1)) * fx;
            return top * (1.0 - fy) + bottom * fy;
        }
    };

    PrintBox printBox (int knobId, double c, double rp)
    {
        if (knobId != 0 && knobId != 1)
            return {};

        const auto& print = realism::seeds4242().fingerprints[knobId == 0 ? 2u : 3u];

        // An empty texture counts as no print, which also keeps the upper bounds w - 1 and h - 1
        // in sample from going negative.
        if (print.w <= 0 || print.h <= 0)
            return {};

        // The side of a square around the centre; half of it, 0.72 rp, is also the radius at which
        // fingerprint cuts the print off.
        const auto face = 1.44 * rp;
        const auto w = (0.46 + 0.06 * knobId) * face;
        const auto h = (0.54 + 0.06 * knobId) * face;
        // OUTPUT's print sits right of centre and high, INPUT's left and low.
        const auto fx = knobId == 0 ? 0.64 : 0.3;
        const auto fy = knobId == 0 ? 0.34 : 0.7;
        const auto left = c - face / 2.0;
        // The fractions share out the spare room, so the box stays inside the square. For knob 0
        // with rp = 100 the face is 144 and the print 66.24 wide; it starts 22.2 pixels left of
        // the centre and its middle lies 10.9 right of it.
        return { &print, left + fx * (face - w), left + fy * (face - h), w, h };
    }

    /** Everything the pixels of one cap share: its size, its light and its
        random material. Each step below shades one layer at one pixel. */
    struct CapShader
    {
        CapShader (double pixelRadius, double centre, const CapLighting& lighting, int knobId)
            : rp (pixelRadius),
              c (centre),
              m (lighting.seed),
              L (static_cast<double> (lighting.angle)),
              cosL (std::cos (L)),
              sinL (std::sin (L)),
              shade (static_cast<double> (lighting.shade)),
              gloss (static_cast<double> (lighting.gloss)),
              // Shadows fall away from the light.
              discs { disc (shade, 0.8, 1.07 + shade, 0.72), disc (0.12, 0.98, 1.13, 0.85),
                      disc (0.45 * shade, 0.97, 1.1, 0.9) },
              // The skirt shows as a dark crescent on the side away from the light.
              ox (-0.45 * shade * cosL),
              oy (-0.45 * shade * sinL),
              print (printBox (knobId, c, rp))
        {
        }

        ShadowDisc disc (double k, double inner, double outer, double peak) const noexcept
        {
            // k is how far the disc slides from the cap centre, in radii; the minus signs point it
            // away from the light.
            return ShadowDisc { c - cosL * rp * k, c - sinL * rp * k, inner * rp, outer * rp, peak };
        }

        /** Coverage of a disc of radius 1 at radius r, antialiased over two pixels. */
        double coverage (double r) const noexcept { return 1.0 - smoothstep ((r - (1.0 - 1.0 / rp)) / (2.0 / rp)); }

        /** The cast shadows combined, as an alpha. */
        double shadowAt (double px, double py) const noexcept
        {
            // Multiplies what each shadow lets through, so overlaps deepen without passing 1:
            // peaks of 0.72 and 0.85 give 1 - 0.28 × 0.15 = 0.958.
            double sh = 1.0;
            for (const auto& d : discs)
                sh *= 1.0 - d.alphaAt (px, py);
            return 1.0 - sh;
        }

        /** Under-layer: the ribbed skirt over the shadow. */
        void skirt (double x, double y, double r1, Rgb& colour, double& alpha) const noexcept
        {
            // Measured from the skirt's own shifted centre, while r1 stays the distance from the
            // cap's centre.
            const auto r2 = std::hypot (x - ox, y - oy);
            const auto cb = coverage (r2);

            if (! (cb > 0.0))
                return;

            const auto theta2 = std::atan2 (y - oy, x - ox);
            // A whole number of waves per turn, 150, makes the ribs meet where atan2 jumps from pi
            // to -pi.
            const auto ribs = 0.5 * std::sin (150.0 * theta2) + 0.5;
            // Adding about half a turn puts the maximum on the side facing away from the light.
            const auto k = 0.5 * std::cos (theta2 - L - 3.14) + 0.5;
            // A glow hugging the cap: 1 at its edge, 0 from 1.14 radii outwards.
            const auto e = 1.0 - smoothstep ((r1 - 1.0) / 0.14);
            const auto grey = 10.0 * e * k + 16.0 * k + 9.0 * ribs + 6.0;
            // Only black shadow lies below, so scaling by coverage is already the whole blend. The
            // grey runs from 6 to 41.
            colour = { cb * grey, cb * (grey + 1.0), cb * (grey + 2.0) };
            alpha = alpha + cb * (1.0 - alpha);
        }

        /** The knurled rim: lit towards the light, ribbed, with a dull patch. */
        double rimLight (double theta) const noexcept
        {
            // The shortest angular distance to the sheen centre, folded into half a turn. The
            // added 9.425, three half turns, keeps the sum from going negative for a centre within
            // 0..6.283, as fmod would pass the sign on. The light drops to 0.72 at the centre and
            // recovers fully at the half width.
            const auto sheenDelta = std::abs (std::fmod (theta - m.sheenCentre + 9.425, 6.283) - 3.1416);
            const auto sheen = sheenDelta < m.sheenHalfWidth ? 1.0 - 0.28 * (1.0 - sheenDelta / m.sheenHalfWidth) : 1.0;
            // Cutting negative sines to 0 keeps the square root valid and leaves half of each of
            // the 110 ribs at the floor of 0.45.
            return (((0.45 * std::cos (theta - L) + 0.55) * 0.55 + 0.55)
                        * (0.55 * std::sqrt (std::max (std::sin (110.0 * theta), 0.0)) + 0.45)
                    + 0.05)
                 * sheen;
        }

        /** The narrow bevel between rim and face. */
        double bevelLight (double theta) const noexcept { return (0.5 * std::cos (theta - L) + 0.5) * 0.45 + 0.55; }

        /** The brushed face: lathe rings, streaks, blotches, hairlines, a
            bright centre, a darker edge and scratches; factor gets the
            face's tint. */
        double faceLight (double x, double y, double r1, double theta, Rgb& factor) const noexcept
        {
            // Measuring from the light makes the highlights turn with it. The even powers give a
            // pair of opposite highlights: the base is about 1.04 along the light's axis and 0.38
            // across it. The last term adds a fainter pair 1.1 radians away.
            const auto phi = theta - L;
            const auto q = std::cos (phi);
            const auto q2 = q * q;
            auto v = 0.36 * q2 + 0.34 + 0.34 * std::pow (std::abs (q), 8.0)
                   + 0.07 * std::pow (std::abs (std::cos (phi - 1.1)), 4.0);
            // Stepping 1.7 entries per picture pixel ties the ring spacing to the rendered size
            // rather than to the radius.
            v += m.ring[wrapIndex (r1 * rp * 1.7, 2048)] * (0.04 * q2 + 0.035);
            // Four entries per degree. Streaks drop to 0.35 of their strength near the centre,
            // where they all converge.
            v += m.ang[wrapIndex ((theta + 3.1416) / 6.2832 * 1440.0, 1440)] * 0.75
               * (0.65 * smoothstep ((r1 - 0.05) / 0.35) + 0.35);

            double blot = 0.0;
            for (const auto& b : m.blotches)
            {
                // Beyond two widths the bell curve is below 0.02, so the exponential is skipped.
                const auto qq = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.width * b.width);
                if (qq < 4.0)
                    blot += b.amplitude * std::exp (-qq);
            }
            // Overlapping blotches saturate at 1. A full blotch flattens the metal: 1.0 falls to
            // 0.87 while 0.2 rises to 0.23.
            const auto bb = std::min (blot, 1.0);
            v = v * (1.0 - 0.2 * bb) + 0.07 * bb;

            for (const auto& h : m.hairlines)
            {
                // The perpendicular distance to the line. Dividing 1.1 by rp below fixes the reach
                // at 1.1 picture pixels whatever the cap size.
                const auto d = std::abs (x * h.sinG - y * h.cosG - h.offset);
                if (d < 1.1 / rp)
                    v += (1.0 - d * rp / 1.1) * h.amplitude * (0.65 * q2 + 0.35);
            }

            // Adds up to 0.05 within 0.12 radii of the centre, then darkens the outer face by up
            // to 10 % on the side away from the light and not at all towards it.
            v = (v + 0.05 * (1.0 - smoothstep (r1 / 0.12))) * (1.0 - 0.1 * smoothstep ((r1 - 0.55) / 0.37) * (0.5 - 0.5 * q));

            for (const auto& s : m.scratches)
            {
                const auto dr = std::abs (r1 - s.rho);
                // The inner fmod can be negative; adding a turn and folding again makes -1 into
                // 5.283. Otherwise a negative angle would pass the length test and light the wrong
                // arc.
                if (dr < 0.9 / rp && std::fmod (std::fmod (theta - s.alpha, 6.283) + 6.283, 6.283) < s.length)
                    v += (1.0 - dr * rp / 0.9) * 0.12 * s.strength * (0.6 * q2 + 0.4);
            }

            // Plain metal leans blue (1.03); a full blotch leans warm, with red at 1.02 and blue
            // at 0.99.
            factor = { 1.0 + 0.02 * bb, 1.005, 1.03 - 0.04 * bb };
            return v;
        }

        /** The cap itself over the skirt: rim, bevel or face by radius. */
        void cap (double x, double y, double r1, Rgb& colour, double& alpha) const noexcept
        {
            const auto cc = coverage (r1);

            if (! (cc > 0.0))
                return;

            const auto theta = std::atan2 (y, x);
            // The tint for rim and bevel; faceLight overwrites it.
            Rgb factor { 1.0, 1.012, 1.03 };
            auto v = r1 > 0.968 ? rimLight (theta) : r1 > 0.945 ? bevelLight (theta) : faceLight (x, y, r1, theta, factor);

            v *= gloss;
            // Maps 0 to 18 and 1 to 250. Values up to 1.08 reach 268.6, which the per-channel
            // limit below cuts to 255, so strong highlights burn out to white.
            const auto grey = v < 0.0 ? 18.0 : std::min (1.08, v) * 232.0 + 18.0;

            for (std::size_t ch = 0; ch < 3; ++ch)
                colour[ch] = std::min (255.0, grey * factor[ch]) * cc + colour[ch] * (1.0 - cc);

            alpha = alpha + cc * (1.0 - alpha);
        }

        /** The fingerprint on the face, as a pale film over the graded colour. */
        void fingerprint (double px, double py, Rgb& graded) const noexcept
        {
            if (print.tex == nullptr || ! (std::hypot (px - c, py - c) <= 0.72 * rp))
                return;

            const auto p = 0.85 * print.sample (px, py);

            // Moves each channel towards white by a share of its remaining distance, so it can't
            // pass 1: 0.5 with p = 0.5 becomes about 0.73.
            if (p > 0.0)
                for (auto& ch : graded)
                    ch += (1.0 - ch) * p * 0.92157;
        }

        /** The pixel's colour before grading, and its alpha. */
        Rgb shadeAt (double px, double py, double& alpha) const noexcept
        {
            const auto x = (px - c) / rp;
            const auto y = (py - c) / rp;
            const auto r1 = std::hypot (x, y);
            const auto r2 = std::hypot (x - ox, y - oy);

            Rgb colour { 0.0, 0.0, 0.0 };
            // Colour stays black here, so a pixel with shadow alone needs nothing but this alpha.
            alpha = shadowAt (px, py);

            // Pixels clear of both discs skip the costly layers.
            if (r1 <= 1.03 || r2 <= 1.03)
            {
                // The skirt assigns the colour outright while the cap blends over what it finds,
                // so the skirt has to come first.
                skirt (x, y, r1, colour, alpha);
                cap (x, y, r1, colour, alpha);
            }

            return colour;
        }

        // Members initialise in this order, whatever the constructor lists. disc() reads rp, c,
        // cosL and sinL, so these must stay above discs; ox, oy and print depend on earlier
        // members too.
        const double rp, c;
        const Material m;
        const double L, cosL, sinL, shade, gloss;
        const std::array<ShadowDisc, 3> discs;
        const double ox, oy;
        const PrintBox print;
    };

    juce::uint8 toByte (double v) noexcept
    {
        // Rounds before clamping: 0.5 becomes 128, and values outside 0..1 end at 0 or 255 instead
        // of wrapping.
        return static_cast<juce::uint8> (std::clamp (static_cast<int> (std::lround (v * 255.0)), 0, 255));
    }
} // namespace

//==============================================================================
float renderScale (float physicalScale) noexcept
{
    // A NaN would pass through the clamp below and end up in a picture size.
    if (! std::isfinite (physicalScale))
        return 1.0f;

    // The 0.01 absorbs rounding noise just above a quarter: 1.2501 gives 1.25, not 1.5, while 1.3
    // gives 1.5.
    const auto quarter = std::ceil (4.0 * static_cast<double> (physicalScale) - 0.01) / 4.0;
    return static_cast<float> (std::clamp (quarter, 1.0, 8.0));
}

CapLighting capLighting (juce::Point<float> lightPos) noexcept
{
    const auto lx = static_cast<double> (lightPos.x);
    const auto ly = static_cast<double> (lightPos.y);

    CapLighting l;
    l.distance = std::hypot (lx - lightX, ly - lightY);
    // Positions with an equal weighted sum share a seed: (13, 0) and (0, 7) both give 92.
    l.seed = std::llround (7.0 * lx + 13.0 * ly) % 2147483000LL + 1;

    // Turns the light by up to about 0.15 radians either way, so neighbouring caps don't look
    // identical. For (100, 50) the seed is 1351 and the jitter 0.128; the direction -0.481 becomes
    // -0.353 and rounds to -0.35.
    const auto jitter = 0.3 * (static_cast<double> (l.seed % 97) / 97.0 - 0.5);
    const auto angle = std::atan2 (lightY - ly, lightX - lx) + jitter;
    l.angle = static_cast<float> (std::round (angle * 20.0) / 20.0);

    // The shadow grows with distance, from 0.26 within 80 pixels to 0.6 from 420 on; gloss stops
    // falling at 600. At 259 pixels they are 0.44 and 1.02.
    const auto shade = l.distance / 1000.0 + 0.18;
    l.shade = shade < 0.26 ? 0.26f : static_cast<float> (std::round (std::min (0.6, shade) * 50.0) / 50.0);
    l.gloss = static_cast<float> (std::round ((1.07 - std::min (l.distance / 5000.0, 0.12)) * 50.0) / 50.0);
    return l;
}

juce::String capName (float radius, const CapLighting& lighting, int knobId)
{
    // Holds what shapes a cap besides scale and era, which Knob::paint adds to its cache key. A
    // new input to renderCap has to enter the key as well, or different caps would share one
    // picture. The distance is left out because it acts only through shade and gloss.
    return "knob/" + realText (static_cast<double> (radius)) + "/" + realText (static_cast<double> (lighting.angle))
         + "/" + juce::String (static_cast<juce::int64> (lighting.seed)) + "/"
         + realText (static_cast<double> (lighting.shade)) + "/" + realText (static_cast<double> (lighting.gloss))
         + "/" + juce::String (knobId);
}

void gradeEra (int era, float& r, float& g, float& b) noexcept
{
    // Uses the same grade as renderCap, so a colour passed through here matches the cap's metal.
    const auto out = grade (era, { static_cast<double> (r), static_cast<double> (g), static_cast<double> (b) });
    r = static_cast<float> (out[0]);
    g = static_cast<float> (out[1]);
    b = static_cast<float> (out[2]);
}

juce::Image renderCap (float radius, float scale, const CapLighting& lighting, int knobId, int era)
{
    const auto rp = static_cast<double> (scale) * static_cast<double> (radius);
    // Leaves 1.9 radii on each side of the centre for the shadow: radius 20 at scale 1.5 gives rp
    // = 30 and a side of 114.
    const auto side = std::max (1, static_cast<int> (std::ceil (3.8 * rp)));

    // Created uncleared, so every path below has to write each pixel, the transparent ones
    // included.
    juce::Image image (juce::Image::ARGB, side, side, false);

    // A radius of zero or less gives one transparent pixel and never reaches the shader, which
    // divides by rp.
    if (! (rp > 0.0))
    {
        image.clear (image.getBounds());
        return image;
    }

    // Built once per picture, because its constructor generates and smooths the whole material.
    const CapShader shader (rp, side / 2.0, lighting, knobId);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int j = 0; j < side; ++j)
    {
        for (int i = 0; i < side; ++i)
        {
            // Samples at pixel centres, which keeps the grid symmetrical about side / 2.
            const auto px = i + 0.5;
            const auto py = j + 0.5;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (i, j));

            double alpha = 0.0;
            const auto colour = shader.shadeAt (px, py, alpha);

            if (! (alpha > 0.0))
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }

            auto graded = grade (era, { colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0 });
            // Applied after grading so that the film keeps its pale tone in every era.
            shader.fingerprint (px, py, graded);

            pixel->setARGB (toByte (alpha), toByte (graded[0]), toByte (graded[1]), toByte (graded[2]));
            // setARGB stores the channels as given, while JUCE's ARGB images hold premultiplied
            // colour, so this must follow it.
            pixel->premultiply();
        }
    }

    return image;
}

//==============================================================================
float pointerAngle (float travel) noexcept
{
    // NaN and infinities count as 0, since a clamp would let NaN through.
    const auto t = std::clamp (std::isfinite (travel) ? travel : 0.0f, 0.0f, 1.0f);
    return t * 270.0f - 135.0f;
}

void drawPointer (juce::Graphics& g, juce::Point<float> centre, float radius, float angleDegrees)
{
    const juce::Graphics::ScopedSaveState saved (g);
    // The bar below is built upright and this turns it; the gradient lives in the same turned
    // space, so its lit edge stays with the bar.
    g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angleDegrees), centre.x, centre.y));

    // Below radius 24 the width stops shrinking at 2.4, so the pointer stays readable.
    const auto pw = std::max (0.1f * radius, 2.4f);
    const auto x = centre.x - pw / 2.0f;
    juce::Path bar;
    // Reaches from 0.95 down to 0.41 radii above the centre.
    bar.addRoundedRectangle (x, centre.y - 0.95f * radius, pw, 0.54f * radius, 1.0f);

    g.setColour (juce::Colour (0x8f000000));
    // Stroked before the fill, which then covers the inner half of the line and leaves a thin dark
    // rim.
    g.strokePath (bar, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Dark across the bar with a lit right edge, like a painted groove.
    juce::ColourGradient fill (juce::Colour (0xff030303), x, 0.0f, juce::Colour (0xff8d9195), x + pw, 0.0f, false);
    fill.addColour (0.55, juce::Colour (0xff141515));
    fill.addColour (0.75, juce::Colour (0xff2a2c2e));
    g.setGradientFill (fill);
    g.fillPath (bar);

    insetShadow (g, bar, juce::Colours::black, 1.0f, 1.0f);
}
} // namespace torva::ui::knobart
