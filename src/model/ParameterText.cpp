/*
 * Turns parameter values into the texts a user sees, reads typed text back into plain values, and
 * supplies the two logarithmic ranges. The value texts build on two roundings, one with a fixed
 * number of decimals and one to whole numbers; the parsers start from the leading number. The
 * attribute builders at the end pair a formatter with a parser for JUCE, which calls them later,
 * when a text is needed or typed. For times, both work on copies of one range, so the 1-7 scale
 * means the same time in either direction.
 */
#include "model/ParameterText.h"

#include "model/UnitSerials.h"

#include <cmath>
#include <cstdio>

namespace torva::paramtext
{
namespace
{
// NaN must not slip through a clamp (comparisons with NaN are false), so the
// lower bound catches it.
float clamp01 (float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
} // namespace

juce::String fixed (float v, int decimals)
{
    // printf converts the exact binary value and rounds ties to even, which
    // is the rounding the texts promise; juce::String's own conversion is not
    // correctly rounded.
    char buffer[96];
    // The largest float has 39 digits before the point; with a sign, the point and the at most two
    // decimals used here, the text fits the buffer.
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, static_cast<double> (v));
    return juce::String (buffer);
}

juce::String nearestInteger (float v)
{
    // Casting NaN or an infinity to an integer is undefined, so these go through printf instead.
    if (! std::isfinite (v))
        return fixed (v, 0);

    // nearbyint follows the default rounding mode: ties go to even.
    const auto r = std::nearbyint (static_cast<double> (v));
    return juce::String (static_cast<juce::int64> (r == 0.0 ? 0.0 : r));
}

float leadingNumber (const juce::String& text)
{
    // "nan" parses as NaN, which no clamp stops; infinities clamp to the
    // range ends like any large number.
    const auto n = text.getFloatValue();
    return std::isnan (n) ? 0.0f : n;
}

juce::String db (float v)
{
    // Values that would round to zero become plain zero first: -0.04 would otherwise print as
    // "-0.0".
    if (std::abs (v) < 0.05f)
        v = 0.0f;
    return fixed (v, 1) + " dB";
}

juce::String percent (float v)
{
    return nearestInteger (v) + " %";
}

juce::String headroomText (float v)
{
    return fixed (v, 1) + " dBFS";
}

juce::String filterText (float v)
{
    if (v <= 0.0f)
        return "Off";
    return nearestInteger (v) + " Hz";
}

juce::String dryText (float v)
{
    if (v <= -48.0f)
        return "Off";
    return db (v);
}

juce::String catchText (float v)
{
    if (v <= 0.0f)
        return "Off";
    return fixed (v, 2) + " ms";
}

juce::String serialText (int v)
{
    return juce::String (serials::shownSerial (v));
}

float dryParser (const juce::String& text)
{
    const auto t = text.trim();
    // Must come before the number is read: "Off" has no digits, so it would parse as 0, which is 0
    // dB and not silence.
    if (t.substring (0, 3).equalsIgnoreCase ("off"))
        return -48.0f;

    const auto n = leadingNumber (text);
    if (n < -48.0f)
        return -48.0f;
    return std::min (n, 6.0f);
}

juce::NormalisableRange<float> invertedLogRange (float lo, float hi)
{
    // The functions get the range's start s and end e. For 20 to 800, position 0 gives 800, 0.5
    // gives about 126 and 1 gives 20. Both bounds must be above zero and differ, or the logarithms
    // fail.
    return { lo, hi,
             [] (float s, float e, float x) { return e * std::pow (s / e, x); },
             [] (float s, float e, float v) { return std::log (v / e) / std::log (s / e); },
             [] (float s, float e, float v) { return v < s ? s : (v > e ? e : v); } };
}

juce::NormalisableRange<float> offOrLogRange (float lo, float hi)
{
    // The range itself starts at 0, which has no logarithm, so the lambdas capture lo and ignore
    // the start they are passed. With 20 to 500, position 0.51 is halfway along the logarithmic
    // part: 20 * sqrt (25) = 100.
    return { 0.0f, hi,
             [lo] (float, float e, float x)
             {
                 return x < 0.02f ? 0.0f : lo * std::pow (e / lo, (x - 0.02f) / 0.98f);
             },
             [lo] (float, float e, float v)
             {
                 return v < lo ? 0.0f : 0.02f + 0.98f * std::log (v / lo) / std::log (e / lo);
             },
             [lo] (float, float e, float v)
             {
                 // Below lo, the nearer of off and lo wins: with lo at 20, 9 snaps to 0 and 12 to
                 // 20.
                 if (v < lo)
                     return v < 0.5f * lo ? 0.0f : lo;
                 return std::min (v, e);
             } };
}

juce::String scaleText (const juce::NormalisableRange<float>& range, float v, const juce::String& unit)
{
    const auto x = clamp01 (range.convertTo0to1 (v));
    // Two decimals with halves away from zero: the position the knob shows.
    const auto p = static_cast<float> (std::lround (static_cast<double> ((1.0f + 6.0f * x) * 100.0f))) / 100.0f;
    // The time is worked out again from the rounded position, not taken from v. For 250 us in 20
    // to 800, x is about 0.3153, the position shows as 2.89, and that position gives about 250.3,
    // shown as 250.
    const auto t = range.convertFrom0to1 (clamp01 ((p - 1.0f) / 6.0f));
    return fixed (p, 2) + " (" + nearestInteger (t) + " " + unit + ")";
}

float scaleParse (const juce::NormalisableRange<float>& range, const juce::String& text, const juce::String& unit)
{
    const auto t = text.trim();
    const auto n = leadingNumber (t);

    bool isTime = false;
    // The bracket is tested first because a full text such as "2.89 (250 us)" also contains the
    // unit, yet its leading number is a scale position. Without bracket or unit, a number up to 7
    // is a position and a larger one a time.
    if (t.contains ("("))
        isTime = false;
    else if (t.containsIgnoreCase (unit))
        isTime = true;
    else
        isTime = n > 7.0f;

    if (isTime)
        return range.snapToLegalValue (n);
    return range.convertFrom0to1 (clamp01 ((n - 1.0f) / 6.0f));
}

juce::AudioParameterFloatAttributes withText (std::function<juce::String (float)> text, const juce::String& label)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([text = std::move (text)] (float v, int) { return text (v); })
        .withValueFromStringFunction (leadingNumber)
        .withLabel (label);
}

juce::AudioParameterFloatAttributes scaleTimeText (juce::NormalisableRange<float> range, const char* unit)
{
    const juce::String unitText (unit);
    return juce::AudioParameterFloatAttributes()
        .withLabel (unitText)
        .withStringFromValueFunction ([range, unitText] (float v, int) { return scaleText (range, v, unitText); })
        .withValueFromStringFunction ([range, unitText] (const juce::String& text) { return scaleParse (range, text, unitText); });
}

const juce::StringArray& eraNames()
{
    // The order is the stored index, and the table's defaults rely on it: eras (1) is "Rev D/LN".
    static const juce::StringArray names { "Rev A", "Rev D/LN", "Rev F", "AE" };
    return names;
}
} // namespace torva::paramtext
