#pragma once

#include <cstring>

namespace torva::test
{
/** Whether two floats are the same to the bit (so NaNs and signed zeros
    compare as what they are, not as ==). */
inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** Whether two runs of n floats are the same to the bit; where they are not,
    `firstDifference` is the first index that differs. */
inline bool sameBits (const float* a, const float* b, int n, int& firstDifference)
{
    for (int i = 0; i < n; ++i)
        if (! sameBits (a[i], b[i]))
        {
            firstDifference = i;
            return false;
        }
    return true;
}
} // namespace torva::test
