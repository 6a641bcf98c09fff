#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Names of the saved state's nodes and properties, of the snapshot trees and
// of the user preset files' root. Shared by the processor's source files; the
// texts are part of the stored formats and must never change.
namespace
{
const juce::Identifier stateType { "TORVA" };
const juce::Identifier stateVersionProp { "stateVersion" };
const juce::Identifier vuCalibrationProp { "vuCalibration" };
const juce::Identifier meterModeProp { "meterMode" };
const juce::Identifier meterMode2Prop { "meterMode2" };
const juce::Identifier levelMatchProp { "levelMatchAB" };
const juce::Identifier outputSafetyProp { "outputSafety" };
const juce::Identifier instanceSerialProp { "instanceSerial" };
const juce::Identifier unitChosenProp { "unitChosen" };
const juce::Identifier tooltipsProp { "tooltips" };
const juce::Identifier voicingProp { "voicing" };
const juce::Identifier midiType { "MIDI" };
const juce::Identifier ccType { "CC" };
const juce::Identifier ccNumberProp { "number" };
const juce::Identifier ccParamProp { "param" };
const juce::Identifier uiScaleProp { "uiScale" };
const juce::Identifier advancedOpenProp { "advancedOpen" };
const juce::Identifier slotsType { "SLOTS" };
const juce::Identifier slotType { "SLOT" };
const juce::Identifier activeSlotProp { "activeSlot" };
const juce::Identifier indexProp { "index" };
const juce::Identifier trimProp { "trimDb" };
const juce::Identifier presetNameProp { "presetName" };
const juce::Identifier presetType { "TORVA52PRESET" };
} // namespace
