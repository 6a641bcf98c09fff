#pragma once

#include "ui/PlateSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The printed parts of the plate layer: the sideways serial tag, the knob
    scales and the engraved legends, which are worn before they are laid onto
    the plate. Message thread only. */
namespace torva::ui::plate
{
/** The era line of the tag, the era clamped to 0..3. */
juce::String eraLine (int era);

/** "SERIAL No. 052-" and the serial, zero-padded to at least four digits;
    unit 2's plate always carries 0002. */
juce::String serialText (const PlateSpec& spec);

/** The era title under the ratio keys; unit 2 adds its number and its
    series or parallel mode. */
juce::String eraTitle (const PlateSpec& spec);

/** The serial tag on the plate's left edge. */
void paintSerialTag (juce::Graphics& g, const PlateSpec& spec);

/** The four knob scales. */
void paintKnobScales (juce::Graphics& g, const EraLook& look);

/** The engraved legends, the model caption and the brand mark, unworn, in
    plate coordinates. */
void printLegends (juce::Graphics& g, const PlateSpec& spec);

/** The engraved legends rendered into a transparent layer of
    900 × scale by 293 × scale pixels and worn by the wear mask. */
juce::Image renderLegendLayer (float scale, const PlateSpec& spec);

/** Multiplies every pixel's alpha by the wear mask at its plate position
    (the 96 × 96 mask repeats every 96 plate units) and keeps its colour. */
void wearLayer (juce::Image& layer, float scale);

/** The worn legends' layer drawn onto g in plate coordinates. */
void paintLegends (juce::Graphics& g, float scale, const PlateSpec& spec);
} // namespace torva::ui::plate
