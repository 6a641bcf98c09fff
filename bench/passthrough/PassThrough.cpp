// A bare JUCE plug-in that passes its stereo input through: the framework's
// own idle cost, against which bench/idle-cost.sh puts the product's.

#include "support/InertProcessor.h"

namespace
{
class PassThrough final : public torva::test::InertProcessor
{
public:
    PassThrough()
        : InertProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "TORVA pass-through"; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThrough();
}
