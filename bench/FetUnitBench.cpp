// Cost per stereo frame of the FET unit in its main configurations, as a
// ratio against a plain stereo one-pole filter measured in the same run.

#include "dsp/FetUnit.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using torva::dsp::FetUnit;

namespace
{
// About 10.9 s of audio at 96 kHz. The count is a multiple of 64, so the setSettings loops below
// make exactly 16384 calls per run.
constexpr int frames = 1 << 20;
constexpr double rate = 96000.0;

std::vector<float> makeNoise()
{
    // The fixed seed feeds the same noise to each configuration. Samples are interleaved: frame i
    // has its left sample at 2 * i and its right at 2 * i + 1.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> d (-0.8f, 0.8f);
    std::vector<float> v (2 * frames);
    for (auto& x : v)
        x = d (rng);
    return v;
}

/** Best of five runs, in nanoseconds per frame. */
double timePerFrame (const std::function<void()>& run)
{
    double best = 1.0e30;
    for (int rep = 0; rep < 5; ++rep)
    {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        // Interruptions only add time, so the minimum is the steadiest figure. The divisor is
        // always `frames`, however often `run` loops, so a caller that does fewer steps must scale
        // the result back up.
        best = std::min (best, std::chrono::duration<double, std::nano> (t1 - t0).count() / frames);
    }
    return best;
}

FetUnit makeUnit (int era, int mask, int voicing, bool oversampled)
{
    FetUnit::Settings s;
    s.era = era;
    s.ratioMask = mask;
    s.voicing = voicing;
    s.punch = 0.3f;
    FetUnit u;
    u.setSettings (s);
    u.prepare (rate);
    u.oversampled = oversampled;
    u.packLanes();
    return u;
}

// Each timed loop stores its result here. Volatile writes must be carried out, which keeps the
// compiler from dropping the work being timed.
volatile float sink = 0.0f;
} // namespace

int main()
{
    const auto input = makeNoise();
    const float* in = input.data();

    float s0 = 0.0f, s1 = 0.0f;
    const double baseline = timePerFrame ([&] {
        for (int i = 0; i < frames; ++i)
        {
            // Equals 0.01 * input + 0.99 * state, so each frame depends on the one before. The
            // state carries over from run to run.
            s0 = in[2 * i] + (s0 - in[2 * i]) * 0.99f;
            s1 = in[2 * i + 1] + (s1 - in[2 * i + 1]) * 0.99f;
        }
        sink = s0 + s1;
    });
    std::printf ("baseline (stereo one-pole): %.2f ns/frame\n", baseline);

    struct Config { const char* name; int era; int mask; int voicing; bool oversampled; };
    const Config configs[] {
        { "voicing 1, single key", 1, 1, 1, false },
        { "voicing 3, single key", 0, 2, 3, false },
        { "voicing 5, single key", 1, 1, 5, false },
        { "voicing 5, all buttons, oversampled", 2, 15, 5, true },
    };
    // Ends up holding the cost of the last configuration, which the processPair ratios divide by.
    // Reordering `configs` changes what those ratios mean.
    double frameCost = 0.0;
    for (const auto& c : configs)
    {
        auto u = makeUnit (c.era, c.mask, c.voicing, c.oversampled);
        const double t = timePerFrame ([&] {
            float acc = 0.0f;
            for (int i = 0; i < frames; ++i)
            {
                float l = in[2 * i], r = in[2 * i + 1];
                u.processFrame (l, r, 1.0f, nullptr, 0.0f);
                acc += l + r;
            }
            sink = acc;
        });
        frameCost = t;
        std::printf ("processFrame, %-36s %7.2f ns/frame  %5.1fx baseline\n", c.name, t, t / baseline);
    }

    for (bool sameFlags : { true, false })
    {
        // Built like the last configuration above, so a ratio of 2.00x would mean that a pair
        // costs as much as two separate frames.
        auto main = makeUnit (2, 15, 5, true);
        auto side = makeUnit (2, 4, sameFlags ? 5 : 1, true);
        const double t = timePerFrame ([&] {
            float acc = 0.0f;
            for (int i = 0; i < frames; ++i)
            {
                float l = in[2 * i], r = in[2 * i + 1];
                main.processPair (side, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f);
                acc += l + r;
            }
            sink = acc;
        });
        std::printf ("processPair, %-37s %7.2f ns/frame  %5.2fx one unit's frame\n",
                     sameFlags ? "shared colour pass" : "different feature bits", t, t / frameCost);
    }

    auto u = makeUnit (1, 1, 5, false);
    // Taken from the unit itself, so the first loop hands back the settings it already holds.
    FetUnit::Settings s = u.settings;
    const double unchanged = timePerFrame ([&] {
        for (int i = 0; i < frames / 64; ++i)
            u.setSettings (s);
    }) * 64.0;
    // Timed as 16384 calls but divided by 1048576 frames; the factor 64 turns that into
    // nanoseconds per call.
    const double changed = timePerFrame ([&] {
        for (int i = 0; i < frames / 64; ++i)
        {
            // Steps through 100 to 599 ms, so no two successive calls in the loop pass the same
            // release time.
            s.releaseMs = 100.0f + static_cast<float> (i % 500);
            u.setSettings (s);
        }
    }) * 64.0;
    std::printf ("setSettings: unchanged %.1f ns, changed %.1f ns (%.0fx)\n", unchanged, changed, changed / unchanged);
    return 0;
}
