#include "dsp/Choices.h"
#include "dsp/Engine.h"

#include <algorithm>
#include <type_traits>

namespace torva::dsp
{
using choices::DualUnit;
using choices::indexOf;
using choices::StereoMode;

namespace
{
using settings_fields::Change;

/** Calls f (a's field, b's field) for every field of the two records that
    changes the unit graph: unit 1's own structural fields, the other units'
    keys and the engine's structural fields. */
template <typename A, typename B, typename F>
void forEachStructuralField (A& a, B& b, F&& f) noexcept
{
    Engine::Settings::forEachField ([&] (auto member, Change change) {
        auto& fieldA = a.*member;
        auto& fieldB = b.*member;
        using Field = std::remove_cvref_t<decltype (fieldA)>;
        if constexpr (std::is_same_v<Field, FetUnit::Settings>)
        {
            if (change == Change::keysOnly)
                f (fieldA.ratioMask, fieldB.ratioMask);
            else if (change == Change::structural)
                FetUnit::Settings::forEachField ([&] (auto unitMember, Change unitChange) {
                    if (unitChange == Change::structural)
                        f (fieldA.*unitMember, fieldB.*unitMember);
                });
        }
        else if (change == Change::structural)
        {
            f (fieldA, fieldB);
        }
    });
}
} // namespace

Engine::Route Engine::routeFor (const Settings& s) noexcept
{
    Route r;
    r.midSide = s.stereoMode == indexOf (StereoMode::midSide);
    r.serial = s.dualUnit == indexOf (DualUnit::serial) && s.unit2On;
    r.parallel = s.dualUnit == indexOf (DualUnit::parallel) && s.unit2On;
    r.unitLinked = s.unitLinked;
    r.scListen = s.scListen;
    r.split = s.stereoMode != indexOf (StereoMode::link) && s.stereoSplit;
    return r;
}

bool Engine::differsStructurally (const Settings& a, const Settings& b) noexcept
{
    bool differs = false;
    forEachStructuralField (a, b, [&differs] (const auto& x, const auto& y) { differs = differs || x != y; });
    return differs;
}

Engine::Settings Engine::withStructureOf (const Settings& next, const Settings& current) noexcept
{
    Settings s = next;
    forEachStructuralField (s, current, [] (auto& x, const auto& y) { x = y; });
    return s;
}

Engine::Settings Engine::sanitised (const Settings& in) noexcept
{
    Settings s = in;
    settings_fields::replaceNonFinite (s);
    return s;
}

float unitGainReductionDb (const FetUnit& u) noexcept
{
    return u.colourTracking ? 0.0f : std::max (u.laneGrDb[0], u.laneGrDb[1]);
}
} // namespace torva::dsp
