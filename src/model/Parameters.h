#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace torva
{
/** The system's 68 parameters in host order ("input" at index 0 to
    "side2Ratio4" at 67), one for each row of model/ParameterTable.h, every id
    with version hint 1. Called once per processor instance on the message
    thread; allocates; cannot fail. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace torva
