#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

/** Deterministic ingredients of the drawn hardware: the random generator,
    smudge and wear textures, blank images, gradient fills and the
    process-wide cache of baked images. Message thread only. */
namespace torva::ui::realism
{
/** The minimal standard generator: x ← x × 16807 mod 2147483647, each draw
    x / 2147483647 in (0, 1). Seeds are brought into 1..2147483646 (a seed of
    0 or a multiple of the modulus would stick at 0 and draw nothing but 0). */
class Lcg
{
public:
    explicit Lcg (std::int64_t seed) noexcept;

    /** The next draw. */
    double operator()() noexcept;

    std::int64_t state() const noexcept { return x; }

private:
    std::int64_t x;
};

/** A single-channel texture, w × h alphas row by row from the top. */
struct AlphaTex
{
    int w = 0;
    int h = 0;
    std::vector<float> a;

    /** The alpha at column x, row y; 0 outside the texture. */
    float at (int x, int y) const noexcept;
};

/** An elliptical patch of wavy concentric ridges, broken up at random and
    fading towards its rim; draws from g (two, then one per inside pixel). */
AlphaTex fingerprint (Lcg& g, int w, int h, double strength);

/** Four fingerprints and 900 quadruples of draws, all from one generator
    seeded with 4242. */
struct Seeds4242
{
    std::array<AlphaTex, 4> fingerprints;
    std::array<std::array<double, 4>, 900> quads {};
};

/** Built on first call and kept until exit. */
const Seeds4242& seeds4242();

/** A seamless 96 × 96 wear mask (values 0.45 to 1), built on first call. */
const AlphaTex& wornMask();

/** An ARGB image of max(1, width) × max(1, height) pixels, all transparent
    black. */
juce::Image blankImage (int width, int height);

/** Sets the fill of g to a linear gradient from (x1, y1) to (x2, y2) with
    exactly the given stops; paints nothing. No stops leave the fill as it was. */
void linear (juce::Graphics& g, float x1, float y1, float x2, float y2, ColourStops stops);

/** "e" + era + "|s" + scale + "|" + name. */
juce::String cacheKey (int era, float scale, const juce::String& name);

/** The process-wide cache of baked images. Callers look images up directly;
    keys not made by cacheKey may share the map. */
std::map<juce::String, juce::Image>& imageCache();

/** Stores the image under the key after dropping the same era and name at
    every other scale, so each era keeps one scale of each image. A key
    without the era and scale parts is stored as it is. */
void cacheStore (const juce::String& key, const juce::Image& image);
} // namespace torva::ui::realism
