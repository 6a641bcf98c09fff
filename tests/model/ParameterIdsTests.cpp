// The faceplate binds each knob and ratio key to one of four parameters
// (unit 1, unit 2, and the R/Side lane of each) through the lane tables: a
// table that pairs the wrong ids would move another unit's or lane's setting.

#include "ParameterLayoutHost.h"
#include "model/ParameterIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using torva::ids::LaneIds;

// The expected ids are std::string, so the checks compare text and not the addresses of two C
// strings. The table is held by reference and must outlive the case.
struct LaneCase
{
    const LaneIds& lanes;
    std::string main, unit2, side, side2;
};

TEST (ParameterIds, eachLaneTableNamesItsControlInBothUnitsAndTheirRightSideLanes)
{
    namespace ids = torva::ids;
    // The ids are spelled out because they follow no single pattern: unit 2 of "input" is
    // "input2", but that of "ratio1" is "unit2Ratio1".
    const std::vector<LaneCase> cases {
        { ids::inputLanes, "input", "input2", "sideInput", "side2Input" },
        { ids::outputLanes, "output", "output2", "sideOutput", "side2Output" },
        { ids::attackLanes, "attack", "attack2", "sideAttack", "side2Attack" },
        { ids::releaseLanes, "release", "release2", "sideRelease", "side2Release" },
        { ids::ratioLanes[0], "ratio1", "unit2Ratio1", "sideRatio1", "side2Ratio1" },
        { ids::ratioLanes[1], "ratio2", "unit2Ratio2", "sideRatio2", "side2Ratio2" },
        { ids::ratioLanes[2], "ratio3", "unit2Ratio3", "sideRatio3", "side2Ratio3" },
        { ids::ratioLanes[3], "ratio4", "unit2Ratio4", "sideRatio4", "side2Ratio4" },
    };

    // Built from the real parameter layout, so an id that agrees with the table but names no
    // parameter still fails.
    torva::test::ParameterLayoutHost host;

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.lanes.main, c.main);
        EXPECT_EQ (c.lanes.unit2, c.unit2);
        EXPECT_EQ (c.lanes.side, c.side);
        EXPECT_EQ (c.lanes.side2, c.side2);

        // Covers all four lanes of each control, since a misspelt id would only show up as a null
        // parameter at run time.
        for (const char* id : { c.lanes.main, c.lanes.unit2, c.lanes.side, c.lanes.side2 })
            EXPECT_NE (host.state.getParameter (id), nullptr) << id;
    }
}
} // namespace

TEST (ParameterIds, theLanePairsCopyEveryLaneIntoItsTwinUnitOnesFirst)
{
    namespace ids = torva::ids;
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Turns a table of C string pairs into std::string pairs, so that EXPECT_EQ compares text.
    // Comparing whole vectors also checks length and order: a missing, extra or moved pair fails.
    // Both tables hold 17 pairs, 8 controls in each of two lanes or units plus one single: "mix"
    // has an R/Side twin but no unit 2 seed, and "scHpf" has a unit 2 seed but no R/Side twin.
    // Seeding stays within its lane, so "sideInput" goes to "side2Input" and not to "input2".
    const auto asPairs = [] (const auto& table) {
        Pairs pairs;
        for (const auto& [from, to] : table)
            pairs.emplace_back (from, to);
        return pairs;
    };

    // A stereo split copies each L/Mid parameter into its R/Side twin.
    EXPECT_EQ (asPairs (ids::sideTwins),
               (Pairs { { "input", "sideInput" }, { "output", "sideOutput" }, { "attack", "sideAttack" },
                        { "release", "sideRelease" }, { "ratio1", "sideRatio1" }, { "ratio2", "sideRatio2" },
                        { "ratio3", "sideRatio3" }, { "ratio4", "sideRatio4" }, { "mix", "sideMix" },
                        { "input2", "side2Input" }, { "output2", "side2Output" }, { "attack2", "side2Attack" },
                        { "release2", "side2Release" }, { "unit2Ratio1", "side2Ratio1" }, { "unit2Ratio2", "side2Ratio2" },
                        { "unit2Ratio3", "side2Ratio3" }, { "unit2Ratio4", "side2Ratio4" } }));

    // Unlinking seeds unit 2 from unit 1, lane by lane.
    EXPECT_EQ (asPairs (ids::unit2Seeds),
               (Pairs { { "input", "input2" }, { "output", "output2" }, { "attack", "attack2" },
                        { "release", "release2" }, { "ratio1", "unit2Ratio1" }, { "ratio2", "unit2Ratio2" },
                        { "ratio3", "unit2Ratio3" }, { "ratio4", "unit2Ratio4" }, { "scHpf", "scHpf2" },
                        { "sideInput", "side2Input" }, { "sideOutput", "side2Output" }, { "sideAttack", "side2Attack" },
                        { "sideRelease", "side2Release" }, { "sideRatio1", "side2Ratio1" }, { "sideRatio2", "side2Ratio2" },
                        { "sideRatio3", "side2Ratio3" }, { "sideRatio4", "side2Ratio4" } }));
}
