// Any bytes handed to the saved-state reader leave a valid instance whose own
// state reads back, and nothing non-finite reaches a parameter or the audio.

#include "FuzzInstance.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = torva::fuzz::instance();
    auto& p = fuzz.get();

    p.setStateInformation (data, static_cast<int> (size));
    fuzz.requireValid();

    // Whatever was accepted is written back as a state the reader accepts,
    // and reading it changes no parameter.
    juce::MemoryBlock written;
    p.getStateInformation (written);
    torva::fuzz::require (juce::AudioProcessor::getXmlFromBinary (written.getData(), static_cast<int> (written.getSize())) != nullptr,
                          "written state is readable");

    std::vector<float> before;
    for (auto* parameter : p.getParameters())
        before.push_back (parameter->getValue());

    p.setStateInformation (written.getData(), static_cast<int> (written.getSize()));
    fuzz.requireValid();

    std::size_t i = 0;
    for (auto* parameter : p.getParameters())
    {
        if (std::abs (parameter->getValue() - before[i]) > 1.0e-6f)
            std::fprintf (stderr, "%s: %g -> %g\n", parameter->getName (100).toRawUTF8(),
                          static_cast<double> (before[i]), static_cast<double> (parameter->getValue()));

        torva::fuzz::require (std::abs (parameter->getValue() - before[i]) <= 1.0e-6f, "state round trip");
        ++i;
    }

    return 0;
}
