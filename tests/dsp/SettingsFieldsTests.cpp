// Each settings record lists its fields once, and the copy, the non-finite
// guard and the structural comparison all walk that list. A field missing from
// the list would silently lose its NaN guard or its crossfade, so the list is
// checked against the record at compile time, and the guard is shown to hold
// for every float field the list names.

#include "FetUnitTestSupport.h"
#include "dsp/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using torva::dsp::Engine;
using torva::dsp::FetUnit;
namespace fields = torva::dsp::settings_fields;

namespace
{
// A record whose list forgets a field, and the same record listed whole: the
// completeness check must tell the two apart.
struct ForgetfulRecord
{
    float level = 0.0f;
    bool flag = false;
    int steps = 0;

    template <typename F>
    static constexpr void forEachField (F&& f)
    {
        f (&ForgetfulRecord::level, fields::Change::inPlace);
        f (&ForgetfulRecord::steps, fields::Change::structural);
    }
};

struct CompleteRecord
{
    float level = 0.0f;
    bool flag = false;
    int steps = 0;

    template <typename F>
    static constexpr void forEachField (F&& f)
    {
        f (&CompleteRecord::level, fields::Change::inPlace);
        f (&CompleteRecord::flag, fields::Change::inPlace);
        f (&CompleteRecord::steps, fields::Change::structural);
    }
};

static_assert (! fields::listsEveryField<ForgetfulRecord>, "a field missing from the list is caught");
static_assert (fields::listsEveryField<CompleteRecord>);
static_assert (fields::listsEveryField<FetUnit::Settings>);
static_assert (fields::listsEveryField<Engine::Settings>);

/** Calls f (member) for every float field of a listed record. */
template <typename Record, typename F>
void forEachFloatField (F&& f)
{
    Record::forEachField ([&] (auto member, fields::Change) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype (Record {}.*member)>, float>)
            f (member);
    });
}
} // namespace

TEST (SettingsFields, everyFloatFieldOfAUnitRecordThatIsNotFiniteTakesItsDefaultInTheUnit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const FetUnit::Settings defaults;
    int guarded = 0;
    forEachFloatField<FetUnit::Settings> ([&] (auto member) {
        for (float bad : { nan, inf, -inf })
        {
            auto s = torva::test::settingsWith (2, 5, 5);
            s.*member = bad;
            FetUnit u;
            u.setSettings (s);
            EXPECT_EQ (u.settings.*member, defaults.*member);
            EXPECT_TRUE (u.settingsNonFinite);
        }
        ++guarded;
    });
    EXPECT_EQ (guarded, 9);
}

TEST (SettingsFields, everyFloatFieldOfTheEngineRecordAndItsUnitsThatIsNotFiniteTakesItsDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Engine::Settings defaults;
    int guarded = 0;
    forEachFloatField<Engine::Settings> ([&] (auto member) {
        Engine::Settings s;
        s.*member = nan;
        EXPECT_EQ (Engine::sanitised (s).*member, defaults.*member);
        ++guarded;
    });
    for (auto unit : { &Engine::Settings::unit, &Engine::Settings::unit2, &Engine::Settings::side, &Engine::Settings::side2 })
        forEachFloatField<FetUnit::Settings> ([&] (auto member) {
            Engine::Settings s;
            (s.*unit).*member = nan;
            EXPECT_EQ ((Engine::sanitised (s).*unit).*member, (defaults.*unit).*member);
            ++guarded;
        });
    EXPECT_EQ (guarded, 15 + 4 * 9);
}

TEST (SettingsFields, aUnitTakesEveryFieldOfTheRecordItIsGiven)
{
    FetUnit::Settings s;
    s.attackUs = 40.0f;
    s.releaseMs = 80.0f;
    s.ratioMask = 4;
    s.era = 2;
    s.fetDrive = 0.5f;
    s.xfmrDrive = 0.6f;
    s.headroomDbfs = -12.0f;
    s.headroomAuto = true;
    s.colorOnly = true;
    s.scHpfHz = 90.0f;
    s.scHpfSlope = 2;
    s.scTiltDb = 2.0f;
    s.dualMono = true;
    s.link = 0.4f;
    s.tolerance = 1;
    s.unitSerial = 733;
    s.punch = 0.5f;
    s.voicing = 4;
    FetUnit u;
    u.setSettings (s);
    EXPECT_TRUE (u.settings == s);
}
