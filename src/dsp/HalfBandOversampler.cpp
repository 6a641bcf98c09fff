/*
 * Raises one or two channels to 2, 4 or 8 times their rate and brings them back through a chain of
 * half-band IIR stages. prepare designs the filters, packs both paths of two channels into 4-wide
 * vectors, sizes the buffers and derives the latency; it must run before any processing. Going up,
 * each stage fills its own buffer and the caller gets the last one; going down reads that same
 * buffer, runs the stages in reverse and ends with a fractional delay that makes the latency
 * whole. Filter states carry over between blocks. With throughFramework, JUCE's own oversampler
 * does both directions instead.
 */
#include "dsp/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace torva::dsp
{
namespace
{
using Design = juce::dsp::FilterDesign<float>;
using Structure = Design::IIRPolyphaseAllpassStructure;

using Poly = std::vector<float>;

// Polynomial arithmetic in the framework's order of operations, so that the
// latency derived from it is the framework's to the bit.
Poly product (const Poly& a, const Poly& b)
{
    // Coefficient i of the result gathers every a[j] * b[i - j] whose two indices exist: { 1, 2 }
    // times { 3, 4 } gives { 3, 10, 8 }. Neither input may be empty.
    const auto n1 = static_cast<int> (a.size()), n2 = static_cast<int> (b.size());
    const int nMax = std::max (n1, n2);
    Poly result;
    for (int i = 0; i < n1 + n2 - 1; ++i)
    {
        float value = 0.0f;
        // j counts up to the longer length and the test drops the terms out of range. Float
        // addition depends on its order, so reordering this loop can change the last bits of the
        // latency.
        for (int j = 0; j < nMax; ++j)
            if (j < n1 && i - j >= 0 && i - j < n2)
                value = value + a[static_cast<std::size_t> (j)] * b[static_cast<std::size_t> (i - j)];
        result.push_back (value);
    }
    return result;
}

// Adds coefficients of equal power, index 0 being the constant term. The swap makes a the longer
// one, so the loop over b stays inside result and the higher powers of a are kept.
Poly sum (const Poly& a, const Poly& b)
{
    if (a.size() < b.size())
        return sum (b, a);
    auto result = a;
    for (std::size_t i = 0; i < b.size(); ++i)
        result[i] += b[i];
    return result;
}

/** The stage's group delay at low frequencies, in samples at its output
    rate, from the single IIR filter equivalent to the two allpass paths. */
float groupDelay (const Structure& structure)
{
    // Both paths start as the fraction 1 / 1, the neutral element of the products below.
    Poly numerator1 { 1.0f }, denominator1 { 1.0f }, numerator2 { 1.0f }, denominator2 { 1.0f };
    const auto multiplyPath = [] (const auto& path, Poly& numerator, Poly& denominator)
    {
        for (auto* section : path)
        {
            // The raw coefficients hold the numerator first, then the denominator without its
            // leading 1: three values for a first-order section, five for a second-order one. That
            // 1 is put back in the denominator products.
            const auto* c = section->getRawCoefficients();
            if (section->getFilterOrder() == 1)
            {
                numerator = product (numerator, { c[0], c[1] });
                denominator = product (denominator, { 1.0f, c[2] });
            }
            else
            {
                numerator = product (numerator, { c[0], c[1], c[2] });
                denominator = product (denominator, { 1.0f, c[3], c[4] });
            }
        }
    };
    multiplyPath (structure.directPath, numerator1, denominator1);
    multiplyPath (structure.delayedPath, numerator2, denominator2);

    // The paths run in parallel, so their fractions add: N1/D1 + N2/D2 = (N1 D2 + N2 D1) / (D1
    // D2). The usual factor of one half is left out, since a positive gain does not alter the
    // phase.
    const auto numerator = sum (product (numerator1, denominator2), product (numerator2, denominator1));
    const auto denominator = product (denominator1, denominator2);

    // Packs the numerator's order + 1 values, then the denominator's order values without the
    // leading one, which the division turns into 1. That makes 2 * order + 1 values, the layout
    // the two summing loops below index.
    std::vector<float> coefficients;
    const float inversion = 1.0f / denominator[0];
    for (float v : numerator)
        coefficients.push_back (v * inversion);
    for (std::size_t i = 1; i < denominator.size(); ++i)
        coefficients.push_back (denominator[i] * inversion);

    // The phase at a very low frequency (0.0001 of the rate), as the
    // framework's filter coefficients compute it.
    const std::size_t order = (coefficients.size() - 1) / 2;
    constexpr std::complex<double> j (0, 1);
    constexpr double frequency = 0.0001;
    std::complex<double> num = 0.0, den = 0.0, factor = 1.0;
    // jw is one sample of delay, z^-1, at the test frequency; factor steps through its powers.
    const std::complex<double> jw = std::exp (-juce::MathConstants<double>::twoPi * frequency * j / 1.0);
    for (std::size_t n = 0; n <= order; ++n)
    {
        num += static_cast<double> (coefficients[n]) * factor;
        factor *= jw;
    }
    // Starts at the leading 1 that was not stored, so the powers begin at z^-1.
    den = 1.0;
    factor = jw;
    for (std::size_t n = order + 1; n <= 2 * order; ++n)
    {
        den += static_cast<double> (coefficients[n]) * factor;
        factor *= jw;
    }
    // arg wraps at half a turn, which at 0.0001 of the rate is a delay of 5000 samples; below that
    // the division by the angular frequency is unambiguous. A delay of 3 samples gives a phase of
    // -0.0006 pi and returns 3.
    const double phase = std::arg (num / den);
    return static_cast<float> (-phase / (frequency * juce::MathConstants<double>::twoPi));
}

/** Lays the allpass coefficients of the two paths side by side: section j
    holds direct-path coefficient j and delayed-path coefficient j (the
    delayed path's leading pure delay is the polyphase split itself). */
void layOut (const Structure& structure, int numChannels, std::vector<Vec4>& coefficients,
             std::vector<Vec4>& states, int& sections, bool& oddSection)
{
    // Each section's first coefficient is its allpass coefficient.
    std::vector<float> direct, delayed;
    for (auto* section : structure.directPath)
        direct.push_back (section->getRawCoefficients()[0]);
    for (auto* section : structure.delayedPath)
        delayed.push_back (section->getRawCoefficients()[0]);
    // Drops the pure delay at the head of the path. It costs no arithmetic here: upKernel writes
    // the delayed path's output one sample after the direct one, and downKernel adds it from the
    // previous pair.
    delayed.erase (delayed.begin());

    // The framework splits its one list of coefficients as total - total / 2
    // direct sections and total / 2 delayed ones.
    const auto total = direct.size() + delayed.size();
    // Five coefficients give 3 direct and 2 delayed sections, an odd cascade; four give 2 and 2.
    // The direct path therefore sets the number of vectors.
    const auto directCount = total - total / 2;
    jassert (direct.size() == directCount);

    sections = static_cast<int> (directCount);
    oddSection = delayed.size() < direct.size();
    coefficients.assign (directCount, Vec4::zero());
    states.assign (directCount, Vec4::zero());
    for (std::size_t j = 0; j < directCount; ++j)
    {
        const float d = direct[j];
        // The 0 is a filler for the missing last delayed section. It is not neutral: with a = 0 a
        // section outputs its old state, a delay of one sample, which is why cascade masks these
        // elements.
        const float l = j < delayed.size() ? delayed[j] : 0.0f;
        // Elements 0 and 1 are the direct and delayed path of channel 0, elements 2 and 3 those of
        // channel 1. In mono the upper pair still runs, with zero coefficients, and its output is
        // not used.
        coefficients[j] = { numChannels > 1 ? _mm_setr_ps (d, l, d, l) : _mm_setr_ps (d, l, 0.0f, 0.0f) };
    }
}

/** One allpass section on all four elements: out = a x + s; s = x - a out.
    The last section of an odd cascade exists only on the direct path: the
    delayed elements pass through it untouched. */
template <int Sections, bool Odd>
inline __m128 cascade (__m128 x, const __m128 (&a)[Sections], __m128 (&s)[Sections]) noexcept
{
    // All bits set in elements 0 and 2, the direct paths of the two channels.
    const __m128 directLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, 0, -1, 0));
#pragma GCC unroll 16
    for (int j = 0; j < Sections; ++j)
    {
        // Transfer function (a + z^-1) / (1 + a z^-1), one z^-1 being one sample at the lower
        // rate. With a = 0.5 and an impulse of 1, out is 0.5 and the state 1 - 0.25 = 0.75, which
        // is the next output.
        const __m128 out = _mm_add_ps (_mm_mul_ps (a[j], x), s[j]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (a[j], out));
        if (Odd && j == Sections - 1)
        {
            // The direct elements take the new state and output; the delayed ones keep their old
            // state and their input x.
            s[j] = _mm_or_ps (_mm_and_ps (directLanes, next), _mm_andnot_ps (directLanes, s[j]));
            x = _mm_or_ps (_mm_and_ps (directLanes, out), _mm_andnot_ps (directLanes, x));
        }
        else
        {
            s[j] = next;
            x = out;
        }
    }
    return x;
}

// Turns n input samples into 2n output samples per channel. Sections must equal the number of
// coefficient and state vectors, as exactly that many are loaded and written back.
template <int Sections, bool Odd>
void upKernel (const Vec4* coefficients, Vec4* states, const float* in0, const float* in1, float* out0,
               float* out1, int n) noexcept
{
    // Works on local copies for the whole block; the loop at the end stores the states, from which
    // the next block continues.
    __m128 a[Sections], s[Sections];
    for (int j = 0; j < Sections; ++j)
    {
        a[j] = coefficients[j].v;
        s[j] = states[j].v;
    }

    for (int i = 0; i < n; ++i)
    {
        // Each input sample feeds both paths of its channel. The pair of results becomes two
        // consecutive output samples, direct path first. Each path passes a constant at unit gain,
        // so the level needs no correction.
        const __m128 x = cascade<Sections, Odd> (_mm_setr_ps (in0[i], in0[i], in1[i], in1[i]), a, s);
        _mm_storel_pi (reinterpret_cast<__m64*> (out0 + 2 * i), x);
        _mm_storeh_pi (reinterpret_cast<__m64*> (out1 + 2 * i), x);
    }

    for (int j = 0; j < Sections; ++j)
        states[j].v = s[j];
}

// Turns 2n input samples into n output samples per channel. The even sample of each pair goes to
// the direct path, the odd one to the delayed path. delay carries each channel's last delayed-path
// output into the next block.
template <int Sections, bool Odd>
void downKernel (const Vec4* coefficients, Vec4* states, float (&delay)[2], const float* in0, const float* in1,
                 float* out0, float* out1, int n) noexcept
{
    __m128 a[Sections], s[Sections];
    for (int j = 0; j < Sections; ++j)
    {
        a[j] = coefficients[j].v;
        s[j] = states[j].v;
    }

    const __m128 half = _mm_set1_ps (0.5f);
    // Only the delayed elements 1 and 3 are ever read from previous, so the direct ones can start
    // at 0.
    __m128 previous = _mm_setr_ps (0.0f, delay[0], 0.0f, delay[1]);
    for (int i = 0; i < n; ++i)
    {
        __m128 x = _mm_setzero_ps();
        x = _mm_loadl_pi (x, reinterpret_cast<const __m64*> (in0 + 2 * i));
        x = _mm_loadh_pi (x, reinterpret_cast<const __m64*> (in1 + 2 * i));
        x = cascade<Sections, Odd> (x, a, s);

        // (delayed path's previous output + direct path's output) / 2, in
        // the direct elements.
        const __m128 delayed = _mm_shuffle_ps (previous, previous, _MM_SHUFFLE (3, 3, 1, 1));
        // Two settled paths at 1 give (1 + 1) * 0.5 = 1, so a constant keeps its level.
        const __m128 y = _mm_mul_ps (_mm_add_ps (delayed, x), half);
        out0[i] = _mm_cvtss_f32 (y);
        out1[i] = _mm_cvtss_f32 (_mm_movehl_ps (y, y));
        previous = x;
    }

    // Saves elements 1 and 3 for the first output of the next block; without them each block would
    // start with a jump.
    delay[0] = _mm_cvtss_f32 (_mm_shuffle_ps (previous, previous, _MM_SHUFFLE (1, 1, 1, 1)));
    delay[1] = _mm_cvtss_f32 (_mm_shuffle_ps (previous, previous, _MM_SHUFFLE (3, 3, 3, 3)));

    for (int j = 0; j < Sections; ++j)
        states[j].v = s[j];
}

using UpKernel = void (*) (const Vec4*, Vec4*, const float*, const float*, float*, float*, int) noexcept;
using DownKernel = void (*) (const Vec4*, Vec4*, float (&)[2], const float*, const float*, float*, float*,
                             int) noexcept;

// Turns the run-time parity into a template argument, so the test for the odd last section in
// cascade is settled at compile time.
template <int Sections>
UpKernel upKernelFor (bool odd) noexcept
{
    return odd ? &upKernel<Sections, true> : &upKernel<Sections, false>;
}

template <int Sections>
DownKernel downKernelFor (bool odd) noexcept
{
    return odd ? &downKernel<Sections, true> : &downKernel<Sections, false>;
}

// The designs in use have 2 to 6 direct sections; the table leaves room.
constexpr int maxSections = 8;

// Maps the run-time section count to the kernel built for it. The default stands for 8, the
// ceiling that prepare asserts.
UpKernel pickUp (int sections, bool odd) noexcept
{
    switch (sections)
    {
        case 1: return upKernelFor<1> (odd);
        case 2: return upKernelFor<2> (odd);
        case 3: return upKernelFor<3> (odd);
        case 4: return upKernelFor<4> (odd);
        case 5: return upKernelFor<5> (odd);
        case 6: return upKernelFor<6> (odd);
        case 7: return upKernelFor<7> (odd);
        default: return upKernelFor<8> (odd);
    }
}

// The same mapping for the way down; a larger maxSections needs new cases in both switches.
DownKernel pickDown (int sections, bool odd) noexcept
{
    switch (sections)
    {
        case 1: return downKernelFor<1> (odd);
        case 2: return downKernelFor<2> (odd);
        case 3: return downKernelFor<3> (odd);
        case 4: return downKernelFor<4> (odd);
        case 5: return downKernelFor<5> (odd);
        case 6: return downKernelFor<6> (odd);
        case 7: return downKernelFor<7> (odd);
        default: return downKernelFor<8> (odd);
    }
}

/** Filter states smaller than 1e-8 in magnitude (and NaN) become 0 after
    every block, as the framework's snap-to-zero does. */
void snapToZero (std::vector<Vec4>& states) noexcept
{
    // Both comparisons are false for NaN, so its mask is empty and the state becomes 0. An
    // infinite state passes one of them and stays.
    const __m128 lower = _mm_set1_ps (-1.0e-8f), upper = _mm_set1_ps (1.0e-8f);
    for (auto& s : states)
        s.v = _mm_and_ps (s.v, _mm_or_ps (_mm_cmplt_ps (s.v, lower), _mm_cmpgt_ps (s.v, upper)));
}
} // namespace

//==============================================================================
HalfBandOversampler::HalfBandOversampler() = default;
HalfBandOversampler::~HalfBandOversampler() = default;

// Allocates and designs everything, so it does not belong in the audio callback. maxBlock counts
// samples at the base rate, and later calls are cut to it. All earlier signal history is lost, as
// the stages are rebuilt and reset runs last.
void HalfBandOversampler::prepare (int numChannels, int numStages, int maxBlock, bool throughFramework)
{
    channelCount = std::clamp (numChannels, 1, 2);
    numStages = std::clamp (numStages, 1, 3);
    capacity = std::max (1, maxBlock);

    stages.clear();
    stages.resize (static_cast<std::size_t> (numStages));

    // The framework's choice for maximum quality off: the first stage is
    // twice as steep, each further stage asks 8 dB less stopband rejection.
    float uncompensated = 0.0f;
    int order = 1;
    int length = capacity;
    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[static_cast<std::size_t> (n)];
        const float twUp = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const float twDown = 0.15f * (n == 0 ? 0.5f : 1.0f);
        const auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (twUp, -70.0f + 8.0f * static_cast<float> (n));
        const auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (twDown, -60.0f + 8.0f * static_cast<float> (n));

        // Both filters of a stage work at its higher rate, so their delays add directly in samples
        // of that rate.
        stage.latency = groupDelay (up);
        stage.latency += groupDelay (down);
        layOut (up, channelCount, stage.up.coefficients, stage.up.states, stage.up.sections, stage.up.oddSection);
        layOut (down, channelCount, stage.down.coefficients, stage.down.states, stage.down.sections, stage.down.oddSection);
        jassert (stage.up.sections <= maxSections && stage.down.sections <= maxSections);

        // Stage n holds capacity * 2^(n + 1) samples: a capacity of 64 gives 128, 256 and 512.
        // Both channel buffers are sized in mono too.
        length *= 2;
        for (auto& channel : stage.buffer)
            channel.assign (static_cast<std::size_t> (length), 0.0f);

        // order is the stage's rate relative to the base rate, so the division expresses its delay
        // in base-rate samples: 6 samples at twice the rate count as 3.
        order *= 2;
        uncompensated += stage.latency / static_cast<float> (order);
    }
    // As long as the last stage's buffer, so it can take the unused second channel of any stage in
    // mono.
    scratch.assign (static_cast<std::size_t> (length), 0.0f);

    // Rounds the latency up to whole samples with a first-order allpass
    // delay of 0.618 to 1.618 samples.
    fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));
    // A latency of 3.3 needs 0.7 and becomes 4; 3.6 would need 0.4, is given 1.4 and becomes 5. A
    // whole latency yields 1 here, is set to 0 and skips the allpass.
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    latency = uncompensated + fractionalDelay;

    float delay = std::clamp (fractionalDelay, 0.0f, 8.0f);
    int delayInt = static_cast<int> (std::floor (delay));
    float delayFrac = delay - static_cast<float> (delayInt);
    // Moves a whole sample back into the fraction, so that the allpass alone makes the delay: 1.4
    // splits into 1 and 0.4 and returns to 0 and 1.4.
    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }
    jassert (delayInt == 0);
    // At low frequencies the allpass delays by (1 - alpha) / (1 + alpha), which this inverts: a
    // delay of 0.7 gives about 0.176, one of 1.4 about -0.167.
    delayAlpha = (1 - delayFrac) / (1 + delayFrac);

    framework.reset();
    if (throughFramework)
    {
        using Framework = juce::dsp::Oversampling<float>;
        // The last two arguments turn maximum quality off and integer latency on, matching the
        // designs and the rounding above.
        framework = std::make_unique<Framework> (static_cast<std::size_t> (channelCount), static_cast<std::size_t> (numStages),
                                                 Framework::filterHalfBandPolyphaseIIR, false, true);
        framework->initProcessing (static_cast<std::size_t> (capacity));
    }

    reset();
}

// Clears the signal history and keeps filters, sizes and latency. It allocates nothing in the
// containers of this class.
void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.up.states.begin(), stage.up.states.end(), Vec4::zero());
        std::fill (stage.down.states.begin(), stage.down.states.end(), Vec4::zero());
        stage.downDelay = {};
        for (auto& channel : stage.buffer)
            std::fill (channel.begin(), channel.end(), 0.0f);
    }
    delayPrevInput = {};
    delayPrevOutput = {};
    if (framework != nullptr)
        framework->reset();
}

//==============================================================================
void HalfBandOversampler::upStage (Stage& stage, const float* in0, const float* in1, int n) noexcept
{
    // The kernel always writes two channels. In mono the second output goes to scratch and the
    // first input is read twice, so in1 is not touched.
    float* out1 = channelCount > 1 ? stage.buffer[1].data() : scratch.data();
    pickUp (stage.up.sections, stage.up.oddSection) (stage.up.coefficients.data(), stage.up.states.data(), in0,
                                                     channelCount > 1 ? in1 : in0, stage.buffer[0].data(), out1, n);
    snapToZero (stage.up.states);
}

// n counts output samples; twice as many are read from the stage's own buffer.
void HalfBandOversampler::downStage (Stage& stage, float* out0, float* out1, int n) noexcept
{
    const float* in1 = channelCount > 1 ? stage.buffer[1].data() : stage.buffer[0].data();
    float delay[2] = { stage.downDelay[0], stage.downDelay[1] };
    pickDown (stage.down.sections, stage.down.oddSection) (stage.down.coefficients.data(), stage.down.states.data(),
                                                           delay, stage.buffer[0].data(), in1, out0,
                                                           channelCount > 1 ? out1 : scratch.data(), n);
    stage.downDelay[0] = delay[0];
    // In mono the second element comes from the unused pair and is dropped.
    if (channelCount > 1)
        stage.downDelay[1] = delay[1];
    snapToZero (stage.down.states);
}

// The returned block points into internal storage. The caller changes it in place, and
// processSamplesDown takes its input from there, so the pointers hold until the next call
// overwrites the data or prepare reallocates it.
HalfBandOversampler::Block HalfBandOversampler::processSamplesUp (const float* const* input, int n) noexcept
{
    // Samples beyond the prepared capacity are left out, and a negative count becomes 0, which
    // keeps the kernels inside the buffers.
    n = std::clamp (n, 0, capacity);
    if (framework != nullptr)
    {
        auto up = framework->processSamplesUp (juce::dsp::AudioBlock<const float> (input, static_cast<std::size_t> (channelCount),
                                                                                   static_cast<std::size_t> (n)));
        return { { up.getChannelPointer (0), channelCount > 1 ? up.getChannelPointer (1) : nullptr },
                 static_cast<int> (up.getNumSamples()) };
    }

    const float* in0 = input[0];
    const float* in1 = channelCount > 1 ? input[1] : input[0];
    for (auto& stage : stages)
    {
        upStage (stage, in0, in1, n);
        in0 = stage.buffer[0].data();
        in1 = stage.buffer[1].data();
        n *= 2;
    }

    auto& last = stages.back();
    return { { last.buffer[0].data(), channelCount > 1 ? last.buffer[1].data() : nullptr }, n };
}

// n is the base-rate count, the same as given to processSamplesUp, not the length of the block it
// returned. No input is passed, since it is already in the last stage's buffer.
void HalfBandOversampler::processSamplesDown (float* const* output, int n) noexcept
{
    n = std::clamp (n, 0, capacity);
    if (framework != nullptr)
    {
        juce::dsp::AudioBlock<float> block (output, static_cast<std::size_t> (channelCount), static_cast<std::size_t> (n));
        framework->processSamplesDown (block);
        return;
    }

    const int count = static_cast<int> (stages.size());
    // Each stage writes into the buffer of the one below, overwriting what the way up left there.
    // With three stages and n = 64 the outputs are 256, then 128, and the front stage writes the
    // last 64 to the caller.
    for (int s = count - 1; s > 0; --s)
    {
        auto& target = stages[static_cast<std::size_t> (s - 1)];
        downStage (stages[static_cast<std::size_t> (s)], target.buffer[0].data(), target.buffer[1].data(), n << s);
    }
    downStage (stages.front(), output[0], channelCount > 1 ? output[1] : nullptr, n);

    // The framework path has returned by now, as it compensates its own latency.
    if (fractionalDelay > 0.0f)
        applyFractionalDelay (output, n);
}

void HalfBandOversampler::applyFractionalDelay (float* const* output, int n) noexcept
{
    // Two pointers to one buffer must take the loop below: there the second pass filters the
    // result of the first, while the paired loop would read both inputs before storing either.
    if (channelCount == 2 && output[0] != output[1])
    {
        // Each sample waits for the one before through a subtraction, a
        // product and a sum: the two channels' chains run side by side in
        // one loop, each with exactly the single-channel arithmetic, so that
        // one channel's steps fill the other's wait.
        float* x0 = output[0];
        float* x1 = output[1];
        float previousInput0 = delayPrevInput[0], previousOutput0 = delayPrevOutput[0];
        float previousInput1 = delayPrevInput[1], previousOutput1 = delayPrevOutput[1];
        for (int i = 0; i < n; ++i)
        {
            const float input0 = x0[i];
            const float input1 = x1[i];
            const float y0 = previousInput0 + delayAlpha * (input0 - previousOutput0);
            const float y1 = previousInput1 + delayAlpha * (input1 - previousOutput1);
            previousInput0 = input0;
            previousOutput0 = y0;
            previousInput1 = input1;
            previousOutput1 = y1;
            x0[i] = y0;
            x1[i] = y1;
        }
        delayPrevInput = { previousInput0, previousInput1 };
        delayPrevOutput = { previousOutput0, previousOutput1 };
        return;
    }

    for (int c = 0; c < channelCount; ++c)
    {
        float* x = output[c];
        float previousInput = delayPrevInput[static_cast<std::size_t> (c)];
        float previousOutput = delayPrevOutput[static_cast<std::size_t> (c)];
        for (int i = 0; i < n; ++i)
        {
            // Read before the store, because the buffer is filtered in place and the next step
            // needs the unfiltered sample.
            const float input = x[i];
            const float y = previousInput + delayAlpha * (input - previousOutput);
            previousInput = input;
            previousOutput = y;
            x[i] = y;
        }
        delayPrevInput[static_cast<std::size_t> (c)] = previousInput;
        delayPrevOutput[static_cast<std::size_t> (c)] = previousOutput;
    }
}
} // namespace torva::dsp
