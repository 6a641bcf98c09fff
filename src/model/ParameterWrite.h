#pragma once

#include "model/NearlyEqual.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace torva::model
{
/** Sets a normalised value as one complete host gesture (begin, set, end:
    one undo step), unless the parameter already holds it near-equally; then
    nothing is written and no gesture opens. Returns whether it wrote.
    Message thread. */
bool writeAsGesture (juce::AudioProcessorParameter& parameter, float normalised);

/** The same for a plain value, converted through the parameter's range
    (the range snaps a stepped or choice value). */
bool writePlainAsGesture (juce::RangedAudioParameter& parameter, float plain);
} // namespace torva::model
