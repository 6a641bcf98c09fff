#pragma once

#include <juce_core/juce_core.h>

namespace torva::support
{
/** Largest size of one log file in bytes; a line that would take the current
    file above it first rotates the files. */
inline constexpr juce::int64 maxLogFileBytes = 1048576;

/** Appends one line to "torva.log": a local time stamp "YYYY-MM-DD hh:mm:ss ",
    the text with every CR and LF turned into a blank, and a line feed. Texts
    begin with an area, a colon and a blank ("latency: 128 samples"). Rotates
    torva.log -> torva.1.log -> torva.2.log before a line that would not fit.
    Any thread but the audio thread (it locks, allocates and writes a file);
    reports no failure: a line that cannot be written is dropped. */
void log (const juce::String& text);

/** The folder "logs" beside the settings file. Does not create it. */
juce::File logFolder();

/** The file's path with the user's folders shortened ("~/.config",
    "~/Documents", "~"), or its bare name when it lies outside the home
    folder: for reports that must not show the user's name. */
juce::String anonymisedPath (const juce::File& file);
} // namespace torva::support
