// Value texts are what hosts, automation lanes and the editor show, and the
// parsers are how typed and pasted values come back: a wrong rounding or a
// misread unit changes the sound the user asked for.

#include "ParameterLayoutHost.h"
#include "model/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using torva::test::ParameterLayoutHost;
namespace text = torva::paramtext;

// Reference values in double precision; the float arithmetic may differ by a
// few units in the last place.
double logRange (double lo, double hi, double x) { return hi * std::pow (lo / hi, x); }
double offOrLog (double lo, double hi, double x) { return lo * std::pow (hi / lo, (x - 0.02) / 0.98); }

// Compares with a relative tolerance, so one helper serves both 1100 ms and 0.1 ms.
void expectNear (double actual, double expected)
{
    // The floor of 1.0e-6 takes over when the expected size is under 0.5. Without it an expected 0
    // would have no tolerance at all, while an expected 500 gets 0.001.
    EXPECT_NEAR (actual, expected, std::max (std::abs (expected) * 2.0e-6, 1.0e-6));
}
} // namespace

// Calls the text rules directly with plain values, so no parameter range can snap or clamp the
// input first.
TEST (ParameterText, valueTextsRoundAsDocumented)
{
    struct Case
    {
        // The std::function type lets one table hold every rule, each taking a plain float and
        // returning the finished text.
        std::function<juce::String (float)> rule;
        float value;
        const char* expected;
    };
    // Exact halves go to the even digit, so 12.5 shows 12 but 13.5 shows 14; these inputs are
    // exact in binary and are real ties. The "Off" choice looks at the unrounded value: -47.99
    // rounds to "-48.0 dB" and still isn't "Off", which needs -48 itself.
    const std::vector<Case> cases {
        { text::db, 28.0f, "28.0 dB" },
        { text::db, 12.6f, "12.6 dB" },
        { text::db, 0.25f, "0.2 dB" },      // exact half: even digit
        { text::db, 0.75f, "0.8 dB" },
        { text::db, 0.04f, "0.0 dB" },
        { text::db, -0.04f, "0.0 dB" },     // no "-0.0"
        { text::db, -0.1f, "-0.1 dB" },
        { text::db, -24.0f, "-24.0 dB" },
        { text::percent, 30.0f, "30 %" },
        { text::percent, 12.5f, "12 %" },
        { text::percent, 13.5f, "14 %" },
        { text::percent, 99.6f, "100 %" },
        { text::percent, 0.0f, "0 %" },
        { text::headroomText, -18.0f, "-18.0 dBFS" },
        { text::headroomText, -0.04f, "-0.0 dBFS" }, // no zero rule here
        { text::filterText, 0.0f, "Off" },
        { text::filterText, 20.0f, "20 Hz" },
        { text::filterText, 96.7688f, "97 Hz" },
        { text::filterText, 500.0f, "500 Hz" },
        { text::dryText, -48.0f, "Off" },
        { text::dryText, -47.99f, "-48.0 dB" },
        { text::dryText, -0.02f, "0.0 dB" },
        { text::dryText, 6.0f, "6.0 dB" },
        { text::catchText, 0.0f, "Off" },
        { text::catchText, 0.1f, "0.10 ms" },
        { text::catchText, 0.4337f, "0.43 ms" },
        { text::catchText, 2.0f, "2.00 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.rule (c.value), c.expected) << c.value;
}

// Two plain values can share one text: 5252 and 1967 both show "1967". The text therefore can't
// tell which of them the parameter holds, and typing "1967" gives plain 1967.
TEST (ParameterText, serialTextShowsTheRenumberedSerial)
{
    ParameterLayoutHost host;
    const std::vector<std::pair<float, const char*>> cases { { 412.0f, "412" }, { 5252.0f, "1967" },
                                                             { 1967.0f, "1967" }, { 1.0f, "1" }, { 9999.0f, "9999" } };
    for (const auto& [serial, expected] : cases)
        EXPECT_EQ (host.textForPlain ("unitSerial", serial), expected);
}

// Checks the custom mappings in both directions, then the snapping of plain values that a host or
// preset may supply outside the legal set.
TEST (ParameterText, customRangesMapTheirEndsSnapsAndMidpoints)
{
    struct Case
    {
        const char* id;
        float normalised;
        // Double, so the reference formulas keep their precision until the tolerance is applied.
        double plain;
    };
    // The filter and catch ranges jump at 0.02 from 0 straight to their lowest working value.
    // Position 0.51 is halfway through the rest, (0.51 - 0.02) / 0.98 = 0.5, so it gives the
    // geometric mean sqrt(20 * 500) = 100. Attack and release run backwards: position 0 is the
    // longest time and 1 the shortest. Dry gain follows a square root, so 0.25 gives -48 + 54 *
    // 0.5 = -21.
    const std::vector<Case> fromNormalised {
        { "scHpf", 0.0f, 0.0 },
        { "scHpf", 0.0199f, 0.0 },
        { "scHpf", 0.02f, 20.0 },
        { "scHpf", 0.5f, offOrLog (20, 500, 0.5) }, // 96.77 Hz
        { "scHpf", 0.51f, 100.0 },
        { "scHpf", 1.0f, 500.0 },
        { "scHpf2", 0.51f, 100.0 },
        { "catch", 0.0199f, 0.0 },
        { "catch", 0.02f, 0.1 },
        { "catch", 0.5f, offOrLog (0.1, 2, 0.5) }, // 0.4337 ms
        { "catch", 1.0f, 2.0 },
        { "dryGain", 0.0f, -48.0 },
        { "dryGain", 0.25f, -21.0 },
        { "dryGain", 0.5f, -9.82 }, // -48 + 54 * sqrt(0.5), on the 0.01 grid
        { "dryGain", 1.0f, 6.0 },
        { "attack", 0.0f, 800.0 },
        { "attack", 0.5f, logRange (20, 800, 0.5) }, // 126.49 us, mark 4
        { "attack", 1.0f, 20.0 },
        { "release", 0.0f, 1100.0 },
        { "release", 0.5f, logRange (50, 1100, 0.5) },
        { "release", 1.0f, 50.0 },
        { "side2Release", 1.0f / 6.0f, logRange (50, 1100, 1.0 / 6.0) }, // mark 2
    };

    ParameterLayoutHost host;
    for (const auto& c : fromNormalised)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.normalised));
        auto& p = host.parameter (c.id);
        expectNear (p.convertFrom0to1 (c.normalised), c.plain);
        // The way back is checked only where it is unique and precise. Every position under 0.02
        // of an "off" range gives 0, so 0.0199 can't be recovered. The sign test also leaves out
        // negative dry gains: -9.82 is already rounded to the 0.01 grid and would return about
        // 0.4999 instead of 0.5.
        if (c.plain > 0.0 && c.normalised >= 0.02f)
            expectNear (p.convertTo0to1 (static_cast<float> (c.plain)), c.normalised);
    }

    // In the "off" ranges the border is half the lowest working value: 9 Hz falls to 0 while 10 Hz
    // rises to 20, and 0.04 ms falls while 0.05 ms rises to 0.1. Attack and release have no off
    // state, so 10 us is simply raised to 20. Dry gain also rounds to 0.01, taking -12.004 to -12.
    const std::vector<std::pair<const char*, std::vector<std::pair<float, float>>>> snaps {
        { "scHpf", { { 9.0f, 0.0f }, { 10.0f, 20.0f }, { 15.0f, 20.0f }, { 600.0f, 500.0f }, { -5.0f, 0.0f }, { 250.0f, 250.0f } } },
        { "catch", { { 0.04f, 0.0f }, { 0.05f, 0.1f }, { 0.06f, 0.1f }, { 3.0f, 2.0f }, { 1.0f, 1.0f } } },
        { "attack", { { 10.0f, 20.0f }, { 900.0f, 800.0f }, { 300.0f, 300.0f } } },
        { "release", { { 40.0f, 50.0f }, { 2000.0f, 1100.0f } } },
        { "dryGain", { { -60.0f, -48.0f }, { 7.0f, 6.0f }, { -12.004f, -12.0f } } },
    };
    for (const auto& [id, pairs] : snaps)
        for (const auto& [plain, snapped] : pairs)
        {
            SCOPED_TRACE (juce::String (id) + " plain " + juce::String (plain));
            auto& range = host.parameter (id).getNormalisableRange();
            EXPECT_NEAR (range.snapToLegalValue (plain), snapped, 1.0e-5f);
        }

    // Plain values below the "off" region's legal floor read as the bottom.
    EXPECT_EQ (host.parameter ("scHpf").convertTo0to1 (0.0f), 0.0f);
    // 9 Hz must land on exactly 0, not on some position inside the region between 0 and 0.02 that
    // would also read as off.
    EXPECT_EQ (host.parameter ("scHpf").convertTo0to1 (9.0f), 0.0f);
    EXPECT_NEAR (host.parameter ("scHpf").convertTo0to1 (20.0f), 0.02f, 1.0e-7f);
    // Covers the way back for a negative dry gain, which the loop above skips: ((-21 + 48) / 54)^2
    // = 0.25.
    EXPECT_NEAR (host.parameter ("dryGain").convertTo0to1 (-21.0f), 0.25f, 1.0e-6f);
}

// The mark is 1 + 6 * position, rounded to two decimals, and the time is computed from that
// rounded mark. For 300 us the position is ln(800 / 300) / ln(40) = 0.2659, so the mark is 2.60;
// mark 2.60 maps back to 299.1 us, hence "299 us" and not 300.
TEST (ParameterText, timeRowsShowTheKnobScaleAndTheTimeAtTheRoundedPosition)
{
    struct Case
    {
        const char* id;
        float plain;
        const char* expected;
    };
    const std::vector<Case> cases {
        { "attack", 250.0f, "2.89 (250 us)" },
        { "attack", 300.0f, "2.60 (299 us)" },
        { "attack", 20.0f, "7.00 (20 us)" },
        { "attack", 800.0f, "1.00 (800 us)" },
        { "attack", 126.4911f, "4.00 (126 us)" },
        { "release", 300.0f, "3.52 (300 ms)" },
        { "release", 1100.0f, "1.00 (1100 ms)" },
        { "release", 50.0f, "7.00 (50 ms)" },
        { "sideAttack", 250.0f, "2.89 (250 us)" },
    };

    ParameterLayoutHost host;
    for (const auto& c : cases)
    {
        auto& range = host.parameter (c.id).getNormalisableRange();
        // Ids such as "sideAttack" carry a capital A, so the search must ignore case or they would
        // get "ms".
        const auto unit = juce::String (c.id).containsIgnoreCase ("attack") ? "us" : "ms";
        // The same text is expected from the function and from the parameter, so a row wired to
        // another rule or unit fails on the second check alone.
        EXPECT_EQ (text::scaleText (range, c.plain, unit), c.expected) << c.id << " " << c.plain;
        EXPECT_EQ (host.textForPlain (c.id, c.plain), c.expected) << c.id << " " << c.plain;
    }

    // A host that asks for a short text still receives all of it.
    auto& attack = host.parameter ("attack");
    EXPECT_EQ (attack.getText (attack.getDefaultValue(), 4), "2.89 (250 us)");
    auto& input = host.parameter ("input");
    EXPECT_EQ (input.getText (input.getDefaultValue(), 4), "28.0 dB");
}

// A number up to 7 is a knob mark and a larger one a time, unless the row's own unit follows the
// number directly. "3" is position 2/6, or 233.92 us, whereas "5 us" is a time and is clamped to
// 20.
TEST (ParameterText, timeRowsReadScalePositionsAndTimesWithUnits)
{
    struct Case
    {
        const char* id;
        const char* typed;
        double plain;
    };
    // A pasted display text counts by its mark, not by the time in brackets: "2.89 (250 us)" gives
    // about 250.29 us. Empty, unreadable and "nan" texts all end at mark 1, the longest time.
    // Units match in either case, so "12 MS" on release is 12 ms, raised to 50.
    const std::vector<Case> cases {
        { "attack", "3", logRange (20, 800, 2.0 / 6.0) }, // 233.92 us
        { "attack", "250", 250.0 },
        { "attack", "5 us", 20.0 },                        // a time, clamped
        { "attack", "5 ms", logRange (20, 800, 4.0 / 6.0) }, // no "us": a position
        { "attack", "2.89 (250 us)", logRange (20, 800, 1.89 / 6.0) },
        { "attack", "0", 800.0 },
        { "attack", "", 800.0 },
        { "attack", "fast", 800.0 },
        { "attack", "7", 20.0 },
        { "attack", "7.5", 20.0 },                         // above 7: a time
        { "attack", "  4  ", logRange (20, 800, 0.5) },
        { "attack", "300 US", 300.0 },
        { "attack", "nan", 800.0 },
        { "release", "12 MS", 50.0 },
        { "release", "1100 ms", 1100.0 },
        { "release", "1 (1100 ms)", 1100.0 },
        { "release", "5000", 1100.0 },
        { "side2Attack", "5 ms", logRange (20, 800, 4.0 / 6.0) },
    };

    ParameterLayoutHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.typed + "'");
        auto& range = host.parameter (c.id).getNormalisableRange();
        expectNear (text::scaleParse (range, c.typed, juce::String (c.id).containsIgnoreCase ("attack") ? "us" : "ms"), c.plain);
        expectNear (host.plainForText (c.id, c.typed), c.plain);
    }
}

// After trimming, any text that starts with "off" in either case means the bottom, even "offset".
// Other unreadable text gives 0 dB and not silence. Numbers too large for a double, such as
// "1e400", still end at the nearer limit.
TEST (ParameterText, dryParserReadsOffAndLimitsTheLevel)
{
    const std::vector<std::pair<const char*, float>> cases {
        { "Off", -48.0f }, { "OFF", -48.0f }, { "offset", -48.0f }, { "  off ", -48.0f },
        { "-12 dB", -12.0f }, { "10", 6.0f }, { "-60", -48.0f }, { "-48", -48.0f },
        { "6", 6.0f }, { "oops", 0.0f }, { "nan", 0.0f }, { "1e400", 6.0f }, { "-1e400", -48.0f },
    };
    ParameterLayoutHost host;
    for (const auto& [typed, plain] : cases)
    {
        EXPECT_EQ (text::dryParser (typed), plain) << typed;
        // A tolerance is needed here and not above, because this value also passes through the
        // normalised position and back.
        EXPECT_NEAR (host.plainForText ("dryGain", typed), plain, 1.0e-4f) << typed;
    }
}

TEST (ParameterText, typedNumbersAreReadAndKeptInsideTheRange)
{
    struct Case
    {
        const char* id;
        const char* typed;
        float plain;
    };
    // Numbers are clamped to the row's range and then snapped: "12" on scHpf is above the 10 Hz
    // border and becomes 20. Unreadable text gives 0 where the range holds it, but the serial
    // starts at 1, so "serial" gives 1.
    const std::vector<Case> cases {
        { "input", "12.34 dB", 12.34f },
        { "input", "99", 48.0f },
        { "input", "-3", 0.0f },
        { "input", "loud", 0.0f },
        { "input", "nan", 0.0f },
        { "output", "-30", -24.0f },
        { "output", "inf", 24.0f },
        { "headroom", "-12.3", -12.3f },
        { "headroom", "4", 0.0f },
        { "scTilt", "2.5 dB", 2.5f },
        { "mix", "45 %", 45.0f },
        { "mix", "150", 100.0f },
        { "link", "nan", 0.0f },
        { "scHpf", "Off", 0.0f },
        { "scHpf", "120 Hz", 120.0f },
        { "scHpf", "12", 20.0f },
        { "scHpf", "900", 500.0f },
        { "catch", "0.5 ms", 0.5f },
        { "catch", "Off", 0.0f },
        { "unitSerial", "1967", 1967.0f },
        { "unitSerial", "serial", 1.0f },
        { "unitSerial", "12000", 9999.0f },
        { "ratio1", "Off", 0.0f },
        { "ratio2", "On", 1.0f },
    };
    ParameterLayoutHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.typed + "'");
        const auto normalised = host.parameter (c.id).getValueForText (c.typed);
        // Written as two positive comparisons because NaN fails both; a test for being outside the
        // range would let NaN pass.
        ASSERT_TRUE (normalised >= 0.0f && normalised <= 1.0f);
        EXPECT_NEAR (host.plainForText (c.id, c.typed), c.plain, std::abs (c.plain) * 2.0e-6f + 1.0e-5f);
    }
}

// Only a full item name selects: "Rev D" is merely the start of "Rev D/LN", and "8x" belongs to
// osRender but not to os, so both leave the item alone.
TEST (ParameterText, unknownChoiceTextKeepsTheCurrentItem)
{
    struct Case
    {
        const char* id;
        int current;
        const char* typed;
        int expected;
    };
    const std::vector<Case> cases {
        { "era", 3, "Rev F", 2 },
        { "era", 3, "Bogus", 3 },
        { "era", 0, "rev f", 0 },       // names match exactly, case included
        { "era", 2, "Rev D", 2 },
        { "era", 2, "", 2 },
        { "dualUnit", 2, "Serial", 1 },
        { "dualUnit", 2, "Series", 2 },
        { "stereoMode", 1, "M-S", 2 },
        { "stereoMode", 1, "M/S", 1 },
        { "os", 2, "1x", 0 },
        { "os", 2, "8x", 2 },
        { "scale", 1, "Classic", 0 },
        { "tolerance", 2, "Heavy", 2 },
    };
    ParameterLayoutHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.typed + "'");
        auto& p = host.parameter (c.id);
        // Must come before the text is read, since the fallback for an unknown name is whatever
        // item the parameter holds at that moment.
        p.setValueNotifyingHost (p.convertTo0to1 (static_cast<float> (c.current)));
        EXPECT_EQ (p.convertFrom0to1 (p.getValueForText (c.typed)), static_cast<float> (c.expected));
    }
}

// Compares texts, not values, because rounding loses some value: 250 us shows "2.89 (250 us)",
// which reads back as about 250.29 us and shows the same text again. A text that changed on each
// pass would drift whenever a user confirmed an unedited field.
TEST (ParameterText, everyFloatTextReadsBackToTheSameTextAtDefaultAndEnds)
{
    ParameterLayoutHost host;
    for (auto* raw : host.getParameters())
    {
        // Toggles, choices and the integer serial are skipped. The cast to the ranged base below
        // can't give null after this check, as a float parameter derives from it.
        if (dynamic_cast<juce::AudioParameterFloat*> (raw) == nullptr)
            continue;
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw);
        for (float normalised : { 0.0f, p->getDefaultValue(), 1.0f })
        {
            const auto shown = p->getText (normalised, 0);
            const auto reread = p->getText (p->getValueForText (shown), 0);
            EXPECT_EQ (reread, shown) << p->getParameterID() << " at " << normalised;
        }
    }
}
