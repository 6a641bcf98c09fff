#pragma once

#include <algorithm>
#include <cmath>

namespace torva::ui
{
/** Two normalised parameter values are the same for the purpose of writing
    one: within the larger magnitude times float epsilon (or both tiny), so
    that a control never opens a gesture, and an undo step, for a change
    nobody could see. Values that are not finite compare exactly. */
inline bool nearlyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= 1.1754944e-38f || difference <= std::max (std::abs (a), std::abs (b)) * 1.1920929e-7f;
}
} // namespace torva::ui
