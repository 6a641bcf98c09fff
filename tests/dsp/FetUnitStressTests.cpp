// Random settings changes and hostile input for every era and voicing: the
// output stays finite and the state never picks up NaN or infinity.

#include "FetUnitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <tuple>

using torva::dsp::FetUnit;

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double secondsOfAudio = 3.0;   // the sanitizer build is slow; its job is the clean report
#else
constexpr double secondsOfAudio = 60.0;
#endif

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The last entry only counts the kinds: pick() draws from 0 to count - 1, so a kind added before
// it is drawn at once and needs its own case in next().
enum class Input { noise, dc, silence, sine, tiny, count };

// One seeded generator feeds the samples, the settings and the test's block choices, so a run
// repeats from its seed. Adding, removing or reordering a draw shifts every value after it.
struct HostileSource
{
    std::mt19937 rng;
    Input kind = Input::noise;
    float level = 1.0f;
    double phase = 0.0;
    double step = 0.01;

    explicit HostileSource (unsigned seed) : rng (seed) {}

    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }

    // The phase carries over to the next sine. step is in cycles per sample, from 20 / 48000 =
    // 0.0004 to 20000 / 48000 = 0.42, so it stays below half a cycle even when the units run at
    // another rate.
    void pick()
    {
        kind = static_cast<Input> (integer (0, static_cast<int> (Input::count) - 1));
        level = std::pow (10.0f, uniform (-3.0f, 0.6f));   // up to about +12 dB over full scale
        if (integer (0, 1) == 0)
            level = -level;
        step = static_cast<double> (uniform (20.0f, 20000.0f)) / rate;
    }

    // Both ends of integer() are included, so one call in 4001 is non-finite whatever the kind,
    // silence too.
    float next()
    {
        // Single non-finite samples anywhere in the stream.
        if (integer (0, 4000) == 0)
        {
            const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
            return bad[integer (0, 2)];
        }
        switch (kind)
        {
            case Input::noise: return std::fabs (level) * uniform (-1.0f, 1.0f);
            case Input::dc: return level;
            case Input::silence: return 0.0f;
            case Input::sine:
                phase += step;
                return level * static_cast<float> (std::sin (6.283185307179586 * phase));
            case Input::tiny: return uniform (-1.0f, 1.0f) * 1.0e-38f;   // denormal range and just above
            case Input::count: break;
        }
        return 0.0f;
    }
};

// Several ranges run past the usual values on purpose: the mask goes from -1 to 16 around the 1 to
// 15 used elsewhere, and the high-pass reaches 30 kHz, above half of 44.1 and 48 kHz. Era and
// voicing stay as the caller gave them.
FetUnit::Settings randomSettings (HostileSource& src, int era, int voicing)
{
    FetUnit::Settings s;
    s.era = era;
    s.voicing = voicing;
    s.attackUs = src.uniform (20.0f, 800.0f);
    s.releaseMs = src.uniform (50.0f, 1100.0f);
    s.ratioMask = src.integer (-1, 16);
    s.fetDrive = src.uniform (0.0f, 1.0f);
    s.xfmrDrive = src.uniform (0.0f, 1.0f);
    s.headroomDbfs = src.uniform (-24.0f, 0.0f);
    s.headroomAuto = src.integer (0, 3) == 0;
    s.colorOnly = src.integer (0, 4) == 0;
    s.scHpfHz = src.integer (0, 2) == 0 ? 0.0f : src.uniform (0.0f, 30000.0f);
    s.scHpfSlope = src.integer (0, 3);
    s.scTiltDb = src.uniform (-6.0f, 6.0f);
    s.dualMono = src.integer (0, 3) == 0;
    s.link = src.uniform (0.0f, 1.0f);
    // The uniform draw practically never lands on exactly 1, so full link is forced in one case of
    // three.
    if (src.integer (0, 2) == 0)
        s.link = 1.0f;
    s.tolerance = src.integer (0, 2);
    s.unitSerial = src.integer (-10, 10000);
    s.punch = src.integer (0, 1) == 0 ? 0.0f : src.uniform (0.0f, 1.0f);
    if (src.integer (0, 30) == 0)
        s.attackUs = std::numeric_limits<float>::quiet_NaN();
    return s;
}

// Looks past the output, since a bad value can sit in a detector or filter state before it is
// heard. Both lanes of the arrays are read, but just one lane of each colour filter.
bool stateIsFinite (const FetUnit& u)
{
    for (unsigned n = 0; n < 2; ++n)
        for (float x : { u.laneGrDb[n], u.grAverage[n], u.keySignal[n], u.feedback[n], u.overshootGain[n], u.ownLinkGain[n],
                         u.punchPeak[n], u.punchEnvelope[n], u.trackGain[n], u.hpfState[n], u.tiltState[n] })
            if (! std::isfinite (x))
                return false;
    return std::isfinite (u.levelRatio) && std::isfinite (u.energyIn) && std::isfinite (u.energyOut)
           && std::isfinite (u.colour.outputHighpass.lane0()) && std::isfinite (u.colour.band.lane1());
}
} // namespace

class FetUnitStress : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (FetUnitStress, hostileInputAndSettingsChangesKeepEveryOutputFinite)
{
    const auto [era, voicing] = GetParam();
    // Each era and voicing gets its own sequence: era 2, voicing 3 seeds with 2003.
    HostileSource src (static_cast<unsigned> (1000 * era + voicing));

    auto main = torva::test::makeUnit (randomSettings (src, era, voicing), rate);
    auto side = torva::test::makeUnit (randomSettings (src, era, voicing), rate);

    // 60 s gives 60 * 48000 / 512 = 5625 blocks, 3 s gives 281. The count stays the same when the
    // units change rate.
    const int blocks = static_cast<int> (secondsOfAudio * rate / blockSize);
    long long nonFinite = 0;
    for (int block = 0; block < blocks; ++block)
    {
        // True for block 0 as well, so the source is chosen before the first sample, then again
        // every 24 * 512 = 12288 frames.
        if (block % 24 == 0)
            src.pick();
        // The unit is running here, so new settings meet whatever state the last ones left.
        if (src.integer (0, 3) == 0)
            main.setSettings (randomSettings (src, era, voicing));
        if (src.integer (0, 5) == 0)
            side.setSettings (randomSettings (src, era, voicing));
        if (src.integer (0, 200) == 0)
        {
            const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
            const double r = rates[src.integer (0, 3)];
            const bool os = r > 50000.0 && src.integer (0, 1) == 0;
            // Both units run as one pair and must share rate and flag. packLanes() comes last, as
            // in makeUnit, because the flag is written directly.
            for (auto* u : { &main, &side })
            {
                u->prepare (r);
                u->oversampled = os;
                u->packLanes();
            }
        }

        const int mode = src.integer (0, 3);   // 0, 1: whole frames; 2: pair; 3: pair with keys
        const bool external = src.integer (0, 2) == 0;
        float lookahead = src.integer (0, 3) == 0 ? src.uniform (0.0f, 12.0f) : 0.0f;
        float outputGain = src.uniform (0.0f, 8.0f);
        if (src.integer (0, 100) == 0)
            lookahead = std::numeric_limits<float>::quiet_NaN();
        if (src.integer (0, 100) == 0)
            outputGain = std::numeric_limits<float>::infinity();
        bool silent = true;
        for (int i = 0; i < blockSize; ++i)
        {
            float l = src.next();
            float r = src.integer (0, 7) == 0 ? src.next() : l;
            // Drawn even when no key is passed on. The braces fix the order of the two draws.
            const float key[2] { src.next(), src.next() };
            // Must be read before processing overwrites l and r. NaN compares unequal to zero, so
            // a block with a non-finite sample doesn't count as silent.
            silent = silent && l == 0.0f && r == 0.0f;
            // Whole frames advance main alone while side keeps its old state for the next pair
            // block. In mode 3 main is always keyed and side only when external is set, so mixed
            // keying is covered too.
            if (mode < 2)
                main.processFrame (l, r, outputGain, external ? key : nullptr, lookahead);
            else
                main.processPair (side, l, r, outputGain, 1.0f, mode == 3 ? &key[0] : nullptr,
                                  mode == 3 && external ? &key[1] : nullptr, lookahead);
            // l and r now hold the output, which must be finite even in the frame whose gain is
            // infinite. A NaN lookahead, by contrast, lasts the whole block.
            if (! std::isfinite (l) || ! std::isfinite (r))
                ++nonFinite;
            if (! std::isfinite (outputGain))
                outputGain = 1.0f;   // one hostile frame, then a sane gain again
        }
        if (silent)
        {
            main.flushTinyState (0.0f);
            side.flushTinyState (0.0f);
        }
        // Checked after each block, so a failure names the first block that went bad.
        ASSERT_EQ (nonFinite, 0) << "block " << block;
        ASSERT_TRUE (stateIsFinite (main)) << "block " << block;
        ASSERT_TRUE (stateIsFinite (side)) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryEraAndVoicing, FetUnitStress,
                          testing::Combine (testing::Values (0, 1, 2, 3), testing::Values (1, 2, 3, 4, 5)),
                          [] (const testing::TestParamInfo<std::tuple<int, int>>& p) {
                              // Gives names such as era2_voicing3, since test names may hold only
                              // letters, digits and underscores.
                              return "era" + std::to_string (std::get<0> (p.param)) + "_voicing"
                                     + std::to_string (std::get<1> (p.param));
                          });
