#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace torva
{
/** A stored value read as a number the way the framework reads it (text by
    its leading number, 0 when it has none); no value when the result is not
    finite. Never converts a number to an integer type, so a huge text cannot
    overflow. Any thread. */
std::optional<double> finiteNumber (const juce::var& stored);

/** True when the value is a number, or a text that is a decimal number and
    nothing else (blanks around it allowed). Any other text only reads as a
    number by its leading part, which the framework's text handling need not
    keep the same from one write and read to the next. */
bool isCleanNumber (const juce::var& stored);

/** The plain value a snapshot, a preset or a saved state holds for a
    parameter, made safe to apply: refused (no value) when it is not finite,
    and otherwise limited to the parameter's range before it is narrowed to a
    float, so that nothing non-finite or out of range ever reaches a
    parameter or the audio. Any thread. */
std::optional<float> snapshotPlainValue (const juce::RangedAudioParameter& parameter, const juce::var& stored);

/** True when the stored plain value still stands for the parameter's
    normalised value (within 1e-6): the stored value can then be kept as it
    is, with its own precision and type. A value that is not finite or lies
    outside the float range never matches. */
bool storedValueMatches (const juce::RangedAudioParameter& parameter, const juce::var& stored, float normalised);

/** A finite number limited to lo..hi and rounded to the nearest integer;
    fallback when the value is missing or not finite. */
int clampedInt (const juce::var& stored, int lo, int hi, int fallback);

/** Makes every property of a snapshot tree that names a ranged parameter safe:
    a value that is not finite is removed (applying the tree then leaves that
    parameter as it is) and one outside the parameter's range is replaced by
    the nearest end of the range. Values inside the range keep their type and
    text; a text that is not a clean number is replaced by the number it reads
    as. Properties that name no parameter are left alone. */
void sanitiseSnapshot (juce::ValueTree& snapshot, const juce::Array<juce::AudioProcessorParameter*>& parameters);
/** Overlays the attributes of a preset file's root element on a snapshot:
    each attribute that names a property the snapshot already holds replaces
    it with its number, narrowed to a float as the parameter will hold it; an
    attribute whose number is not finite leaves the snapshot's value in place,
    since it would pass every range clamp and reach the audio. Any thread. */
void overlayPresetAttributes (juce::ValueTree& snapshot, const juce::XmlElement& preset);
} // namespace torva
