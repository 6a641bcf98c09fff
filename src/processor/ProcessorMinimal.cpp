// Framework overrides in their plain minimal form: no editor. Each one moves
// into the file of its own feature when that feature is built, and is
// deleted here.

#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* TorvaProcessor::createEditor()
{
    return nullptr;
}

bool TorvaProcessor::hasEditor() const
{
    return false;
}
