#pragma once

#include <juce_core/juce_core.h>

/** Pieces of the system report that format numbers, kept apart from the
    processor so that each rule can be checked on its own. */
namespace torva::report
{
/** "Oct 25 2026" from the compiler's date text, whose day is padded with a
    blank ("Dec  7 2026" gives "Dec 7 2026"). */
juce::String buildDateText (const char* compilerDate);

/** Physical memory in GB with one decimal from whole MiB ("16.0"). */
juce::String gigabytesText (int megabytes);

/** A sample rate in general notation with six significant digits
    (48000 gives "48000", 44100.5 gives "44100.5"). */
juce::String sampleRateText (double sampleRate);

/** "#%04d" of the number the unit serial is shown as. */
juce::String unitSerialText (int serial);

/** The audio line of the report. */
juce::String audioLine (double sampleRate, int blockSize, int latencySamples, int oversamplingChoice, bool offline);
} // namespace torva::report
