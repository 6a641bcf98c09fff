#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace torva::model
{
/** Two floats are the same for the purpose of writing, drawing or caching
    one: within the larger magnitude times float epsilon, or both within the
    smallest normal float of each other. Values that are not finite compare
    exactly, so a NaN never equals anything. Unlike the framework's
    approximatelyEqual of this version, negative values are compared the same
    way as positive ones. */
inline bool nearlyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}
} // namespace torva::model
