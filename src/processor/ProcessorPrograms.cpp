// Programs over the factory presets, preset loading and the snapshot routine
// that presets, unit slots and the default share.

#include "processor/PluginProcessor.h"

#include "model/FactoryPresets.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "model/PresetLists.h"
#include "model/RangedParameters.h"
#include "model/UserPresets.h"
#include "model/UserPresetsReader.h"
#include "processor/MessageThread.h"
#include "processor/SnapshotValues.h"
#include "processor/StateIdentifiers.h"

#include <cmath>

namespace
{
// Signed, because it is compared with program numbers and preset indices that can be negative.
int factoryCount()
{
    return static_cast<int> (torva::presets::factory().size());
}
} // namespace

//==============================================================================
int TorvaProcessor::getNumPrograms()
{
    // Program 0 is the default and factory preset i is program i + 1. User presets are not offered
    // as programs.
    return factoryCount() + 1;
}

int TorvaProcessor::getCurrentProgram()
{
    // Both -1 and a user preset's index fall outside the factory range and report program 0. With
    // 40 factory presets, index 39 gives program 40 and index 40 gives 0.
    const auto preset = currentPreset;
    return preset >= 0 && preset < factoryCount() ? preset + 1 : 0;
}

void TorvaProcessor::setCurrentProgram (int program)
{
    if (program < 0 || program > factoryCount())
        return;

    // Stored before the thread test, since both paths take the program from here. On the message
    // thread the load is finished on return; elsewhere it follows later.
    pendingProgram.exchange (program);

    if (torva::isOnMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void TorvaProcessor::handleAsyncUpdate()
{
    // Held for the whole load. setStateInformation takes the same lock, so a program load and a
    // state restore cannot interleave.
    const juce::ScopedLock restoreGuard (programLock);

    // Taking the request by exchange makes the last of several requests win
    // and lets a request that another call already applied go by.
    const auto program = pendingProgram.exchange (-1);

    // -1 means nothing is waiting. Asking for the program already current does not reload it, so
    // edits made since it was loaded survive.
    if (program < 0 || program == getCurrentProgram())
        return;

    if (program == 0)
        loadDefaultPreset();
    else
        loadPreset (program - 1);
}

const juce::String TorvaProcessor::getProgramName (int program)
{
    if (program == 0)
        return "Default";

    if (program < 1 || program > factoryCount())
        return {};

    const auto& preset = torva::presets::factory()[static_cast<size_t> (program - 1)];
    return juce::String (preset.category) + " - " + preset.name;
}

// Names come from the factory table, so a rename by the host is ignored.
void TorvaProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
juce::ValueTree TorvaProcessor::defaultMusicalSnapshot() const
{
    juce::ValueTree snapshot { slotType };

    // Session parameters get no property here, and applying a snapshot skips parameters it lacks,
    // so they keep their current values.
    for (auto* ranged : torva::model::rangedParameters (getParameters()))
        if (! torva::presets::isSessionParameter (ranged->paramID))
            snapshot.setProperty (ranged->paramID,
                                  static_cast<double> (ranged->convertFrom0to1 (ranged->getDefaultValue())),
                                  nullptr);

    return snapshot;
}

void TorvaProcessor::loadDefaultPreset()
{
    applySnapshot (defaultMusicalSnapshot());
    currentPreset = -1;
    presetName.set ("Default");
    presetChanged.sendChangeMessage();
}

bool TorvaProcessor::loadPreset (int index)
{
    const auto factorySize = factoryCount();

    if (index < 0 || index >= factorySize + userPresets.size())
        return false;

    // Starting from the defaults means a parameter the preset does not name is reset, not left
    // over from the previous sound.
    auto snapshot = defaultMusicalSnapshot();
    juce::String name;

    if (index < factorySize)
    {
        const auto& preset = torva::presets::factory()[static_cast<size_t> (index)];

        for (const auto& [id, value] : preset.values)
            snapshot.setProperty (juce::Identifier (id), static_cast<double> (value), nullptr);

        name = preset.name;
    }
    else
    {
        // User presets follow the factory ones in the index: with 40 factory presets, index 42 is
        // userPresets[2].
        const auto file = userPresets[index - factorySize];

        // The one bounded reader: size limit, no document types or entities.
        const auto xml = torva::presets::readPresetXml (file);

        // Leaving before applySnapshot keeps the current settings, preset index and name when the
        // file cannot be used.
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetType.toString()))
            return false;

        torva::overlayPresetAttributes (snapshot, *xml);

        name = file.getFileNameWithoutExtension();
    }

    applySnapshot (snapshot);

    currentPreset = index;
    presetName.set (name);
    presetChanged.sendChangeMessage();

    torva::presets::addRecentPreset (index >= factorySize, name);
    return true;
}

void TorvaProcessor::applySnapshot (const juce::ValueTree& snapshot)
{
    // Lives until the function returns, so it encloses all the parameter writes below.
    const ScopedUndoStep step (*this);

    applyStoredValues ([&snapshot] (const juce::String& id) -> std::optional<juce::var>
                       {
                           if (const auto* stored = snapshot.getPropertyPointer (id))
                               return *stored;

                           return std::nullopt;
                       },
                       StoredValueWrite::gestures);
}

// Shared by snapshots and state restore, which differ in lookup and write mode. A parameter with
// no stored value, or none that converts to a plain value, is left as it is.
void TorvaProcessor::applyStoredValues (const StoredValueLookup& storedValueOf, StoredValueWrite write)
{
    for (auto* ranged : torva::model::rangedParameters (getParameters()))
    {
        const auto stored = storedValueOf (ranged->paramID);

        if (! stored.has_value())
            continue;

        const auto plain = torva::snapshotPlainValue (*ranged, *stored);

        if (! plain.has_value())
            continue;

        if (write == StoredValueWrite::gestures)
        {
            torva::model::writePlainAsGesture (*ranged, *plain);
            continue;
        }

        const auto target = ranged->convertTo0to1 (*plain);

        // Compared in the 0 to 1 range, so the host is not notified of rounding differences: 0.5
        // against 0.5000005 is skipped, 0.5 against 0.50001 is written.
        if (std::abs (ranged->getValue() - target) > 1.0e-6f)
            ranged->setValueNotifyingHost (target);
    }

    // The stored values bring their own unit-2 values and dual-unit choice:
    // the timer must neither take the dual unit for a fresh switch by the
    // user nor copy unit 1 over the loaded unit-2 values.
    unit2Seeded.store (raw[torva::params::position (torva::ids::unitLink)].load() <= 0.5f);
    // The choice is held as a float, so it is rounded: 0.9999 gives 1, where a plain cast would
    // give 0.
    lastDualUnit = juce::roundToInt (raw[torva::params::position (torva::ids::dualUnit)].load());
}
