#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ranges>

/** A processor's parameter list as the parameters with an id and a range,
    which every parameter of this system is; code that walks the list by id
    takes them from here. */
namespace torva::model
{
/** The parameter at a position of the list; null for a position outside it
    or a parameter without an id and a range. */
inline juce::RangedAudioParameter* rangedAt (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                             int position) noexcept
{
    if (! juce::isPositiveAndBelow (position, parameters.size()))
        return nullptr;

    return dynamic_cast<juce::RangedAudioParameter*> (parameters.getUnchecked (position));
}

/** The parameters of the list that have an id and a range, in list order: a
    view that copies nothing, so the list must outlive it. */
inline auto rangedParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    return std::views::all (parameters)
           | std::views::transform ([] (juce::AudioProcessorParameter* p) { return dynamic_cast<juce::RangedAudioParameter*> (p); })
           | std::views::filter ([] (const juce::RangedAudioParameter* p) { return p != nullptr; });
}
} // namespace torva::model
