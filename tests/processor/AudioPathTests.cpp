// The audio path around the engine: the output soft ceiling, the host bypass
// crossfade and its latency alignment, the rest state, MIDI controller
// capture and learn, latency hand-over and the preparation log.

#include "ProcessorTestKit.h"
#include "model/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torva::test;

namespace
{
// With the dry signal only and zero latency the engine passes the input
// through unchanged, so a test can place exact values in front of the
// processor's own stages.
void makeEngineTransparent (TorvaProcessor& p)
{
    // With mix at 0 the wet path adds nothing, so each sample that leaves the engine equals the
    // one that went in.
    setPlain (p, "mix", 0.0f);
    // The tests compare output and input at the same index, so any latency left here would shift
    // every expected value.
    setPlain (p, "tracking", 1.0f);
}

// Writes one sine to the first channels of the buffer. The caller owns phase, a running sample
// count, and it advances once per sample and not per channel, so consecutive calls join without a
// jump. Restarting it per block would put a step into the signal at each block edge.
void fillSine (juce::AudioBuffer<float>& buffer, int channels, double frequency, double sampleRate,
               float amplitude, std::int64_t& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
    {
        // The angle is worked out in double and narrowed only after the sine, so a growing phase
        // costs no precision. At 441 Hz and 44100 Hz one period is exactly 100 samples.
        const auto v = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                 * static_cast<double> (phase) / sampleRate));
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, v);
    }
}

juce::MidiBuffer controlChange (int channel, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 0);
    return midi;
}
} // namespace

// Places chosen values at the start of one block and runs it with the ceiling on and off. With it
// off, even 1.5 must come back bit for bit, which proves that the bend comes from the ceiling and
// not from the engine.
TEST (AudioPath, theOutputSafetyCeilingBendsPeaksAboveMinusOneDbfsTowardsFullScale)
{
    // The expected values fit knee + (1 - knee) * tanh ((|in| - knee) / (1 - knee)), with the sign
    // put back. For an input of 1.0 the inner term is 1, tanh gives 0.76159, and 0.89125 + 0.10875
    // * 0.76159 = 0.97407.
    struct Case
    {
        float in;
        float out;
    };
    // Knee 0.8912509 (-1 dBFS); the curve approaches 1.0.
    const Case cases[] { { 1.5f, 0.999997f }, { 1.0f, 0.97407f }, { 0.9f, 0.89998f }, { -1.5f, -0.999997f },
                         { 0.5f, 0.5f }, { 0.89f, 0.89f }, { -0.3f, -0.3f } };

    for (const auto safety : { true, false })
    {
        TorvaProcessor p;
        makeEngineTransparent (p);
        p.outputSafety = safety;
        prepare (p, 48000.0, 64);

        auto buffer = hostBuffer (p, 64);
        for (size_t i = 0; i < std::size (cases); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, static_cast<int> (i), cases[i].in);

        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const auto expected = safety ? cases[i].out : cases[i].in;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (buffer.getSample (ch, static_cast<int> (i)), expected, 1.0e-5f)
                    << "in " << cases[i].in << " safety " << safety;
            // The tolerance above is for the rounded table values. Below the knee, or with the
            // ceiling off, the sample must not be touched at all, so the comparison is exact.
            if (std::abs (cases[i].in) <= 0.8912509f || ! safety)
            {
                EXPECT_EQ (buffer.getSample (0, static_cast<int> (i)), cases[i].in) << "unchanged below the knee";
            }
        }

        // The meters see the signal before the ceiling.
        EXPECT_EQ (p.peakLevel.load(), 1.5f);
        // The level is the RMS over the whole block of 64, not over the seven samples set here;
        // the rest count as zero. The squares add up to 7.4421, and the root of 7.4421 / 64 is
        // about 0.341. Both channels carry the same values, so one sum serves for both.
        double sum = 0.0;
        for (const auto& c : cases)
            sum += static_cast<double> (c.in) * static_cast<double> (c.in);
        EXPECT_FLOAT_EQ (p.outputLevel.load(), static_cast<float> (std::sqrt (sum / 64.0)));
    }
}

TEST (AudioPath, aBlockWithoutPeaksAboveTheKneeIsLeftAlone)
{
    TorvaProcessor p;
    makeEngineTransparent (p);
    p.outputSafety = true;
    prepare (p, 48000.0, 8);

    auto buffer = hostBuffer (p, 8);
    // The sign alternates, so positive and negative peaks both sit at 0.89, just under the knee of
    // 0.8912509.
    for (int i = 0; i < 8; ++i)
        buffer.setSample (0, i, 0.89f * (i % 2 == 0 ? 1.0f : -1.0f));
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (buffer.getSample (0, i), 0.89f * (i % 2 == 0 ? 1.0f : -1.0f));
}

// Rebuilds the fade sample by sample from three signals: the processed one from a twin, the dry
// one from the recorded input shifted by the latency, and the output of the bypassed instance. The
// lengths are 0.02 times the rate, rounded: 48000 Hz gives 960, and 11025 Hz gives 220.5 and so
// 221.
TEST (AudioPath, aHostBypassFadesOverExactlyTwentyMillisecondsWithARaisedCosine)
{
    struct Case
    {
        double rate;
        int length;
        int block;
    };
    // The last case's blocks are longer than half the dry ring, so the fade
    // runs in chunks.
    const Case cases[] { { 44100.0, 882, 64 }, { 48000.0, 960, 64 }, { 96000.0, 1920, 64 }, { 11025.0, 221, 64 },
                         { 96000.0, 1920, 20000 } };

    for (const auto& c : cases)
    {
        const auto block = c.block;
        // Twin instances with the same unit: one is bypassed, the other shows
        // what the processed signal would have been.
        TorvaProcessor bypassed, reference;
        for (auto* p : { &bypassed, &reference })
        {
            // Both twins need the same serial and the same settings before prepare, otherwise the
            // reference would not predict what the bypassed instance fades away from.
            p->instanceSerial = 412;
            setPlain (*p, "mix", 50.0f);
            prepare (*p, c.rate, block);
        }

        std::int64_t phase = 0;
        const auto latency = bypassed.getLatencySamples();
        std::vector<float> input, dry, processed, output;

        const int warmBlocks = 4;
        // The division rounds down, and the three extra blocks make sure the fade ends with
        // samples to spare. At 44100 Hz, 882 / 64 is 13, so 16 blocks or 1024 samples run
        // bypassed.
        const int totalBlocks = warmBlocks + c.length / block + 3;
        for (int b = 0; b < totalBlocks; ++b)
        {
            auto buffer = hostBuffer (bypassed, block);
            fillSine (buffer, 2, 441.0, c.rate, 0.5f, phase);
            // Copied before processing, because processBlock overwrites the buffer in place and
            // both instances must receive the same input.
            auto twin = buffer;
            for (int i = 0; i < block; ++i)
                input.push_back (buffer.getSample (0, i));

            juce::MidiBuffer midi, twinMidi;
            // The first blocks are processed normally, since a bypass before any processed block
            // switches at once and would leave no fade to measure.
            if (b < warmBlocks)
                bypassed.processBlock (buffer, midi);
            else
                bypassed.processBlockBypassed (buffer, midi);
            reference.processBlock (twin, twinMidi);

            if (b >= warmBlocks)
            {
                for (int i = 0; i < block; ++i)
                {
                    output.push_back (buffer.getSample (0, i));
                    processed.push_back (twin.getSample (0, i));
                    // Index of the input sample that belongs to output sample i, moved back by the
                    // latency. After the fifth block of 64, input holds 320 samples, so i = 0 maps
                    // to 256 - latency. A negative index lies before the stream began, where the
                    // dry path gives zero.
                    const auto at = static_cast<int> (input.size()) - block + i - latency;
                    dry.push_back (at >= 0 ? input[static_cast<size_t> (at)] : 0.0f);
                }
            }
        }

        for (size_t i = 0; i < output.size(); ++i)
        {
            // The position counts from 1, so the first bypassed sample has already moved one step,
            // and it stays at the full length once the fade is over.
            const auto position = std::min (static_cast<int> (i) + 1, c.length);
            // Raised cosine from 0 to 1: at position 480 of 960 the cosine is 0 and g is 0.5. The
            // two weights always add up to 1.
            const auto g = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * position / c.length);
            const auto expected = (1.0 - g) * static_cast<double> (processed[i]) + g * static_cast<double> (dry[i]);
            ASSERT_NEAR (output[i], expected, 1.0e-6) << c.rate << " Hz, sample " << i;
            // At the end of the fade the output must equal the delayed input exactly, without a
            // rounding remnant of the processed signal. This already holds for the last sample of
            // the fade, index length - 1.
            if (position == c.length)
            {
                ASSERT_EQ (output[i], dry[i]) << c.rate << " Hz: fully bypassed from sample " << c.length - 1;
            }
        }
        EXPECT_EQ (bypassed.bypassPosition, c.length);
        EXPECT_TRUE (bypassed.hostBypassed.load());
    }
}

// Only the fade position matters here, so the same buffer is passed through again and again and
// its contents are not checked.
TEST (AudioPath, theBypassFadeReachesHalfWayAtItsMidpointAndTurnsBackFromWhereItIs)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 64);
    auto buffer = hostBuffer (p, 64);
    juce::MidiBuffer midi;

    // One processed block has to come first, or the bypass would skip the fade.
    p.processBlock (buffer, midi);
    for (int b = 0; b < 7; ++b)
        p.processBlockBypassed (buffer, midi);
    p.processBlockBypassed (buffer, midi); // 8 x 64 = 512 samples
    ASSERT_EQ (p.bypassPosition, 512);

    // Fifteen blocks of 64 complete the 960-sample fade.
    TorvaProcessor q;
    prepare (q, 48000.0, 64);
    q.processBlock (buffer, midi);
    for (int b = 0; b < 14; ++b)
        q.processBlockBypassed (buffer, midi);
    // Fourteen blocks make 896 samples, 64 short of the 960, so the mix must still be below 1
    // here.
    EXPECT_LT (q.bypassMix(), 1.0f);
    q.processBlockBypassed (buffer, midi);
    EXPECT_EQ (q.bypassMix(), 1.0f);

    // Resuming half way back: the fade turns round where it is.
    p.processBlock (buffer, midi);
    // One processed block takes 64 samples off again: 512 - 64 = 448. A fade that restarted from
    // either end would give another number.
    EXPECT_EQ (p.bypassPosition, 448);
}

TEST (AudioPath, aBypassBeforeTheFirstProcessedBlockSwitchesWithoutAFade)
{
    TorvaProcessor p;
    // This setting gives the instance a latency above zero, which the assertion below confirms;
    // without it a missing delay in the bypassed path would go unnoticed.
    setPlain (p, "os", 2.0f);
    prepare (p, 48000.0, 256);
    const auto latency = p.getLatencySamples();
    ASSERT_GT (latency, 0);

    auto buffer = hostBuffer (p, 256);
    std::int64_t phase = 0;
    fillSine (buffer, 2, 1000.0, 48000.0, 0.25f, phase);
    const auto input = buffer;
    juce::MidiBuffer midi;

    p.processBlockBypassed (buffer, midi);
    // The first latency samples are zero because nothing came before them since prepare; after
    // that the input follows unchanged. The exact comparison also rules out any trace of a fade.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (1, i), i >= latency ? input.getSample (1, i - latency) : 0.0f) << i;
    EXPECT_EQ (p.bypassMix(), 1.0f);

    // Back to processing: a full fade of 960 samples.
    p.processBlock (buffer, midi);
    // The position counts down from its full 960 while processing resumes, so one block of 256
    // leaves 704.
    EXPECT_EQ (p.bypassPosition, 960 - 256);

    // After a new prepare, processing starts at once even though the fade
    // was left part way.
    p.prepareToPlay (48000.0, 256);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.bypassPosition, 0);
    EXPECT_FALSE (p.hostBypassed.load());
}

// Checks in three steps that the number the host uses for alignment is true: the host and the
// engine agree on the latency, the instance fades fully into bypass, and then a single impulse
// comes out at exactly that index.
TEST (AudioPath, anImpulseThroughABypassedInstanceArrivesAtTheReportedLatency)
{
    struct Case
    {
        const char* name;
        float os, catchMs, tracking;
        double rate;
        int block;
    };
    const Case cases[] {
        { "1x", 0.0f, 0.0f, 0.0f, 48000.0, 512 },
        { "2x", 1.0f, 0.0f, 0.0f, 44100.0, 64 },
        { "4x with catch", 2.0f, 2.0f, 0.0f, 96000.0, 128 },
        { "tracking", 2.0f, 2.0f, 1.0f, 48000.0, 32 },
        { "4x with catch, long block", 2.0f, 2.0f, 0.0f, 192000.0, 32768 },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        setPlain (p, "os", c.os);
        setPlain (p, "catch", c.catchMs);
        setPlain (p, "tracking", c.tracking);
        prepare (p, c.rate, c.block);
        const auto latency = p.getLatencySamples();
        EXPECT_EQ (latency, p.engine.latencySamples) << c.name;

        juce::MidiBuffer midi;
        auto buffer = hostBuffer (p, c.block);
        // A processed block first, so that the instance enters bypass through the fade, as it
        // would during playback.
        p.processBlock (buffer, midi);
        // Bounded: ten seconds of blocks are far more than the fade takes.
        for (int b = 0; p.bypassMix() < 1.0f && b * c.block < 10 * static_cast<int> (c.rate); ++b)
        {
            buffer.clear();
            p.processBlockBypassed (buffer, midi);
        }
        ASSERT_EQ (p.bypassMix(), 1.0f) << c.name << ": the fade into bypass never ended";

        // The impulse and the blocks after it, long enough to see it come out.
        std::vector<float> out;
        // Collects at least two blocks beyond the latency, so the expected index lies inside the
        // output and a late or doubled impulse would show as well.
        for (int b = 0; static_cast<int> (out.size()) < latency + 2 * c.block; ++b)
        {
            // The buffer still holds the previous block's output, which would otherwise be fed
            // back in as input.
            buffer.clear();
            if (b == 0)
                buffer.setSample (0, 0, 1.0f);
            p.processBlockBypassed (buffer, midi);
            for (int i = 0; i < c.block; ++i)
                out.push_back (buffer.getSample (0, i));
        }

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], static_cast<int> (i) == latency ? 1.0f : 0.0f) << c.name << " sample " << i;
    }
}

// The thresholds fit one second of samples with a floor of 20000: 44100 Hz needs 44100, while
// 16000 Hz needs 20000, which is 1.25 seconds.
TEST (AudioPath, theEngineRestsOnlyAfterTheInputHasBeenSilentLongEnoughForTheRate)
{
    struct Case
    {
        double rate;
        int block;
        int threshold; // silent input samples before the first probe
    };
    const Case cases[] { { 44100.0, 100, 44100 }, { 16000.0, 100, 20000 }, { 96000.0, 480, 96000 } };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        prepare (p, c.rate, c.block);
        auto buffer = hostBuffer (p, c.block);
        juce::MidiBuffer midi;

        int processed = 0;
        // Stops one block before the threshold is reached. With blocks of 100 at 44100 Hz it ends
        // at 44000 samples, and the instance must not rest at any point up to there.
        while (processed + c.block < c.threshold)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            processed += c.block;
            ASSERT_FALSE (p.resting) << c.rate << " Hz after " << processed << " samples";
        }

        // The block that reaches the threshold stores the probe; a settled
        // engine rests from then on.
        for (int b = 0; b < 2 && ! p.resting; ++b)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            processed += c.block;
        }
        ASSERT_TRUE (p.resting) << c.rate << " Hz";
        // At most two more blocks are allowed, one that reaches the threshold and one that settles
        // the matter: 44000 + 200 = 44100 + 100.
        EXPECT_LE (processed, c.threshold + c.block);

        buffer.clear();
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.outputLevel.load(), 0.0f);
        EXPECT_EQ (p.grDb.load(), 0.0f);
        for (int i = 0; i < c.block; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.0f);

        // The first non-silent sample ends the rest in that very block.
        buffer.clear();
        // The sound sits in the very last sample, so a check that looked only at the start of the
        // block would miss it and lose the sample.
        buffer.setSample (0, c.block - 1, 0.5f);
        buffer.setSample (1, c.block - 1, 0.5f);
        p.processBlock (buffer, midi);
        EXPECT_FALSE (p.resting);
        EXPECT_EQ (p.silentInputSamples, 0);
    }
}

TEST (AudioPath, controllerMessagesOnAnyChannelAreCapturedAndTheMidiIsDropped)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 32);
    // ccParam maps a controller number to a parameter index, with -1 for unbound. Only bound
    // controllers are captured, so this binding is needed for the checks below.
    p.ccParam[7] = 12;

    for (int channel = 1; channel <= 16; ++channel)
    {
        // Both are reset by hand for each channel, so a capture from the previous channel cannot
        // pass for this one.
        p.ccPending[7] = false;
        p.ccValue[7] = 0.0f;
        auto buffer = hostBuffer (p, 32);
        auto midi = controlChange (channel, 7, 127);
        // A note beside the controller shows that the buffer is emptied of other messages too.
        midi.addEvent (juce::MidiMessage::noteOn (channel, 60, 0.5f), 1);
        p.processBlock (buffer, midi);

        EXPECT_EQ (p.ccValue[7].load(), 1.0f) << channel;
        EXPECT_TRUE (p.ccPending[7].load()) << channel;
        EXPECT_TRUE (midi.isEmpty()) << channel;
    }

    // Raw bytes allow messages that are cut short or hold data bytes above 127. The value 200 must
    // be limited to 1.0 instead of giving 200 / 127, and controller 135 must not index past the
    // 128 entries.
    struct Raw
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        bool captured;
        float value;
    };
    const Raw raws[] {
        { "value 64", { 0xb3, 7, 64 }, true, 64.0f / 127.0f },
        { "value 0", { 0xb0, 7, 0 }, true, 0.0f },
        { "value byte out of range", { 0xb0, 7, 200 }, true, 1.0f },
        { "truncated control change", { 0xb0, 7 }, false, 0.0f },
        { "unbound controller", { 0xb0, 8, 100 }, false, 0.0f },
        { "pitch bend", { 0xe0, 7, 100 }, false, 0.0f },
        { "controller number out of range", { 0xb0, 135, 100 }, false, 0.0f },
    };
    for (const auto& r : raws)
    {
        for (auto& pending : p.ccPending)
            pending = false;
        juce::MidiBuffer midi;
        midi.addEvent (r.bytes.data(), static_cast<int> (r.bytes.size()), 0);
        auto buffer = hostBuffer (p, 32);
        p.processBlock (buffer, midi);

        EXPECT_EQ (p.ccPending[7].load(), r.captured) << r.name;
        // ccValue is not reset between these cases and may still hold an earlier message's value,
        // so it is compared only when a capture is expected.
        if (r.captured)
        {
            EXPECT_EQ (p.ccValue[7].load(), r.value) << r.name;
        }
        for (int cc = 0; cc < 128; ++cc)
        {
            if (cc != 7)
            {
                EXPECT_FALSE (p.ccPending[static_cast<size_t> (cc)].load()) << r.name << " cc " << cc;
            }
        }
        EXPECT_EQ (p.learnParam.load(), -1);
    }
}

// Two controllers arrive in one block while a learn is armed. The first takes the binding and
// disarms the learn, so the second finds neither a learn nor a binding and is ignored.
TEST (AudioPath, anArmedLearnBindsTheNextControllerAndTakesItsValue)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 32);
    p.learnParam = 5;
    // Controller 3 already drives the parameter being learned and controller 4 drives another one,
    // so the test can tell a targeted release from a clearing of the whole map.
    p.ccParam[3] = 5;
    p.ccParam[4] = 6;

    auto buffer = hostBuffer (p, 32);
    auto midi = controlChange (10, 9, 100);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 11, 50), 2);
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.ccParam[9].load(), 5);
    EXPECT_EQ (p.ccParam[3].load(), -1) << "the learned parameter loses its other controller";
    EXPECT_EQ (p.ccParam[4].load(), 6) << "other bindings stay";
    EXPECT_EQ (p.ccParam[11].load(), -1) << "only one message claims the learn";
    EXPECT_TRUE (p.midiLearned.load());
    EXPECT_EQ (p.learnParam.load(), -1);
    EXPECT_TRUE (p.ccPending[9].load());
    // The message that makes the binding also delivers its value, so the parameter follows from
    // the first movement of the controller.
    EXPECT_EQ (p.ccValue[9].load(), 100.0f / 127.0f);
    EXPECT_FALSE (p.ccPending[11].load());
}

// Follows a latency change along its path: processBlock notices it and leaves the number in
// pendingLatency, and timerCallback reports it to the host, writes the log line and sets the
// pending value back to -1.
TEST (AudioPath, aLatencyChangeWaitsForTheTimerAndIsLoggedOnce)
{
    // The folder is emptied before the processor exists, so the log holds only what this test
    // causes.
    torva::support::logFolder().deleteRecursively();
    TorvaProcessor p;
    setPlain (p, "os", 0.0f);
    prepare (p, 48000.0, 128);
    const auto before = p.getLatencySamples();

    setPlain (p, "os", 2.0f);
    auto buffer = hostBuffer (p, 128);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const auto after = p.engine.latencySamples;
    ASSERT_NE (after, before);
    EXPECT_EQ (p.pendingLatency.load(), after);
    EXPECT_EQ (p.getLatencySamples(), before) << "the audio thread never reports latency itself";

    // Called directly, so the test depends on neither a running message loop nor on timing.
    p.timerCallback();
    EXPECT_EQ (p.getLatencySamples(), after);
    EXPECT_EQ (p.pendingLatency.load(), -1);

    const auto log = torva::support::logFolder().getChildFile ("torva.log").loadFileAsString();
    const auto line = "latency: " + juce::String (after) + " samples";
    // Equal first and last positions mean the line occurs at most once, and the check for 0 or
    // more rules out that it is missing. The colon after latency keeps the prepare line, which
    // also names a latency, from matching.
    EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line));
    EXPECT_GE (log.indexOf (line), 0);

    p.processBlock (buffer, midi);
    p.timerCallback();
    const auto again = torva::support::logFolder().getChildFile ("torva.log").loadFileAsString();
    EXPECT_EQ (again, log) << "the same latency again logs nothing";

    // A change that returns before the timer runs is withdrawn.
    setPlain (p, "os", 0.0f);
    // This block makes the old latency pending, and the next one returns to the value the host
    // already has, so nothing is left to report.
    p.processBlock (buffer, midi);
    setPlain (p, "os", 2.0f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.pendingLatency.load(), -1);
}

TEST (AudioPath, everyPrepareWritesItsTwoLogLines)
{
    torva::support::logFolder().deleteRecursively();
    TorvaProcessor p;
    setPlain (p, "os", 1.0f);
    prepare (p, 48000.0, 512);
    p.prepareToPlay (44100.0, 256);

    // The trim removes the closing line break, which would otherwise count as a fifth, empty line.
    const auto lines = juce::StringArray::fromLines (
        torva::support::logFolder().getChildFile ("torva.log").loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");

    const auto latency48 = juce::String (p.getLatencySamples());
    EXPECT_TRUE (lines[0].endsWith ("prepare: 48000 Hz, buffer 512, latency " + latency48 + " samples, 2 in / 2 out"))
        << lines[0];
    // Only the fixed parts of the line are compared, since the host part between them depends on
    // where the test runs.
    EXPECT_TRUE (lines[1].contains ("load: TORVA-52 1.0.6 CLAP, host ")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" 64-bit")) << lines[1];
    EXPECT_TRUE (lines[2].contains ("prepare: 44100 Hz, buffer 256, latency ")) << lines[2];
    EXPECT_TRUE (lines[3].contains ("load: ")) << lines[3];
}
