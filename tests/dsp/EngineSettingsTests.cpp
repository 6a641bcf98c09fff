// The settings record decides the unit graph's routing and which changes are
// crossfaded. A wrong route runs the wrong units; a field wrongly treated as
// structural makes every knob move fade the whole graph, and a structural
// field missed switches units under the running audio with a click.

#include "dsp/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using torva::dsp::Engine;

namespace
{
Engine::Route makeRoute (bool midSide, bool serial, bool parallel, bool linked, bool listen, bool split)
{
    Engine::Route r;
    r.midSide = midSide;
    r.serial = serial;
    r.parallel = parallel;
    r.unitLinked = linked;
    r.scListen = listen;
    r.split = split;
    return r;
}
} // namespace

TEST (EngineSettings, everyDualUnitStereoModeAndSplitCombinationGivesItsRoute)
{
    for (int dualUnit : { -1, 0, 1, 2, 3 })
        for (bool unit2On : { false, true })
            for (int stereoMode : { -1, 0, 1, 2, 3 })
                for (bool split : { false, true })
                    for (bool linked : { false, true })
                        for (bool listen : { false, true })
                        {
                            Engine::Settings s;
                            s.dualUnit = dualUnit;
                            s.unit2On = unit2On;
                            s.stereoMode = stereoMode;
                            s.stereoSplit = split;
                            s.unitLinked = linked;
                            s.scListen = listen;

                            const auto expected = makeRoute (stereoMode == 2, dualUnit == 1 && unit2On,
                                                             dualUnit == 2 && unit2On, linked, listen,
                                                             stereoMode != 0 && split);
                            const auto r = Engine::routeFor (s);
                            SCOPED_TRACE (testing::Message() << "dualUnit " << dualUnit << " unit2On " << unit2On
                                                             << " stereoMode " << stereoMode << " split " << split);
                            EXPECT_EQ (r, expected);
                            EXPECT_FALSE (r.serial && r.parallel);
                        }
}

TEST (EngineSettings, theRouteOfSomeTypicalRecordsIsAsTheControlsSay)
{
    struct Case { const char* what; std::function<void (Engine::Settings&)> edit; Engine::Route route; };
    const std::vector<Case> cases {
        { "defaults: one linked stereo unit", [] (auto&) {}, makeRoute (false, false, false, true, false, false) },
        { "serial with unit 2 switched off runs unit 1 only",
          [] (auto& s) { s.dualUnit = 1; s.unit2On = false; }, makeRoute (false, false, false, true, false, false) },
        { "split needs a stereo mode other than link",
          [] (auto& s) { s.stereoSplit = true; }, makeRoute (false, false, false, true, false, false) },
        { "dual mono split", [] (auto& s) { s.stereoMode = 1; s.stereoSplit = true; },
          makeRoute (false, false, false, true, false, true) },
        { "mid/side split parallel", [] (auto& s) { s.stereoMode = 2; s.stereoSplit = true; s.dualUnit = 2; },
          makeRoute (true, false, true, true, false, true) },
        { "unknown stereo mode still splits but is not mid/side",
          [] (auto& s) { s.stereoMode = 7; s.stereoSplit = true; }, makeRoute (false, false, false, true, false, true) },
    };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        c.edit (s);
        EXPECT_EQ (Engine::routeFor (s), c.route) << c.what;
    }
}

TEST (EngineSettings, exactlyTheGraphFieldsAreStructural)
{
    struct Case { const char* field; std::function<void (Engine::Settings&)> edit; bool structural; };
    const std::vector<Case> cases {
        // structural
        { "unit.ratioMask", [] (auto& s) { s.unit.ratioMask = 2; }, true },
        { "unit.era", [] (auto& s) { s.unit.era = 3; }, true },
        { "unit.headroomAuto", [] (auto& s) { s.unit.headroomAuto = true; }, true },
        { "unit.colorOnly", [] (auto& s) { s.unit.colorOnly = true; }, true },
        { "unit.scHpfSlope", [] (auto& s) { s.unit.scHpfSlope = 2; }, true },
        { "unit.tolerance", [] (auto& s) { s.unit.tolerance = 1; }, true },
        { "unit.unitSerial", [] (auto& s) { s.unit.unitSerial = 9; }, true },
        { "unit.voicing", [] (auto& s) { s.unit.voicing = 4; }, true },
        { "stereoMode", [] (auto& s) { s.stereoMode = 1; }, true },
        { "dualUnit", [] (auto& s) { s.dualUnit = 1; }, true },
        { "unit2On", [] (auto& s) { s.unit2On = false; }, true },
        { "unitLinked", [] (auto& s) { s.unitLinked = false; }, true },
        { "era2", [] (auto& s) { s.era2 = 0; }, true },
        { "scListen", [] (auto& s) { s.scListen = true; }, true },
        { "stereoSplit", [] (auto& s) { s.stereoSplit = true; }, true },
        { "unit2.ratioMask while linked", [] (auto& s) { s.unit2.ratioMask = 8; }, true },
        { "side.ratioMask", [] (auto& s) { s.side.ratioMask = 8; }, true },
        { "side2.ratioMask", [] (auto& s) { s.side2.ratioMask = 8; }, true },
        // never structural
        { "unit.attackUs", [] (auto& s) { s.unit.attackUs = 20.0f; }, false },
        { "unit.releaseMs", [] (auto& s) { s.unit.releaseMs = 1100.0f; }, false },
        { "unit.fetDrive", [] (auto& s) { s.unit.fetDrive = 1.0f; }, false },
        { "unit.xfmrDrive", [] (auto& s) { s.unit.xfmrDrive = 1.0f; }, false },
        { "unit.headroomDbfs", [] (auto& s) { s.unit.headroomDbfs = -3.0f; }, false },
        { "unit.scHpfHz", [] (auto& s) { s.unit.scHpfHz = 120.0f; }, false },
        { "unit.scTiltDb", [] (auto& s) { s.unit.scTiltDb = 3.0f; }, false },
        { "unit.dualMono", [] (auto& s) { s.unit.dualMono = true; }, false },
        { "unit.link", [] (auto& s) { s.unit.link = 0.2f; }, false },
        { "unit.punch", [] (auto& s) { s.unit.punch = 0.5f; }, false },
        { "inputDb", [] (auto& s) { s.inputDb = 40.0f; }, false },
        { "outputDb", [] (auto& s) { s.outputDb = -6.0f; }, false },
        { "os", [] (auto& s) { s.os = 2; }, false },
        { "osRender", [] (auto& s) { s.osRender = 3; }, false },
        { "tracking", [] (auto& s) { s.tracking = true; }, false },
        { "noise", [] (auto& s) { s.noise = true; }, false },
        { "scExt", [] (auto& s) { s.scExt = true; }, false },
        { "nukeBlend", [] (auto& s) { s.nukeBlend = 0.5f; }, false },
        { "mix", [] (auto& s) { s.mix = 0.5f; }, false },
        { "autoGain", [] (auto& s) { s.autoGain = true; }, false },
        { "unitBlend", [] (auto& s) { s.unitBlend = 0.9f; }, false },
        { "catchMs", [] (auto& s) { s.catchMs = 1.0f; }, false },
        { "trimDb", [] (auto& s) { s.trimDb = 3.0f; }, false },
        { "dryGainDb", [] (auto& s) { s.dryGainDb = 0.0f; }, false },
        { "delta", [] (auto& s) { s.delta = true; }, false },
        { "input2Db", [] (auto& s) { s.input2Db = 30.0f; }, false },
        { "output2Db", [] (auto& s) { s.output2Db = 3.0f; }, false },
        { "unit2.attackUs", [] (auto& s) { s.unit2.attackUs = 20.0f; }, false },
        { "unit2.scHpfHz", [] (auto& s) { s.unit2.scHpfHz = 200.0f; }, false },
        { "unit2.era (era2 is used)", [] (auto& s) { s.unit2.era = 0; }, false },
        { "side.releaseMs", [] (auto& s) { s.side.releaseMs = 60.0f; }, false },
        { "side.voicing (unit's is used)", [] (auto& s) { s.side.voicing = 1; }, false },
        { "sideInputDb", [] (auto& s) { s.sideInputDb = 30.0f; }, false },
        { "sideOutputDb", [] (auto& s) { s.sideOutputDb = 2.0f; }, false },
        { "sideMix", [] (auto& s) { s.sideMix = 0.0f; }, false },
        { "side2.attackUs", [] (auto& s) { s.side2.attackUs = 30.0f; }, false },
        { "side2InputDb", [] (auto& s) { s.side2InputDb = 12.0f; }, false },
        { "side2OutputDb", [] (auto& s) { s.side2OutputDb = -2.0f; }, false },
    };

    const Engine::Settings base;
    for (const auto& c : cases)
    {
        Engine::Settings changed = base;
        c.edit (changed);
        EXPECT_EQ (Engine::differsStructurally (base, changed), c.structural) << c.field;
        EXPECT_EQ (Engine::differsStructurally (changed, base), c.structural) << c.field;

        // Holding the structure of the old record keeps every other change.
        const auto held = Engine::withStructureOf (changed, base);
        EXPECT_FALSE (Engine::differsStructurally (held, base)) << c.field;
        if (! c.structural)
        {
            EXPECT_TRUE (held == changed) << c.field;
        }
    }
}

TEST (EngineSettings, nonFiniteNumbersBecomeTheirDefaultsAndFiniteOnesStayAsGiven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    Engine::Settings s;
    s.inputDb = nan;
    s.outputDb = -inf;
    s.mix = inf;
    s.catchMs = nan;
    s.trimDb = 30.0f;          // finite: the engine clamps where it uses it
    s.unit.attackUs = nan;
    s.unit.headroomDbfs = inf;
    s.unit2.releaseMs = nan;
    s.side.link = nan;
    s.side2.punch = -inf;
    s.sideMix = nan;
    s.side2OutputDb = inf;

    const auto clean = Engine::sanitised (s);
    const Engine::Settings d;
    EXPECT_EQ (clean.inputDb, d.inputDb);
    EXPECT_EQ (clean.outputDb, d.outputDb);
    EXPECT_EQ (clean.mix, d.mix);
    EXPECT_EQ (clean.catchMs, d.catchMs);
    EXPECT_EQ (clean.trimDb, 30.0f);
    EXPECT_EQ (clean.unit.attackUs, d.unit.attackUs);
    EXPECT_EQ (clean.unit.headroomDbfs, d.unit.headroomDbfs);
    EXPECT_EQ (clean.unit2.releaseMs, d.unit2.releaseMs);
    EXPECT_EQ (clean.side.link, d.side.link);
    EXPECT_EQ (clean.side2.punch, d.side2.punch);
    EXPECT_EQ (clean.sideMix, d.sideMix);
    EXPECT_EQ (clean.side2OutputDb, d.side2OutputDb);
}
