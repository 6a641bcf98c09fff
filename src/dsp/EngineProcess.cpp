/*
 * Carries one call's audio from input to output. The buffer is cut into sub-blocks, and each one
 * is cleaned, copied as the dry signal, raised by the input gain, delayed for the lookahead, sent
 * through the unit graph and mixed against the dry copy. The stages overwrite the buffer in place
 * and hand data on through members, so their order is fixed: the lookahead fills catchPerSample
 * before the graph reads it, and inputCopy must be taken before the gain. Ring positions, smoothed
 * energies and fade counters run on from call to call. The two learn measurements are started and
 * reported through atomic flags.
 */
#include "dsp/Choices.h"
#include "dsp/Engine.h"
#include "dsp/EngineMath.h"
#include "dsp/Voicing.h"

#include <algorithm>
#include <cmath>

namespace torva::dsp
{
using namespace engine_math;
using choices::DualUnit;
using choices::indexOf;
using choices::StereoMode;

namespace
{
constexpr float guardKnee = 5.6234131f;   // +15 dBFS
constexpr float guardRange = 5.5967732f;  // reaches +21 dBFS asymptotically

constexpr float pi = 3.14159265358979323846f;

float cleanSample (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

// Brings an index into 0 to size - 1, for example -3 at size 8 to 5, so a delay line can be read
// at its write position minus the delay without a branch.
int wrapIndex (int index, int size) noexcept
{
    // Sizes are powers of two; the mask also wraps negative differences.
    return index & (size - 1);
}
} // namespace

//==============================================================================
float Engine::process (juce::AudioBuffer<float>& buffer, int numChannels,
                       const juce::AudioBuffer<float>* sidechain) noexcept
{
    const int n = buffer.getNumSamples();
    const int nch = std::clamp (std::min (numChannels, buffer.getNumChannels()), 0, 2);
    if (nch <= 0 || n <= 0)
        return 0.0f;

    // Not prepared: nothing to run the audio through. Leave it untouched.
    if (factorLog2 < 0 || oversamplers[0] == nullptr)
        return 0.0f;

    // Decided once for the whole call, so the key source cannot change between sub-blocks. A key
    // with no channel or too few samples is ignored, and the graph then gets null key pointers,
    // which select the internal key.
    const bool keyUsable = settings.scExt && sidechain != nullptr && sidechain->getNumChannels() >= 1
                        && sidechain->getNumSamples() >= n;

    // Cleared once per call and not per sub-block: the graph raises both with max, so each ends as
    // the highest reduction of the whole call.
    grMain = 0.0f;
    grUnit2Block = 0.0f;
    unitsMayHaveMoved = true;

    // Runs ahead of the sub-blocks, so a learn request posted before the reset is dropped with it
    // instead of starting a measurement in this call.
    if (learnReset.exchange (false))
    {
        inputLearnRequest.exchange (false);
        inputLearnRunning.exchange (false);
        inputLearnDone.exchange (false);
        outputLearnRequest.exchange (false);
        outputLearnRunning.exchange (false);
        outputLearnDone.exchange (false);
    }

    for (int start = 0; start < n;)
    {
        // The stages index their work buffers from 0, so this limit keeps each of them within
        // maxBlock samples however long the host's buffer is.
        const int m = std::min (maxBlock, n - start);
        processSubBlock (buffer, start, m, nch, keyUsable ? sidechain : nullptr);
        start += m;
    }

    finishBlock (buffer, n, nch);
    return grMain;
}

void Engine::processSubBlock (juce::AudioBuffer<float>& buffer, int start, int m, int nch,
                              const juce::AudioBuffer<float>* key) noexcept
{
    landPendingSwitch();

    // NaN or infinity from outside would stay in every recursive state it
    // reached: it counts as silence from here on.
    for (int c = 0; c < nch; ++c)
    {
        float* x = buffer.getWritePointer (c, start);
        for (int i = 0; i < m; ++i)
            x[i] = cleanSample (x[i]);
    }

    if (outputLearnRequest.exchange (false))
    {
        outputLearnInEnergy = 0.0;
        outputLearnOutEnergy = 0.0;
        outputLearnCount = 0;
        outputLearnRunning.store (true);
    }
    // Input energy is taken before any gain. The count advances only in finishBlock, so this test
    // and the one there agree, and both energies cover the same calls.
    if (outputLearnRunning.load() && outputLearnCount >= outputLearnSettle)
    {
        for (int c = 0; c < nch; ++c)
        {
            const float* x = buffer.getReadPointer (c, start);
            for (int i = 0; i < m; ++i)
                outputLearnInEnergy += static_cast<double> (x[i]) * static_cast<double> (x[i]);
        }
    }

    for (int c = 0; c < nch; ++c)
        inputCopy.copyFrom (c, 0, buffer, c, start, m);

    runLearnInput (buffer, start, m, nch);

    for (int i = 0; i < m; ++i)
    {
        // One step per frame, shared by the channels: stepping inside the channel loop would ramp
        // twice as fast in stereo and give the two channels different gains.
        const float g = inputGain.next();
        for (int c = 0; c < nch; ++c)
            buffer.getWritePointer (c, start)[i] *= g;
    }

    runCatch (buffer, start, m, nch);
    runUnitGraph (buffer, start, m, nch, key);
    runOutputStage (buffer, start, m, nch);
}

// Measures the untouched input in inputCopy, since by the end of a sub-block the buffer holds
// processed audio. The energy spans whole sub-blocks, so a measurement may run somewhat past its
// window.
void Engine::runLearnInput (juce::AudioBuffer<float>&, int, int m, int nch) noexcept
{
    if (inputLearnRequest.exchange (false))
    {
        inputLearnEnergy = 0.0;
        inputLearnCount = 0;
        inputLearnRunning.store (true);
    }
    if (! inputLearnRunning.load())
        return;

    for (int c = 0; c < nch; ++c)
    {
        const float* x = inputCopy.getReadPointer (c);
        for (int i = 0; i < m; ++i)
            inputLearnEnergy += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    }
    // Counts samples of all channels, and the window below is scaled by nch to match, so mono and
    // stereo measure for the same time.
    inputLearnCount += static_cast<std::int64_t> (nch) * m;

    if (inputLearnCount >= static_cast<std::int64_t> (nch) * inputLearnWindow)
    {
        // sqrt 2 turns the RMS of a sine into its peak, the level the INPUT
        // control is calibrated against.
        const double v = std::sqrt (2.0) * std::sqrt (inputLearnEnergy / static_cast<double> (std::max<std::int64_t> (inputLearnCount, 1)));
        // A sine of amplitude 0.5 has an RMS of 0.354, giving v = 0.5 and -6.02 dB; silence reads
        // -100. The level is stored before the done flag, so a reader that sees the flag finds the
        // new value.
        inputLearnDbfs.store (v > 0.0 ? static_cast<float> (std::max (20.0 * std::log10 (v), -100.0)) : -100.0f);
        inputLearnRunning.store (false);
        inputLearnDone.store (true);
    }
}

// Gain reduction in positive dB that the main unit's threshold, ratio and knee call for at a
// linear peak x, without any attack or release. The -120 dB floor bounds the level for a vanishing
// peak.
float Engine::unitStaticCurveDb (float x) const noexcept
{
    const float level = std::max (6.0206f * fastLog2 (x), -120.0f);
    const float over = level - unit.thresholdDb;
    const float r = unit.ratioRow.ratio;
    const float kw = unit.ratioRow.kneeDb;
    const float s = 1.0f - 1.0f / r;

    if (kw > 0.0f && std::abs (over) <= kw * 0.5f)
    {
        // The quadratic starts at 0 at the knee's lower edge and meets the straight line at the
        // upper one. With ratio 4 and a 6 dB knee, 3 dB over gives t = 6 and 0.75 * 36 / 12 = 2.25
        // dB, the same as 0.75 * 3.
        const float t = over + kw * 0.5f;
        return s * t * t / (2.0f * kw);
    }
    return over > 0.0f ? s * over : 0.0f;
}

// Delays the audio by reserveSamples and works out, from samples that have yet to leave the delay,
// the reduction the graph applies to each frame. The channels share one peak, so both receive the
// same reduction.
void Engine::runCatch (juce::AudioBuffer<float>& buffer, int start, int m, int nch) noexcept
{
    const bool active = reserveSamples > 0;
    // At a ratio of 1 the curve is flat and below 1 it would turn negative, so in these cases the
    // target is 0 and a reduction still held is released smoothly.
    const bool unitCompresses = unit.compressing && unit.ratioRow.ratio > 1.0f;

    for (int i = 0; i < m; ++i)
    {
        float peak = 0.0f;
        for (int c = 0; c < nch; ++c)
        {
            float* ring = lookaheadRing.getWritePointer (c);
            float& x = buffer.getWritePointer (c, start)[i];
            // Written even while the lookahead is off, so the ring already holds real history when
            // a reserve comes into use.
            ring[ringWritePos] = x;
            if (active)
            {
                // Looks lookaheadSamples ahead of the sample being output: with a reserve of 64
                // and a lookahead of 48, the output is 64 samples old and the peak 16. The
                // lookahead must not exceed the reserve, or the index would pass the write
                // position and read the oldest audio.
                peak = std::max (peak, std::abs (ring[wrapIndex (ringWritePos - reserveSamples + lookaheadSamples, ringSize)]));
                x = ring[wrapIndex (ringWritePos - reserveSamples, ringSize)];
            }
        }

        if (active)
        {
            const float target = unitCompresses ? unitStaticCurveDb (peak + 1.0e-9f) : 0.0f;
            if (target >= catchDb)
            {
                // A rise is taken at once. The hold then lasts exactly until the peak leaves the
                // delay: with a lookahead of 48 it comes out 48 frames later, on the last held
                // frame.
                catchDb = target;
                catchHoldRemaining = lookaheadSamples;
            }
            else if (catchHoldRemaining > 0)
            {
                --catchHoldRemaining;
            }
            else
            {
                // One-pole release towards the current target; a coefficient nearer 1 falls more
                // slowly.
                catchDb = target + (catchDb - target) * catchReleaseCoef;
            }
            // One entry per base-rate sample, which the graph finds by shifting its frame index:
            // at four times oversampling, frames 8 to 11 read entry 2.
            catchPerSample[static_cast<std::size_t> (i)] = catchDb;
        }

        ringWritePos = wrapIndex (ringWritePos + 1, ringSize);
    }
}

void Engine::runUnitGraph (juce::AudioBuffer<float>& buffer, int start, int m, int nch,
                           const juce::AudioBuffer<float>* key) noexcept
{
    const float* key0 = nullptr;
    const float* key1 = nullptr;

    if (key != nullptr)
    {
        // A one-channel key feeds both lanes. The key is cleaned like the main input, as a NaN in
        // it would reach the detectors' state just the same.
        for (int c = 0; c < 2; ++c)
        {
            const float* src = key->getReadPointer (std::min (c, key->getNumChannels() - 1), start);
            float* dst = sidechainCopy.getWritePointer (c);
            for (int i = 0; i < m; ++i)
                dst[i] = cleanSample (src[i]);
        }
        key0 = sidechainCopy.getReadPointer (0);
        key1 = sidechainCopy.getReadPointer (1);
    }

    // The graph always runs on two channels (a one-channel block carries a
    // copy in the second), so that the oversamplers keep their layout.
    graphBuffer.copyFrom (0, 0, buffer, 0, start, m);
    graphBuffer.copyFrom (1, 0, buffer, nch > 1 ? 1 : 0, start, m);

    const bool twoChannels = nch == 2;

    if (factorLog2 > 0)
    {
        const auto k = static_cast<std::size_t> (factorLog2);

        if (key != nullptr)
        {
            // The key has oversamplers of its own, so its filter history never mixes with the
            // audio's: k = 1 uses index 3 here and 0 for the audio. The two sets stay apart only
            // up to k = 3.
            const auto keyUp = oversamplers[k + 2]->processSamplesUp (sidechainCopy.getArrayOfReadPointers(), m);
            key0 = keyUp.channels[0];
            key1 = keyUp.channels[1];
        }

        auto& os = *oversamplers[k - 1];
        const auto up = os.processSamplesUp (graphBuffer.getArrayOfReadPointers(), m);
        // The graph works in place on the oversampler's own channels, which processSamplesDown
        // then reduces, so nothing else may go through this oversampler between the two calls.
        processUpsampledBlock (up.channels[0], up.channels[1], up.numSamples, key0, key1, twoChannels);
        os.processSamplesDown (graphBuffer.getArrayOfWritePointers(), m);
    }
    else
    {
        processUpsampledBlock (graphBuffer.getWritePointer (0), graphBuffer.getWritePointer (1), m, key0, key1,
                               twoChannels);
    }

    for (int c = 0; c < nch; ++c)
        buffer.copyFrom (c, start, graphBuffer, c, 0, m);
}

//==============================================================================
namespace
{
/** One lane of the output mix: the (delayed) dry signal against the wet one
    at `mix`, the DRY control's share of the dry signal on top (scaled by
    the mix too where the voicing says so), and the delta listen fading
    towards what the processing took away (the wet signal compensated by
    `comp` back to the input's level). */
[[gnu::always_inline]] inline float mixLane (float dry, float wet, float mix, bool mixIsZero, float dryGain, bool dryFollowsMix,
                                             float delta, float comp) noexcept
{
    // At zero mix the dry sample is returned as it is: multiplying the difference by 0 would still
    // give NaN for a wet sample that is not finite.
    float v = mixIsZero ? dry : dry + mix * (wet - dry);
    if (dryGain > 0.0f)
        v += dryGain * (dryFollowsMix ? mix : 1.0f) * dry;
    // Blends from v, so at delta 1 the mix and DRY terms cancel out and just dry - comp * wet is
    // left.
    if (delta > 0.0f)
        v += delta * (dry - comp * wet - v);
    return v;
}

/** The output guard: a soft clip above +15 dBFS that never passes +21. */
[[gnu::always_inline]] inline float guarded (float v) noexcept
{
    // The tanh has slope 1 at its origin, so the curve leaves the knee without a corner. An input
    // of 10 comes out at about 9.28.
    const float a = std::abs (v);
    return a > guardKnee ? std::copysign (guardKnee + guardRange * std::tanh ((a - guardKnee) / guardRange), v) : v;
}
} // namespace

// Inverse of the gains the wet signal was given, so that subtracting it from the dry one leaves
// the change made by the units and not the level difference. With +12 dB input and -6 dB output it
// is about 0.5. It stays in use after delta is switched off until the fade has ended.
float Engine::deltaCompensation() const noexcept
{
    const auto& s = settings;
    if (! (s.delta || deltaAmount.isRamping() || deltaAmount.getCurrent() > 0.0f))
        return 0.0f;

    // In serial mode the signal also passes through unit 2's input gain, which has to be undone as
    // well.
    const float k2 = s.dualUnit == indexOf (DualUnit::serial) ? unit2InputGain.getCurrent() : 1.0f;
    const float den = inputGain.getCurrent() * dbToGain (s.outputDb) * k2;
    // A gain of exactly 0 would make the compensation infinite; nothing of
    // the processed signal can then be compensated anyway.
    return den > 0.0f && std::isfinite (1.0f / den) ? 1.0f / den : 0.0f;
}

// Matches the wet level to the dry one from smoothed energies. These are taken before the factor
// is applied, so the loop never measures its own correction.
[[gnu::always_inline]] inline void Engine::applyAutoGain (const float (&dry)[2], float (&o)[2], int nch) noexcept
{
    float ein = 0.0f, eout = 0.0f;
    for (int c = 0; c < nch; ++c)
    {
        ein += dry[c] * dry[c];
        eout += o[c] * o[c];
    }
    autoGainInEnergy = ein + (autoGainInEnergy - ein) * autoGainEnergyCoef;
    autoGainOutEnergy = eout + (autoGainOutEnergy - eout) * autoGainEnergyCoef;

    if (settings.autoGain)
    {
        float target = 1.0f;
        // The square root turns an energy ratio into a gain: 0.04 in against 0.16 out gives 0.5.
        // The limits are -24 and +24 dB, and near silence the target is 1, as the ratio would be
        // meaningless.
        if (autoGainInEnergy > 1.0e-9f && autoGainOutEnergy > 1.0e-9f)
            target = std::clamp (std::sqrt (autoGainInEnergy / autoGainOutEnergy), 0.0630957f, 15.848933f);
        autoGainFactor = target + (autoGainFactor - target) * autoGainGlideCoef;
    }
    else
    {
        // Switched off: the factor glides back to 1 and lands there.
        autoGainFactor = 1.0f + (autoGainFactor - 1.0f) * autoGainGlideCoef;
        // The glide alone would only creep towards 1. Landing on exactly 1 lets runOutputStage
        // stop calling this method.
        if (std::abs (autoGainFactor - 1.0f) <= 1.0e-4f)
            autoGainFactor = 1.0f;
    }

    for (int c = 0; c < nch; ++c)
        o[c] *= autoGainFactor;
}

// Low-passed white noise, with a separate draw and filter state for each channel, so the two sides
// are not copies of each other. It is added after auto gain and trim, which therefore do not
// change its level.
[[gnu::always_inline]] inline void Engine::addNoise (float (&o)[2], int nch) noexcept
{
    for (int c = 0; c < nch; ++c)
    {
        auto& state = noiseState[static_cast<std::size_t> (c)];
        const float white = 2.0f * noiseRandom.nextFloat() - 1.0f;
        state += 0.35f * (white - state);
        o[c] += noiseLevel * state;
    }
}

// Gain of the raised-cosine fade around a switch; each call moves the counters on, so it must be
// called once per frame and not per channel.
[[gnu::always_inline]] inline float Engine::nextSwitchFade() noexcept
{
    // Ratios in floating point: integer division would jump from 1 to 0 in
    // one step and click.
    if (pendingFactor != -1 || pendingReserve != -1)
    {
        // Goes from 1 at the full count through 0.5 at half to 0 at none, then stays at 0 for as
        // long as a switch is pending, so the output remains silent until it lands.
        const float fade = 0.5f - 0.5f * std::cos (pi * static_cast<float> (fadeOutRemaining) / static_cast<float> (fadeOutLength));
        if (fadeOutRemaining > 0)
            --fadeOutRemaining;
        return fade;
    }
    if (fadeInRemaining > 0)
    {
        const float fade = 0.5f - 0.5f * std::cos (pi * (1.0f - static_cast<float> (fadeInRemaining) / static_cast<float> (fadeInLength)));
        --fadeInRemaining;
        return fade;
    }
    return 1.0f;
}

// Aligns dry with wet, mixes them, then applies auto gain, trim, noise, guard and switch fade in
// that order.
void Engine::runOutputStage (juce::AudioBuffer<float>& buffer, int start, int m, int nch) noexcept
{
    const auto& s = settings;
    const float dc = deltaCompensation();
    const bool split = s.stereoSplit && s.stereoMode != indexOf (StereoMode::link) && nch == 2;
    const bool midSide = s.stereoMode == indexOf (StereoMode::midSide);
    // The side lane's wet signal went through its own input and output gains.
    const float dcS = split ? dc / dbToGain (s.sideInputDb - s.inputDb + s.sideOutputDb - s.outputDb) : 0.0f;
    const bool dryFollowsMix = voicing::dryFollowsMix (s.unit.voicing);
    // Auto gain is held off during delta listen, where it would pull the difference signal up
    // towards the input's level.
    const bool runAutoGain = ! s.delta;
    const bool noiseOn = noiseLevel > 0.0f && ! s.delta;

    float* out[2] = { buffer.getWritePointer (0, start), nch > 1 ? buffer.getWritePointer (1, start) : nullptr };
    const float* raw[2] = { inputCopy.getReadPointer (0), inputCopy.getReadPointer (1) };
    float* wetPad[2] = { wetPadDelay.getWritePointer (0), wetPadDelay.getWritePointer (1) };
    float* dryLine[2] = { dryLatencyDelay.getWritePointer (0), dryLatencyDelay.getWritePointer (1) };

    for (int i = 0; i < m; ++i)
    {
        const float mx = mixAmount.next();
        const float sx = split ? sideMixAmount.next() : 0.0f;
        const float dr = dryAmount.next();
        const float dl = deltaAmount.next();
        const bool mixIsZero = mx == 0.0f && ! mixAmount.isRamping();

        // The wet signal waits for the other factors' latency, the dry one
        // for the whole latency, each in its own delay line.
        float w[2] {}, d[2] {}, o[2] {};
        for (int c = 0; c < nch; ++c)
        {
            w[c] = out[c][i];
            if (appliedPad > 0)
            {
                wetPad[c][wetPadWritePos] = w[c];
                w[c] = wetPad[c][wrapIndex (wetPadWritePos - appliedPad, delaySize)];
            }
            dryLine[c][dryLatencyWritePos] = raw[c][i];
            // The sample is written before this read, so a latency of 0 returns the current one;
            // the latency has to stay below delaySize.
            d[c] = dryLine[c][wrapIndex (dryLatencyWritePos - appliedLatency, delaySize)];
            o[c] = mixLane (d[c], w[c], mx, mixIsZero, dr, dryFollowsMix, dl, dc);
        }
        wetPadWritePos = wrapIndex (wetPadWritePos + 1, delaySize);
        dryLatencyWritePos = wrapIndex (dryLatencyWritePos + 1, delaySize);

        if (split)
        {
            // A split record mixes each lane (L/R or mid/side) at its own MIX.
            float dd[2] = { d[0], d[1] }, ww[2] = { w[0], w[1] };
            if (midSide)
            {
                encodeMidSide (dd[0], dd[1]);
                encodeMidSide (ww[0], ww[1]);
            }
            // Replaces the result of the channel loop: mid and side have to be mixed as lanes and
            // decoded afterwards, which mixing left and right cannot do with two different MIX
            // values.
            o[0] = mixLane (dd[0], ww[0], mx, mixIsZero, dr, dryFollowsMix, dl, dc);
            o[1] = mixLane (dd[1], ww[1], sx, sx == 0.0f && ! sideMixAmount.isRamping(), dr, dryFollowsMix, dl, dcS);
            if (midSide)
                decodeMidSide (o[0], o[1]);
        }

        // Keeps running after auto gain is switched off until the factor is back at 1, which
        // avoids a jump in level.
        if (runAutoGain && (s.autoGain || autoGainFactor != 1.0f))
            applyAutoGain (d, o, nch);

        const float trim = trimGain.next();
        float energy = 0.0f;
        for (int c = 0; c < nch; ++c)
        {
            o[c] *= trim;
            energy += o[c] * o[c];
        }
        // Sums the channels' energies without dividing by nch, so equal signals on both read 3 dB
        // above one alone. Noise, guard and fade come later and are not metered.
        outputMeanSquare = energy + (outputMeanSquare - energy) * outputMeterCoef;

        if (noiseOn)
            addNoise (o, nch);

        const float fade = nextSwitchFade();
        // The fade comes after the guard and covers the noise too, so a switch happens in complete
        // silence.
        for (int c = 0; c < nch; ++c)
            out[c][i] = guarded (o[c]) * fade;
    }
}

//==============================================================================
void Engine::updateOutputLevel() noexcept
{
    // The factor sqrt 2 makes a full-scale sine on one channel, with a mean square of 0.5, read 0
    // dBFS.
    const float v = std::sqrt (2.0f) * std::sqrt (outputMeanSquare);
    outputLevelDbfs.store (v > 0.0f ? std::max (20.0f * std::log10 (v), -100.0f) : -100.0f, std::memory_order_relaxed);
}

// Publishes what needs the whole call, once the last sub-block is done.
void Engine::finishBlock (const juce::AudioBuffer<float>& buffer, int n, int nch) noexcept
{
    updateOutputLevel();

    if (outputLearnRunning.load())
    {
        // Tested before the count advances, so the call that crosses the settling time is not
        // measured: with a settle of 1000 and 512-sample calls, the third is the first to count.
        if (outputLearnCount >= outputLearnSettle)
        {
            for (int c = 0; c < nch; ++c)
            {
                const float* x = buffer.getReadPointer (c);
                for (int i = 0; i < n; ++i)
                    outputLearnOutEnergy += static_cast<double> (x[i]) * static_cast<double> (x[i]);
            }
        }
        // Counts frames, whatever the number of channels, unlike inputLearnCount.
        outputLearnCount += n;

        if (outputLearnCount >= outputLearnSettle + outputLearnMeasure)
        {
            double db = 0.0;
            // Gain that would bring the output to the input's level: four times as much energy in
            // as out gives +6.02 dB. If either side is close to silence, the result stays 0.
            if (outputLearnInEnergy > 1.0e-12 && outputLearnOutEnergy > 1.0e-12)
                db = std::clamp (10.0 * std::log10 (outputLearnInEnergy / outputLearnOutEnergy), -18.0, 18.0);
            outputLearnDb.store (static_cast<float> (db));
            outputLearnRunning.store (false);
            outputLearnDone.store (true);
        }
    }

    grUnit2Db.store (grUnit2Block, std::memory_order_relaxed);
}
} // namespace torva::dsp
