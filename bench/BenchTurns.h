#pragma once

// Measuring in turns: every variant runs over the same material once per
// pass, one after the other, so that a busy spell of the shared machine
// slows all of them alike. Each figure is the fastest pass in thread CPU
// time (other work only ever slows a pass down); the gap to the second
// fastest pass is printed as the figure's noise.

#include <juce_audio_basics/juce_audio_basics.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace torva::bench
{
inline double threadSeconds() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

/** One way of processing a block, with its two fastest passes. */
struct Variant
{
    std::string name;
    std::function<void (juce::AudioBuffer<float>&)> run;
    double best = 1.0e300;
    double second = 1.0e300;

    /** The fastest pass's seconds per sample of the material. */
    double secondsPerSample (int samples) const noexcept { return best / static_cast<double> (samples); }

    /** How much slower the second fastest pass was, as a fraction. */
    double noise() const noexcept { return second < 1.0e300 ? second / best - 1.0 : 0.0; }
};

/** Runs the variants in turns for `passes` passes over `material` in blocks
    of `blockSize` (the copy of each block into the work buffer is part of
    every variant alike). Returns the number of samples of one pass. */
inline int measureInTurns (const juce::AudioBuffer<float>& material, int blockSize, std::vector<Variant*> variants,
                           int passes)
{
    juce::AudioBuffer<float> work (material.getNumChannels(), blockSize);
    const int n = material.getNumSamples() - material.getNumSamples() % blockSize;
    for (int pass = 0; pass < passes; ++pass)
        for (auto* v : variants)
        {
            const double start = threadSeconds();
            for (int pos = 0; pos < n; pos += blockSize)
            {
                for (int c = 0; c < material.getNumChannels(); ++c)
                    work.copyFrom (c, 0, material, c, pos, blockSize);
                v->run (work);
            }
            const double t = threadSeconds() - start;
            if (t < v->best)
            {
                v->second = v->best;
                v->best = t;
            }
            else if (t < v->second)
            {
                v->second = t;
            }
        }
    return n;
}
} // namespace torva::bench
