#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace torva::dsp
{
/** A gain or mix that ramps to a new target over a fixed number of samples.

    Linear smoothers step by a constant amount; multiplicative ones by a
    constant factor, so that a gain ramp is linear in dB. A multiplicative ramp
    that starts or ends at 0 (a gain at or below -100 dB) steps linearly
    instead: a factor between 0 and a finite gain does not exist, and its
    logarithm would turn the ramp into 0 x infinity.

    Plain value, no allocation; audio thread only (prepared on the thread that
    prepares the engine). */
class EngineSmoother
{
public:
    enum class Kind { linear, multiplicative };

    constexpr EngineSmoother (Kind k, float initial) noexcept
        : current (initial), target (initial), kind (k) {}

    /** Sets the ramp length in samples of the rate at which `next` is called;
        0 or less makes every new target apply at once. */
    void setRampLength (int samples) noexcept { rampLength = samples; }
    int getRampLength() const noexcept { return rampLength; }

    /** Starts a ramp to `newTarget`; a target equal to the present one within
        float precision changes nothing, so a steady setting never restarts a
        ramp. */
    void setTarget (float newTarget) noexcept
    {
        if (nearlyEqual (newTarget, target))
            return;

        if (rampLength <= 0)
        {
            current = target = newTarget;
            stepsLeft = 0;
            return;
        }

        target = newTarget;
        stepsLeft = rampLength;

        const bool throughZero = ! (current > 0.0f && target > 0.0f) && ! (current < 0.0f && target < 0.0f);
        stepIsFactor = kind == Kind::multiplicative && ! throughZero;

        if (stepIsFactor)
            step = static_cast<float> (std::exp ((std::log (std::abs (static_cast<double> (target)))
                                                  - std::log (std::abs (static_cast<double> (current))))
                                                 / static_cast<double> (stepsLeft)));
        else
            step = (target - current) / static_cast<float> (stepsLeft);
    }

    /** Advances one sample and returns the value to use for it. */
    float next() noexcept
    {
        if (stepsLeft <= 0)
            return target;

        --stepsLeft;

        if (stepsLeft == 0)
            current = target;
        else if (stepIsFactor)
            current *= step;
        else
            current += step;

        return current;
    }

    /** Jumps to the target and ends any ramp. */
    void snap() noexcept
    {
        current = target;
        stepsLeft = 0;
    }

    /** Jumps to a value (which becomes the target) and ends any ramp. */
    void snapTo (float value) noexcept
    {
        target = value;
        snap();
    }

    bool isRamping() const noexcept { return stepsLeft > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getStepsLeft() const noexcept { return stepsLeft; }

    /** Equal within float precision: the difference is at most the smallest
        normal float, or at most one epsilon of the larger magnitude. */
    static bool nearlyEqual (float a, float b) noexcept
    {
        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    float current;
    float target;
    float step = 0.0f;
    int stepsLeft = 0;
    int rampLength = 0;
    Kind kind;
    bool stepIsFactor = false;
};
} // namespace torva::dsp
