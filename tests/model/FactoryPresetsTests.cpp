// The factory list is addressed by program number and found again by name
// when a session is restored; its values are laid over the defaults on load.
// A wrong order, a duplicate name, an out-of-range value or a stored session
// parameter would load the wrong sound or change the user's session set-up.

#include "ExpectedFactoryPresets.h"
#include "ParameterLayoutHost.h"
#include "model/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace
{
using torva::presets::factory;
using torva::presets::Preset;
using torva::test::expectedFactoryPresets;
using torva::test::ParameterLayoutHost;

// Keys are C strings, so they are compared by text and not by address. The empty optional keeps a
// key that is not stored apart from one stored as 0, a difference that rowsStoreWhatTheTableGives
// depends on.
std::optional<float> valueOf (const Preset& p, const char* id)
{
    for (const auto& [key, value] : p.values)
        if (std::strcmp (key, id) == 0)
            return value;
    return std::nullopt;
}

// The reference points into the list that factory() shares between its callers, so it stays valid
// after the return. An unknown name throws, which fails the calling test instead of letting it
// check some other preset.
const Preset& named (const char* name)
{
    for (const auto& p : factory())
        if (p.name == name)
            return p;
    throw std::runtime_error (std::string ("no preset ") + name);
}

// Kept here rather than taken from the code: these never travel in presets.
const std::set<std::string> sessionParameters { "os", "osRender", "tracking", "scExt", "scListen",
                                                "scale", "delta", "tolerance", "unitSerial", "stereoEdit" };
} // namespace

TEST (FactoryPresets, listsNinetyUniquelyNamedPresetsInProgramOrder)
{
    const auto& list = factory();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ (list.size(), expectedFactoryPresets.size());

    std::set<juce::String> names;
    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE ("program " + std::to_string (i + 1));
        EXPECT_EQ (list[i].name, expectedFactoryPresets[i].name);
        EXPECT_STREQ (list[i].category, expectedFactoryPresets[i].category);
        // insert() reports false when the name is already in the set, so the second holder of a
        // name is the one that fails.
        EXPECT_TRUE (names.insert (list[i].name).second) << "duplicate " << list[i].name;
    }
    EXPECT_EQ (list.front().name, "Kick Parallel Smack");
    EXPECT_EQ (list.back().name, "Podcast Voice");
}

TEST (FactoryPresets, categoriesHoldTheirProgramNumbers)
{
    // The lists together hold each program from 1 to 90 once. Categories are not contiguous:
    // program 16 is a vocal preset between the keys presets 15 and 17.
    const std::map<std::string, std::vector<int>> programs {
        { "Drums", { 1, 2, 3, 4, 5, 6, 63, 64, 67, 74, 75, 76, 77, 78 } },
        { "Vocals", { 7, 8, 9, 10, 11, 12, 13, 14, 16, 61, 62, 70, 71, 72, 73, 90 } },
        { "Keys", { 15, 17, 18, 19, 20, 21, 87 } },
        { "Guitar", { 22, 23, 24, 25, 26, 65, 79, 80, 81, 82, 83 } },
        { "Mix Bus", { 27, 28, 29, 30, 31, 66, 84, 85, 86 } },
        { "Hard", { 32, 33, 34, 35, 36, 37 } },
        { "Subtle", { 38, 39, 40, 41, 42, 43, 68, 69, 88, 89 } },
        { "Stereo", { 44, 45, 46, 47, 48, 49 } },
        { "Dual", { 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60 } },
    };

    std::map<std::string, std::vector<int>> actual;
    const auto& list = factory();
    // Programs are appended in ascending order, so the vectors can be compared directly with the
    // sorted lists above. Comparing whole maps also catches a category that is misspelt, extra or
    // missing.
    for (size_t i = 0; i < list.size(); ++i)
        actual[list[i].category].push_back (static_cast<int> (i) + 1);
    EXPECT_EQ (actual, programs);
}

TEST (FactoryPresets, starterAndEngineerPresetsFillTheLastTwoBlocks)
{
    const auto& list = factory();
    ASSERT_EQ (list.size(), 90u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto program = static_cast<int> (i) + 1;
        // Both directions are checked: programs 61 to 69 must carry the first tag and 70 to 90 the
        // second, while 1 to 60 may carry neither.
        EXPECT_EQ (list[i].tags.contains ("start"), program >= 61 && program <= 69) << list[i].name;
        EXPECT_EQ (list[i].tags.contains ("engineer"), program >= 70) << list[i].name;
    }
}

TEST (FactoryPresets, everyRecordStoresItsKeysAndCoreValuesAndEndsWithHeadroomAutoThenScHpf2)
{
    static constexpr const char* unitKeys[] { "ratio1", "ratio2", "ratio3", "ratio4" };
    for (const auto& p : factory())
    {
        SCOPED_TRACE (p.name);
        // Eleven is the sum of what each record must hold: four ratio keys, five core values and
        // the two closing entries. The check stops the test before the fixed indices and n - 2
        // below could run past a shorter record.
        ASSERT_GE (p.values.size(), 11u);

        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_STREQ (p.values[k].first, unitKeys[k]);
            EXPECT_TRUE (p.values[k].second == 0.0f || p.values[k].second == 1.0f);
        }
        for (auto* id : { "input", "attack", "release", "era", "output" })
            EXPECT_TRUE (valueOf (p, id).has_value()) << id;

        // The closing pair is addressed from the end because the number of values in between
        // differs from preset to preset.
        const auto n = p.values.size();
        EXPECT_STREQ (p.values[n - 2].first, "headroomAuto");
        EXPECT_EQ (p.values[n - 2].second, 0.0f);
        EXPECT_STREQ (p.values[n - 1].first, "scHpf2");
        // The second filter value must repeat the first, or be 0 when the preset stores no scHpf.
        // A record with scHpf at 300 therefore has to end with scHpf2 at 300.
        EXPECT_EQ (p.values[n - 1].second, valueOf (p, "scHpf").value_or (0.0f));

        // valueOf returns the first match, so a key stored twice would hide its second value from
        // the other tests.
        std::set<std::string> ids;
        for (const auto& [id, value] : p.values)
        {
            EXPECT_TRUE (ids.insert (id).second) << "stored twice: " << id;
            EXPECT_EQ (sessionParameters.count (id), 0u) << "session parameter stored: " << id;
            EXPECT_STRNE (id, "headroom");
        }
    }
}

// The values are held against the ranges of a real parameter layout, not against numbers copied
// here. The tolerance of the grid check grows with the value to allow for float rounding: at 800
// it is about 0.00081.
TEST (FactoryPresets, everyValueNamesAParameterAndLiesOnItsRange)
{
    ParameterLayoutHost host;
    for (const auto& p : factory())
        for (const auto& [id, value] : p.values)
        {
            SCOPED_TRACE (p.name + " " + id);
            auto* param = host.state.getParameter (id);
            // An unknown id yields a null pointer, so the test has to stop here before the range
            // is read through it.
            ASSERT_NE (param, nullptr);
            const auto& range = param->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value));
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            // On the parameter's own grid, so a load stores what the row says.
            EXPECT_NEAR (range.snapToLegalValue (value), value, std::abs (value) * 1.0e-6f + 1.0e-5f);
        }
}

TEST (FactoryPresets, storedTimeMarksMatchTheKnobScale)
{
    // Every stored attack and release sits on a whole scale mark: the value at
    // the mark's normalised position, to within a few units in the last place.
    ParameterLayoutHost host;
    // Times of the second unit and of the side lane are judged on the scale of the main attack or
    // release knob. Ids that are not listed are skipped by the loop.
    const std::map<std::string, std::string> knobOf { { "attack", "attack" }, { "attack2", "attack" },
                                                      { "sideAttack", "attack" }, { "release", "release" },
                                                      { "release2", "release" }, { "sideRelease", "release" } };
    for (const auto& p : factory())
        for (const auto& [id, value] : p.values)
        {
            const auto knob = knobOf.find (id);
            if (knob == knobOf.end())
                continue;
            SCOPED_TRACE (p.name + " " + id);
            auto& param = host.parameter (knob->second);
            // The normalised range 0 to 1 is spread over seven marks, 1 to 7, so a normalised 0.5
            // is mark 4. Below, the rounded mark is converted back to a time with the inverse,
            // (mark - 1) / 6.
            const auto position = 1.0f + 6.0f * param.convertTo0to1 (value);
            const auto mark = std::round (position);
            // Two checks are needed: this one shows that the value lies at a mark, the one after
            // it that the stored time is the mark's own to nearly full float precision. For a time
            // of 800 the second allows a difference of 0.0004.
            EXPECT_NEAR (position, mark, 1.0e-5f);
            const auto markTime = param.convertFrom0to1 ((mark - 1.0f) / 6.0f);
            EXPECT_NEAR (value, markTime, markTime * 5.0e-7f);
        }
}

TEST (FactoryPresets, rowsStoreWhatTheTableGives)
{
    struct Case
    {
        const char* preset;
        const char* id;
        std::optional<float> value; // nullopt: the preset must not store the id
    };
    // Ratio keys appear in both forms: Snare Two-Stage must store unit2Ratio2 as 0, while Drum
    // Parallel Smash must not store unit2Ratio1 at all. A lookup that answered 0 for a missing key
    // could not tell these apart.
    const std::vector<Case> cases {
        { "Kick Parallel Smack", "ratio3", 1.0f },
        { "Kick Parallel Smack", "mix", 45.0f },
        { "Kick Parallel Smack", "attack", 68.39903f },
        { "Kick Parallel Smack", "release", 50.0f },
        { "Kick Parallel Smack", "scHpf2", 0.0f },
        { "Hi-Hat Control", "scHpf2", 300.0f },
        { "Iron Only", "ratio1", 0.0f },
        { "Iron Only", "colorOnly", 1.0f },
        { "Zaveredudi Warmth", "ratio1", 0.0f },
        { "Zaveredudi Warmth", "colorOnly", 1.0f },
        { "Zaveredudi Warmth", "output", -2.53f },
        { "Bass Series Glue", "output", -0.45f },
        { "Podcast Voice", "output", -0.2f },
        { "Podcast Voice", "autoGain", 1.0f },
        { "Drum Parallel Smash", "unit2Ratio1", std::nullopt },
        { "Drum Parallel Smash", "unit2Ratio2", 1.0f },
        { "Drum Parallel Smash", "unit2Ratio4", 1.0f },
        { "Drum Parallel Smash", "attack2", 20.0f },
        { "Mid Focus", "stereoMode", 2.0f },
        { "Mid Focus", "stereoSplit", std::nullopt },
        { "Linked Era Glue", "dualUnit", 1.0f },
        { "Linked Era Glue", "era2", 3.0f },
        { "Linked Era Glue", "unitLink", std::nullopt },
        { "Linked Era Glue", "input2", std::nullopt },
        { "Serial Destroyer", "era2", 2.0f },
        { "Serial Destroyer", "unitLink", std::nullopt },
        { "M/S Bus Glue", "sideRatio2", 1.0f },
        { "M/S Bus Glue", "sideRatio1", 0.0f },
        { "M/S Bus Glue", "sideAttack", 233.9214f },
        { "M/S Bus Glue", "sideRelease", 140.10197f },
        { "Room Wide Crush", "sideRatio4", 1.0f },
        { "Snare Two-Stage", "unit2Ratio1", 1.0f },
        { "Snare Two-Stage", "unit2Ratio2", 0.0f },
        { "Room Crush Blend", "attack2", 800.0f },
        { "Two-Stage Smooth", "input", 14.4f },
        { "Two-Stage Smooth", "release2", 392.57123f },
        { "Backing Bed", "scTilt", 2.0f },
        { "Dry Blend Glue", "dryGain", -3.0f },
        { "Nuke It", "nukeBlend", 100.0f },
    };
    // Optionals are compared exactly, without a tolerance: an empty one equals only another empty
    // one, and a stored float must match the literal in the row to the last bit.
    for (const auto& c : cases)
        EXPECT_EQ (valueOf (named (c.preset), c.id), c.value) << c.preset << " " << c.id;
}

TEST (FactoryPresets, laneKeysFollowTheUnitKeysAndPrecedeTheOtherValues)
{
    // These presets store a full set of four lane keys. Drum Parallel Smash is not among them,
    // since it leaves out unit2Ratio1 and its keys would not line up with the indices below.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "M/S Bus Glue", "sideRatio" }, { "Room Wide Crush", "sideRatio" },
        { "Snare Two-Stage", "unit2Ratio" }, { "Room Crush Blend", "unit2Ratio" },
    };
    for (const auto& [name, prefix] : cases)
    {
        const auto& p = named (name);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (juce::String (p.values[4 + k].first), prefix + juce::String (k + 1)) << name;
        EXPECT_STREQ (p.values[8].first, "input") << name;
    }
}

TEST (FactoryPresets, concurrentFirstCallsShareOneCompleteList)
{
    // All eight slots exist before the first thread starts, so the references the threads capture
    // stay valid and each thread writes only to its own slot.
    std::vector<const std::vector<Preset>*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back ([&slot] { slot = &factory(); });
    // Joining makes the writes visible to this thread, so the slots may be read only after this
    // loop.
    for (auto& t : threads)
        t.join();

    for (auto* list : seen)
    {
        // Equal addresses show that the calls built one list and not several, and the size shows
        // that the list each thread received is the complete one.
        EXPECT_EQ (list, &factory());
        EXPECT_EQ (list->size(), 90u);
    }
}
