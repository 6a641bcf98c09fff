// The audio thread never allocates and never takes a lock: every processing
// call below runs under a guard that counts both, through oversampling
// switches, structural changes, bypass fades, MIDI capture and learn, the
// rest state, a sidechain and blocks far longer than prepared.

#include "ProcessorTestKit.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace torva::test;

namespace
{
enum class Call
{
    process,
    bypass
};

// One block, or several alike, given to the processor. A parameter set by a step keeps its value
// in later steps, so the order matters: the bypass and long-block steps run with the dual units
// and the external key still on.
struct Step
{
    const char* what;
    const char* id; // parameter changed before the block, or nullptr
    // Not used when id is nullptr.
    float value;
    Call call;
    // May be 0 or far above the 512 samples that the tests prepare for.
    int blockSize;
    bool silent;
    bool withMidi;
    // The silent step repeats 16 times: 16 blocks of 32768 samples are 524288 samples, about 10.9
    // seconds at 48 kHz.
    int repeats = 1;
};

// A sequence that walks through every kind of change the audio path meets.
const Step steps[] {
    { "first block", nullptr, 0.0f, Call::process, 512, false, false },
    { "oversampling to 4x", "os", 2.0f, Call::process, 512, false, false },
    { "oversampling to 1x", "os", 0.0f, Call::process, 512, false, false },
    { "oversampling to 2x", "os", 1.0f, Call::process, 512, false, false },
    { "catch on", "catch", 2.0f, Call::process, 512, false, false },
    { "tracking on", "tracking", 1.0f, Call::process, 512, false, false },
    { "tracking off", "tracking", 0.0f, Call::process, 512, false, false },
    { "ratio keys", "ratio4", 1.0f, Call::process, 512, false, false },
    { "era", "era", 3.0f, Call::process, 512, false, false },
    { "mid-side", "stereoMode", 2.0f, Call::process, 512, false, false },
    { "split lanes", "stereoSplit", 1.0f, Call::process, 512, false, false },
    { "dual unit serial", "dualUnit", 1.0f, Call::process, 512, false, false },
    { "unlinked units", "unitLink", 0.0f, Call::process, 512, false, false },
    { "dual unit parallel", "dualUnit", 2.0f, Call::process, 512, false, false },
    // The detectors' slow averages need several seconds to settle to zero.
    { "silence", nullptr, 0.0f, Call::process, 32768, true, false, 16 },
    { "resting ended by sound", nullptr, 0.0f, Call::process, 512, false, false },
    { "nuke", "nukeBlend", 60.0f, Call::process, 512, false, false },
    { "auto gain", "autoGain", 1.0f, Call::process, 512, false, false },
    { "external key", "scExt", 1.0f, Call::process, 512, false, false },
    { "noise", "noise", 1.0f, Call::process, 512, false, false },
    { "noise off", "noise", 0.0f, Call::process, 512, false, false },
    { "auto gain off", "autoGain", 0.0f, Call::process, 512, false, false },
    { "MIDI controllers and learn", nullptr, 0.0f, Call::process, 512, false, true },
    { "bypass fade out", nullptr, 0.0f, Call::bypass, 512, false, true },
    { "bypass fade out, long block", nullptr, 0.0f, Call::bypass, 32768, false, false },
    { "fully bypassed", nullptr, 0.0f, Call::bypass, 512, false, true },
    { "fade back in, long block", "os", 2.0f, Call::process, 32768, false, false },
    { "long block", nullptr, 0.0f, Call::process, 32768, false, false },
    { "one sample", nullptr, 0.0f, Call::process, 1, false, true },
    { "empty block", nullptr, 0.0f, Call::process, 0, false, false },
    { "output safety", "output", 24.0f, Call::process, 512, false, false },
};

void runSequence (TorvaProcessor& p, int channels)
{
    p.outputSafety = true;
    juce::Random random (412);
    // Counts samples over all blocks, so the sine goes on without a jump from one step to the
    // next, whatever their lengths.
    std::int64_t position = 0;

    for (const auto& step : steps)
    for (int repeat = 0; repeat < step.repeats; ++repeat)
    {
        // Everything a host does outside the audio call: parameter changes,
        // buffers and MIDI events are made before the guard.
        if (step.id != nullptr)
            setPlain (p, step.id, step.value);
        if (step.withMidi)
        {
            // Controller 20 is bound to parameter 3, and learning is armed for parameter 7. The
            // events below send controllers 20 and 21, so a bound number arrives as well as one to
            // learn from. Both members are set again on each MIDI step.
            p.ccParam[20] = 3;
            p.learnParam = 7;
        }

        auto buffer = hostBuffer (p, step.blockSize);
        if (! step.silent)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < step.blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.03f * static_cast<float> (position + i))
                                                 + 0.01f * random.nextFloat());
        position += step.blockSize;

        juce::MidiBuffer midi;
        if (step.withMidi)
        {
            // All events sit at sample 0, since one of the MIDI steps has a block of a single
            // sample.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 99), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (5, 21, 10), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        }
        // Reserves room ahead of the guard, so an event added to this buffer during the call need
        // not make it grow.
        midi.ensureSize (256);

        // The counts are copied out before the guard ends, because the checks and their messages
        // may allocate themselves.
        std::size_t allocations = 0, locks = 0;
        {
            RealtimeGuard guard;
            if (step.call == Call::bypass)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            allocations = guard.allocations();
            locks = guard.locks();
        }

        EXPECT_EQ (allocations, 0u) << step.what << ", " << channels << " channels";
        // Where locks cannot be counted, a count of 0 would prove nothing, so the check is left
        // out.
        if (RealtimeGuard::locksAreCounted())
        {
            EXPECT_EQ (locks, 0u) << step.what << ", " << channels << " channels";
        }
    }
}
} // namespace

TEST (Realtime, processingNeverAllocatesOrLocksThroughEveryKindOfChange)
{
    for (const auto& main : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        TorvaProcessor p;
        // Preparing happens outside the guard and may allocate. The later blocks of 32768 samples
        // are 64 times the prepared size.
        prepare (p, 48000.0, 512, main, main);
        runSequence (p, main.size());
    }
}

// Runs the same steps without the guard and reads the processor's state after each block. If the
// steps stopped reaching one of these states, the guarded test could still pass; this one would
// not.
TEST (Realtime, theSequenceReallyReachesTheRestStateAndTheBypassStates)
{
    // The proof above is only as good as the states it visits.
    TorvaProcessor p;
    prepare (p, 48000.0, 512, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    bool sawResting = false, sawFade = false, sawFullBypass = false;

    juce::MidiBuffer midi;
    for (const auto& step : steps)
    for (int repeat = 0; repeat < step.repeats; ++repeat)
    {
        if (step.id != nullptr)
            setPlain (p, step.id, step.value);
        auto buffer = hostBuffer (p, step.blockSize);
        if (! step.silent)
            for (int i = 0; i < step.blockSize; ++i)
                buffer.setSample (0, i, 0.25f);
        // Taken before the call, because a fade shows as movement across a block and full bypass
        // as the position it starts from.
        const auto before = p.bypassPosition;
        if (step.call == Call::bypass)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);
        sawResting = sawResting || p.resting;
        // A fade counts only when the position moved and ended strictly between the two ends; a
        // block long enough to finish the fade is not seen here.
        sawFade = sawFade || (p.bypassPosition != before && p.bypassPosition > 0 && p.bypassPosition < p.bypassLength);
        // The position must already be at bypassLength when the bypass call starts. The long
        // bypass block can finish the fade, and the step after it then starts fully bypassed.
        sawFullBypass = sawFullBypass || (before == p.bypassLength && step.call == Call::bypass);
    }
    EXPECT_TRUE (sawResting);
    EXPECT_TRUE (sawFade);
    EXPECT_TRUE (sawFullBypass);
}
