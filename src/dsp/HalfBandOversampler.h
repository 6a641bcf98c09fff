#pragma once

#include "dsp/Simd4.h"

#include <array>
#include <memory>
#include <vector>

namespace juce::dsp
{
template <typename SampleType>
class Oversampling;
}

namespace torva::dsp
{
/** Oversampling by 2, 4 or 8 through cascaded half-band polyphase IIR stages,
    with integer latency: the framework's half-band IIR oversampler (maximum
    quality off), computed with both channels and both polyphase paths of a
    stage in one 4-wide vector, [channel 0 direct, channel 0 delayed,
    channel 1 direct, channel 1 delayed].

    Every element runs the same operations in the same order as the
    framework's scalar loops, including the snapping of tiny filter states to
    zero after each stage's block and the first-order fractional delay that
    rounds the latency to whole samples, so the output is the framework's to
    the bit. Only the channels are computed side by side.

    `prepare` allocates; everything else runs on the audio thread without
    allocating. Blocks are at most the prepared size. */
class HalfBandOversampler
{
public:
    /** An upsampled block: channel pointers into the oversampler's own
        storage, valid until the next call. Processing may change the samples
        in place before they go back down. */
    struct Block
    {
        std::array<float*, 2> channels {};
        int numSamples = 0;
    };

    HalfBandOversampler();
    ~HalfBandOversampler();

    /** 1 or 2 channels, 1 to 3 stages (2x, 4x, 8x), blocks of up to
        `maxBlock` base-rate samples. Designs the filters, sizes the buffers
        and resets. `throughFramework` runs every block through the
        framework's oversampler instead (the same output, slower): it exists
        only so that the benchmark can measure what this class saves. */
    void prepare (int numChannels, int numStages, int maxBlock, bool throughFramework = false);

    /** Clears every filter state, the fractional delay and the buffers. */
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << static_cast<int> (stages.size()); }
    int getNumChannels() const noexcept { return channelCount; }

    /** The whole latency in base-rate samples (a whole number of samples,
        stored as the framework reports it). */
    float getLatencyInSamples() const noexcept { return latency; }

    /** Upsamples `n` samples of each channel. */
    Block processSamplesUp (const float* const* input, int n) noexcept;

    /** Downsamples the block last returned by `processSamplesUp` (as
        processing left it) into `n` samples of each output channel. */
    void processSamplesDown (float* const* output, int n) noexcept;

private:
    /** One direction of one 2x stage: the allpass sections of the two paths
        side by side. */
    struct Filter
    {
        std::vector<Vec4> coefficients;   // per section: direct, delayed, direct, delayed
        std::vector<Vec4> states;
        int sections = 0;                   // direct-path sections
        bool oddSection = false;            // the last section has no delayed-path partner
    };

    struct Stage
    {
        Filter up, down;
        std::array<std::vector<float>, 2> buffer;   // this stage's output rate
        std::array<float, 2> downDelay {};          // the delayed path's previous output
        float latency = 0.0f;                       // at this stage's output rate
    };

    void upStage (Stage& stage, const float* in0, const float* in1, int n) noexcept;
    void downStage (Stage& stage, float* out0, float* out1, int n) noexcept;
    void applyFractionalDelay (float* const* output, int n) noexcept;

    std::vector<Stage> stages;
    std::unique_ptr<juce::dsp::Oversampling<float>> framework;
    std::vector<float> scratch;     // the unused second channel of a mono oversampler
    int channelCount = 2;
    int capacity = 0;
    float latency = 0.0f;

    // First-order allpass fractional delay per channel.
    float fractionalDelay = 0.0f;
    float delayAlpha = 0.0f;
    std::array<float, 2> delayPrevInput {};
    std::array<float, 2> delayPrevOutput {};
};
} // namespace torva::dsp
