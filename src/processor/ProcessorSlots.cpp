// Unit slots A to D and saving the current settings as a user preset file.

#include "processor/PluginProcessor.h"

#include "model/UserPresets.h"
#include "model/FactoryPresets.h"
#include "model/RangedParameters.h"
#include "processor/SnapshotValues.h"
#include "processor/StateIdentifiers.h"


namespace
{
constexpr int numSlots = 4;
constexpr double levelMatchDelayMs = 500.0;

int clampSlot (int slot)
{
    return juce::jlimit (0, numSlots - 1, slot);
}

} // namespace

juce::ValueTree TorvaProcessor::snapshotParameters (const juce::ValueTree& base) const
{
    juce::ValueTree result { slotType };

    for (auto* ranged : torva::model::rangedParameters (getParameters()))
    {
        const auto normalised = ranged->getValue();

        if (base.isValid())
        {
            // A stored value that still matches keeps its precision and type
            // (a restored state may hold more digits than a float, or text).
            const auto* stored = base.getPropertyPointer (ranged->paramID);

            if (stored != nullptr && torva::storedValueMatches (*ranged, *stored, normalised))
            {
                result.setProperty (ranged->paramID, *stored, nullptr);
                continue;
            }
        }

        result.setProperty (ranged->paramID, static_cast<double> (ranged->convertFrom0to1 (normalised)), nullptr);
    }

    return result;
}

void TorvaProcessor::selectSlot (int slot)
{
    const auto target = clampSlot (slot);
    bool targetWasUsed = false;

    {
        const juce::ScopedLock lock (slotLock);
        const auto leaving = clampSlot (activeSlot.load());

        if (target == leaving)
            return;

        slots[static_cast<size_t> (leaving)] = snapshotParameters ({});
        slotSwitchRefDb = engine.outputLevelDbfs.load();
        activeSlot.store (target);

        // A slot used for the first time starts as a copy of the current
        // settings, so nothing changes.
        targetWasUsed = slots[static_cast<size_t> (target)].isValid();

        if (! targetWasUsed)
            slots[static_cast<size_t> (target)] = snapshotParameters ({});
    }

    // Applied outside the lock: applying notifies the host and listeners,
    // which must not run while a state writer on another thread waits.
    if (targetWasUsed)
        applySnapshot (slotCopy (target));

    slotMatchDueMs = levelMatchAB.load() ? juce::Time::getMillisecondCounterHiRes() + levelMatchDelayMs : 0.0;

    if (slotMatchDueMs > 0.0)
        wakeTimer();
}

void TorvaProcessor::copySlot (int from, int to)
{
    const auto source = clampSlot (from);
    const auto target = clampSlot (to);
    bool targetIsActive = false;

    {
        const juce::ScopedLock lock (slotLock);
        const auto active = static_cast<size_t> (clampSlot (activeSlot.load()));
        slots[active] = snapshotParameters (slots[active]);

        const auto& sourceTree = slots[static_cast<size_t> (source)];
        slots[static_cast<size_t> (target)] = sourceTree.isValid() ? sourceTree.createCopy() : snapshotParameters ({});
        slotTrimDb[static_cast<size_t> (target)].store (slotTrimDb[static_cast<size_t> (source)].load());

        targetIsActive = clampSlot (activeSlot.load()) == target;
    }

    if (targetIsActive)
        applySnapshot (slotCopy (target));
}

juce::ValueTree TorvaProcessor::slotCopy (int slot) const
{
    const juce::ScopedLock lock (slotLock);
    return slots[static_cast<size_t> (clampSlot (slot))].createCopy();
}

bool TorvaProcessor::saveUserPreset (const juce::String& name)
{
    // Trimmed, legal, without a leading "~" or control characters, limited
    // in length and refused unless it lies directly in the preset folder.
    const auto file = torva::presets::userPresetFile (name);

    if (file == juce::File())
        return false;

    juce::XmlElement xml { presetType };
    const auto snapshot = snapshotParameters ({});

    for (int i = 0; i < snapshot.getNumProperties(); ++i)
    {
        const auto id = snapshot.getPropertyName (i);

        if (! torva::presets::isSessionParameter (id.toString()))
            xml.setAttribute (id, static_cast<double> (snapshot[id]));
    }

    // Creates the folder, and keeps the category, tags and description of a
    // preset saved over.
    if (! torva::presets::writePresetFile (file, xml))
        return false;

    refreshUserPresets();

    const auto position = userPresets.indexOf (file);
    currentPreset = position >= 0 ? static_cast<int> (torva::presets::factory().size()) + position : -1;
    presetName.set (file.getFileNameWithoutExtension());
    presetChanged.sendChangeMessage();
    return true;
}
