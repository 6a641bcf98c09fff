// Block processing: the dry path must line up with the reported latency to
// the sample, block partitioning must not change the sound, the output guard,
// DELTA and LEARN must give their values, bad input must never reach a
// recursive state, and nothing on the audio thread may allocate.

#include "EngineTestSupport.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using torva::dsp::Engine;
using torva::test::preparedEngine;
using torva::test::runInBlocks;
using torva::test::testSignal;

namespace
{
// A case for a sweep test. `edit` is applied on top of `compressing()`, so an entry states only
// what differs from that base, and `name` is what a failing case prints.
struct Variant
{
    const char* name;
    std::function<void (Engine::Settings&)> edit;
};

// The list is a function-local static, built on the first call and handed out by reference, so
// callers may loop over it freely. `os` and `osRender` are powers of two: 0 is 1x, 2 is 4x, 3 is
// 8x. An entry with an empty body runs the base settings as they are.
const std::vector<Variant>& graphVariants()
{
    static const std::vector<Variant> variants {
        { "single unit, 1x", [] (auto& s) { s.os = 0; } },
        { "single unit, 2x", [] (auto&) {} },
        { "serial, unlinked, 4x, CATCH", [] (auto& s) { s.os = 2; s.dualUnit = 1; s.unitLinked = false; s.input2Db = 30.0f; s.catchMs = 1.0f; } },
        { "parallel, NUKE", [] (auto& s) { s.dualUnit = 2; s.nukeBlend = 0.6f; } },
        { "mid/side split, serial, NUKE, CATCH", [] (auto& s) { s.stereoMode = 2; s.stereoSplit = true; s.dualUnit = 1; s.nukeBlend = 0.5f; s.side.ratioMask = 4; s.catchMs = 0.5f; } },
        { "dual mono split, parallel, unlinked", [] (auto& s) { s.stereoMode = 1; s.stereoSplit = true; s.dualUnit = 2; s.unitLinked = false; s.side2.ratioMask = 8; } },
        { "2x live, 8x render pad", [] (auto& s) { s.osRender = 3; } },
        { "listen", [] (auto& s) { s.scListen = true; s.unit.scHpfHz = 200.0f; } },
    };
    return variants;
}

// The gain formula in the DELTA test takes 24 dB as unity, so 36 dB drives the unit 12 dB hot, a
// factor of about 3.98. A non-zero `ratioMask` is what makes the unit compress; tests that want no
// compression set it to 0.
Engine::Settings compressing()
{
    Engine::Settings s;
    s.inputDb = 36.0f;
    s.unit.ratioMask = 2;
    return s;
}

// Compares bit patterns, not values: +0 and -0 count as different, and two NaNs with the same bits
// count as equal. The length comes from `a` alone, so `b` must be at least as long, and both need
// `channels` channels.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                return false;
    return true;
}
/** Feeds a 1 kHz tone in 512-sample blocks until `done` is set (or 400
    blocks have passed); returns the number of blocks it took. */
int learnWithTone (Engine& e, const Engine::Settings& s, float amplitude, const std::atomic<bool>& done)
{
    // `process` works in place, so the tone has to be written again before every block. The phase
    // runs on from `blocks * 512 + i`, which keeps the sine continuous across block edges; a
    // restart at each block would add clicks and disturb the measured level.
    juce::AudioBuffer<float> b (2, 512);
    int blocks = 0;
    // The cap of 400 blocks is 204800 samples, about 4.3 s at 48 kHz. That is more than the 282
    // blocks a learn needs, so a learn that never finishes shows up as a wrong count instead of a
    // hang.
    while (! done.load() && blocks < 400)
    {
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 1000.0 * (blocks * 512 + i) / 48000.0)));
        e.setSettings (s, false);
        e.process (b, 2, nullptr);
        ++blocks;
    }
    return blocks;
}
} // namespace

TEST (EngineProcess, mixZeroOutputsTheInputDelayedByTheReportedLatencyExactly)
{
    for (int os : { 0, 1, 2 })
        for (int osRender : { 0, 3 })
            for (float catchMs : { 0.0f, 1.0f })
            {
                auto s = compressing();
                s.os = os;
                s.osRender = osRender;
                s.catchMs = catchMs;
                // With no wet signal in the output, what comes out is the delayed input alone, so
                // it can be compared exactly although the unit is set to compress.
                s.mix = 0.0f;
                auto e = preparedEngine (s);
                const int latency = e->latencySamples;

                const auto in = testSignal (2, 4096, 48000.0);
                auto out = in;
                runInBlocks (*e, out, 512, s);

                SCOPED_TRACE (testing::Message() << "os " << os << " render " << osRender << " catch " << catchMs);
                // Latency must be there if and only if something causes it: live oversampling, a
                // render factor that is padded for in advance, or CATCH. With all three off it has
                // to be exactly 0.
                EXPECT_EQ (latency > 0, os > 0 || osRender > 0 || catchMs > 0.0f);
                // The first `latency` samples come from an empty delay line and must be exactly 0;
                // after that, output sample i is input sample i - latency. Equality is exact, so
                // an interpolating or rescaled dry path would fail.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < out.getNumSamples(); ++i)
                        ASSERT_EQ (out.getSample (c, i), i < latency ? 0.0f : in.getSample (c, i - latency)) << c << " " << i;
            }
}

TEST (EngineProcess, thePaddedWetPathPeaksAtTheReportedLatency)
{
    // A small click through a unit that does not compress: its response peaks
    // where the latency says, whether or not a pad or CATCH is in force.
    for (int os : { 0, 1, 2 })
        for (int osRender : { 0, 3 })
            for (float catchMs : { 0.0f, 1.0f })
            {
                // The other tests start from `compressing()`; this one takes the defaults and
                // clears the ratio, because gain reduction acting on the click could move its
                // peak.
                Engine::Settings s;
                s.unit.ratioMask = 0;
                s.os = os;
                s.osRender = osRender;
                s.catchMs = catchMs;
                auto e = preparedEngine (s);

                juce::AudioBuffer<float> b (2, 1024);
                b.clear();
                b.setSample (0, 100, 0.01f);
                b.setSample (1, 100, 0.01f);
                runInBlocks (*e, b, 512, s);

                // The strict comparison keeps the earliest of several equal peaks. The click sits
                // at index 100, so a latency of 60, say, would put the peak at 160. One sample of
                // tolerance either way is allowed here, unlike on the dry path.
                int peakAt = 0;
                for (int i = 0; i < b.getNumSamples(); ++i)
                    if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, peakAt)))
                        peakAt = i;
                EXPECT_NEAR (peakAt - 100, e->latencySamples, 1) << "os " << os << " render " << osRender << " catch " << catchMs;
            }
}

TEST (EngineProcess, aLongBlockSoundsExactlyLikeThePreparedSizeBlocksItIsCutInto)
{
    for (const auto& v : graphVariants())
    {
        auto s = compressing();
        v.edit (s);
        // 6144 samples: six calls of 1024 for one engine, 24 calls of 256 for the other. Both
        // engines are prepared for 256, so each long call is four times the prepared size and has
        // to be divided inside `process`.
        const auto in = testSignal (2, 4 * 256 * 6, 48000.0);

        auto whole = in;
        auto e1 = preparedEngine (s, 48000.0, 256);
        runInBlocks (*e1, whole, 4 * 256, s);

        auto parts = in;
        auto e2 = preparedEngine (s, 48000.0, 256);
        runInBlocks (*e2, parts, 256, s);

        // The match is bit for bit, so no smoother, envelope or fade may depend on where a call
        // begins or ends. An internal cut must carry on the state just as a new call would.
        EXPECT_TRUE (identical (whole, parts, 2)) << v.name;
    }
}

TEST (EngineProcess, theOutputGuardBendsAbovePlusFifteenTowardsPlusTwentyOne)
{
    struct Case { float in; float out; };
    // The expected curve: unchanged up to 5.6234131 (+15 dBFS), then a tanh with a range of
    // 5.5967732. The two add up to 11.220186, which is +21 dBFS. For an input of 31.622776 the
    // tanh argument is about 4.65 and the result about 11.219. `copysign` makes the curve
    // symmetrical.
    const auto bend = [] (float x)
    {
        return std::copysign (5.6234131f + 5.5967732f * std::tanh ((std::abs (x) - 5.6234131f) / 5.5967732f), x);
    };
    const std::vector<Case> cases {
        { 0.5f, 0.5f },
        { -1.0f, -1.0f },
        { 5.6234131f, 5.6234131f },      // +15 dBFS passes
        { 5.7f, bend (5.7f) },
        { 31.622776f, bend (31.622776f) }, // +30 dBFS: stays below +21 dBFS
        { -31.622776f, bend (-31.622776f) },
        { 1.0e6f, bend (1.0e6f) },
    };

    Engine::Settings s;
    // Outputs are matched to cases by index, one sample per case, so the engine must have no
    // latency here. Oversampling would shift every result.
    s.os = 0;
    s.mix = 0.0f;   // the dry path: output = input, then the guard
    auto e = preparedEngine (s);
    juce::AudioBuffer<float> b (1, static_cast<int> (cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        b.setSample (0, static_cast<int> (i), cases[i].in);
    runInBlocks (*e, b, 512, s);

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const float y = b.getSample (0, static_cast<int> (i));
        EXPECT_EQ (y, cases[i].out) << cases[i].in;
        // The limit itself is allowed: for an input of 1.0e6 the tanh rounds to 1 in float and the
        // output lands on the ceiling, so a strict "less than" would fail.
        EXPECT_LE (std::abs (y), 11.220186f) << cases[i].in;
    }
    // Slope 1 where the bend starts: no corner.
    EXPECT_NEAR ((bend (5.6234131f + 1.0e-3f) - 5.6234131f) / 1.0e-3f, 1.0f, 1.0e-3f);
}

// Runs two engines over the same input, one giving the processed signal and one with DELTA on,
// then rebuilds the expected difference from the first and compares it with the second.
TEST (EngineProcess, deltaOutputsWhatTheCompressorRemoves)
{
    struct Case { const char* what; std::function<void (Engine::Settings&)> edit; };
    const std::vector<Case> cases {
        { "single", [] (auto&) {} },
        { "serial, unlinked: unit 2's interstage gain is compensated",
          [] (auto& s) { s.dualUnit = 1; s.unitLinked = false; s.input2Db = 30.0f; } },
        { "mix and dry do not matter", [] (auto& s) { s.mix = 0.3f; s.dryGainDb = 0.0f; } },
        { "auto gain neither updates nor applies", [] (auto& s) { s.autoGain = true; } },
    };
    for (const auto& c : cases)
    {
        auto s = compressing();
        s.outputDb = -3.0f;
        c.edit (s);
        const auto in = testSignal (2, 4096, 48000.0, 0.5f);

        // The processed signal alone.
        auto wetSettings = s;
        wetSettings.mix = 1.0f;
        // The reference must hold the processed signal alone. A real dry share at -48 dB, a factor
        // of about 0.004, would be far above the 2.0e-6 tolerance below, so this value has to act
        // as off.
        wetSettings.dryGainDb = -48.0f;
        wetSettings.autoGain = false;
        auto wet = in;
        auto we = preparedEngine (wetSettings);
        runInBlocks (*we, wet, 512, wetSettings);

        auto deltaSettings = s;
        deltaSettings.delta = true;
        auto out = in;
        auto de = preparedEngine (deltaSettings);
        runInBlocks (*de, out, 512, deltaSettings);

        const float inputGain = std::pow (10.0f, (s.inputDb - 24.0f) / 20.0f);
        const float outputGain = std::pow (10.0f, s.outputDb / 20.0f);
        // Only in series does the second unit's input gain add to the first's. With inputs of 30
        // and 36 dB, k2 is -6 dB, or about 0.501. Parallel and single units use 1.
        const float k2 = s.dualUnit == 1 ? std::pow (10.0f, (s.input2Db - s.inputDb) / 20.0f) : 1.0f;
        // Undoes the static gains, so that only what the compressor changed is left in the
        // difference. For the single unit that is 1 / (3.98 * 0.708), about 0.355; in the serial
        // case it is about 0.708.
        const float dc = 1.0f / (inputGain * outputGain * k2);
        const int latency = de->latencySamples;

        SCOPED_TRACE (c.what);
        // Starts at `latency` because the delayed input has no sample before that; an earlier
        // index would be negative.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency; i < in.getNumSamples(); ++i)
            {
                const float expected = in.getSample (ch, i - latency) - dc * wet.getSample (ch, i);
                ASSERT_NEAR (out.getSample (ch, i), expected, 2.0e-6f) << ch << " " << i;
            }
        // The factor must still be 1 even in the case that switches auto gain on, since a moving
        // factor would make the difference depend on loudness history.
        EXPECT_EQ (de->autoGainFactor, 1.0f);
    }
}

TEST (EngineProcess, inputLearnMeasuresThreeSecondsOfPeakLevel)
{
    struct Case { const char* what; float amplitude; float expectedDbfs; };
    // The expected values are 20 * log10 of the amplitude, for example 0.5 gives -6.0206, and
    // silence reads as -100 instead of minus infinity. A peak above full scale must be reported as
    // it is. At 48 kHz a 1 kHz cycle is 48 samples and hits its crest on sample 12, so the peak is
    // exact.
    const std::vector<Case> cases {
        { "digital silence", 0.0f, -100.0f },
        { "steady tone at half scale", 0.5f, -6.0206f },
        { "loud tone above full scale", 2.0f, 6.0206f },
    };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        auto e = preparedEngine (s);
        e->inputLearnRequest = true;

        const int blocks = learnWithTone (*e, s, c.amplitude, e->inputLearnDone);
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (e->inputLearnDone.load());
        EXPECT_FALSE (e->inputLearnRunning.load());
        // Three seconds are 144000 samples, or 281.25 blocks, so the learn ends inside block 282.
        // The added 511 makes the integer division round up.
        EXPECT_EQ (blocks, (3 * 48000 + 511) / 512);
        EXPECT_NEAR (e->inputLearnDbfs.load(), c.expectedDbfs, 1.0e-3f);
    }
}

TEST (EngineProcess, outputLearnGivesTheGainChangeThatMatchesOutputToInput)
{
    struct Case { const char* what; float amplitude; float outputDb; float expectedDb; float tolerance; };
    // The result is the change to make, so its sign is opposite to `outputDb`: -6 dB asks for
    // about +6. A 30 dB boost would ask for -30 and is limited to -18, which must be exact, as
    // must the 0 for silence. The 0.3 dB leaves room for the unit's colour.
    const std::vector<Case> cases {
        { "silent input and output", 0.0f, 0.0f, 0.0f, 0.0f },
        { "output 6 dB quieter", 0.1f, -6.0f, 6.0f, 0.3f },
        { "output 30 dB louder: limited to -18 dB", 0.05f, 30.0f, -18.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        s.unit.ratioMask = 0;   // colour only: the output level follows OUTPUT
        s.outputDb = c.outputDb;
        auto e = preparedEngine (s);
        e->outputLearnRequest = true;

        const int blocks = learnWithTone (*e, s, c.amplitude, e->outputLearnDone);
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (e->outputLearnDone.load());
        EXPECT_EQ (blocks, (3 * 48000 + 511) / 512);
        EXPECT_NEAR (e->outputLearnDb.load(), c.expectedDb, c.tolerance);
    }
}

TEST (EngineProcess, aLearnResetInTheSameBlockCancelsTheRequest)
{
    Engine::Settings s;
    auto e = preparedEngine (s);
    e->inputLearnRequest = true;
    e->outputLearnRequest = true;
    // All three flags are set before a single `process` call, so the block sees the requests and
    // the reset together and the reset has to win. It must also clear itself, or it would cancel
    // later requests too.
    e->learnReset = true;
    auto b = testSignal (2, 512, 48000.0);
    e->process (b, 2, nullptr);
    EXPECT_FALSE (e->inputLearnRequest.load());
    EXPECT_FALSE (e->inputLearnRunning.load());
    EXPECT_FALSE (e->outputLearnRunning.load());
    EXPECT_FALSE (e->learnReset.load());
}

TEST (EngineProcess, aShortOrMissingSidechainFallsBackToTheInternalKey)
{
    auto s = compressing();
    const auto in = testSignal (2, 2048, 48000.0, 0.5f);

    auto reference = in;
    auto re = preparedEngine (s);
    runInBlocks (*re, reference, 512, s);

    auto ext = s;
    ext.scExt = true;

    // `fallsBack` says whether the output must equal the internally keyed reference. A short key
    // is ignored for the whole block, not padded: 511 samples for a block of 512 count as no key.
    // One channel is enough for a valid key.
    struct Case { const char* what; int keyChannels; int keyLength; bool fallsBack; };
    const std::vector<Case> cases {
        { "no key buffer", 0, 0, true },
        { "a key one sample short", 2, 511, true },
        { "a key with no channels", 0, 512, true },
        { "a silent key of full length keys from silence", 2, 512, false },
        { "a silent one-channel key of full length", 1, 512, false },
    };
    for (const auto& c : cases)
    {
        auto out = in;
        auto e = preparedEngine (ext);
        juce::AudioBuffer<float> key (c.keyChannels, c.keyLength);
        key.clear();
        for (int start = 0; start < out.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 512);
            e->setSettings (ext, false);
            // Only the 0 by 0 case passes a null pointer. The case with no channels but 512
            // samples passes a real buffer, so both ways of having no key are covered.
            e->process (view, 2, c.keyLength == 0 && c.keyChannels == 0 ? nullptr : &key);
        }
        // Checks both directions. A valid silent key must give a different result, because the
        // unit then has nothing to react to, while the internal key makes it compress.
        EXPECT_EQ (identical (out, reference, 2), c.fallsBack) << c.what;
    }
}

// With the layer blended in whole, the output is the NUKE layer alone: a
// loud key must make it reduce more than a silent one, whether the lanes
// share units or each lane has its own.
TEST (EngineProcess, theNukeLayerFollowsTheExternalKeyInEveryStereoForm)
{
    struct Case { const char* what; int stereoMode; bool split; };
    const Case cases[] = {
        { "link", 0, false },
        { "M-S", 2, false },
        { "dual mono, split", 1, true },
        { "M-S, split", 2, true },
    };

    for (const auto& c : cases)
    {
        auto s = compressing();
        s.scExt = true;
        s.nukeBlend = 1.0f;
        s.stereoMode = c.stereoMode;
        s.stereoSplit = c.split;
        const auto in = testSignal (2, 2048, 48000.0, 0.02f);

        // Each call uses a fresh engine, so the loud and the silent run start from the same state.
        // The 512-sample key is repeated for every block, and `out` is processed in place through
        // `view`.
        const auto keyedBy = [&] (float keyLevel) {
            auto out = in;
            auto e = preparedEngine (s);
            auto key = testSignal (2, 512, 48000.0, keyLevel, 7);
            for (int start = 0; start < out.getNumSamples(); start += 512)
            {
                juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 512);
                e->setSettings (s, false);
                e->process (view, 2, &key);
            }
            // Only the second half, samples 1024 to 2047, is measured, which gives the reduction
            // time to build up. Both channels are added, so the total covers both lanes in the
            // split forms.
            return out.getRMSLevel (0, 1024, 1024) + out.getRMSLevel (1, 1024, 1024);
        };

        // A factor of 0.7 means the loud key must lower the level by at least about 3 dB.
        EXPECT_LT (keyedBy (0.9f), 0.7f * keyedBy (0.0f)) << c.what << ": the loud key did not pull the layer down";
    }
}

TEST (EngineProcess, aOneChannelBufferSoundsLikeTheLeftOfTwoEqualChannels)
{
    for (int os : { 0, 1, 2 })
        for (float catchMs : { 0.0f, 1.0f })
        {
            auto s = compressing();
            s.os = os;
            s.catchMs = catchMs;
            const auto in = testSignal (1, 2048, 48000.0, 0.5f);

            auto mono = in;
            auto me = preparedEngine (s);
            runInBlocks (*me, mono, 512, s);

            juce::AudioBuffer<float> stereo (2, 2048);
            stereo.copyFrom (0, 0, in, 0, 0, 2048);
            stereo.copyFrom (1, 0, in, 0, 0, 2048);
            auto se = preparedEngine (s);
            runInBlocks (*se, stereo, 512, s);

            // Only channel 0 exists in both buffers. The match is bitwise, so two equal channels
            // must give the detector the same value as one; a link that added them up would
            // compress harder and fail.
            EXPECT_TRUE (identical (mono, stereo, 1)) << "os " << os << " catch " << catchMs;
        }
}

TEST (EngineProcess, aOneChannelBufferIgnoresMidSideAndTheSplitPairAndLeavesOtherChannelsAlone)
{
    auto s = compressing();
    s.stereoMode = 2;
    s.stereoSplit = true;
    s.dualUnit = 1;
    auto e = preparedEngine (s);

    auto b = testSignal (2, 2048, 48000.0, 0.5f);
    const auto untouched = b;
    for (int start = 0; start < 2048; start += 512)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 512);
        e->setSettings (s, false);
        // The buffer has two channels but the count passed is 1. The count decides what is
        // processed, so channel 1 must come back unchanged even though mid/side and split are on.
        e->process (view, 1, nullptr);
    }
    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (b.getSample (1, i), untouched.getSample (1, i));
        ASSERT_TRUE (std::isfinite (b.getSample (0, i)));
    }
}

TEST (EngineProcess, theReturnedGainReductionIsUnitOnesAndUnitTwosIsPublished)
{
    struct Case { const char* what; std::function<void (Engine::Settings&)> edit; };
    const std::vector<Case> cases {
        { "single", [] (auto&) {} },
        { "serial", [] (auto& s) { s.dualUnit = 1; s.unit2On = true; } },
        { "parallel with NUKE", [] (auto& s) { s.dualUnit = 2; s.nukeBlend = 0.5f; } },
    };
    for (const auto& c : cases)
    {
        auto s = compressing();
        s.os = 0;   // one frame per sample: each one-sample block shows one frame
        c.edit (s);
        auto e = preparedEngine (s);
        auto b = testSignal (2, 4800, 48000.0, 0.5f);

        SCOPED_TRACE (c.what);
        float largest = 0.0f;
        // Blocks of one sample let the returned value be checked against the state of the units
        // directly after that same frame.
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, i, 1);
            e->setSettings (s, false);
            const float gr = e->process (view, 2, nullptr);
            float expected = torva::dsp::unitGainReductionDb (e->unit);
            // With the NUKE layer in use the reading is the larger of unit 1's reduction and the
            // layer's share. With 4 dB on the unit and 10 dB on the layer it is max(4, 5) = 5. The
            // 0.5 repeats the blend set in the case table, so the two must change together.
            if (s.nukeBlend > 0.0f)
                expected = std::max (expected, 0.5f * torva::dsp::unitGainReductionDb (e->nukeUnit));
            ASSERT_EQ (gr, expected) << i;
            ASSERT_EQ (e->grUnit2Db.load(), s.dualUnit != 0 ? torva::dsp::unitGainReductionDb (e->unit2) : 0.0f) << i;
            largest = std::max (largest, gr);
        }
        // Without real compression the comparisons above would only match zeros with zeros.
        EXPECT_GT (largest, 3.0f);
    }
}

TEST (EngineProcess, nonFiniteInputIsProcessedAsSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    auto s = compressing();
    s.scExt = true;
    s.dualUnit = 1;
    s.catchMs = 1.0f;

    auto clean = testSignal (2, 2048, 48000.0, 0.5f);
    auto dirty = clean;
    auto cleanKey = clean;
    auto dirtyKey = clean;
    // A step of 97 shares no factor with 512, so the bad samples fall at different places in each
    // block. The key's index is one ahead of the audio's: at sample 0 the audio is NaN and the key
    // is +infinity.
    for (int i = 0; i < 2048; i += 97)
        for (int c = 0; c < 2; ++c)
        {
            clean.setSample (c, i, 0.0f);
            cleanKey.setSample (c, i, 0.0f);
            dirty.setSample (c, i, bad[(i / 97) % 3]);
            dirtyKey.setSample (c, i, bad[(i / 97 + 1) % 3]);
        }

    auto ce = preparedEngine (s);
    runInBlocks (*ce, clean, 512, s, &cleanKey);
    auto de = preparedEngine (s);
    runInBlocks (*de, dirty, 512, s, &dirtyKey);

    // Both runs have an exact 0 where the bad values were, so this holds only if each bad sample
    // alone is replaced, not the whole block, and nothing of it reaches a filter or envelope.
    EXPECT_TRUE (identical (clean, dirty, 2));
    EXPECT_TRUE (std::isfinite (de->outputLevelDbfs.load()));
}

TEST (EngineProcess, noiseOnSilenceHasTheErasNoiseFloor)
{
    for (int era : { 0, 1, 2, 3 })
    {
        Engine::Settings s;
        s.noise = true;
        s.unit.era = era;
        auto e = preparedEngine (s);

        // Ten seconds are needed for the tolerance: the power of a noise signal scatters less the
        // longer it is averaged, and a short buffer could miss by more than 0.02 dB by chance.
        juce::AudioBuffer<float> b (2, 48000 * 10);
        b.clear();
        runInBlocks (*e, b, 512, s);

        const double floorDb = torva::cal::eraCharacter[static_cast<std::size_t> (era)].noiseFloorDb;
        for (int c = 0; c < 2; ++c)
        {
            double sum = 0.0;
            // Skips the first 100 ms, so latency and start-up do not count towards the level.
            for (int i = 4800; i < b.getNumSamples(); ++i)
                sum += static_cast<double> (b.getSample (c, i)) * static_cast<double> (b.getSample (c, i));
            // `sum` divided by the sample count is a mean square, hence 10 * log10 and not 20.
            const double rmsDb = 10.0 * std::log10 (sum / (b.getNumSamples() - 4800));
            EXPECT_NEAR (rmsDb, floorDb, 0.02) << "era " << era << " channel " << c;
        }
    }
}

TEST (EngineProcess, aStructuralChangeDuringACrossfadeIsHeldUntilItEnds)
{
    Engine::Settings s;
    auto e = preparedEngine (s);
    auto b = testSignal (2, 4096, 48000.0);

    auto first = s;
    first.unit.ratioMask = 2;
    e->setSettings (first, false);
    juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, 0, 100);
    e->process (view, 2, nullptr);
    EXPECT_EQ (e->crossfadeLength, 1920);   // 20 ms at the 2x rate
    // The crossfade counts oversampled frames, so 100 samples at 2x use up 200 of the 1920.
    EXPECT_EQ (e->crossfadeRemaining, 1920 - 200);

    auto second = first;
    second.unit.ratioMask = 4;
    second.inputDb = 30.0f;
    int processed = 100;
    // The second condition keeps the view inside the buffer if the crossfade never ends; the check
    // of `processed` after the loop would then fail.
    while (e->crossfadeRemaining > 0 && processed + 64 <= b.getNumSamples())
    {
        e->setSettings (second, false);
        EXPECT_EQ (e->settings.unit.ratioMask, 2);   // held
        EXPECT_EQ (e->settings.inputDb, 30.0f);      // the rest applies
        juce::AudioBuffer<float> v (b.getArrayOfWritePointers(), 2, processed, 64);
        e->process (v, 2, nullptr);
        processed += 64;
    }
    // 1720 frames are left and each block of 64 samples uses 128, which makes 13.4 blocks, so the
    // crossfade ends in the 14th.
    EXPECT_EQ (processed, 100 + 64 * 14);

    e->setSettings (second, false);
    EXPECT_EQ (e->settings.unit.ratioMask, 4);
    // The held ratio is taken once the settings are given again after the fade. -1 is what
    // `setSettings` leaves before a block has run; the count itself appears after `process`, as it
    // did for the first change.
    EXPECT_EQ (e->crossfadeRemaining, -1);
}

TEST (EngineProcess, aFactorSwitchFadesOutAndInAndTurningBackReversesTheFadeWhereItIs)
{
    Engine::Settings s;
    s.mix = 0.0f;   // the output is the dry input: a constant 1 shows the fade gain
    auto e = preparedEngine (s);

    juce::AudioBuffer<float> b (2, 1024);
    const auto fill = [&b] { for (int c = 0; c < 2; ++c) juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, b.getNumSamples()); };
    // One full block of ones first fills the dry delay line, so the start-up zeros of the latency
    // cannot be mistaken for a fade.
    fill();
    e->process (b, 2, nullptr);

    auto faster = s;
    faster.os = 2;
    e->setSettings (faster, false);
    // Unlike the crossfade, this fade is counted in output samples: 20 ms at 48 kHz is 960,
    // whatever the oversampling factor.
    ASSERT_EQ (e->fadeOutLength, 960);

    juce::AudioBuffer<float> half (b.getArrayOfWritePointers(), 2, 0, 480);
    fill();
    e->process (half, 2, nullptr);
    const float pi = 3.14159265f;
    // The gain follows a raised cosine of the samples left. At i = 0 all 960 are left and the gain
    // is 1; after 480 it has come down to 0.5.
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (half.getSample (0, i), 0.5f - 0.5f * std::cos (pi * static_cast<float> (960 - i) / 960.0f), 1.0e-6f) << i;

    // Back to 2x half way: the fade turns round at 0.5 with no gap.
    e->setSettings (s, false);
    EXPECT_EQ (e->fadeInLength, 960);
    // Turning back does not start a fade-in from 0. It takes over the position reached, 480 of
    // 960, so the gain goes on from 0.5. The switch never landed, so the factor is still 2x and
    // nothing is pending.
    EXPECT_EQ (e->fadeInRemaining, 480);
    EXPECT_EQ (e->pendingFactor, -1);
    EXPECT_EQ (e->factorLog2, 1);

    fill();
    e->process (half, 2, nullptr);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (half.getSample (1, i), 0.5f - 0.5f * std::cos (pi * (1.0f - static_cast<float> (480 - i) / 960.0f)), 1.0e-6f) << i;
    EXPECT_EQ (e->fadeInRemaining, 0);

    // A real switch: 20 ms down, silence until it lands, 30 ms up at 4x.
    e->setSettings (faster, false);
    fill();
    e->process (b, 2, nullptr);   // 960 samples of fade-out, then silence
    // One step is left at sample 959, a gain of about 2.7e-6. From 960 on the output must be
    // exactly 0, and the factor is still the old one at the end of this block.
    EXPECT_EQ (b.getSample (0, 959), 0.5f - 0.5f * std::cos (pi * 1.0f / 960.0f));
    EXPECT_EQ (b.getSample (0, 960), 0.0f);
    EXPECT_EQ (b.getSample (0, 1023), 0.0f);
    EXPECT_EQ (e->factorLog2, 1);

    e->setSettings (faster, false);
    fill();
    e->process (b, 2, nullptr);
    EXPECT_EQ (e->factorLog2, 2);
    // After a real switch the fade-in is 30 ms, 1440 samples, not the 960 used when a fade is
    // turned round.
    EXPECT_EQ (e->fadeInLength, 1440);
}

TEST (EngineProcess, changingTheCatchTimeWhileCatchStaysOnNeitherFadesNorChangesTheLatency)
{
    Engine::Settings s;
    s.catchMs = 0.5f;
    auto e = preparedEngine (s);
    const int latency = e->latencySamples;
    auto longer = s;
    longer.catchMs = 2.0f;
    e->setSettings (longer, false);
    // The latency depends on CATCH being on, not on its time, so the host sees no change. Only the
    // look-ahead moves: 2 ms at 48 kHz is 96 samples. -1 in `pendingReserve` means no change is
    // waiting.
    EXPECT_EQ (e->latencySamples, latency);
    EXPECT_EQ (e->pendingReserve, -1);
    EXPECT_EQ (e->fadeOutRemaining, 0);
    EXPECT_EQ (e->lookaheadSamples, 96);
}

TEST (EngineProcess, processingNeverAllocatesOrLocksAcrossFactorStructureAndBlockSizeChanges)
{
    auto s = compressing();
    auto e = preparedEngine (s, 48000.0, 256);
    // The fixed seed makes the 300 random passes repeat exactly, so a failure can be reproduced.
    juce::Random r (3);
    auto signal = testSignal (2, 1024, 48000.0, 0.5f);
    auto key = testSignal (2, 1024, 48000.0, 0.3f, 5);

    // Created after the engine and buffers, whose set-up does allocate. Everything in the loop
    // runs under the guard, so the test's own code there must not allocate either: the views only
    // point at existing samples.
    torva::test::RealtimeGuard guard;
    for (int i = 0; i < 300; ++i)
    {
        auto n = s;
        n.os = r.nextInt (3);
        n.osRender = r.nextInt (4);
        n.catchMs = r.nextBool() ? 0.0f : 1.5f;
        n.dualUnit = r.nextInt (3);
        n.stereoMode = r.nextInt (3);
        n.stereoSplit = r.nextBool();
        n.nukeBlend = r.nextBool() ? 0.0f : 0.5f;
        n.unit.ratioMask = r.nextInt (16);
        n.noise = r.nextBool();
        n.autoGain = r.nextBool();
        n.delta = r.nextInt (5) == 0;
        n.scExt = r.nextBool();
        n.scListen = r.nextInt (6) == 0;
        n.dryGainDb = r.nextBool() ? -48.0f : -6.0f;
        if (i % 50 == 0)
            e->inputLearnRequest = true;
        e->setSettings (n, r.nextInt (4) == 0);

        // Lengths run from 1 to 1024 while the engine is prepared for 256, so the path that cuts
        // up long blocks is under the guard too.
        const int len = 1 + r.nextInt (1024);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, 0, len);
        juce::AudioBuffer<float> keyView (key.getArrayOfWritePointers(), 2, 0, len);
        e->process (view, 1 + r.nextInt (2), &keyView);
    }
    EXPECT_EQ (guard.allocations(), 0u);
    // Lock counts are checked only where the guard can count them; elsewhere a count of 0 would
    // prove nothing.
    if (torva::test::RealtimeGuard::locksAreCounted())
    {
        EXPECT_EQ (guard.locks(), 0u);
    }
}

TEST (EngineProcess, anUnpreparedEngineOrAnEmptyBufferChangesNothing)
{
    Engine unprepared;
    auto b = testSignal (2, 64, 48000.0);
    const auto copy = b;
    EXPECT_EQ (unprepared.process (b, 2, nullptr), 0.0f);
    EXPECT_TRUE (identical (b, copy, 2));

    auto e = preparedEngine (Engine::Settings {});
    // Zero channels and zero samples are tried on a prepared engine, so the early return must come
    // from the empty input and not from the missing preparation. The final comparison covers both
    // calls.
    EXPECT_EQ (e->process (b, 0, nullptr), 0.0f);
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_EQ (e->process (empty, 2, nullptr), 0.0f);
    EXPECT_TRUE (identical (b, copy, 2));
}

TEST (EngineProcess, anExternalKeyRunsAtTheOversampledRateInStepWithTheAudio)
{
    // A key that is silent for the first three quarters of a block and loud in
    // the last: the audio before the burst must sound exactly as with a silent
    // key, at every factor.
    for (int os : { 0, 1, 2 })
    {
        auto s = compressing();
        s.scExt = true;
        s.os = os;
        const auto in = testSignal (2, 512, 48000.0, 0.1f);

        juce::AudioBuffer<float> silentKey (2, 512), lateKey (2, 512);
        silentKey.clear();
        lateKey.clear();
        // The burst fills samples 384 to 511. An engine that read the key once per oversampled
        // frame at 4x would reach it at frame 384, which is audio sample 96, and the comparison
        // below would fail.
        for (int i = 384; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                lateKey.setSample (c, i, i % 2 == 0 ? 1.0f : -1.0f);

        auto quiet = in, late = in;
        auto qe = preparedEngine (s);
        qe->process (quiet, 2, &silentKey);
        auto le = preparedEngine (s);
        le->process (late, 2, &lateKey);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 384; ++i)
                ASSERT_EQ (late.getSample (c, i), quiet.getSample (c, i)) << "os " << os << " sample " << i;
        // The counterpart to the equality above: an engine that ignored the key altogether would
        // pass that check but not this one.
        EXPECT_FALSE (identical (late, quiet, 2)) << "os " << os << ": the burst must compress";
    }
}
