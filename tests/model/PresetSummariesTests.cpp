// Summaries, tags and descriptions are what the preset browser shows and
// searches: a wrong word hides a preset from its filter or misdescribes it.

#include "ExpectedFactoryPresets.h"
#include "model/FactoryPresets.h"
#include "model/PresetSummaries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using torva::presets::blurbFor;
using torva::presets::factory;
using torva::presets::make;
using torva::presets::ParameterValue;
using torva::test::expectedFactoryPresets;

// Splits at commas alone and trims nothing, so "gentle,rev d" gives "gentle" and "rev d", while a
// space after a comma would become part of the tag and fail the comparison. The empty third
// argument means that no character acts as a quote.
juce::StringArray tagList (const char* commaSeparated)
{
    return juce::StringArray::fromTokens (commaSeparated, ",", "");
}
} // namespace

// Both tables are walked by index, so the order of the factory list is checked along with its
// texts. The sizes are asserted first because the loop reads the expected table with an index that
// is bounded only by the factory list.
TEST (PresetSummaries, everyFactoryPresetHasItsSummaryAndTags)
{
    const auto& list = factory();
    ASSERT_EQ (list.size(), expectedFactoryPresets.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& expected = expectedFactoryPresets[i];
        SCOPED_TRACE (expected.name);
        // The expected text has to be decoded as UTF-8 because summaries contain the middle dot,
        // which is not ASCII.
        EXPECT_EQ (list[i].summary, juce::String::fromUTF8 (expected.summary));
        // Arrays are compared element by element, so a tag in the wrong place fails just like a
        // wrong tag.
        EXPECT_EQ (list[i].tags, tagList (expected.tags));
    }
}

TEST (PresetSummaries, summaryPartsAreSeparatedByAMiddleDot)
{
    const auto summary = factory().front().summary;
    EXPECT_TRUE (summary.startsWith (juce::String ("Drums ") + juce::String::charToString (0x00b7) + " Rev D"));
    // Checks the encoded length, so that a dot encoded twice would show. The literal has one "*"
    // for each of the four dots and is 47 bytes long. A middle dot takes two bytes in UTF-8, one
    // more than "*", which gives 47 + 4 = 51. The 1 taken off on the left is the terminator, which
    // sizeInBytes counts.
    EXPECT_EQ (summary.toUTF8().sizeInBytes() - 1, std::strlen ("Drums * Rev D * medium attack * hard * parallel") + 4);
}

// Each row reaches make with an empty third argument, so the row's own values are the only ones
// given and anything else must come from the rules' defaults.
TEST (PresetSummaries, rulesReadOnlyTheValuesTheRowGives)
{
    struct Case
    {
        const char* what;
        const char* category;
        const char* name;
        // Pairs of parameter id and value. An id may occur twice, and for "era" the first pair
        // decides.
        std::vector<ParameterValue> values;
        const char* summary; // with " | " standing for the separator
        const char* tags;
    };
    // Several rows sit right on a limit. A dry level of -48 is not parallel but -47.9 is, so the
    // comparison is strict. An era of 2.5 becomes 2, where rounding halves up would give 3. An
    // input of exactly 30 leaves "gentle" in the summary but puts "aggressive" in the tags, so the
    // two texts do not follow one shared rule.
    const std::vector<Case> cases {
        { "no era and no attack: Rev D and the slow default attack", "Drums", "Test",
          { { "ratio1", 1.0f } }, "Drums | Rev D | slow attack | gentle", "drums,gentle,clean,rev d" },
        { "no keys at all: key 1 counts as latched", "Hard", "Test",
          {}, "Hard | Rev D | slow attack | gentle", "gentle,clean,rev d" },
        { "mark 3 lands exactly on the medium boundary", "Hard", "Test",
          { { "attack", 233.9214f } }, "Hard | Rev D | medium attack | gentle", "gentle,clean,rev d" },
        { "mark 6 is fast", "Hard", "Test",
          { { "attack", 36.986225f } }, "Hard | Rev D | fast attack | gentle", "gentle,clean,rev d" },
        { "limits that fail: mix 99, dry -48, drive 45, key 0.5", "Keys", "Test",
          { { "ratio1", 0.0f }, { "ratio2", 0.5f }, { "mix", 99.0f }, { "dryGain", -48.0f }, { "fetDrive", 45.0f },
            { "xfmrDrive", 45.0f }, { "nukeBlend", 0.0f } },
          "Keys | Rev D | slow attack | gentle", "keys,gentle,clean,rev d" },
        { "an input of exactly 30 is aggressive", "Hard", "Test",
          { { "input", 30.0f } }, "Hard | Rev D | slow attack | gentle", "aggressive,clean,rev d" },
        { "key 4 alone limits", "Hard", "Test",
          { { "ratio1", 0.0f }, { "ratio4", 1.0f } }, "Hard | Rev D | slow attack | limiting", "aggressive,limiting,clean,rev d" },
        { "two keys are a combo", "Hard", "Test",
          { { "ratio1", 1.0f }, { "ratio4", 1.0f } }, "Hard | Rev D | slow attack | button combo", "aggressive,clean,rev d" },
        { "a dry level above -48 is parallel", "Mix Bus", "Test",
          { { "dryGain", -47.9f } }, "Mix Bus | Rev D | slow attack | gentle | parallel", "bus,gentle,clean,parallel,rev d" },
        { "era halves round to even", "Hard", "Test",
          { { "era", 2.5f } }, "Hard | Rev F | slow attack | gentle", "gentle,clean,rev f" },
        { "an era above AE is clamped to AE", "Hard", "Test",
          { { "era", 7.0f } }, "Hard | AE | slow attack | gentle", "gentle,clean,ae" },
        { "a negative era reads as Rev A and is dirty", "Hard", "Test",
          { { "era", -2.0f } }, "Hard | Rev A | slow attack | gentle", "gentle,dirty,rev a" },
        { "the first of two pairs counts", "Hard", "Test",
          { { "era", 0.0f }, { "era", 3.0f } }, "Hard | Rev A | slow attack | gentle", "gentle,dirty,rev a" },
        { "stereo mode without the split has no stereo part", "Stereo", "Test",
          { { "stereoMode", 2.0f } }, "Stereo | Rev D | slow attack | gentle", "stereo,gentle,clean,rev d" },
        { "a split with mode 1.5 rounds to mid/side", "Stereo", "Test",
          { { "stereoSplit", 1.0f }, { "stereoMode", 1.5f } },
          "Stereo | Rev D | slow attack | gentle | M/S", "stereo,gentle,clean,mid/side,rev d" },
        { "a split without a mode is left/right", "Stereo", "Test",
          { { "stereoSplit", 1.0f } }, "Stereo | Rev D | slow attack | gentle | L/R", "stereo,gentle,clean,left/right,rev d" },
        { "drums named bus or kit get the bus tag once", "Drums", "Kit Bus Room",
          {}, "Drums | Rev D | slow attack | gentle", "drums,room,bus,gentle,clean,rev d" },
        { "keywords match ignoring case, in table order", "Guitar", "BASS Piano Rap",
          {}, "Guitar | Rev D | slow attack | gentle", "bass,piano,rap,keys,gentle,clean,rev d" },
        { "colour comes before all buttons", "Subtle", "Test",
          { { "ratio1", 1.0f }, { "ratio2", 1.0f }, { "ratio3", 1.0f }, { "ratio4", 1.0f }, { "colorOnly", 1.0f } },
          "Subtle | Rev D | slow attack | all-buttons smash", "color,dirty,rev d" },
        { "catch above 0 is lookahead, dual units are dual", "Dual", "Test",
          { { "catch", 0.1f }, { "dualUnit", 1.0f } }, "Dual | Rev D | slow attack | gentle | Dual Unit", "dual,gentle,clean,lookahead,rev d" },
        { "starter and engineer names are tagged at the front", "Subtle", "Gentle AE",
          {}, "Subtle | Rev D | slow attack | gentle", "start,gentle,clean,rev d" },
    };

    // The bytes c2 b7 are the middle dot in UTF-8. The rows write " | " to stay in plain ASCII,
    // and every occurrence is exchanged before comparing.
    const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto preset = make (c.category, c.name, {}, c.values);
        EXPECT_EQ (preset.summary, juce::String (c.summary).replace (" | ", separator));
        EXPECT_EQ (preset.tags, tagList (c.tags));
    }
}

// Pins the order of the finished list: the values of the third argument, then those of the fourth,
// then what completion adds. headroomAuto is added as 0, and scHpf2 takes the value of scHpf, or 0
// when there is none.
TEST (PresetSummaries, completionAppendsHeadroomAutoAndCopiesTheLastKeyFilter)
{
    struct Case
    {
        std::vector<ParameterValue> values;
        // The whole list in order, including pairs that were given twice.
        std::vector<ParameterValue> completed;
    };
    // In the second row scHpf is given as 80 and then 120. Both pairs stay, and scHpf2 becomes
    // 120, the later one. In the third row scHpf2 is already 60, so nothing is copied over it.
    const std::vector<Case> cases {
        { {}, { { "ratio1", 1.0f }, { "headroomAuto", 0.0f }, { "scHpf2", 0.0f } } },
        { { { "scHpf", 80.0f }, { "scHpf", 120.0f } },
          { { "ratio1", 1.0f }, { "scHpf", 80.0f }, { "scHpf", 120.0f }, { "headroomAuto", 0.0f }, { "scHpf2", 120.0f } } },
        { { { "scHpf2", 60.0f }, { "scHpf", 120.0f } },
          { { "ratio1", 1.0f }, { "scHpf2", 60.0f }, { "scHpf", 120.0f }, { "headroomAuto", 0.0f } } },
    };
    for (const auto& c : cases)
    {
        const auto preset = make ("Hard", "Test", { { "ratio1", 1.0f } }, c.values);
        // A fatal check, since the loop below indexes both lists by the expected size.
        ASSERT_EQ (preset.values.size(), c.completed.size());
        for (size_t i = 0; i < c.completed.size(); ++i)
        {
            // Ids are C strings, so their text is compared. A plain equality check would compare
            // addresses.
            EXPECT_STREQ (preset.values[i].first, c.completed[i].first);
            // Exact float equality is fine here because the values are passed through or copied,
            // not calculated.
            EXPECT_EQ (preset.values[i].second, c.completed[i].second);
        }
    }
}

TEST (PresetSummaries, everyFactoryPresetHasAOneLineDescriptionOfTheRightLength)
{
    for (const auto& p : factory())
    {
        SCOPED_TRACE (p.name);
        // The lower bound also catches a factory preset that has no entry in the description
        // table, since its blurb would be empty.
        EXPECT_GE (p.blurb.length(), 24);
        // length() counts characters, not UTF-8 bytes.
        EXPECT_LE (p.blurb.length(), 61);
        EXPECT_FALSE (p.blurb.endsWithChar ('.'));
        EXPECT_FALSE (p.blurb.containsAnyOf ("\r\n\t"));
        EXPECT_EQ (p.blurb, p.blurb.trim());
        // The text stored in the preset must be the one a lookup by its name returns, so the
        // browser and blurbFor cannot drift apart.
        EXPECT_EQ (p.blurb, blurbFor (p.name));
    }
}

// The lookup neither folds case nor trims: "vocal start" and "Vocal Start " both miss although
// "Vocal Start" is listed. A miss gives an empty string, not an error.
TEST (PresetSummaries, descriptionsAreFoundByTheExactName)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "Kick Parallel Smack", "Hard parallel smash under the kick for punch and weight" },
        { "Everyday Vocal", "All-round vocal leveller, the 4:1 starting point" },
        { "Rap Upfront", "Firm 8:1 control that keeps a rap lead loud and steady" },
        { "Dry Blend Glue", "Bus glue with dry signal added on top" },
        { "Pump Machine", "20:1 with fastest times for obvious pumping" },
        { "Nuke It", "Everything at full: limiting plus the full NUKE layer" },
        { "Color Only", "No compression: Rev A circuit colour, level held" },
        { "M/S Bus Glue", "AE glue on the centre, a firmer hold on the sides" },
        { "Vocal Two-Stage", "Two units in series: fast peak control, then levelling" },
        { "Vocal Start", "Start here for vocals: 4:1, medium times" },
        { "Peak Catcher", "Start here for peaks: 20:1 limiting" },
        { "Podcast Voice", "Even, clear spoken word with auto gain" },
        { "vocal start", "" },
        { "Vocal Start ", "" },
        { "Unknown Preset", "" },
        { "", "" },
    };
    for (const auto& [name, description] : cases)
        EXPECT_EQ (blurbFor (name), description) << "'" << name << "'";

    // A preset outside the table can still be built and simply has no description.
    EXPECT_TRUE (make ("Hard", "Not In The Table", {}, {}).blurb.isEmpty());
}
