#include "support/ListenerCount.h"

// The framework keeps both lists private and offers no count. An explicit
// template instantiation may name a private member (access is not checked
// there), which is how the lists are reached: read only.
namespace
{
using ChangeListeners = juce::ListenerList<juce::ChangeListener> juce::ChangeBroadcaster::*;
using ParameterListeners = juce::Array<juce::AudioProcessorParameter::Listener*> juce::AudioProcessorParameter::*;

ChangeListeners changeListenersOf();
ParameterListeners parameterListenersOf();

template <ChangeListeners member, ParameterListeners parameterMember>
struct PrivateLists
{
    friend ChangeListeners changeListenersOf() { return member; }
    friend ParameterListeners parameterListenersOf() { return parameterMember; }
};

template struct PrivateLists<&juce::ChangeBroadcaster::changeListeners, &juce::AudioProcessorParameter::listeners>;
} // namespace

namespace torva::test
{
int listenerCount (juce::ChangeBroadcaster& broadcaster)
{
    return (broadcaster.*changeListenersOf()).size();
}

int listenerCount (juce::AudioProcessorParameter& parameter)
{
    return (parameter.*parameterListenersOf()).size();
}

int parameterListenerCount (juce::AudioProcessor& processor)
{
    int count = 0;

    for (auto* parameter : processor.getParameters())
        count += listenerCount (*parameter);

    return count;
}
} // namespace torva::test
