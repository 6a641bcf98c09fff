#pragma once

#include <array>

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
} // namespace torva::ids
