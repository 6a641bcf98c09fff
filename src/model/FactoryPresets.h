#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace torva::presets
{
/** A parameter id (a literal that lives as long as the program) and a plain
    value in the parameter's own unit. */
using ParameterValue = std::pair<const char*, float>;

/** One factory preset. Owns everything but the category and the parameter
    ids, which point at constant literals. */
struct Preset
{
    const char* category = nullptr;       // "Drums", "Vocals", ... "Dual"
    juce::String name;                    // unique within the list
    std::vector<ParameterValue> values;   // what loading the preset sets
    juce::String summary;                 // one line for the browser
    juce::StringArray tags;               // lower-case search and filter words
    juce::String blurb;                   // one-line description; may be empty
};

/** The 90 factory presets; program n is entry n - 1. Built on the first call
    (callers arriving meanwhile wait; a build that throws is retried by the
    next caller), then the same unchanged list is read without a lock from
    any thread. */
const std::vector<Preset>& factory();
} // namespace torva::presets
