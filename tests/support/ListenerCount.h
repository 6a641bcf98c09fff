#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace torva::test
{
/** How many listeners a broadcaster or a parameter holds. A test that proves
    an object stops listening when it is deleted compares these before and
    after: a listener left behind would be called on freed memory, which
    only a sanitizer would notice. Message thread. */
int listenerCount (juce::ChangeBroadcaster& broadcaster);
int listenerCount (juce::AudioProcessorParameter& parameter);

/** The sum over every parameter of the processor. */
int parameterListenerCount (juce::AudioProcessor& processor);
} // namespace torva::test
