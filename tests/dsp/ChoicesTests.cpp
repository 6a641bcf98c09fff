#include "dsp/Choices.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using torva::choices::Era;

// An index into a table kept per era must stay inside the table whatever the
// stored value: a hand-edited state, an automation glitch or a NaN.
TEST (Choices, aClampedIndexIsTheNearestItemAndNeverLeavesTheItems)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const struct
    {
        float plain;
        int index;
    } cases[] = {
        { 0.0f, 0 }, { 1.4f, 1 }, { 1.6f, 2 }, { 3.0f, 3 }, { -0.4f, 0 },
        { 7.0f, 3 }, { -5.0f, 0 }, { 1.0e30f, 3 }, { -1.0e30f, 0 },
        { inf, 0 }, { -inf, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plain);
        EXPECT_EQ (torva::choices::clampedIndex<Era> (c.plain), c.index);
    }

    EXPECT_EQ (torva::choices::fromPlain<Era> (2.6f), Era::ae);
}
} // namespace
