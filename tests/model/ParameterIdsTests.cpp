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

struct LaneCase
{
    const LaneIds& lanes;
    std::string main, unit2, side, side2;
};

TEST (ParameterIds, eachLaneTableNamesItsControlInBothUnitsAndTheirRightSideLanes)
{
    namespace ids = torva::ids;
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

    torva::test::ParameterLayoutHost host;

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.lanes.main, c.main);
        EXPECT_EQ (c.lanes.unit2, c.unit2);
        EXPECT_EQ (c.lanes.side, c.side);
        EXPECT_EQ (c.lanes.side2, c.side2);

        for (const char* id : { c.lanes.main, c.lanes.unit2, c.lanes.side, c.lanes.side2 })
            EXPECT_NE (host.state.getParameter (id), nullptr) << id;
    }
}
} // namespace
