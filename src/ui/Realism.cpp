/*
 * Supplies repeatable randomness and the textures built from it. Lcg produces a fixed sequence per
 * seed; fingerprint, seeds4242 and wornMask turn such sequences into textures, the last two once,
 * on first use, so their content depends on how many draws are taken and in which order.
 * Separately, blankImage and linear help with drawing, and imageCache holds finished images that
 * cacheStore thins out as it adds new ones.
 */
#include "ui/Realism.h"

#include <algorithm>
#include <cmath>

namespace torva::ui::realism
{
namespace
{
    constexpr std::int64_t modulus = 2147483647;
    constexpr std::int64_t multiplier = 16807;
} // namespace

Lcg::Lcg (std::int64_t seed) noexcept
    : x (seed % modulus)
{
    // The % operator keeps the sign of the seed, so -5 stays -5 and becomes 2147483642 here.
    if (x < 0)
        x += modulus;

    if (x == 0)
        x = 1;
}

double Lcg::operator()() noexcept
{
    // The product stays below 2^46, far inside 64 bits.
    x = (x * multiplier) % modulus;
    return static_cast<double> (x) / static_cast<double> (modulus);
}

float AlphaTex::at (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0.0f;

    return a[static_cast<std::size_t> (y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (x)];
}

AlphaTex fingerprint (Lcg& g, int w, int h, double strength)
{
    AlphaTex tex;
    tex.w = std::max (0, w);
    tex.h = std::max (0, h);
    tex.a.assign (static_cast<std::size_t> (tex.w) * static_cast<std::size_t> (tex.h), 0.0f);

    const auto p = g();
    const auto q = g();
    const auto phase = 6.0 * p;
    const auto warp = 0.8 * q + 0.6;
    const auto halfW = tex.w / 2.0;
    const auto halfH = tex.h / 2.0;

    for (int i = 0; i < tex.h; ++i)
    {
        for (int j = 0; j < tex.w; ++j)
        {
            // The factor 1.25 flattens the patch: at a height of 96 it reaches only 0.8 × 48 =
            // 38.4 rows either side of the middle. Pixels with rho above 1 are skipped before
            // their draw.
            const auto y = ((i - halfH) / halfH) * 1.25;
            const auto x = (j - halfW) / halfW;
            const auto rho = std::hypot (x, y);

            if (rho > 1.0)
                continue;

            const auto theta = std::atan2 (y, x);
            // The term 22 × rho times π makes eleven ridges from centre to rim, and the angle term
            // bends them.
            const auto ridge = std::sin ((std::sin (2.0 * theta + phase) * warp + 22.0 * rho) * juce::MathConstants<double>::pi);
            // Drawn before the ridge test so that an inside pixel uses exactly one draw, whether
            // or not it ends up marked.
            const auto u = g();
            const auto envelope = (0.2 * std::sin (3.0 * theta + phase) + 0.8) * std::pow (1.0 - rho, 0.7);

            if (u > 0.25 && ridge > 0.35)
                tex.a[static_cast<std::size_t> (i) * static_cast<std::size_t> (tex.w) + static_cast<std::size_t> (j)]
                    = static_cast<float> (std::max (envelope, 0.0) * strength);
        }
    }

    return tex;
}

const Seeds4242& seeds4242()
{
    static const Seeds4242 seeds = []
    {
        Seeds4242 s;
        Lcg g (4242);
        // The order of these calls is part of the result: the last two prints share their
        // arguments and differ only because the generator has moved on, and the quads continue
        // from there.
        s.fingerprints[0] = fingerprint (g, 80, 96, 0.28);
        s.fingerprints[1] = fingerprint (g, 60, 72, 0.2);
        s.fingerprints[2] = fingerprint (g, 90, 110, 0.16);
        s.fingerprints[3] = fingerprint (g, 90, 110, 0.16);

        for (auto& quad : s.quads)
            for (auto& d : quad)
                d = g();

        return s;
    }();

    return seeds;
}

const AlphaTex& wornMask()
{
    static const AlphaTex mask = []
    {
        constexpr int size = 96;

        struct Spot
        {
            double x, y, r;
        };

        std::array<Spot, 26> spots {};
        Lcg spotDraws (91);

        for (auto& spot : spots)
        {
            spot.x = size * spotDraws();
            spot.y = size * spotDraws();
            spot.r = 0.8 * spotDraws() + 0.35;
        }

        AlphaTex tex;
        tex.w = size;
        tex.h = size;
        tex.a.resize (static_cast<std::size_t> (size * size));
        Lcg pixelDraws (9191);

        for (int i = 0; i < size; ++i)
        {
            for (int j = 0; j < size; ++j)
            {
                auto d = 1.0;

                // Nine periodic copies of every spot make the mask tile seamlessly.
                for (const auto& spot : spots)
                    for (int oy = -1; oy <= 1; ++oy)
                        for (int ox = -1; ox <= 1; ++ox)
                        {
                            const auto delta = std::hypot (j - (spot.x + ox * size), i - (spot.y + oy * size));
                            const auto ratio = delta / spot.r;

                            // A spot halves the mask within 0.4 of its radius and fades out at 1.4
                            // radii; a ratio of 0.9 gives 0.75. Taking the minimum keeps
                            // overlapping spots from darkening a pixel twice.
                            if (ratio < 1.4)
                                d = std::min (d, 0.5 + 0.5 * std::max (0.0, ratio - 0.4));
                        }

                const auto u = pixelDraws();
                tex.a[static_cast<std::size_t> (i * size + j)] = static_cast<float> ((0.9 + 0.1 * u) * d);
            }
        }

        return tex;
    }();

    return mask;
}

juce::Image blankImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), false);
    // The constructor was told not to clear, so without this the pixels could hold anything.
    image.clear (image.getBounds(), juce::Colours::transparentBlack);
    return image;
}

void linear (juce::Graphics& g, float x1, float y1, float x2, float y2, ColourStops stops)
{
    if (stops.size() == 0)
        return;

    juce::ColourGradient gradient;
    gradient.isRadial = false;
    gradient.point1 = { x1, y1 };
    gradient.point2 = { x2, y2 };

    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);

    g.setGradientFill (gradient);
}

juce::String cacheKey (int era, float scale, const juce::String& name)
{
    return "e" + juce::String (era) + "|s" + juce::String (scale) + "|" + name;
}

std::map<juce::String, juce::Image>& imageCache()
{
    static std::map<juce::String, juce::Image> cache;
    return cache;
}

namespace
{
    struct KeyParts
    {
        juce::String prefix; // "e" + era + "|"
        juce::String name;   // what follows the second "|"
        bool valid = false;
    };

    // Splits "e1|s2|knob" into "e1|" and "knob", leaving out the scale. Later bars stay in the
    // name, and a key with fewer than two bars comes back invalid.
    KeyParts splitKey (const juce::String& key)
    {
        const auto first = key.indexOfChar ('|');

        if (first < 0)
            return {};

        const auto second = key.indexOfChar (first + 1, '|');

        if (second < 0)
            return {};

        return { key.substring (0, first + 1), key.substring (second + 1), true };
    }
} // namespace

void cacheStore (const juce::String& key, const juce::Image& image)
{
    auto& cache = imageCache();
    const auto parts = splitKey (key);

    if (parts.valid)
    {
        for (auto it = cache.begin(); it != cache.end();)
        {
            const auto other = splitKey (it->first);

            // Storing "e1|s2|knob" drops "e1|s1|knob" but keeps "e2|s1|knob". The same key is
            // spared and overwritten below. The loop goes on from what erase returns, as the
            // erased iterator is no longer usable.
            if (it->first != key && other.valid && other.prefix == parts.prefix && other.name == parts.name)
                it = cache.erase (it);
            else
                ++it;
        }
    }

    cache[key] = image;
}
} // namespace torva::ui::realism
