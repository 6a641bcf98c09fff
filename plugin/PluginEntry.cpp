// The function every format wrapper calls to create the plug-in's processor.

#include "processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TorvaProcessor();
}
