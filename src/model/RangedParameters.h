#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

/** The parameters of the list that have an id and a range, in list order,
    for a range-based for: it copies nothing, so the list must outlive it. */
class RangedParameters
{
public:
    using List = juce::Array<juce::AudioProcessorParameter*>;

    explicit RangedParameters (const List& list) noexcept : parameters (list) {}

    class Iterator
    {
    public:
        Iterator (juce::AudioProcessorParameter* const* at, juce::AudioProcessorParameter* const* end) noexcept
            : position (at), last (end)
        {
            skipToRanged();
        }

        juce::RangedAudioParameter* operator*() const noexcept { return current; }

        Iterator& operator++() noexcept
        {
            ++position;
            skipToRanged();
            return *this;
        }

        bool operator!= (const Iterator& other) const noexcept { return position != other.position; }

    private:
        void skipToRanged() noexcept
        {
            for (; position != last; ++position)
                if ((current = dynamic_cast<juce::RangedAudioParameter*> (*position)) != nullptr)
                    return;
        }

        juce::AudioProcessorParameter* const* position;
        juce::AudioProcessorParameter* const* last;
        juce::RangedAudioParameter* current = nullptr;
    };

    Iterator begin() const noexcept { return { parameters.begin(), parameters.end() }; }
    Iterator end() const noexcept { return { parameters.end(), parameters.end() }; }

private:
    const List& parameters;
};

inline RangedParameters rangedParameters (const RangedParameters::List& parameters) noexcept
{
    return RangedParameters { parameters };
}
} // namespace torva::model
