// The MIDI controller map as the editor and the saved state see it. The
// capture itself runs on the audio thread (audio path); values are applied by
// the timer.

#include "processor/PluginProcessor.h"

#include "model/ParameterIds.h"
#include "model/RangedParameters.h"

#include <array>

namespace
{
namespace ids = torva::ids;

// The eight parameters of a controller template, one per consecutive
// controller from the template's first one.
constexpr std::array<const char*, 8> templateIds {
    ids::input, ids::output, ids::attack, ids::release, ids::mix, ids::era, ids::fetDrive, ids::xfmrDrive
};

constexpr int highestFirstController = 127 - static_cast<int> (templateIds.size() - 1);

/** The id of the ranged parameter at this position of the parameter list;
    empty when the position names none. */
juce::String rangedIdAt (const juce::Array<juce::AudioProcessorParameter*>& parameters, int position)
{
    if (auto* ranged = torva::model::rangedAt (parameters, position))
        return ranged->paramID;

    return {};
}
} // namespace

std::vector<std::pair<int, juce::String>> TorvaProcessor::getMidiMappings() const
{
    const auto parameters = getParameters();
    std::vector<std::pair<int, juce::String>> mappings;

    for (int cc = 0; cc < static_cast<int> (ccParam.size()); ++cc)
    {
        const auto id = rangedIdAt (parameters, ccParam[static_cast<size_t> (cc)].load());

        if (id.isNotEmpty())
            mappings.emplace_back (cc, id);
    }

    return mappings;
}

juce::String TorvaProcessor::getMidiLearnParam() const
{
    return rangedIdAt (getParameters(), learnParam.load());
}

int TorvaProcessor::getMidiCcFor (const juce::String& parameterId) const
{
    const auto& parameters = getParameters();

    for (int cc = 0; cc < static_cast<int> (ccParam.size()); ++cc)
    {
        const auto id = rangedIdAt (parameters, ccParam[static_cast<size_t> (cc)].load());

        if (id.isNotEmpty() && id == parameterId)
            return cc;
    }

    return -1;
}

int TorvaProcessor::parameterPosition (const juce::String& parameterId) const
{
    const auto& parameters = getParameters();

    for (int position = 0; position < parameters.size(); ++position)
        if (rangedIdAt (parameters, position) == parameterId)
            return position;

    return -1;
}

void TorvaProcessor::loadMidiTemplate (int firstController)
{
    // A first controller that would run past 127 would write outside the
    // map; it is ignored rather than bound in part.
    if (firstController < 0 || firstController > highestFirstController)
        return;

    for (auto& entry : ccParam)
        entry.store (-1);

    for (size_t k = 0; k < templateIds.size(); ++k)
        ccParam[static_cast<size_t> (firstController) + k].store (parameterPosition (templateIds[k]));

    midiChanged.sendChangeMessage();
}
