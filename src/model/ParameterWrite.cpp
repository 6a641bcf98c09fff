/*
 * Both writers compare and write on the normalised scale, a plain value being converted first, so
 * one near-equality test decides whether the host sees a gesture.
 */
#include "model/ParameterWrite.h"

namespace torva::model
{
bool writeAsGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    if (nearlyEqual (parameter.getValue(), normalised))
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
    return true;
}

bool writePlainAsGesture (juce::RangedAudioParameter& parameter, float plain)
{
    return writeAsGesture (parameter, parameter.convertTo0to1 (plain));
}
} // namespace torva::model
