#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The painted metal of a faceplate: the plate layer's surface, machining,
    wear and hardware. All places are in faceplate coordinates (900 × 293,
    the plate art covering y 0 to 292). Message thread only. */
namespace torva::ui::plate
{
/** What a faceplate's plate layer depends on. */
struct PlateSpec
{
    int era = 1;          // clamped to 0..3 where a per-era value is looked up
    int unit = 1;         // 1 or 2
    int dualMode = 0;     // unit 2's plate: 1 series, anything else parallel
    int shownSerial = 412; // printed on unit 1's tag
};

/** The colour rgb (0xRRGGBB) with the alpha 255 × a taken to the nearest
    integer (halves away from zero) and clamped to 0..255; NaN gives 0. */
juce::Colour rgbWithAlpha (juce::uint32 rgb, double a) noexcept;

/** The colour with its own alpha multiplied by k, taken to the nearest
    integer and capped at 255 (a negative or NaN product gives 0). */
juce::Colour alphaTimes (juce::Colour colour, double k) noexcept;

/** Offset of the shadow an object centred at c casts: the unit vector from
    the light point (330, -70) to c times (distance / 260 + 1.6). An object
    at the light point itself casts its shadow straight down. */
juce::Point<float> lightOffset (juce::Point<float> c) noexcept;

/** Fills the square (cx - r, cy - r, 2r, 2r) with a radial gradient from
    (cx, cy) to (cx + r, cy) through exactly the given stops; outside the
    radius the last stop's colour continues. */
void radial (juce::Graphics& g, float cx, float cy, float r, ColourStops stops);

/** The whole plate layer, drawn into g whose transform already maps plate
    coordinates to the layer's pixels; scale is that display scale (the worn
    legends' layer is rendered at it). Both random generators restart from
    their seeds on every call, so a plate renders identically every time. */
void paintPlate (juce::Graphics& g, float scale, const PlateSpec& spec);
} // namespace torva::ui::plate
