/*
 * Builds the host's parameter list from the parameter table. Each row's shape selects a JUCE
 * parameter type, a range, and the text functions to go with it, while id, name and default come
 * from the row. The numeric limits live here and not in the table, so a shape's range is changed
 * in this switch. Ownership of each new parameter passes to the layout that is returned.
 */
#include "model/Parameters.h"

#include "model/ParameterTable.h"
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
        // The match is case-sensitive and gives -1 for unknown text. The result must be
        // normalised: with four items, index 2 returns 2/3.
        const auto index = choices.indexOf (text);
        return convertTo0to1 (static_cast<float> (index >= 0 ? index : getIndex()));
    }
};

juce::ParameterID pid (const char* id)
{
    // The 1 is JUCE's version hint, the same for every parameter made here.
    return { id, 1 };
}

std::unique_ptr<juce::RangedAudioParameter> floatParam (const params::Row& row, juce::NormalisableRange<float> range,
                                                        juce::AudioParameterFloatAttributes attributes)
{
    return std::make_unique<juce::AudioParameterFloat> (pid (row.id), row.name, range, row.layout.defaultValue, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> choiceParam (const params::Row& row, const juce::StringArray& items)
{
    // Serves both the table's own choices and the eras. The default is an item index kept as a
    // float, so the cast back is exact.
    return std::make_unique<ChoiceParameter> (
        pid (row.id), row.name, items, static_cast<int> (row.layout.defaultValue),
        juce::AudioParameterChoiceAttributes().withAutomatable (row.layout.automatable));
}

juce::StringArray itemsOf (const params::Layout& layout)
{
    juce::StringArray items;
    for (const auto* item : layout.items)
        if (item != nullptr)
            items.add (item);
    return items;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const params::Row& row)
{
    const auto& layout = row.layout;
    const auto value = layout.defaultValue;
    const auto dbText = [] { return withText (db, "dB"); };
    // Each time range goes to both the parameter and its text functions, so the scale position
    // shown agrees with the knob's travel.
    const auto attackRange = invertedLogRange (20.0f, 800.0f);
    const auto releaseRange = invertedLogRange (50.0f, 1100.0f);

    // There is no default case, so a compiler that checks enum switches can report a shape that
    // has no case.
    switch (layout.shape)
    {
        case params::Shape::inputLevel: return floatParam (row, { 0.0f, 48.0f, 0.01f, 1.0f }, dbText());
        case params::Shape::outputLevel: return floatParam (row, { -24.0f, 24.0f, 0.01f, 1.0f }, dbText());
        case params::Shape::attackTime: return floatParam (row, attackRange, scaleTimeText (attackRange, "us"));
        case params::Shape::releaseTime: return floatParam (row, releaseRange, scaleTimeText (releaseRange, "ms"));
        // Steps of 0.1 are finer than the text, which shows whole numbers: 30.4 reads "30 %".
        case params::Shape::percent: return floatParam (row, { 0.0f, 100.0f, 0.1f, 1.0f }, withText (percent, "%"));
        case params::Shape::toggle: return std::make_unique<juce::AudioParameterBool> (pid (row.id), row.name, value > 0.5f);
        case params::Shape::choice: return choiceParam (row, itemsOf (layout));
        case params::Shape::era: return choiceParam (row, eraNames());
        case params::Shape::headroom:
            return floatParam (row, { -24.0f, 0.0f, 0.1f, 1.0f }, withText (headroomText, "dBFS"));
        // The plain number parser is enough here: "Off" parses as 0, which is this range's off
        // value.
        case params::Shape::keyFilter: return floatParam (row, offOrLogRange (20.0f, 500.0f), withText (filterText, "Hz"));
        case params::Shape::keyTilt: return floatParam (row, { -6.0f, 6.0f, 0.01f, 1.0f }, dbText());
        case params::Shape::dryLevel:
            // A skew of 2 gives the upper levels more travel: the middle position is about -9.8
            // dB, not -21. The second parser replaces the one from withText, which would read
            // "Off" as 0 dB.
            return floatParam (row, { -48.0f, 6.0f, 0.01f, 2.0f }, withText (dryText, "dB").withValueFromStringFunction (dryParser));
        case params::Shape::catchTime: return floatParam (row, offOrLogRange (0.1f, 2.0f), withText (catchText, "ms"));
        case params::Shape::unitSerial:
            return std::make_unique<juce::AudioParameterInt> (
                pid (row.id), row.name, serials::lowest, serials::highest, static_cast<int> (value),
                juce::AudioParameterIntAttributes().withStringFromValueFunction ([] (int v, int) { return serialText (v); }));
    }

    jassertfalse;
    return nullptr;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Parameters are added in row order, so moving a row in the table moves the parameter in the
    // host's list.
    for (const auto& row : params::rows)
        layout.add (makeParameter (row));

    return layout;
}
} // namespace torva
