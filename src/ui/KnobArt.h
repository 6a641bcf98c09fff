#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The knob's picture: a machined aluminium cap with a knurled rim on a dark
    ribbed skirt, lit by the virtual light and casting a soft shadow away from
    it. The cap is computed pixel by pixel once per radius, light position,
    identity, era and render scale; the pointer is drawn on top at every
    paint. Message thread only (the fingerprint textures are process-wide). */
namespace torva::ui::knobart
{
/** The picture scale for a physical pixel scale: rounded up to a quarter,
    held between 1 and 8, so fractional display scales reuse pictures. */
float renderScale (float physicalScale) noexcept;

/** What the light position fixes about a cap: its seed, the direction
    towards the light and the strength of its shadow and gloss, each
    quantised so that nearby knobs can share a picture. */
struct CapLighting
{
    double distance = 0.0;  // from the light, pixels
    std::int64_t seed = 1;  // at least 1
    float angle = 0.0f;     // towards the light, radians, y downwards, a multiple of 0.05
    float shade = 0.26f;
    float gloss = 1.0f;
};

CapLighting capLighting (juce::Point<float> lightPos) noexcept;

/** "knob/" + radius/angle/seed/shade/gloss/id, reals as printf's %g. */
juce::String capName (float radius, const CapLighting& lighting, int knobId);

/** The era's final colour grading of a cap pixel (straight colour, 0..1 per
    channel). Eras outside 0..3 grade nothing. */
void gradeEra (int era, float& r, float& g, float& b) noexcept;

/** Renders the cap picture: ceil(3.8 × radius × scale) pixels square,
    premultiplied ARGB. Knob ids 0 and 1 carry a fingerprint. Allocates. */
juce::Image renderCap (float radius, float scale, const CapLighting& lighting, int knobId, int era);

/** Pointer angle in degrees, clockwise from straight up, for a travel
    position: -135 at or below 0, +135 at or above 1. */
float pointerAngle (float travel) noexcept;

/** The pointer bar turned to the angle about the centre. */
void drawPointer (juce::Graphics& g, juce::Point<float> centre, float radius, float angleDegrees);
} // namespace torva::ui::knobart
