#include "model/Parameters.h"

#include "model/ParameterIds.h"
#include "model/ParameterText.h"
#include "model/UnitSerials.h"

#include <memory>

namespace torva
{
namespace
{
using namespace paramtext;

/** A choice whose typed text must name an item exactly. The framework would
    turn unknown text into item 0, so a typo in a host's text field would
    silently switch the era or the routing; unknown text keeps the current
    item instead. */
class ChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

private:
    float getValueForText (const juce::String& text) const override
    {
        const auto index = choices.indexOf (text);
        return convertTo0to1 (static_cast<float> (index >= 0 ? index : getIndex()));
    }
};

juce::ParameterID pid (const char* id)
{
    return { id, 1 };
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const juce::String& name,
                                                       juce::NormalisableRange<float> range, float defaultValue,
                                                       juce::AudioParameterFloatAttributes attributes)
{
    return std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterFloat> percentParam (const char* id, const juce::String& name, float defaultValue)
{
    return floatParam (id, name, { 0.0f, 100.0f, 0.1f, 1.0f }, defaultValue, withText (percent, "%"));
}

std::unique_ptr<juce::AudioParameterBool> switchParam (const char* id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParam (const char* id, const juce::String& name,
                                                         const juce::StringArray& items, int defaultIndex,
                                                         bool automatable = true)
{
    return std::make_unique<ChoiceParameter> (pid (id), name, items, defaultIndex,
                                              juce::AudioParameterChoiceAttributes().withAutomatable (automatable));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const juce::NormalisableRange<float> inputRange { 0.0f, 48.0f, 0.01f, 1.0f };
    const juce::NormalisableRange<float> outputRange { -24.0f, 24.0f, 0.01f, 1.0f };
    const auto attackRange = invertedLogRange (20.0f, 800.0f);
    const auto releaseRange = invertedLogRange (50.0f, 1100.0f);
    const auto filterRange = offOrLogRange (20.0f, 500.0f);
    const auto dbText = [] { return withText (db, "dB"); };
    const auto filterAttributes = [] { return withText (filterText, "Hz"); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Unit 1.
    layout.add (floatParam (ids::input, "Input", inputRange, 28.0f, dbText()),
                floatParam (ids::output, "Output", outputRange, 12.6f, dbText()),
                floatParam (ids::attack, "Attack", attackRange, 250.0f, scaleTimeText (attackRange, "us")),
                floatParam (ids::release, "Release", releaseRange, 300.0f, scaleTimeText (releaseRange, "ms")),
                switchParam (ids::ratio1, "Ratio 1", true),
                switchParam (ids::ratio2, "Ratio 2", false),
                switchParam (ids::ratio3, "Ratio 3", false),
                switchParam (ids::ratio4, "Ratio 4", false),
                choiceParam (ids::era, "Era", eraNames(), 1),
                choiceParam (ids::dualUnit, "Dual Unit", { "Off", "Serial", "Parallel" }, 0),
                choiceParam (ids::era2, "Era 2", eraNames(), 2),
                percentParam (ids::unitBlend, "Unit Blend", 50.0f),
                percentParam (ids::fetDrive, "FET Drive", 30.0f),
                percentParam (ids::xfmrDrive, "Transformer", 30.0f),
                floatParam (ids::headroom, "Headroom", { -24.0f, 0.0f, 0.1f, 1.0f }, -18.0f,
                            withText (headroomText, "dBFS")),
                floatParam (ids::scHpf, "SC HPF", filterRange, 0.0f, filterAttributes()),
                choiceParam (ids::scHpfSlope, "SC HPF Slope", { "6 dB/oct", "12 dB/oct", "24 dB/oct" }, 1),
                floatParam (ids::scTilt, "SC Tilt", { -6.0f, 6.0f, 0.01f, 1.0f }, 0.0f, dbText()),
                switchParam (ids::scExt, "Ext SC", false),
                switchParam (ids::scListen, "SC Listen", false),
                choiceParam (ids::stereoMode, "Stereo", { "Link", "Dual Mono", "M-S" }, 0),
                percentParam (ids::link, "Link %", 100.0f),
                percentParam (ids::nukeBlend, "Nuke", 0.0f),
                percentParam (ids::mix, "Mix", 100.0f),
                floatParam (ids::dryGain, "Dry", { -48.0f, 6.0f, 0.01f, 2.0f }, -48.0f,
                            withText (dryText, "dB").withValueFromStringFunction (dryParser)),
                switchParam (ids::delta, "Delta", false),
                switchParam (ids::autoGain, "Auto Gain", false),
                switchParam (ids::colorOnly, "Color", false),
                switchParam (ids::noise, "Noise", false),
                floatParam (ids::catchTime, "Catch", offOrLogRange (0.1f, 2.0f), 0.0f, withText (catchText, "ms")),
                choiceParam (ids::os, "Oversampling", { "1x", "2x", "4x" }, 1),
                choiceParam (ids::osRender, "Render OS", { "Same", "2x", "4x", "8x" }, 0),
                switchParam (ids::tracking, "Tracking", false),
                // A display preference, not a sound: hosts must not automate it.
                choiceParam (ids::scale, "Scale", { "Classic", "Modern" }, 0, false),
                switchParam (ids::unitLink, "Unit Link", true));

    // Unit 2.
    layout.add (floatParam (ids::input2, "Input 2", inputRange, 28.0f, dbText()),
                floatParam (ids::output2, "Output 2", outputRange, 0.0f, dbText()),
                floatParam (ids::attack2, "Attack 2", attackRange, 250.0f, scaleTimeText (attackRange, "us")),
                floatParam (ids::release2, "Release 2", releaseRange, 300.0f, scaleTimeText (releaseRange, "ms")),
                switchParam (ids::unit2Ratio1, "Unit 2 Ratio 1", true),
                switchParam (ids::unit2Ratio2, "Unit 2 Ratio 2", false),
                switchParam (ids::unit2Ratio3, "Unit 2 Ratio 3", false),
                switchParam (ids::unit2Ratio4, "Unit 2 Ratio 4", false),
                switchParam (ids::unit2On, "Unit 2 On", true),
                switchParam (ids::headroomAuto, "Headroom Auto", true),
                choiceParam (ids::tolerance, "Tolerance", { "Off", "Light", "Vintage" }, 1),
                std::make_unique<juce::AudioParameterInt> (
                    pid (ids::unitSerial), "Unit Serial", serials::lowest, serials::highest, serials::defaultSerial,
                    juce::AudioParameterIntAttributes().withStringFromValueFunction (
                        [] (int v, int) { return serialText (v); })),
                percentParam (ids::punch, "Punch", 0.0f),
                floatParam (ids::scHpf2, "SC HPF 2", filterRange, 0.0f, filterAttributes()));

    // Unit 1's R/Side lane.
    layout.add (floatParam (ids::sideInput, "Input R/S", inputRange, 28.0f, dbText()),
                floatParam (ids::sideOutput, "Output R/S", outputRange, 12.6f, dbText()),
                floatParam (ids::sideAttack, "Attack R/S", attackRange, 250.0f, scaleTimeText (attackRange, "us")),
                floatParam (ids::sideRelease, "Release R/S", releaseRange, 300.0f, scaleTimeText (releaseRange, "ms")),
                switchParam (ids::sideRatio1, "Ratio 1 R/S", true),
                switchParam (ids::sideRatio2, "Ratio 2 R/S", false),
                switchParam (ids::sideRatio3, "Ratio 3 R/S", false),
                switchParam (ids::sideRatio4, "Ratio 4 R/S", false),
                percentParam (ids::sideMix, "Mix R/S", 100.0f),
                choiceParam (ids::stereoEdit, "Stereo Edit", { "L / Mid", "Both", "R / Side" }, 1),
                switchParam (ids::stereoSplit, "Stereo Split", false));

    // Unit 2's R/Side lane.
    layout.add (floatParam (ids::side2Input, "Input 2 R/S", inputRange, 28.0f, dbText()),
                floatParam (ids::side2Output, "Output 2 R/S", outputRange, 0.0f, dbText()),
                floatParam (ids::side2Attack, "Attack 2 R/S", attackRange, 250.0f, scaleTimeText (attackRange, "us")),
                floatParam (ids::side2Release, "Release 2 R/S", releaseRange, 300.0f, scaleTimeText (releaseRange, "ms")),
                switchParam (ids::side2Ratio1, "Unit 2 Ratio 1 R/S", true),
                switchParam (ids::side2Ratio2, "Unit 2 Ratio 2 R/S", false),
                switchParam (ids::side2Ratio3, "Unit 2 Ratio 3 R/S", false),
                switchParam (ids::side2Ratio4, "Unit 2 Ratio 4 R/S", false));

    return layout;
}
} // namespace torva
