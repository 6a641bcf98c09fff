// The dry ring that the bypass fade and the bypassed path read back: whatever
// mix of sound, silence, rest, bypass and block sizes came before, it holds
// exactly the newest input (non-finite samples as zero), even though silent
// blocks skip writing it while it holds nothing but zeros.

#include "ProcessorTestKit.h"
#include "processor/DryRing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>

using namespace torva::test;

namespace
{
struct Block
{
    const char* what;
    int size;
    bool sound;
    bool bypassed;
    int repeats = 1;
};

// Sound fills the whole ring first, so that a silent block that skipped its
// write would leave sound behind where zeros belong.
const Block blocks[] {
    { "sound longer than the ring", 20000, true, false },
    { "silence", 512, false, false, 8 },
    { "silence until resting", 32768, false, false, 16 },
    { "resting", 512, false, false, 4 },
    { "sound", 300, true, false },
    { "silence after a short sound", 4096, false, false, 5 },
    { "bypass fade with sound", 256, true, true, 6 },
    { "bypassed sound around the ring", 4096, true, true, 5 },
    { "bypassed silence", 1000, false, true, 2 },
    { "fade back in with silence", 128, false, false, 12 },
    { "silence", 8192, false, false, 3 },
    { "one long sound block", 40000, true, false },
    { "silence again", 16384, false, false, 2 },
    { "bypass fade with silence", 256, false, true, 6 },
    { "bypassed sound around the ring from a silent one", 4096, true, true, 5 },
    { "fade back in with silence again", 128, false, false, 12 },
};

float soundSample (std::int64_t t, int channel)
{
    // A NaN now and then: the ring keeps a zero in its place.
    if (t % 9973 == 17)
        return std::numeric_limits<float>::quiet_NaN();
    return 0.4f * std::sin (0.011f * static_cast<float> (t) + 0.7f * static_cast<float> (channel));
}
} // namespace

TEST (DryRing, holdsExactlyTheNewestInputAfterEveryMixOfSoundSilenceRestAndBypass)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    const int ringLength = torva::DryRing::size;
    ASSERT_TRUE (p.dryRing.isReady());

    std::array<std::deque<float>, 2> history; // the newest ringLength inputs, cleaned
    std::int64_t t = 0;
    bool rested = false;
    juce::MidiBuffer midi;

    for (const auto& b : blocks)
        for (int r = 0; r < b.repeats; ++r)
        {
            auto buffer = hostBuffer (p, b.size);
            for (int i = 0; i < b.size; ++i, ++t)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto x = b.sound ? soundSample (t, ch) : 0.0f;
                    buffer.setSample (ch, i, x);
                    auto& h = history[static_cast<size_t> (ch)];
                    h.push_back (std::isfinite (x) ? x : 0.0f);
                    if (static_cast<int> (h.size()) > ringLength)
                        h.pop_front();
                }

            if (b.bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            rested = rested || p.resting;

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& h = history[static_cast<size_t> (ch)];
                const auto* ring = p.dryRing.readPointer (ch);
                for (int k = 0; k < ringLength; ++k)
                {
                    // k samples before the newest one; older than the history
                    // is the cleared ring of the prepare.
                    const auto expected = k < static_cast<int> (h.size()) ? h[h.size() - 1 - static_cast<size_t> (k)] : 0.0f;
                    const auto at = ((p.dryRing.writePosition() - 1 - k) % ringLength + ringLength) % ringLength;
                    ASSERT_EQ (ring[at], expected) << b.what << ", repeat " << r << ", channel " << ch << ", " << k
                                                   << " samples back";
                }
            }
        }

    EXPECT_TRUE (rested) << "the sequence must reach the rest state";
}

TEST (DryRing, aChannelKeptAgainAfterBlocksWithoutItIsWrittenEvenWhenSilent)
{
    torva::DryRing ring;
    ring.prepare();
    const int size = torva::DryRing::size;

    juce::AudioBuffer<float> sound (2, size);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < size; ++i)
            sound.setSample (ch, i, 0.5f);
    juce::AudioBuffer<float> silence (2, size);
    silence.clear();
    silence.setNotClear();

    ring.write (sound, 2, size);
    ring.write (silence, 1, size);
    ring.write (silence, 1, size);   // channel 0 holds only zeros now; channel 1 still holds the sound
    EXPECT_TRUE (ring.write (silence, 2, size));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < size; ++i)
            ASSERT_EQ (ring.readPointer (ch)[i], 0.0f) << "channel " << ch << ", sample " << i;
}
