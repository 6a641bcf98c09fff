#pragma once

#include "model/FactoryPresets.h"

namespace torva::presets
{
/** Completes one row of the factory table into a record: the keys, then the
    values, then headroomAuto 0 and (unless present) scHpf2 equal to the
    last scHpf; derives the summary and the tags from those values alone and
    looks up the description. Used while the factory list is built. */
Preset make (const char* category, const juce::String& name,
             std::vector<ParameterValue> keys, const std::vector<ParameterValue>& values);

/** The description of the factory preset with that exact name, or an empty
    text when there is none. */
juce::String blurbFor (const juce::String& name);
} // namespace torva::presets
