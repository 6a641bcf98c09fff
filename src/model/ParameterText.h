#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The value model behind the parameter layout: the custom ranges, the value
    texts and the parsers. All functions are pure, keep no state and may be
    called from any thread at the same time. Arithmetic is single precision so
    that every text is the same on every machine. */
namespace torva::paramtext
{
/** v in fixed-point notation with exactly `decimals` digits after the point,
    rounded correctly from the exact float value (exact halves go to the even
    digit); a negative value that rounds to zero keeps its minus sign. */
juce::String fixed (float v, int decimals);

/** The nearest integer, exact halves to the even neighbour. */
juce::String nearestInteger (float v);

/** The leading decimal number of the text, as the framework reads it; 0 when
    the text has none or spells NaN (which would pass every clamp). */
float leadingNumber (const juce::String& text);

juce::String db (float v);            // "12.6 dB"; no "-0.0"
juce::String percent (float v);       // "30 %"
juce::String headroomText (float v);  // "-18.0 dBFS"
juce::String filterText (float v);    // "Off" or "97 Hz"
juce::String dryText (float v);       // "Off" at -48 or below, else db
juce::String catchText (float v);     // "Off" or "0.43 ms"
juce::String serialText (int v);      // as serials::shownSerial shows it

/** "off..." gives -48, else the leading number limited to -48..6. */
float dryParser (const juce::String& text);

/** lo..hi with normalised 0 at hi (the slowest time) and 1 at lo; values
    between are spaced logarithmically. */
juce::NormalisableRange<float> invertedLogRange (float lo, float hi);

/** 0..hi where the bottom 2 % of the travel is 0 (off) and the rest runs
    logarithmically from lo to hi; no legal value lies between 0 and lo. */
juce::NormalisableRange<float> offOrLogRange (float lo, float hi);

/** The 1-7 knob scale of a time row: "2.89 (250 us)". The time shown is the
    time at the rounded scale position, so text read back gives that time. */
juce::String scaleText (const juce::NormalisableRange<float>& range, float v, const juce::String& unit);

/** Reads a scale position ("3", "2.89 (250 us)") or a time ("250", "5 us")
    and returns the plain time inside the range. */
float scaleParse (const juce::NormalisableRange<float>& range, const juce::String& text, const juce::String& unit);

/** Default attributes with a value text that ignores the host's maximum
    length (a cut text would misread as another value), the leading-number
    parser and the given label. */
juce::AudioParameterFloatAttributes withText (std::function<juce::String (float)> text, const juce::String& label);

/** Label, scale text and scale parser of a time row; both functions keep
    their own copies of the range and the unit. */
juce::AudioParameterFloatAttributes scaleTimeText (juce::NormalisableRange<float> range, const char* unit);

/** "Rev A", "Rev D/LN", "Rev F", "AE": the era index of the whole system. */
const juce::StringArray& eraNames();
} // namespace torva::paramtext
