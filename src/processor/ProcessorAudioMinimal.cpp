// The audio path in its plain minimal form until the engine can run: the
// input passes through unchanged, with no latency. Replaced by the full
// audio path.

#include "processor/PluginProcessor.h"

void TorvaProcessor::prepareToPlay (double, int)
{
    reportLatency (0);
}

void TorvaProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
}

void TorvaProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
}
