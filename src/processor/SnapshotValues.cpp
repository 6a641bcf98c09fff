/*
 * Turns stored values and preset attributes into numbers fit for parameters. finiteNumber is the
 * shared gate: snapshotPlainValue, storedValueMatches, clampedInt and sanitiseSnapshot refuse
 * whatever it refuses before they limit or compare. sanitiseSnapshot edits a tree in place, and
 * overlayPresetAttributes writes preset numbers over one without applying ranges, so the limits
 * have to come from one of the other functions.
 */
#include "processor/SnapshotValues.h"

#include "model/RangedParameters.h"

#include <cmath>
#include <limits>

namespace torva
{
std::optional<double> finiteNumber (const juce::var& stored)
{
    const auto value = static_cast<double> (stored);

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Scans by hand: sign, digits, point, digits, exponent. "-.5e3" passes; "12 dB" stops at the blank
// and fails.
bool isCleanNumber (const juce::var& stored)
{
    if (! stored.isString())
        return stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool();

    const auto text = stored.toString().trim();
    auto p = text.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    while (p.isDigit())
    {
        ++p;
        ++digits;
    }

    if (*p == '.')
    {
        ++p;

        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
    }

    // Refuses an empty text, a lone sign or point, and words such as "nan".
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! p.isDigit())
            return false;

        while (p.isDigit())
            ++p;
    }

    return p.isEmpty();
}

std::optional<float> snapshotPlainValue (const juce::RangedAudioParameter& parameter, const juce::var& stored)
{
    const auto value = finiteNumber (stored);

    if (! value.has_value())
        return std::nullopt;

    // Limited while still a double: a huge finite number narrowed first
    // would not fit a float.
    const auto& range = parameter.getNormalisableRange();
    return static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                             static_cast<double> (range.end),
                                             *value));
}

bool storedValueMatches (const juce::RangedAudioParameter& parameter, const juce::var& stored, float normalised)
{
    const auto value = finiteNumber (stored);

    // The size is tested first because a double beyond the float range has no defined float value.
    if (! value.has_value() || std::abs (*value) > static_cast<double> (std::numeric_limits<float>::max()))
        return false;

    const auto storedNormalised = parameter.convertTo0to1 (static_cast<float> (*value));
    return std::abs (storedNormalised - normalised) <= 1.0e-6f;
}

int clampedInt (const juce::var& stored, int lo, int hi, int fallback)
{
    // A missing value would read as 0 and be clamped, hiding the fallback.
    if (stored.isVoid())
        return fallback;

    const auto value = finiteNumber (stored);

    if (! value.has_value())
        return fallback;

    // Limited before rounding, so the result fits an int: in 0..10, 7.6 gives 8 and 1e30 gives 10.
    return juce::roundToInt (juce::jlimit (static_cast<double> (lo), static_cast<double> (hi), *value));
}

void sanitiseSnapshot (juce::ValueTree& snapshot, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* ranged : torva::model::rangedParameters (parameters))
    {
        // Without this skip a missing property would read as 0, fail isCleanNumber and be added to
        // the tree.
        if (! snapshot.hasProperty (ranged->paramID))
            continue;

        const juce::Identifier id { ranged->paramID };
        const auto value = finiteNumber (snapshot[id]);

        if (! value.has_value())
        {
            snapshot.removeProperty (id, nullptr);
            continue;
        }

        const auto& range = ranged->getNormalisableRange();
        const auto limited = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), *value);

        // Written only when needed: the text "0.5" stays, "0.5 dB" becomes the number 0.5, and 30
        // in a range of 0 to 24 becomes 24.
        if (limited != *value || ! isCleanNumber (snapshot[id]))
            snapshot.setProperty (id, limited, nullptr);
    }
}

void overlayPresetAttributes (juce::ValueTree& snapshot, const juce::XmlElement& preset)
{
    for (int i = 0; i < preset.getNumAttributes(); ++i)
    {
        const juce::Identifier id { preset.getAttributeName (i) };

        if (! snapshot.hasProperty (id))
            continue;

        const auto value = static_cast<float> (preset.getAttributeValue (i).getDoubleValue());

        // Tested after narrowing, because the float is what gets stored.
        if (std::isfinite (value))
            snapshot.setProperty (id, static_cast<double> (value), nullptr);
    }
}
} // namespace torva
