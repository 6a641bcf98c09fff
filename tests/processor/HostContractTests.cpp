// What any host may do to an instance: blocks of any size (none, one sample,
// odd sizes, far longer than prepared), any rate, mono or stereo, with or
// without a sidechain, and parameters moving every block. The output stays
// finite, the latency the instance reports is the delay it really has, and
// a latency change reaches the host within one timer tick.

#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torva::test;

namespace
{
// Drives a processor as a host would: prepares it, hands it blocks and steps its timer by hand,
// then looks at what came back. The first test crosses rates, layouts and block sizes and asks
// only for finite numbers. The second sends one impulse through the dry path and looks for it at
// the sample that getLatencySamples names. The third changes settings on a prepared instance and,
// after one block and then one tick, compares the latency the host sees with the engine's.
constexpr int preparedBlock = 512;
// One instance takes these in order after being prepared for 512 samples: 513 is the smallest
// block beyond that, and 16384 and 32768 are 32 and 64 times it.
const int blockSizes[] { 0, 1, 7, preparedBlock, preparedBlock + 1, 16384, 32768 };
const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

struct Layout
{
    const char* name;
    juce::AudioChannelSet main, sidechain;
};
const Layout layouts[] {
    { "mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled() },
    { "stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() },
    { "mono with sidechain", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
    { "stereo with sidechain", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
};

// Parameters a host may move, structural ones included, with the plain
// values they are moved between.
struct Move
{
    const char* id;
    float low, high;
};
const Move moves[] {
    { "input", 0.0f, 48.0f }, { "output", -24.0f, 24.0f }, { "ratio2", 0.0f, 1.0f }, { "ratio4", 0.0f, 1.0f },
    { "era", 0.0f, 3.0f }, { "os", 0.0f, 2.0f }, { "stereoMode", 0.0f, 2.0f }, { "dualUnit", 0.0f, 2.0f },
    { "catch", 0.0f, 2.0f }, { "tracking", 0.0f, 1.0f }, { "scExt", 0.0f, 1.0f }, { "mix", 0.0f, 100.0f },
    { "nukeBlend", 0.0f, 100.0f }, { "autoGain", 0.0f, 1.0f }, { "attack", 20.0f, 800.0f },
    { "stereoSplit", 0.0f, 1.0f }, { "unitLink", 0.0f, 1.0f }, { "delta", 0.0f, 1.0f }, { "scListen", 0.0f, 1.0f },
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// The caller gives the channel count because a host buffer may also carry channels that are not
// output. It must not exceed the buffer's own count; a block of no samples passes.
bool allFinite (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

TEST (HostContract, anyBlockSizeRateAndLayoutWithParametersMovingEveryBlockGivesFiniteOutput)
{
    // The fixed seed makes a failure repeatable, with the same noise and the same values on the
    // next run.
    juce::Random random (5252);

    for (const auto rate : rates)
    {
        for (const auto& layout : layouts)
        {
            TorvaProcessor p;
            prepare (p, rate, preparedBlock, layout.main, layout.sidechain);
            const auto outChannels = p.getTotalNumOutputChannels();
            juce::MidiBuffer midi;

            int moveIndex = 0;
            for (const auto size : blockSizes)
            {
                for (int repeat = 0; repeat < 2; ++repeat)
                {
                    const auto& move = moves[static_cast<size_t> (moveIndex++ % static_cast<int> (std::size (moves)))];
                    setPlain (p, move.id, random.nextBool() ? move.high : move.low);
                    // Comes after the move from the table, so when that move is itself "input",
                    // this random value between 0 and 48 is the one that counts.
                    setPlain (p, "input", 48.0f * random.nextFloat());

                    auto buffer = hostBuffer (p, size);
                    fillNoise (buffer, random, 0.9f);
                    // The second pass at each size goes through bypass, so the instance keeps
                    // crossing between the two paths with its state carried over.
                    if (repeat == 1)
                        p.processBlockBypassed (buffer, midi);
                    else
                        p.processBlock (buffer, midi);
                    p.timerCallback();

                    ASSERT_TRUE (allFinite (buffer, outChannels))
                        << rate << " Hz, " << layout.name << ", block " << size;
                }
            }
            // The meter values are not part of the buffer, so the check on the samples would not
            // notice a bad one.
            EXPECT_TRUE (std::isfinite (p.outputLevel.load()));
            EXPECT_TRUE (std::isfinite (p.grDb.load()));
        }
    }
}

TEST (HostContract, underSteadySettingsTheOutputIsDelayedByExactlyTheReportedLatency)
{
    struct Setting
    {
        const char* name;
        float os, catchMs, tracking;
    };
    const Setting settings[] {
        { "1x", 0.0f, 0.0f, 0.0f }, { "2x", 1.0f, 0.0f, 0.0f }, { "4x", 2.0f, 0.0f, 0.0f },
        { "4x with catch", 2.0f, 2.0f, 0.0f }, { "tracking", 2.0f, 2.0f, 1.0f },
    };

    for (const auto rate : rates)
    {
        for (const auto& s : settings)
        {
            for (const auto size : { 1, 7, preparedBlock + 1, 16384 })
            {
                TorvaProcessor p;
                // The dry share of the mix runs the engine's own latency
                // alignment, so an impulse shows the delay exactly.
                setPlain (p, "mix", 0.0f);
                // Set before prepare, so that the latency read below belongs to these settings and
                // no change falls inside the measured run.
                setPlain (p, "os", s.os);
                setPlain (p, "catch", s.catchMs);
                setPlain (p, "tracking", s.tracking);
                prepare (p, rate, preparedBlock);
                const auto latency = p.getLatencySamples();
                EXPECT_EQ (latency, p.engine.latencySamples);

                juce::MidiBuffer midi;
                std::vector<float> out;
                // Leaves room for the impulse and for silence after it. With a latency of 100 and
                // blocks of 7 the total is 178, so 26 blocks give 182 samples and the impulse
                // belongs at index 100.
                const auto total = latency + 2 * size + 64;
                for (int done = 0; done < total; done += size)
                {
                    auto buffer = hostBuffer (p, size);
                    if (done == 0)
                        buffer.setSample (0, 0, 0.5f);
                    p.processBlock (buffer, midi);
                    for (int i = 0; i < size; ++i)
                        out.push_back (buffer.getSample (0, i));
                }

                for (size_t i = 0; i < out.size(); ++i)
                {
                    // Compared exactly, without a tolerance: a smeared, scaled or shifted impulse
                    // fails, and so does the faintest residue elsewhere.
                    ASSERT_EQ (out[i], static_cast<int> (i) == latency ? 0.5f : 0.0f)
                        << rate << " Hz, " << s.name << ", block " << size << ", sample " << i;
                }
            }
        }
    }
}

TEST (HostContract, aLatencyChangeReachesTheHostWithinOneTimerTick)
{
    for (const auto rate : rates)
    {
        TorvaProcessor p;
        setPlain (p, "os", 0.0f);
        prepare (p, rate, preparedBlock);
        juce::MidiBuffer midi;

        // Six steps follow, each differing from the one before in at least one setting; the first
        // goes from os 0 to os 2.
        for (const auto os : { 2.0f, 1.0f, 0.0f })
        {
            for (const auto catchMs : { 0.0f, 2.0f })
            {
                setPlain (p, "os", os);
                setPlain (p, "catch", catchMs);
                auto buffer = hostBuffer (p, preparedBlock);
                p.processBlock (buffer, midi);
                p.timerCallback();
                EXPECT_EQ (p.getLatencySamples(), p.engine.latencySamples) << rate << " Hz, os " << os;
            }
        }
    }
}
