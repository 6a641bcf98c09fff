// Framework overrides in their plain minimal form: no editor, one program,
// an empty state. Each one moves into the file of its own feature when that
// feature is built, and is deleted here.

#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* TorvaProcessor::createEditor()
{
    return nullptr;
}

bool TorvaProcessor::hasEditor() const
{
    return false;
}

int TorvaProcessor::getNumPrograms()
{
    return 1;
}

int TorvaProcessor::getCurrentProgram()
{
    return 0;
}

void TorvaProcessor::setCurrentProgram (int) {}

const juce::String TorvaProcessor::getProgramName (int)
{
    return {};
}

void TorvaProcessor::changeProgramName (int, const juce::String&) {}

void TorvaProcessor::getStateInformation (juce::MemoryBlock&) {}

void TorvaProcessor::setStateInformation (const void*, int) {}

void TorvaProcessor::handleAsyncUpdate() {}

void TorvaProcessor::timerCallback()
{
    applyPendingLatency();
}
