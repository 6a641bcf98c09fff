// The unit's and the engine's exact output over a table of configurations,
// recorded as fingerprints: the per-sample code is tuned for speed (SIMD
// passes, inlined steps, per-block hoisting), and every such change must
// leave each output sample and each reported reduction bit for bit as it was.
//
// When a deliberate change of the sound moves a fingerprint, run the test
// executable with TORVA_PRINT_FINGERPRINTS=1 to print the new values.

#include "EngineTestSupport.h"
#include "FetUnitTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using torva::dsp::Engine;
using torva::dsp::FetUnit;

namespace
{
/** FNV-1a over the bit patterns of the values fed to it. */
struct Fingerprint
{
    // The standard 64-bit FNV offset basis. The hash depends on order, so the same values added in
    // another sequence give another fingerprint.
    std::uint64_t value = 14695981039346656037ull;

    void add (float x) noexcept
    {
        // Hashing bits instead of comparing values makes even 0.0 and -0.0 count as different.
        auto bits = std::bit_cast<std::uint32_t> (x);
        for (int i = 0; i < 4; ++i)
        {
            // Takes the lowest byte first by shifting, so the result does not depend on the
            // machine's byte order. The xor comes before the multiplication, as FNV-1a requires.
            value ^= bits & 0xffu;
            value *= 1099511628211ull;
            bits >>= 8;
        }
    }
};

// Only the variable's presence counts: an empty value or "0" switches printing on as well.
bool printing()
{
    return std::getenv ("TORVA_PRINT_FINGERPRINTS") != nullptr;
}

/** Programme material at the unit's rate: a quiet stretch long enough for
    the attack delay to arm, then tones and noise bursts of changing level. */
float material (int i, unsigned lane, std::uint32_t& noise)
{
    // The caller owns the generator state and both lanes share it. It advances on every call, even
    // where no burst is sounding, so the number and order of calls are part of the recorded
    // result.
    noise = noise * 1664525u + 1013904223u;
    const float white = static_cast<float> (noise >> 8) / 16777216.0f * 2.0f - 1.0f;
    const float t = static_cast<float> (i) / 96000.0f;
    const float tone = std::sin (6.2831853f * (lane == 0 ? 180.0f : 230.0f) * t);
    // The quiet stretch lasts 6000 samples, 62.5 ms at 96 kHz. After it, every third stretch of
    // 1500 samples is loud: 6000 to 8999 run at 0.25, 9000 to 10499 at 0.9, then 0.25 again until
    // 13500.
    const float level = i < 6000 ? 0.01f : (i / 1500) % 3 == 0 ? 0.9f : 0.25f;
    // Noise sounds for 700 samples out of every 2800, first from sample 700 to 1399. This period
    // does not line up with the level steps, so bursts fall on both loud and soft stretches.
    const float burst = (i / 700) % 4 == 1 ? white : 0.0f;
    return level * (0.7f * tone + 0.5f * burst);
}

struct UnitCase
{
    const char* name;
    // Applied on top of the base settings made in `runUnit`, so a field the case does not mention
    // keeps its base value, and a change of that base moves the fingerprints.
    std::function<void (FetUnit::Settings&)> edit;
    bool oversampled;
    bool externalKey;
    // Handed unchanged to `processFrame` on every frame.
    float lookaheadDb;
    // Holds only for exactly this material, noise seed, frame count and order of hashing; altering
    // any of them invalidates the whole column.
    std::uint64_t expected;
};

// `ratioMask` is a set of buttons, one bit each. Going by the case names, 1 is 4:1, 2 is 8:1 and 4
// is 12:1, so 7 holds those three, 15 all four and 0 none.
const std::vector<UnitCase>& unitCases()
{
    static const std::vector<UnitCase> cases {
        { "voicing 5, 8:1, linked, 2x", [] (auto& s) { s.ratioMask = 2; }, true, false, 0.0f, 0x66b147d16891e9d6ull },
        { "voicing 5, all buttons, punch, 2x", [] (auto& s) { s.ratioMask = 15; s.punch = 0.6f; s.attackUs = 20.0f; }, true, false, 0.0f, 0x6542bb83346c72b4ull },
        { "voicing 5, 4+8+12 attack delay, half link", [] (auto& s) { s.ratioMask = 7; s.link = 0.5f; }, false, false, 0.0f, 0x6bbad8af49ab7734ull },
        { "voicing 4, all buttons, fast attack overshoot", [] (auto& s) { s.voicing = 4; s.ratioMask = 15; s.attackUs = 25.0f; }, true, false, 0.0f, 0x00434f9985350d08ull },
        { "voicing 4, dual mono, external key", [] (auto& s) { s.voicing = 4; s.ratioMask = 4; s.dualMono = true; }, false, true, 0.0f, 0x4ac96064de77d8c6ull },
        { "voicing 3, Rev F, partial link, 24 dB high-pass", [] (auto& s) { s.voicing = 3; s.era = 2; s.link = 0.3f; s.scHpfHz = 150.0f; s.scHpfSlope = 2; }, true, false, 0.0f, 0x220f1a4252275177ull },
        { "voicing 2, Rev A, full link, tilt, first-order high-pass", [] (auto& s) { s.voicing = 2; s.era = 0; s.scTiltDb = 4.0f; s.scHpfHz = 80.0f; s.scHpfSlope = 0; s.ratioMask = 3; }, false, false, 0.0f, 0x7b22d8e8c212da95ull },
        { "voicing 1, AE, 12 dB high-pass, 2x", [] (auto& s) { s.voicing = 1; s.era = 3; s.ratioMask = 8; s.scHpfHz = 300.0f; }, true, false, 0.0f, 0xbbcb9370f91af2e3ull },
        { "voicing 5, colour only tracking", [] (auto& s) { s.colorOnly = true; s.ratioMask = 4; }, true, false, 0.0f, 0x3db404cef67eb7c4ull },
        { "voicing 1, colour only", [] (auto& s) { s.voicing = 1; s.colorOnly = true; }, false, false, 0.0f, 0x569b68c4e9a17320ull },
        { "no keys, lookahead", [] (auto& s) { s.ratioMask = 0; }, true, false, 3.0f, 0xf8174ec5c2f8ae33ull },
        { "voicing 5, tolerance, serial 412, lookahead, external key", [] (auto& s) { s.tolerance = 2; s.ratioMask = 1; s.headroomAuto = true; s.era = 0; }, true, true, 1.5f, 0x64f48cee70f91537ull },
        { "voicing 1, dual mono, 4:1", [] (auto& s) { s.voicing = 1; s.dualMono = true; }, true, false, 0.0f, 0x594d320ad16241dcull },
        { "voicing 2, partial link, all buttons", [] (auto& s) { s.voicing = 2; s.link = 0.6f; s.ratioMask = 15; }, false, false, 0.5f, 0x7524c5c995b46e42ull },
        { "voicing 5, AE, punch, dual mono, slow attack", [] (auto& s) { s.era = 3; s.ratioMask = 12; s.punch = 1.0f; s.dualMono = true; s.attackUs = 800.0f; s.releaseMs = 1100.0f; }, true, false, 0.0f, 0x19a41e221795c456ull },
    };
    return cases;
}

/** Runs a unit over the material with a settings change part way (which
    glides), fingerprinting both outputs, both reductions and both keys. */
std::uint64_t runUnit (const UnitCase& c)
{
    auto s = torva::test::settingsWith (1, 1, 5);
    c.edit (s);
    auto u = torva::test::makeUnit (s, 96000.0, c.oversampled);

    Fingerprint fp;
    std::uint32_t noise = 7;
    for (int i = 0; i < 16000; ++i)
    {
        // The change arrives together with the first loud stretch of the material, so the glide is
        // recorded while the level jumps. It starts from a copy of `s`, which leaves the case's
        // other fields as they were.
        if (i == 9000)
        {
            auto changed = s;
            changed.fetDrive = 0.8f;
            changed.headroomDbfs = -10.0f;
            changed.xfmrDrive = 0.6f;
            u.setSettings (changed);
        }
        // Two separate statements, because both calls advance `noise`; as arguments of a single
        // call their order would be unspecified.
        float left = material (i, 0, noise);
        float right = material (i, 1, noise);
        // Taken before `processFrame`, which replaces `left` and `right` with the outputs. The
        // left key is scaled by 0.8, so it differs from the input it is derived from.
        const float key[2] { 0.8f * left, right };
        u.processFrame (left, right, 1.4f, c.externalKey ? key : nullptr, c.lookaheadDb);
        // Six values a frame, 96000 in a run. Hashing reductions and keys as well catches a change
        // that does not reach the audio outputs.
        for (float x : { left, right, u.laneGrDb[0], u.laneGrDb[1], u.keySignal[0], u.keySignal[1] })
            fp.add (x);
    }
    return fp.value;
}

// Like `UnitCase`, but `edit` receives the settings of both units, main first. There is no
// oversampling flag, since `runPair` makes both units with `true`.
struct PairCase
{
    const char* name;
    std::function<void (FetUnit::Settings&, FetUnit::Settings&)> edit;
    bool externalKey;
    std::uint64_t expected;
};

const std::vector<PairCase>& pairCases()
{
    static const std::vector<PairCase> cases {
        { "mid/side keys 8:1 and 12:1", [] (auto& m, auto& s) { m.ratioMask = 2; s.ratioMask = 4; }, false, 0x768b4c4b71e9d50bull },
        { "all buttons main, punch side, external keys", [] (auto& m, auto& s) { m.ratioMask = 15; s.ratioMask = 1; s.punch = 0.8f; }, true, 0x6d37c51d0098e411ull },
        { "colour-only side", [] (auto& m, auto& s) { m.ratioMask = 8; s.colorOnly = true; }, false, 0xefd12183a03ae1efull },
        { "two-stage attacks of voicings 2 and 3", [] (auto& m, auto& s) { m.voicing = 2; s.voicing = 3; m.ratioMask = 7; s.ratioMask = 15; }, false, 0x98079635f49393efull },
        { "voicing 1 pair, external keys", [] (auto& m, auto& s) { m.voicing = 1; s.voicing = 1; m.ratioMask = 8; }, true, 0x930670d95d710ce7ull },
        { "different voicings run as two units", [] (auto& m, auto& s) { m.voicing = 5; s.voicing = 3; s.ratioMask = 4; }, false, 0xc3ddd05715553afcull },
    };
    return cases;
}

// Drives two units through the single call `processPair`, main on the left sample and side on the
// right, and changes only the side's settings part way.
std::uint64_t runPair (const PairCase& c)
{
    auto ms = torva::test::settingsWith (1, 1, 5);
    auto ss = ms;
    // Set before `edit`, so both units start out equal and dual mono, and a case may still
    // override that for either one.
    ms.dualMono = ss.dualMono = true;
    c.edit (ms, ss);
    auto main = torva::test::makeUnit (ms, 96000.0, true);
    auto side = torva::test::makeUnit (ss, 96000.0, true);

    Fingerprint fp;
    std::uint32_t noise = 11;
    for (int i = 0; i < 16000; ++i)
    {
        // Only the side moves, so from here on the pair runs with one unit changing while the
        // other holds its settings.
        if (i == 9000)
        {
            auto changed = ss;
            changed.attackUs = 60.0f;
            changed.ratioMask = 8;
            side.setSettings (changed);
        }
        float left = material (i, 0, noise);
        float right = material (i, 1, noise);
        // Copied before `processPair` overwrites the samples. The different scaling of the two
        // keys would expose a mix-up between them.
        const float mainKey = 0.5f * left;
        const float sideKey = right;
        // The last argument steps from 0 to 2 from frame 12001 on, so each case records both
        // values in one run.
        main.processPair (side, left, right, 1.2f, 0.9f, c.externalKey ? &mainKey : nullptr,
                          c.externalKey ? &sideKey : nullptr, i > 12000 ? 2.0f : 0.0f);
        // Each unit contributes only the lane it handles: lane 0 of main and lane 1 of side.
        for (float x : { left, right, main.laneGrDb[0], side.laneGrDb[1], main.keySignal[0], side.keySignal[1] })
            fp.add (x);
    }
    return fp.value;
}

struct EngineCase
{
    const char* name;
    std::function<void (Engine::Settings&)> edit;
    // Passed both when the engine is prepared and with every `setSettings`, so the two always
    // agree.
    bool offline;
    int channels;
    bool externalKey;
    std::uint64_t expected;
};

// Each `edit` starts from the base in `runEngine`; the empty one records that base as it is. Going
// by the case names, `os` is an exponent, 0 for 1x and 2 for 4x, and the offline case sets
// `osRender` instead.
const std::vector<EngineCase>& engineCases()
{
    static const std::vector<EngineCase> cases {
        { "single, 1x", [] (auto& s) { s.os = 0; }, false, 2, false, 0x22790221e2adfa97ull },
        { "single, 2x", [] (auto&) {}, false, 2, false, 0xeb21b866d4ee1302ull },
        { "single, 4x, NUKE, CATCH", [] (auto& s) { s.os = 2; s.nukeBlend = 0.5f; s.catchMs = 1.0f; }, false, 2, false, 0x6042352bf4ca9ddfull },
        { "serial dual, unlinked, 2x", [] (auto& s) { s.dualUnit = 1; s.unitLinked = false; s.input2Db = 30.0f; s.output2Db = -2.0f; }, false, 2, false, 0xbe1ff690fd4d5237ull },
        { "parallel dual, NUKE, 1x", [] (auto& s) { s.os = 0; s.dualUnit = 2; s.nukeBlend = 0.7f; s.unitBlend = 0.3f; }, false, 2, false, 0xf9dab1fa71053e70ull },
        { "M-S split, serial, NUKE, CATCH, 4x", [] (auto& s) { s.os = 2; s.stereoMode = 2; s.stereoSplit = true; s.dualUnit = 1; s.nukeBlend = 0.5f; s.catchMs = 1.0f; s.side.ratioMask = 4; s.sideInputDb = 28.0f; }, false, 2, false, 0x56dbd804ddd8d64bull },
        { "dual mono split, parallel, unlinked, external key", [] (auto& s) { s.stereoMode = 1; s.stereoSplit = true; s.dualUnit = 2; s.unitLinked = false; s.side2.ratioMask = 8; s.scExt = true; }, false, 2, true, 0xe4b12fec6691b71dull },
        { "M-S linked, external key, listen", [] (auto& s) { s.stereoMode = 2; s.scExt = true; s.scListen = true; s.unit.scHpfHz = 120.0f; }, false, 2, true, 0xe8ac0eac0a04828bull },
        { "8x render, serial, CATCH", [] (auto& s) { s.osRender = 3; s.dualUnit = 1; s.catchMs = 0.5f; }, true, 2, false, 0x6dfde2b8b79992e8ull },
        { "mono, 2x, NUKE", [] (auto& s) { s.nukeBlend = 1.0f; }, false, 1, false, 0x040e170f76da3e1eull },
        { "mix, dry, auto gain, trim, noise", [] (auto& s) { s.mix = 0.6f; s.dryGainDb = -12.0f; s.autoGain = true; s.trimDb = 3.0f; s.noise = true; }, false, 2, false, 0xac157831ab47f879ull },
        { "DELTA, voicing 3", [] (auto& s) { s.delta = true; s.unit.voicing = 3; }, false, 2, false, 0x37f6f406fa5f8defull },
    };
    return cases;
}

/** Runs the engine over the test signal in 512-sample blocks; half way the
    settings change structurally (a crossfade) and in level (ramps). */
std::uint64_t runEngine (const EngineCase& c)
{
    Engine::Settings s;
    // Base values come before `edit`, so a case can replace them.
    s.inputDb = 34.0f;
    s.unit.ratioMask = 2;
    c.edit (s);

    auto e = torva::test::preparedEngine (s, 48000.0, 512, c.offline);
    auto signal = torva::test::testSignal (c.channels, 48000 / 2, 48000.0);
    auto key = torva::test::testSignal (2, 48000 / 2, 48000.0, 0.4f, 5);

    Fingerprint fp;
    const int n = signal.getNumSamples();
    for (int start = 0; start < n; start += 512)
    {
        // A fresh copy for each block keeps the `+=` below from adding up: with 34 dB at the
        // start, every later block gets 40 dB, not 6 dB more each time.
        auto blockSettings = s;
        // Tested at block starts only. With 24000 samples the first block to change is the one
        // starting at 12288, as 11776 still lies before the middle.
        if (start >= n / 2)
        {
            blockSettings.inputDb += 6.0f;
            blockSettings.outputDb = -3.0f;
            blockSettings.unit.ratioMask = 8;
            // Always differs from the case's own value: a single unit becomes 2, and either dual
            // mode falls back to 0.
            blockSettings.dualUnit = s.dualUnit == 0 ? 2 : 0;
        }
        // The signal is not a multiple of 512: after 46 full blocks the last one has 448 samples,
        // so a short block is covered too.
        const int len = std::min (512, n - start);
        // Both buffers refer to the memory of the long signals without copying. The engine
        // therefore writes its output back into `signal`, which is hashed after the loop.
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), c.channels, start, len);
        juce::AudioBuffer<float> keyView (key.getArrayOfWritePointers(), 2, start, len);
        e->setSettings (blockSettings, c.offline);
        fp.add (e->process (view, c.channels, c.externalKey ? &keyView : nullptr));
        fp.add (e->grUnit2Db.load());
        fp.add (e->outputLevelDbfs.load());
    }
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i)
            fp.add (signal.getSample (ch, i));
    return fp.value;
}

// Works for any case type with `name` and `expected`. A mismatch does not stop the loop, so one
// run reports, or prints, every case in the table.
template <typename Case, typename Run>
void checkAll (const std::vector<Case>& cases, Run&& run)
{
    for (const auto& c : cases)
    {
        const auto value = run (c);
        // Printing does not replace the check: an outdated fingerprint still fails. The value is
        // printed as a literal ready to paste into the table.
        if (printing())
            std::printf ("%s: 0x%016llxull\n", c.name, static_cast<unsigned long long> (value));
        EXPECT_EQ (value, c.expected) << c.name;
    }
}
} // namespace

TEST (ProcessingReference, unitFramesGiveTheRecordedOutputsBitForBit)
{
    checkAll (unitCases(), runUnit);
}

TEST (ProcessingReference, splitPairFramesGiveTheRecordedOutputsBitForBit)
{
    checkAll (pairCases(), runPair);
}

TEST (ProcessingReference, engineBlocksGiveTheRecordedOutputsBitForBit)
{
    checkAll (engineCases(), runEngine);
}
