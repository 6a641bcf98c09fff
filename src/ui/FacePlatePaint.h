#pragma once

#include "ui/PlateSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The faceplate's drawing: three cached layers (plate, key channels, over)
    shared through the process-wide image cache, and per frame only the three
    images, the glows under lit keys and the panel lamp. The faceplate owns
    the layer fields and calls these from its paint and paintOverChildren.
    Message thread only. */
namespace torva::ui::plate
{
/** "plate/unit2/" + dual mode on unit 2, else "plate/" + shown serial. */
juce::String plateName (const PlateSpec& spec);

/** The weathering amount of the over layer for the era (clamped to 0..3). */
double weathering (int era) noexcept;

/** Rust dots around each screw of the over layer for the era: 30 × the
    weathering amount, to the nearest integer. */
int rustDotsPerScrew (int era) noexcept;

/** Display scales count as equal for the cached layers (model::nearlyEqual). */
bool sameScale (float a, float b) noexcept;

/** The physical pixel scale of the context (display density times any
    scaling of the editor). */
float physicalScale (juce::Graphics& g);

/** The faceplate's own layer fields, by reference. */
struct LayerSlots
{
    juce::Image& plateImage;
    juce::Image& channelsImage;
    juce::Image& overImage;
    float& cachedScale;
    int& cachedEra;
};

/** When the layers are stale for this era and scale (no plate image, another
    era or cachedEra -1, another scale): records the era and scale, then
    takes the three layers from the image cache when it holds the plate, else
    renders them and stores them there. Returns true when it fetched or
    rendered. */
bool refreshLayers (LayerSlots layers, const PlateSpec& spec, float scale);

/** What lights the frame. */
struct FrameLights
{
    bool panelOn = true;      // the panel toggle's state
    bool hostBypassed = false;
    std::array<bool, 4> ratioLit {}; // entry n - 1 for ratio key n
    std::array<bool, 4> meterLit {}; // entry m for meter key m
    bool lampLit = true;
    float lampGlow = 0.0f;
};

/** The whole of Faceplate::paint: refreshes the layers at the context's
    physical scale, draws the plate layer over bounds, the key glows, the
    channels layer into channelsArea and the panel lamp. */
void paintFaceplate (juce::Graphics& g, juce::Rectangle<float> bounds, const PlateSpec& spec, LayerSlots layers,
                     juce::Rectangle<float> channelsArea, const FrameLights& lights);

/** Faceplate::paintOverChildren: the over layer scaled to bounds; nothing
    when the image is not valid. */
void paintOverLayer (juce::Graphics& g, const juce::Image& overImage, juce::Rectangle<float> bounds);

/** The over layer (vignettes, smudges, screw rust, sheen, rack-ear screws,
    bevels) in plate coordinates. */
void paintOver (juce::Graphics& g, int era);

/** The light a lit key throws on the plate; p lies 8 px right of and below
    the key's top-left corner. */
void keyGlow (const EraLook& look, juce::Graphics& g, juce::Point<float> p, bool red);

/** The panel lamp with its lens centred at (825, 42). */
void paintPanelLamp (juce::Graphics& g, bool lit, float glow);
} // namespace torva::ui::plate
