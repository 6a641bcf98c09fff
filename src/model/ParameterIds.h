#pragma once

#include <array>
#include <cstddef>
#include <utility>

/** The ids of the parameters, as hosts and saved sessions know them: the
    strings never change. Code names a parameter through these constants so
    that a misspelt id fails to compile instead of finding no parameter. */
namespace torva::ids
{
// Unit 1.
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* ratio1 = "ratio1";
inline constexpr const char* ratio2 = "ratio2";
inline constexpr const char* ratio3 = "ratio3";
inline constexpr const char* ratio4 = "ratio4";
inline constexpr const char* era = "era";
inline constexpr const char* dualUnit = "dualUnit";
inline constexpr const char* era2 = "era2";
inline constexpr const char* unitBlend = "unitBlend";
inline constexpr const char* fetDrive = "fetDrive";
inline constexpr const char* xfmrDrive = "xfmrDrive";
inline constexpr const char* headroom = "headroom";
inline constexpr const char* scHpf = "scHpf";
inline constexpr const char* scHpfSlope = "scHpfSlope";
inline constexpr const char* scTilt = "scTilt";
inline constexpr const char* scExt = "scExt";
inline constexpr const char* scListen = "scListen";
inline constexpr const char* stereoMode = "stereoMode";
inline constexpr const char* link = "link";
inline constexpr const char* nukeBlend = "nukeBlend";
inline constexpr const char* mix = "mix";
inline constexpr const char* dryGain = "dryGain";
inline constexpr const char* delta = "delta";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* colorOnly = "colorOnly";
inline constexpr const char* noise = "noise";
inline constexpr const char* catchTime = "catch"; ///< "catch" itself is a C++ keyword
inline constexpr const char* os = "os";
inline constexpr const char* osRender = "osRender";
inline constexpr const char* tracking = "tracking";
inline constexpr const char* scale = "scale";
inline constexpr const char* unitLink = "unitLink";

// Unit 2.
inline constexpr const char* input2 = "input2";
inline constexpr const char* output2 = "output2";
inline constexpr const char* attack2 = "attack2";
inline constexpr const char* release2 = "release2";
inline constexpr const char* unit2Ratio1 = "unit2Ratio1";
inline constexpr const char* unit2Ratio2 = "unit2Ratio2";
inline constexpr const char* unit2Ratio3 = "unit2Ratio3";
inline constexpr const char* unit2Ratio4 = "unit2Ratio4";
inline constexpr const char* unit2On = "unit2On";
inline constexpr const char* headroomAuto = "headroomAuto";
inline constexpr const char* tolerance = "tolerance";
inline constexpr const char* unitSerial = "unitSerial";
inline constexpr const char* punch = "punch";
inline constexpr const char* scHpf2 = "scHpf2";

// Unit 1's R/Side lane.
inline constexpr const char* sideInput = "sideInput";
inline constexpr const char* sideOutput = "sideOutput";
inline constexpr const char* sideAttack = "sideAttack";
inline constexpr const char* sideRelease = "sideRelease";
inline constexpr const char* sideRatio1 = "sideRatio1";
inline constexpr const char* sideRatio2 = "sideRatio2";
inline constexpr const char* sideRatio3 = "sideRatio3";
inline constexpr const char* sideRatio4 = "sideRatio4";
inline constexpr const char* sideMix = "sideMix";
inline constexpr const char* stereoEdit = "stereoEdit";
inline constexpr const char* stereoSplit = "stereoSplit";

// Unit 2's R/Side lane.
inline constexpr const char* side2Input = "side2Input";
inline constexpr const char* side2Output = "side2Output";
inline constexpr const char* side2Attack = "side2Attack";
inline constexpr const char* side2Release = "side2Release";
inline constexpr const char* side2Ratio1 = "side2Ratio1";
inline constexpr const char* side2Ratio2 = "side2Ratio2";
inline constexpr const char* side2Ratio3 = "side2Ratio3";
inline constexpr const char* side2Ratio4 = "side2Ratio4";

/** The parameters one control of a unit's faceplate may stand for: unit 1,
    unit 2 (when it keeps its own settings), and the R/Side lane of each. */
struct LaneIds
{
    const char* main;
    const char* unit2;
    const char* side;
    const char* side2;
};

inline constexpr LaneIds inputLanes { input, input2, sideInput, side2Input };
inline constexpr LaneIds outputLanes { output, output2, sideOutput, side2Output };
inline constexpr LaneIds attackLanes { attack, attack2, sideAttack, side2Attack };
inline constexpr LaneIds releaseLanes { release, release2, sideRelease, side2Release };

/** The ratio buttons 1 to 4, in that order. */
inline constexpr std::array<LaneIds, 4> ratioLanes { LaneIds { ratio1, unit2Ratio1, sideRatio1, side2Ratio1 },
                                                     LaneIds { ratio2, unit2Ratio2, sideRatio2, side2Ratio2 },
                                                     LaneIds { ratio3, unit2Ratio3, sideRatio3, side2Ratio3 },
                                                     LaneIds { ratio4, unit2Ratio4, sideRatio4, side2Ratio4 } };

/** Controls with fewer lanes; null stands for a lane that has none. The
    R/Side lane has a mix of its own, unit 2 mixes with unit 1's; unit 2 has
    a key filter of its own, each R/Side lane filters with its unit's. */
inline constexpr LaneIds mixLanes { mix, nullptr, sideMix, nullptr };
inline constexpr LaneIds scHpfLanes { scHpf, scHpf2, nullptr, nullptr };

/** Every control with more than one lane, in the order lanes are copied. */
inline constexpr std::array<LaneIds, 10> unitLanes { inputLanes,    outputLanes,   attackLanes,   releaseLanes,
                                                     ratioLanes[0], ratioLanes[1], ratioLanes[2], ratioLanes[3],
                                                     mixLanes,      scHpfLanes };

/** A parameter and the one it is copied into. */
struct LanePair
{
    const char* from;
    const char* to;
};

namespace detail
{
using Lane = const char* LaneIds::*;

constexpr bool hasLanes (const LaneIds& lanes, Lane from, Lane to) noexcept
{
    return lanes.*from != nullptr && lanes.*to != nullptr;
}

/** The pairs from one lane into another for every control that has both,
    then the same for a second pair of lanes. */
template <Lane from, Lane to, Lane thenFrom, Lane thenTo>
constexpr auto lanePairs() noexcept
{
    constexpr auto size = [] {
        std::size_t n = 0;
        for (const auto& lanes : unitLanes)
            n += (hasLanes (lanes, from, to) ? 1u : 0u) + (hasLanes (lanes, thenFrom, thenTo) ? 1u : 0u);
        return n;
    }();

    std::array<LanePair, size> pairs {};
    std::size_t n = 0;
    for (const auto& [a, b] : { std::pair { from, to }, std::pair { thenFrom, thenTo } })
        for (const auto& lanes : unitLanes)
            if (hasLanes (lanes, a, b))
                pairs[n++] = { lanes.*a, lanes.*b };
    return pairs;
}
} // namespace detail

/** Each L/Mid parameter and its R/Side twin, unit 1's then unit 2's: the
    pairs that a stereo split copies and that "Both" merges. */
inline constexpr auto sideTwins = detail::lanePairs<&LaneIds::main, &LaneIds::side, &LaneIds::unit2, &LaneIds::side2>();

/** Each parameter of unit 1 and the one of unit 2 it seeds, L/Mid lane then
    R/Side lane: unit 2 starts from unit 1's settings when it is unlinked. */
inline constexpr auto unit2Seeds = detail::lanePairs<&LaneIds::main, &LaneIds::unit2, &LaneIds::side, &LaneIds::side2>();
} // namespace torva::ids
