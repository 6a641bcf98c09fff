// A control's write is one host gesture, and a write of the value the
// parameter already holds is none at all: hosts take each gesture for an
// undo step and an automation touch.

#include "ParameterLayoutHost.h"

#include "model/ParameterWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Listens from construction to destruction and keeps only a reference, so the parameter must
// outlive it.
struct GestureCount : private juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }

    // Begins and ends are counted apart, so a gesture left open shows up.
    int begins = 0, ends = 0, changes = 0;

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

TEST (ParameterWrite, aChangedValueIsOneGestureAndAnUnchangedOneOpensNone)
{
    struct Case
    {
        const char* id;
        float startPlain, writtenPlain;
        // Expected both as the return value and as exactly one begin, end and change.
        bool writes;
    };

    const Case cases[] {
        { "attack", 250.0f, 500.0f, true },
        { "attack", 250.0f, 250.0f, false },
        { "mix", 40.0f, 40.0f, false },
        { "os", 1.0f, 2.0f, true },
        { "os", 1.0f, 1.2f, false }, // snaps to the choice it already holds
        { "unitSerial", 1234.0f, 1234.0f, false },
    };

    for (const auto& c : cases)
    {
        // A new host for each case keeps values from carrying over.
        torva::test::ParameterLayoutHost host;
        auto& p = host.parameter (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.startPlain));

        // Attached after the start value is set; otherwise that setup write would be counted as a
        // change.
        GestureCount count (p);
        EXPECT_EQ (torva::model::writePlainAsGesture (p, c.writtenPlain), c.writes) << c.id << " " << c.writtenPlain;
        EXPECT_EQ (count.begins, c.writes ? 1 : 0) << c.id << " " << c.writtenPlain;
        EXPECT_EQ (count.ends, c.writes ? 1 : 0) << c.id << " " << c.writtenPlain;
        EXPECT_EQ (count.changes, c.writes ? 1 : 0) << c.id << " " << c.writtenPlain;
        // Compares with what the parameter makes of the written value, so 1.2 on "os" is held
        // against item 1.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), p.convertFrom0to1 (p.convertTo0to1 (c.writtenPlain)), 1.0e-4f);
    }
}

TEST (ParameterWrite, nearEqualityIsRelativeForNegativeValuesTooAndNeverHoldsForNaN)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // One float step below -12, about 9.5e-7. A tolerance scaled by the signed value would be
    // negative and reject it.
    EXPECT_TRUE (torva::model::nearlyEqual (-12.0f, std::nextafter (-12.0f, -13.0f)));
    EXPECT_FALSE (torva::model::nearlyEqual (-12.0f, -12.001f));
    EXPECT_TRUE (torva::model::nearlyEqual (0.0f, -1.0e-39f));
    EXPECT_FALSE (torva::model::nearlyEqual (nan, nan));
    EXPECT_FALSE (torva::model::nearlyEqual (0.0f, nan));
    // Infinity minus infinity is NaN, so a difference alone can't establish this equality.
    EXPECT_TRUE (torva::model::nearlyEqual (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()));
    // A tolerance scaled by infinity would itself be infinite and accept this pair.
    EXPECT_FALSE (torva::model::nearlyEqual (std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()));
}
} // namespace
