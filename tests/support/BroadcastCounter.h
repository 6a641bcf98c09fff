#pragma once

#include <juce_events/juce_events.h>

namespace torva::test
{
/** Counts the change messages a broadcaster delivers to it. */
struct BroadcastCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace torva::test
