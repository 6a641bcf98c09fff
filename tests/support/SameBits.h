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
} // namespace torva::test
