// The plug-in as a host we did not write runs it: scripts/test first has the
// first case write the saved state of each host run's settings as an LV2
// state folder, plays a probe file through the LV2 build in a JACK host that
// starts from that state and records the output, then runs the second case
// with TORVA_LIVE_HOST_DIR pointing at the files. Each recording must match
// the same probe processed here by the processor itself, with the same
// settings and the same unit. Without the folder both cases are skipped.

#include "ProcessorTestKit.h"
#include "model/UserPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace torva::test;

namespace
{
struct HostRun
{
    const char* name; // recording <name>.wav, reported latency <name>.latency,
                      // the latency its settings bring <name>.latency-expected
    std::vector<std::pair<const char*, float>> settings;
};

// The host runs use the same settings (scripts/test.d/50-lv2-host.sh).
const HostRun hostRuns[] {
    { "default", {} },
    { "keys-4x", { { "ratio1", 1.0f }, { "ratio2", 1.0f }, { "ratio3", 1.0f }, { "ratio4", 1.0f }, { "os", 2.0f } } },
};

constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

// Largest difference allowed between the host's recording and the direct
// rendering, relative to the rendering's peak (-80 dB). Both run the same
// code on the same samples, so they differ only where the host's start
// point leaves a trace; a wrong setting, a lost block or a shifted signal
// differs by far more.
constexpr double tolerance = 1.0e-4;

juce::File liveHostDir()
{
    const auto* dir = std::getenv ("TORVA_LIVE_HOST_DIR");
    return dir != nullptr ? juce::File (juce::String (dir)) : juce::File();
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

juce::String stateFolderName (const HostRun& run)
{
    return juce::String (run.name) + "-state";
}

int firstNonSilent (const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            if (b.getSample (ch, i) != 0.0f)
                return i;
    return -1;
}
} // namespace

TEST (LiveHost, eachHostRunsSettingsTravelAsAnLv2StateThatRestoresThem)
{
    const auto dir = liveHostDir();
    if (dir == juce::File())
        GTEST_SKIP() << "no host run folder (set TORVA_LIVE_HOST_DIR)";

    const juce::String uri ("http://plugins.orlu-dsp.invalid/torva-52");
    for (const auto& run : hostRuns)
    {
        TorvaProcessor p;
        p.instanceSerial = 412;
        for (const auto& [id, value] : run.settings)
            setPlain (p, id, value);

        juce::MemoryBlock state;
        p.getStateInformation (state);

        // The folder an LV2 host loads a state from: the framework's wrapper
        // takes the state back from one base64 string property.
        const auto folder = dir.getChildFile (stateFolderName (run));
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("manifest.ttl")
                         .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                           "<state.ttl> a pset:Preset ;\n"
                                           "    lv2:appliesTo <" + uri + "> ;\n"
                                           "    rdfs:seeAlso <state.ttl> .\n"));
        ASSERT_TRUE (folder.getChildFile ("state.ttl")
                         .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                           "<> a pset:Preset ;\n"
                                           "    lv2:appliesTo <" + uri + "> ;\n"
                                           "    state:state [\n"
                                           "        <" + uri + ":StateString> \"" + state.toBase64Encoding() + "\"\n"
                                           "    ] .\n"));

        // The state brings every setting of the run into a fresh instance.
        TorvaProcessor restored;
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (state.toBase64Encoding()));
        restored.setStateInformation (decoded.getData(), static_cast<int> (decoded.getSize()));
        EXPECT_EQ (restored.instanceSerial.load(), 412) << run.name;
        for (const auto& [id, value] : run.settings)
            EXPECT_EQ (plain (restored, id), value) << run.name << " " << id;

        // The host run waits until its instance reports this latency: then
        // the settings have landed, and the probe may play.
        prepare (restored, hostRate, hostBlock);
        ASSERT_TRUE (dir.getChildFile (juce::String (run.name) + ".latency-expected")
                         .replaceWithText (juce::String (restored.getLatencySamples())));
    }
}

TEST (LiveHost, anLv2HostsRecordingMatchesTheProcessorRunDirectly)
{
    const auto dir = liveHostDir();
    if (dir == juce::File())
        GTEST_SKIP() << "no host recordings (set TORVA_LIVE_HOST_DIR)";

    const auto probe = readWav (dir.getChildFile ("probe.wav"));
    ASSERT_EQ (probe.getNumChannels(), 2);
    ASSERT_GT (probe.getNumSamples(), 0);

    // The same unit as the host's instance: its home held "0412" too.
    const auto newInstance = torva::presets::userDirectory().getParentDirectory().getChildFile ("new-instance.txt");
    newInstance.getParentDirectory().createDirectory();
    ASSERT_TRUE (newInstance.replaceWithText ("0412"));

    for (const auto& run : hostRuns)
    {
        TorvaProcessor p;
        ASSERT_EQ (p.instanceSerial.load(), 412);
        for (const auto& [id, value] : run.settings)
            setPlain (p, id, value);
        prepare (p, hostRate, hostBlock);

        // The probe, then a second of silence for the tail.
        const auto total = probe.getNumSamples() + static_cast<int> (hostRate);
        juce::AudioBuffer<float> direct (2, total);
        direct.clear();
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += hostBlock)
        {
            const auto n = std::min (hostBlock, total - start);
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            for (int ch = 0; ch < 2; ++ch)
                if (start < probe.getNumSamples())
                    block.copyFrom (ch, 0, probe, ch, start, std::min (n, probe.getNumSamples() - start));
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                direct.copyFrom (ch, start, block, ch, 0, n);
        }

        const auto recording = readWav (dir.getChildFile (juce::String (run.name) + ".wav"));
        ASSERT_EQ (recording.getNumChannels(), 2) << run.name;

        const auto a = firstNonSilent (direct);
        const auto b = firstNonSilent (recording);
        ASSERT_GE (a, 0) << run.name;
        ASSERT_GE (b, 0) << run.name << ": the recording is silent";

        // Over the overlap, aligned on the first non-silent sample; the
        // recording must hold the whole probe.
        const auto probeEnd = probe.getNumSamples() - firstNonSilent (probe);
        const auto overlap = std::min (direct.getNumSamples() - a, recording.getNumSamples() - b);
        ASSERT_GE (overlap, probeEnd - static_cast<int> (hostRate)) << run.name << ": the recording is cut short";

        double peak = 0.0, maxDiff = 0.0, diffEnergy = 0.0, energy = 0.0;
        int worst = 0;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < overlap; ++i)
            {
                const auto x = static_cast<double> (direct.getSample (ch, a + i));
                const auto d = static_cast<double> (recording.getSample (ch, b + i)) - x;
                peak = std::max (peak, std::abs (x));
                energy += x * x;
                diffEnergy += d * d;
                if (std::abs (d) > maxDiff)
                {
                    maxDiff = std::abs (d);
                    worst = i;
                }
            }
        }

        std::cout << run.name << ": " << overlap << " samples compared, peak " << peak << ", largest difference "
                  << maxDiff << " at " << worst << ", difference energy " << 10.0 * std::log10 (diffEnergy / energy + 1.0e-30)
                  << " dB" << std::endl;
        EXPECT_LE (maxDiff, tolerance * peak) << run.name;

        // The latency the host was told.
        const auto latencyText = dir.getChildFile (juce::String (run.name) + ".latency").loadFileAsString().trim();
        ASSERT_TRUE (latencyText.containsOnly ("0123456789") && latencyText.isNotEmpty()) << run.name;
        EXPECT_EQ (latencyText.getIntValue(), p.getLatencySamples()) << run.name;
    }
}
