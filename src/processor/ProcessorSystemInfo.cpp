// The system report that support asks users to paste: one fact a line.

#include "processor/ProcessorSystemInfo.h"

#include "model/Log.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/Settings.h"
#include "model/UnitSerials.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace torva::report
{
juce::String buildDateText (const char* compilerDate)
{
    // Two adjacent blanks leave an empty token between them; unless it is removed, the join would
    // put the double blank back.
    auto parts = juce::StringArray::fromTokens (juce::String (compilerDate), " ", {});
    parts.removeEmptyStrings();
    return parts.joinIntoString (" ");
}

juce::String gigabytesText (int megabytes)
{
    // The division is done in double so that the fraction survives: 16211 gives 15.83 and prints
    // as "15.8".
    return juce::String (static_cast<double> (megabytes) / 1024.0, 1);
}

juce::String sampleRateText (double sampleRate)
{
    // The %g format drops trailing zeros, and from a million up it switches to exponent form, so
    // 1000000 would read "1e+06".
    char text[32] {};
    std::snprintf (text, sizeof (text), "%g", sampleRate);
    return text;
}

juce::String unitSerialText (int serial)
{
    // Sixteen chars hold the longest int with its sign, the "#" and the terminator. Four digits is
    // a minimum width: 7 gives "#0007", 12345 stays "#12345".
    char text[16] {};
    std::snprintf (text, sizeof (text), "#%04d", torva::serials::shownSerial (serial));
    return text;
}

juce::String audioLine (double sampleRate, int blockSize, int latencySamples, int oversamplingChoice, bool offline)
{
    static constexpr const char* oversampling[] { "1x", "2x", "4x" };

    juce::String line ("Audio: ");
    line << (sampleRate > 0.0 ? sampleRateText (sampleRate) + " Hz" : juce::String ("not playing"))
         << ", buffer " << blockSize
         << ", latency " << latencySamples << " samples";

    // The same test that prints "not playing" guards this division. 64 samples at 48000 Hz give
    // "1.33 ms".
    if (sampleRate > 0.0)
        line << " (" << juce::String (static_cast<double> (latencySamples) * 1000.0 / sampleRate, 2) << " ms)";

    // The clamp keeps the index inside the table: -1 reads as "1x" and 3 as "4x".
    line << ", OS " << oversampling[std::clamp (oversamplingChoice, 0, 2)];

    if (offline)
        line << ", offline render";

    return line;
}
} // namespace torva::report

namespace
{
int roundedChoice (const juce::AudioProcessorValueTreeState& state, const char* id, int lowest, int highest)
{
    // An unknown id counts as 0 and is still clamped to the range. A value that is not finite
    // cannot be rounded to a meaningful int, so it gives the lowest choice.
    const auto* value = state.getRawParameterValue (id);
    const auto plain = value != nullptr ? value->load() : 0.0f;
    return std::isfinite (plain) ? std::clamp (juce::roundToInt (plain), lowest, highest) : lowest;
}

int channelsOf (const juce::AudioProcessor::Bus* bus)
{
    return bus != nullptr ? bus->getCurrentLayout().size() : 0;
}
} // namespace

// Each value is read on its own while the report is built, so the lines are not one consistent
// snapshot if settings change meanwhile.
juce::String TorvaProcessor::getSystemInfo() const
{
    using namespace torva::report;
    using torva::choices::indexOf;
    using torva::choices::Oversampling;
    using torva::choices::Tolerance;

    juce::StringArray lines;

    // __DATE__ is the day this source file was compiled; a build that reuses its object file keeps
    // the older date.
    lines.add ("TORVA-52 1.0.6 (" + formatName() + ", 64-bit, built " + buildDateText (__DATE__) + ")");

    lines.add ("Host: " + juce::String (juce::PluginHostType().getHostDescription()));

    lines.add ("OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");

    juce::String cpu ("CPU: ");
    cpu << juce::SystemStats::getCpuModel().trim()
        << ", " << juce::SystemStats::getNumPhysicalCpus() << " cores / "
        << juce::SystemStats::getNumCpus() << " threads";
    if (juce::SystemStats::hasAVX2())
        cpu << ", AVX2";
    cpu << "; RAM " << gigabytesText (juce::SystemStats::getMemorySizeInMegabytes()) << " GB";
    lines.add (cpu);

    lines.add (audioLine (getSampleRate(), getBlockSize(), getLatencySamples(),
                          roundedChoice (apvts, torva::ids::os, indexOf (Oversampling::x1), indexOf (Oversampling::x4)),
                          isNonRealtime()));

    // A sidechain bus that exists but is disabled has no channels, so it counts as off.
    const auto sidechainOn = getBusCount (true) > 1 && channelsOf (getBus (true, 1)) > 0;
    lines.add ("Layout: " + juce::String (channelsOf (getBus (true, 0))) + " in / "
               + juce::String (channelsOf (getBus (false, 0))) + " out, sidechain "
               + (sidechainOn ? "on" : "off"));

    static constexpr const char* tolerances[] { "Off", "Light", "Vintage" };
    // The full int range leaves the serial unlimited, so the helper only rounds it here.
    const auto serial = unitChosen.load() ? roundedChoice (apvts, torva::ids::unitSerial, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                                          : instanceSerial.load();
    // The tolerance indexes the table directly, so the names must stay in the order of the
    // Tolerance choices.
    lines.add ("Unit: " + unitSerialText (serial)
               + ", tolerance " + tolerances[roundedChoice (apvts, torva::ids::tolerance, indexOf (Tolerance::off), indexOf (Tolerance::vintage))]
               + ", voicing " + juce::String (voicing.load()));

    lines.add ("Settings: " + torva::support::anonymisedPath (torva::settings::defaultFolder()));
    lines.add ("Log: " + torva::support::anonymisedPath (torva::support::logFolder().getChildFile ("torva.log")));

    return lines.joinIntoString ("\n");
}
