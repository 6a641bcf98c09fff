// The parameter table is the vocabulary every preset, saved state, slot and
// controller map is written in: a changed id, order, kind or default breaks
// sessions already saved, so the whole table is pinned here.

#include "ParameterLayoutHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using torva::test::ParameterLayoutHost;

// Percent is not a JUCE type of its own: it is a float parameter with one fixed range, which
// hasKind checks in addition to the type.
enum class Kind { floating, percent, toggle, choice, integer };

// One expected parameter. A new parameter needs a row at the position where the layout adds it,
// because rows are matched by index and not by id.
struct Row
{
    const char* id;
    Kind kind;
    const char* name;
    const char* label;
    // In plain units: dB, us or ms for floats, the item index for choices, and 0 or 1 for toggles.
    // The parameter itself stores its default as a normalised position.
    float defaultPlain;
    // The text shown at the default, which ties each row to its text rule as well as its number: 0
    // Hz must read "Off", and 250 us must read with its knob mark.
    const char* defaultText;
};

// Host order: row i has host index i.
const std::vector<Row> table {
    { "input", Kind::floating, "Input", "dB", 28.0f, "28.0 dB" },
    { "output", Kind::floating, "Output", "dB", 12.6f, "12.6 dB" },
    { "attack", Kind::floating, "Attack", "us", 250.0f, "2.89 (250 us)" },
    { "release", Kind::floating, "Release", "ms", 300.0f, "3.52 (300 ms)" },
    { "ratio1", Kind::toggle, "Ratio 1", "", 1.0f, "On" },
    { "ratio2", Kind::toggle, "Ratio 2", "", 0.0f, "Off" },
    { "ratio3", Kind::toggle, "Ratio 3", "", 0.0f, "Off" },
    { "ratio4", Kind::toggle, "Ratio 4", "", 0.0f, "Off" },
    { "era", Kind::choice, "Era", "", 1.0f, "Rev D/LN" },
    { "dualUnit", Kind::choice, "Dual Unit", "", 0.0f, "Off" },
    { "era2", Kind::choice, "Era 2", "", 2.0f, "Rev F" },
    { "unitBlend", Kind::percent, "Unit Blend", "%", 50.0f, "50 %" },
    { "fetDrive", Kind::percent, "FET Drive", "%", 30.0f, "30 %" },
    { "xfmrDrive", Kind::percent, "Transformer", "%", 30.0f, "30 %" },
    { "headroom", Kind::floating, "Headroom", "dBFS", -18.0f, "-18.0 dBFS" },
    { "scHpf", Kind::floating, "SC HPF", "Hz", 0.0f, "Off" },
    { "scHpfSlope", Kind::choice, "SC HPF Slope", "", 1.0f, "12 dB/oct" },
    { "scTilt", Kind::floating, "SC Tilt", "dB", 0.0f, "0.0 dB" },
    { "scExt", Kind::toggle, "Ext SC", "", 0.0f, "Off" },
    { "scListen", Kind::toggle, "SC Listen", "", 0.0f, "Off" },
    { "stereoMode", Kind::choice, "Stereo", "", 0.0f, "Link" },
    { "link", Kind::percent, "Link %", "%", 100.0f, "100 %" },
    { "nukeBlend", Kind::percent, "Nuke", "%", 0.0f, "0 %" },
    { "mix", Kind::percent, "Mix", "%", 100.0f, "100 %" },
    { "dryGain", Kind::floating, "Dry", "dB", -48.0f, "Off" },
    { "delta", Kind::toggle, "Delta", "", 0.0f, "Off" },
    { "autoGain", Kind::toggle, "Auto Gain", "", 0.0f, "Off" },
    { "colorOnly", Kind::toggle, "Color", "", 0.0f, "Off" },
    { "noise", Kind::toggle, "Noise", "", 0.0f, "Off" },
    { "catch", Kind::floating, "Catch", "ms", 0.0f, "Off" },
    { "os", Kind::choice, "Oversampling", "", 1.0f, "2x" },
    { "osRender", Kind::choice, "Render OS", "", 0.0f, "Same" },
    { "tracking", Kind::toggle, "Tracking", "", 0.0f, "Off" },
    { "scale", Kind::choice, "Scale", "", 0.0f, "Classic" },
    { "unitLink", Kind::toggle, "Unit Link", "", 1.0f, "On" },
    { "input2", Kind::floating, "Input 2", "dB", 28.0f, "28.0 dB" },
    { "output2", Kind::floating, "Output 2", "dB", 0.0f, "0.0 dB" },
    { "attack2", Kind::floating, "Attack 2", "us", 250.0f, "2.89 (250 us)" },
    { "release2", Kind::floating, "Release 2", "ms", 300.0f, "3.52 (300 ms)" },
    { "unit2Ratio1", Kind::toggle, "Unit 2 Ratio 1", "", 1.0f, "On" },
    { "unit2Ratio2", Kind::toggle, "Unit 2 Ratio 2", "", 0.0f, "Off" },
    { "unit2Ratio3", Kind::toggle, "Unit 2 Ratio 3", "", 0.0f, "Off" },
    { "unit2Ratio4", Kind::toggle, "Unit 2 Ratio 4", "", 0.0f, "Off" },
    { "unit2On", Kind::toggle, "Unit 2 On", "", 1.0f, "On" },
    { "headroomAuto", Kind::toggle, "Headroom Auto", "", 1.0f, "On" },
    { "tolerance", Kind::choice, "Tolerance", "", 1.0f, "Light" },
    { "unitSerial", Kind::integer, "Unit Serial", "", 412.0f, "412" },
    { "punch", Kind::percent, "Punch", "%", 0.0f, "0 %" },
    { "scHpf2", Kind::floating, "SC HPF 2", "Hz", 0.0f, "Off" },
    { "sideInput", Kind::floating, "Input R/S", "dB", 28.0f, "28.0 dB" },
    { "sideOutput", Kind::floating, "Output R/S", "dB", 12.6f, "12.6 dB" },
    { "sideAttack", Kind::floating, "Attack R/S", "us", 250.0f, "2.89 (250 us)" },
    { "sideRelease", Kind::floating, "Release R/S", "ms", 300.0f, "3.52 (300 ms)" },
    { "sideRatio1", Kind::toggle, "Ratio 1 R/S", "", 1.0f, "On" },
    { "sideRatio2", Kind::toggle, "Ratio 2 R/S", "", 0.0f, "Off" },
    { "sideRatio3", Kind::toggle, "Ratio 3 R/S", "", 0.0f, "Off" },
    { "sideRatio4", Kind::toggle, "Ratio 4 R/S", "", 0.0f, "Off" },
    { "sideMix", Kind::percent, "Mix R/S", "%", 100.0f, "100 %" },
    { "stereoEdit", Kind::choice, "Stereo Edit", "", 1.0f, "Both" },
    { "stereoSplit", Kind::toggle, "Stereo Split", "", 0.0f, "Off" },
    { "side2Input", Kind::floating, "Input 2 R/S", "dB", 28.0f, "28.0 dB" },
    { "side2Output", Kind::floating, "Output 2 R/S", "dB", 0.0f, "0.0 dB" },
    { "side2Attack", Kind::floating, "Attack 2 R/S", "us", 250.0f, "2.89 (250 us)" },
    { "side2Release", Kind::floating, "Release 2 R/S", "ms", 300.0f, "3.52 (300 ms)" },
    { "side2Ratio1", Kind::toggle, "Unit 2 Ratio 1 R/S", "", 1.0f, "On" },
    { "side2Ratio2", Kind::toggle, "Unit 2 Ratio 2 R/S", "", 0.0f, "Off" },
    { "side2Ratio3", Kind::toggle, "Unit 2 Ratio 3 R/S", "", 0.0f, "Off" },
    { "side2Ratio4", Kind::toggle, "Unit 2 Ratio 4 R/S", "", 0.0f, "Off" },
};

// Finds the kind from the dynamic type, so a toggle rebuilt as a two-item choice fails even if its
// values and texts stay the same.
bool hasKind (juce::AudioProcessorParameter* p, Kind kind)
{
    switch (kind)
    {
        // A percent parameter would pass here too, as this case looks at the type alone and not at
        // the range.
        case Kind::floating: return dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        case Kind::percent:
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            // The null test must stand first, since the range is read through the pointer. Exact
            // comparison works because the bounds and the 0.1f step are expected as the same float
            // constants, not as computed results. A skew of 1 means the position is linear.
            return f != nullptr && f->range.start == 0.0f && f->range.end == 100.0f && f->range.interval == 0.1f
                && f->range.skew == 1.0f;
        }
        case Kind::toggle: return dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        case Kind::choice: return dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
        case Kind::integer: return dynamic_cast<juce::AudioParameterInt*> (p) != nullptr;
    }
    // Reached only by a value outside the enumeration, as every listed kind returns inside the
    // switch.
    return false;
}
} // namespace

TEST (ParameterLayout, holdsEveryParameterInHostOrderWithItsIdNameKindLabelAndDefault)
{
    ParameterLayoutHost host;
    const auto& params = host.getParameters();
    // Stops the test on a wrong count, because the loop below indexes the parameters by table row.
    // One inserted parameter would otherwise report a mismatch for every row after it.
    ASSERT_EQ (params.size(), static_cast<int> (table.size()));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        // Adds the id to each failure message, since the checks below would otherwise name only
        // the differing values.
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (params[static_cast<int> (i)]);
        // A fatal check, because everything after it goes through this pointer.
        ASSERT_NE (withId, nullptr);

        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        // The argument is a maximum length; 100 is longer than any name in the table, so nothing
        // is cut before the comparison.
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), row.label);
        EXPECT_TRUE (hasKind (withId, row.kind));
        EXPECT_EQ (withId->getText (withId->getDefaultValue(), 0), row.defaultText);
        // The default is kept as a position and converted back, so 250 us may return a few float
        // steps off. This check allows four units in the last place, where plain equality could
        // fail.
        EXPECT_FLOAT_EQ (withId->convertFrom0to1 (withId->getDefaultValue()), row.defaultPlain);
        // A newly built layout must already stand at its defaults, without any reset call.
        EXPECT_EQ (withId->getValue(), withId->getDefaultValue());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        // Scale is the only parameter that hosts may not automate; every other row must stay
        // automatable.
        EXPECT_EQ (withId->isAutomatable(), juce::String (row.id) != "scale");
    }
}

// One size comparison covers two faults: a repeated id is not added again, and a parameter without
// an id adds nothing, so either leaves the list shorter than the parameter count. Case counts, so
// ids that differ only in letter case are two ids.
TEST (ParameterLayout, namesNoParameterTwiceAndGroupsNone)
{
    ParameterLayoutHost host;
    juce::StringArray ids;
    for (auto* p : host.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.addIfNotAlreadyThere (withId->getParameterID());
    EXPECT_EQ (ids.size(), host.getParameters().size());
    // Looking at the top level alone is enough, since a nested group needs a group above it.
    EXPECT_TRUE (host.getParameterTree().getSubgroups (false).isEmpty());
}

// The index is the value a choice stands for, so swapping two items would silently give an
// existing value another meaning. For that reason order and spelling are compared, not just
// membership.
TEST (ParameterLayout, choiceItemsStandInTheSystemsIndexOrder)
{
    const std::vector<std::pair<const char*, juce::StringArray>> choices {
        { "era", { "Rev A", "Rev D/LN", "Rev F", "AE" } },
        { "era2", { "Rev A", "Rev D/LN", "Rev F", "AE" } },
        { "dualUnit", { "Off", "Serial", "Parallel" } },
        { "scHpfSlope", { "6 dB/oct", "12 dB/oct", "24 dB/oct" } },
        { "stereoMode", { "Link", "Dual Mono", "M-S" } },
        { "os", { "1x", "2x", "4x" } },
        { "osRender", { "Same", "2x", "4x", "8x" } },
        { "scale", { "Classic", "Modern" } },
        { "tolerance", { "Off", "Light", "Vintage" } },
        { "stereoEdit", { "L / Mid", "Both", "R / Side" } },
    };

    ParameterLayoutHost host;
    for (const auto& [id, items] : choices)
    {
        SCOPED_TRACE (id);
        auto& p = host.parameter (id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p);
        // The item list exists only on the choice class, so a wrong type must end the test here.
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, items);
        // Takes each index through its position and back to a text: with three items, index 1 of
        // "os" lies at 0.5 and must read "2x". This catches a text function that disagrees with
        // the item list.
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ (p.getText (p.convertTo0to1 (static_cast<float> (i)), 0), items[i]);
    }
}

// Copies share the mapping and the text rule but not always the default: output starts at 12.6 dB
// and output2 at 0 dB. Defaults are therefore not compared here.
TEST (ParameterLayout, laneCopiesRepeatTheRangesOfUnitOne)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> lanes {
        { "input", { "input2", "sideInput", "side2Input" } },
        { "output", { "output2", "sideOutput", "side2Output" } },
        { "attack", { "attack2", "sideAttack", "side2Attack" } },
        { "release", { "release2", "sideRelease", "side2Release" } },
        { "scHpf", { "scHpf2" } },
    };

    ParameterLayoutHost host;
    for (const auto& [master, copies] : lanes)
    {
        auto& m = host.parameter (master);
        for (auto* copy : copies)
        {
            SCOPED_TRACE (copy);
            auto& c = host.parameter (copy);
            EXPECT_EQ (c.getNormalisableRange().start, m.getNormalisableRange().start);
            EXPECT_EQ (c.getNormalisableRange().end, m.getNormalisableRange().end);
            EXPECT_EQ (c.getNormalisableRange().interval, m.getNormalisableRange().interval);
            // Start, end and step don't reveal a custom curve, so the mapping is sampled. 0.01
            // lies inside the filter's off region below 0.02, and 0.25 and 0.77 would expose a
            // curve that agrees only at the ends and the middle.
            for (float x : { 0.0f, 0.01f, 0.25f, 0.5f, 0.77f, 1.0f })
            {
                // Exact equality is intended: the same formula with the same constants gives the
                // same float, so even a tiny difference means the ranges were built differently.
                EXPECT_EQ (c.convertFrom0to1 (x), m.convertFrom0to1 (x));
                EXPECT_EQ (c.getText (x, 0), m.getText (x, 0));
            }
        }
    }
}
