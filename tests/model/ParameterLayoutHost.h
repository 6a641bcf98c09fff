#pragma once

#include "model/Parameters.h"
#include "support/InertProcessor.h"

namespace torva::test
{
/** The smallest processor that can own a parameter state, so that tests see
    the layout's parameters in host order as a real processor does. */
class ParameterLayoutHost final : public InertProcessor
{
public:
    ParameterLayoutHost() : state (*this, nullptr, "TORVA", createParameterLayout()) {}

    juce::RangedAudioParameter& parameter (const juce::String& id) const
    {
        auto* p = state.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *p;
    }

    /** Plain value that the parameter shows for a typed text. */
    float plainForText (const juce::String& id, const juce::String& text) const
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    /** Text the parameter shows for a plain value. */
    juce::String textForPlain (const juce::String& id, float plain) const
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (plain), 0);
    }

    const juce::String getName() const override { return "layout host"; }

    juce::AudioProcessorValueTreeState state;
};
} // namespace torva::test
