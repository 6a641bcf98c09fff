// The saved state: every parameter, the per-instance choices, the controller
// map, the unit slots and the preset name, as XML in the framework's binary
// wrapping. The reader trusts nothing it is given.

#include "processor/PluginProcessor.h"

#include "model/FactoryPresets.h"
#include "model/Log.h"
#include "model/ParameterChoices.h"
#include "model/UnitSerials.h"
#include "model/ParameterIds.h"
#include "model/RangedParameters.h"
#include "model/UserPresetsReader.h"
#include "processor/MessageThread.h"
#include "processor/SnapshotValues.h"
#include "processor/StateIdentifiers.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int currentStateVersion = 3;
constexpr int numSlots = 4;
// A state holding the hidden worn serial is read as the worn unit it is
// shown as.
constexpr int legacySerial = torva::serials::hiddenWornSerial;
constexpr int legacySerialReplacement = torva::serials::shownSerial (legacySerial);

const juce::Identifier paramType { "PARAM" };
const juce::Identifier paramIdProp { "id" };
const juce::Identifier paramValueProp { "value" };

/** Larger blocks are refused unread: no saved state of this system comes
    near it, and parsing one would stall the caller. */
constexpr int maxStateBytes = 16 * 1024 * 1024;

/** The framework's tag in front of the XML text of a binary state. */
constexpr juce::uint32 xmlStateMagic = 0x21324356;

/** The XML of a binary state, read as the framework's own reader does but
    through the bounded parser: no document type, no entity declaration and
    no runaway nesting reach the framework's XML parser, which would follow
    or recurse into them. Null for anything that is not such a state. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxStateBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlStateMagic)
        return nullptr;

    const auto storedLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength == 0)
        return nullptr;

    const auto length = static_cast<int> (juce::jmin (static_cast<juce::uint32> (sizeInBytes - 8), storedLength));

    // The framework decodes malformed UTF-8 past the end of its buffer while
    // parsing, so text that is not UTF-8 is refused before it is decoded.
    if (! juce::CharPointer_UTF8::isValidString (bytes + 8, length))
        return nullptr;

    return torva::presets::parseBoundedXml (juce::String::fromUTF8 (bytes + 8, length));
}

juce::ValueTree paramChild (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType (paramType) && child[paramIdProp].toString() == id)
            return child;

    return {};
}

bool boolProperty (const juce::ValueTree& tree, const juce::Identifier& id, bool fallback)
{
    if (! tree.hasProperty (id))
        return fallback;

    const auto value = torva::finiteNumber (tree[id]);
    return value.has_value() ? *value != 0.0 : fallback;
}

/** XML text may name an attribute twice; the tree's readers see the first
    value while the XML writer keeps the last, so such a state would change
    when written and read again. Only the first of each name is kept, in
    every node of the tree. */
void dropRepeatedProperties (juce::ValueTree& node)
{
    juce::NamedValueSet firsts;
    bool repeated = false;

    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);

        if (firsts.contains (name))
            repeated = true;
        else
            firsts.set (name, node.getProperty (name));
    }

    if (repeated)
    {
        node.removeAllProperties (nullptr);

        for (const auto& property : firsts)
            node.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : node)
        dropRepeatedProperties (child);
}

/** Leaves one child per parameter: the framework's parameter state takes any
    child whose "id" names a parameter, whatever its type, and the last of
    several, while this reader and the writer look for "PARAM" children. A
    child of another type naming a parameter is dropped, and of several
    "PARAM" children for one parameter only the last, the one the framework
    would use, stays. */
void keepOneChildPerParameter (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringArray parameterIds;

    for (auto* ranged : torva::model::rangedParameters (parameters))
        parameterIds.add (ranged->paramID);

    juce::StringArray seen;

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        const auto id = child[paramIdProp].toString();

        if (! parameterIds.contains (id))
            continue;

        if (! child.hasType (paramType) || seen.contains (id))
            tree.removeChild (i, nullptr);
        else
            seen.add (id);
    }
}

/** Finite numbers only: a parameter keeps its current value for a "value"
    that is not a finite number, a value outside the parameter's range is
    limited to it, and a text with more than a number in it is replaced by
    the number it reads as, before the framework's parameter state reads
    them. */
void sanitiseParameterValues (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* ranged : torva::model::rangedParameters (parameters))
    {
        for (auto child : tree)
        {
            if (! child.hasType (paramType) || child[paramIdProp].toString() != ranged->paramID
                || ! child.hasProperty (paramValueProp))
                continue;

            const auto value = torva::finiteNumber (child[paramValueProp]);
            const auto& range = ranged->getNormalisableRange();

            if (! value.has_value())
                child.setProperty (paramValueProp, static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())), nullptr);
            else if (*value < static_cast<double> (range.start) || *value > static_cast<double> (range.end)
                     || ! torva::isCleanNumber (child[paramValueProp]))
                child.setProperty (paramValueProp,
                                   juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), *value),
                                   nullptr);
        }
    }
}

/** Gives every parameter the state does not name a child holding its
    current value. The framework's parameter state would otherwise recreate
    the missing children at the parameters' defaults, through the undo
    history, so a state written before a parameter existed, or by a host
    that kept only some of them, would silently reset the others. */
void keepCurrentValuesOfUnnamedParameters (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* ranged : torva::model::rangedParameters (parameters))
    {
        auto child = paramChild (tree, ranged->paramID);
        const auto current = static_cast<double> (ranged->convertFrom0to1 (ranged->getValue()));

        if (! child.isValid())
        {
            juce::ValueTree added { paramType };
            added.setProperty (paramIdProp, ranged->paramID, nullptr);
            added.setProperty (paramValueProp, current, nullptr);
            tree.appendChild (added, nullptr);
        }
        else if (! child.hasProperty (paramValueProp))
        {
            child.setProperty (paramValueProp, current, nullptr);
        }
    }
}

/** The parameter state's tree as a host thread may build it. Copying the
    live parameter state would flush it into its tree through the undo
    history, which belongs to the message thread; instead the tree starts as
    the last restored one (its extra properties and foreign children
    included) and gains a child for each parameter it lacks. The values are
    set by the caller. */
juce::ValueTree parameterTreeOffMessageThread (TorvaProcessor& processor, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::ValueTree tree;

    {
        const juce::ScopedLock lock (processor.slotLock);
        tree = processor.restoredState.isValid() ? processor.restoredState.createCopy() : juce::ValueTree (stateType);
    }

    // Missing children are added in the order the parameter state adds them
    // (by id), so both threads write the same bytes.
    juce::StringArray missing;

    for (auto* ranged : torva::model::rangedParameters (parameters))
        if (! paramChild (tree, ranged->paramID).isValid())
            missing.add (ranged->paramID);

    std::sort (missing.begin(), missing.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : missing)
    {
        juce::ValueTree child { paramType };
        child.setProperty (paramIdProp, id, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void migrate (juce::ValueTree& tree, int version)
{
    auto serial = paramChild (tree, torva::ids::unitSerial);

    if (serial.isValid())
    {
        const auto value = serial.hasProperty (paramValueProp) ? torva::finiteNumber (serial[paramValueProp])
                                                               : std::optional<double> (412.0);

        if (value.has_value() && juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, *value)) == legacySerial)
            serial.setProperty (paramValueProp, legacySerialReplacement, nullptr);
    }

    if (torva::clampedInt (tree[instanceSerialProp], -1, 1000000, 0) == legacySerial)
        tree.setProperty (instanceSerialProp, legacySerialReplacement, nullptr);

    if (version <= 2 && ! paramChild (tree, torva::ids::scHpf2).isValid())
    {
        const auto scHpf = paramChild (tree, torva::ids::scHpf);
        const auto value = scHpf.isValid() && scHpf.hasProperty (paramValueProp) ? scHpf[paramValueProp] : juce::var (0.0);

        juce::ValueTree added { paramType };
        added.setProperty (paramIdProp, torva::ids::scHpf2, nullptr);
        added.setProperty (paramValueProp, value, nullptr);
        tree.appendChild (added, nullptr);
    }

    if (version <= 1 && ! paramChild (tree, torva::ids::headroomAuto).isValid())
    {
        juce::ValueTree added { paramType };
        added.setProperty (paramIdProp, torva::ids::headroomAuto, nullptr);
        added.setProperty (paramValueProp, 0.0, nullptr);
        tree.appendChild (added, nullptr);
    }
}

/** The tree of a saved state made ready to restore: repeated properties
    dropped, migrated from its version, one child per parameter, every value
    usable, and the parameters it does not name at their current values. */
juce::ValueTree restorableTree (const juce::XmlElement& xml, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    auto tree = juce::ValueTree::fromXml (xml);
    dropRepeatedProperties (tree);
    const auto version = tree.hasProperty (stateVersionProp)
                             ? torva::clampedInt (tree[stateVersionProp], -1000000, 1000000, 1)
                             : 1;

    migrate (tree, version);
    keepOneChildPerParameter (tree, parameters);
    sanitiseParameterValues (tree, parameters);
    keepCurrentValuesOfUnnamedParameters (tree, parameters);
    return tree;
}
} // namespace

//==============================================================================
void TorvaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto parameters = getParameters();
    auto tree = torva::isOnMessageThread() ? apvts.copyState() : parameterTreeOffMessageThread (*this, parameters);

    {
        const juce::ScopedLock lock (slotLock);

        for (auto* ranged : torva::model::rangedParameters (parameters))
        {
            auto child = paramChild (tree, ranged->paramID);

            if (! child.isValid())
                continue;

            // A parameter that has not moved since the restore is written with
            // the very value the restored state held, so that reading and
            // writing again loses no digits.
            const auto normalised = ranged->getValue();
            const auto restored = paramChild (restoredState, ranged->paramID);
            const auto* stored = restored.isValid() ? restored.getPropertyPointer (paramValueProp) : nullptr;

            if (stored != nullptr && torva::storedValueMatches (*ranged, *stored, normalised))
                child.setProperty (paramValueProp, *stored, nullptr);
            else
                child.setProperty (paramValueProp, static_cast<double> (ranged->convertFrom0to1 (normalised)), nullptr);
        }
    }

    tree.setProperty (stateVersionProp, currentStateVersion, nullptr);
    tree.setProperty (vuCalibrationProp, vuCalibration.load(), nullptr);
    tree.setProperty (meterModeProp, meterMode[0].load(), nullptr);
    tree.setProperty (meterMode2Prop, meterMode[1].load(), nullptr);
    tree.setProperty (levelMatchProp, levelMatchAB.load(), nullptr);
    tree.setProperty (outputSafetyProp, outputSafety.load(), nullptr);
    tree.setProperty (instanceSerialProp, instanceSerial.load(), nullptr);
    tree.setProperty (unitChosenProp, unitChosen.load(), nullptr);
    tree.setProperty (tooltipsProp, tooltipsOn.load(), nullptr);
    tree.setProperty (voicingProp, voicing.load(), nullptr);

    if (const auto oldMidi = tree.getChildWithName (midiType); oldMidi.isValid())
        tree.removeChild (oldMidi, nullptr);

    juce::ValueTree midi { midiType };

    for (const auto& [number, id] : getMidiMappings())
    {
        juce::ValueTree cc { ccType };
        cc.setProperty (ccNumberProp, number, nullptr);
        cc.setProperty (ccParamProp, id, nullptr);
        midi.appendChild (cc, nullptr);
    }

    tree.appendChild (midi, nullptr);

    tree.setProperty (uiScaleProp, static_cast<double> (uiScale.load()), nullptr);
    tree.setProperty (advancedOpenProp, advancedOpen.load(), nullptr);
    tree.setProperty (presetNameProp, presetName.get(), nullptr);

    juce::ValueTree slotsTree { slotsType };

    {
        const juce::ScopedLock lock (slotLock);
        const auto active = juce::jlimit (0, numSlots - 1, activeSlot.load());
        auto& activeTree = slots[static_cast<size_t> (active)];
        activeTree = snapshotParameters (activeTree);

        slotsTree.setProperty (activeSlotProp, active, nullptr);

        for (int i = 0; i < numSlots; ++i)
        {
            const auto& slot = slots[static_cast<size_t> (i)];

            if (! slot.isValid())
                continue;

            auto copy = slot.createCopy();
            copy.setProperty (indexProp, i, nullptr);
            copy.setProperty (trimProp, static_cast<double> (slotTrimDb[static_cast<size_t> (i)].load()), nullptr);
            slotsTree.appendChild (copy, nullptr);
        }
    }

    if (const auto oldSlots = tree.getChildWithName (slotsType); oldSlots.isValid())
        tree.removeChild (oldSlots, nullptr);

    tree.appendChild (slotsTree, nullptr);

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

//==============================================================================
void TorvaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A program load already under way finishes first; one still queued is dropped.
    const juce::ScopedLock programGuard (programLock);
    cancelPendingUpdate();
    pendingProgram.store (-1);

    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
    {
        torva::support::log ("state: could not read a saved state (" + juce::String (sizeInBytes)
                             + " bytes): kept the current settings");
        return;
    }

    torva::support::log ("state: restored (" + juce::String (sizeInBytes) + " bytes, state version "
                         + xml->getStringAttribute (stateVersionProp, "1") + ")");

    const auto parameters = getParameters();
    auto tree = restorableTree (*xml, parameters);

    restoreInstanceChoices (tree);
    restoreControllerMap (tree);
    restoreViewChoices (tree);
    restorePresetName (tree);
    restoreSlots (tree, parameters);

    {
        // See stateTreeLock: a gesture ending meanwhile leaves the tree alone.
        const juce::ScopedLock treeGuard (stateTreeLock);
        apvts.replaceState (tree);
    }

    applyStoredValues ([&tree] (const juce::String& id) -> std::optional<juce::var>
                       {
                           const auto child = paramChild (tree, id);

                           if (! child.isValid() || ! child.hasProperty (paramValueProp))
                               return std::nullopt;

                           return child[paramValueProp];
                       },
                       StoredValueWrite::restore);

    if (torva::isOnMessageThread())
    {
        flushParametersForUndo();
        undoManager.clearUndoHistory();
    }

    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}.withProgramChanged (true));
}

void TorvaProcessor::restoreInstanceChoices (const juce::ValueTree& tree)
{
    vuCalibration.store (torva::clampedInt (tree[vuCalibrationProp], 0, 4, 0));
    constexpr auto firstMode = torva::choices::indexOf (torva::choices::MeterMode::gainReduction);
    constexpr auto lastMode = torva::choices::indexOf (torva::choices::MeterMode::off);
    meterMode[0].store (torva::clampedInt (tree[meterModeProp], firstMode, lastMode, firstMode));
    meterMode[1].store (torva::clampedInt (tree[meterMode2Prop], firstMode, lastMode, firstMode));
    levelMatchAB.store (boolProperty (tree, levelMatchProp, false));
    outputSafety.store (boolProperty (tree, outputSafetyProp, false));

    // The serial names the emulated unit; one outside the unit range would be
    // no unit at all.
    if (tree.hasProperty (instanceSerialProp))
        if (const auto serial = torva::finiteNumber (tree[instanceSerialProp]))
            instanceSerial.store (juce::roundToInt (juce::jlimit (1.0, 9999.0, *serial)));

    unitChosen.store (boolProperty (tree, unitChosenProp, true));
    tooltipsOn.store (boolProperty (tree, tooltipsProp, true));
    voicing.store (torva::clampedInt (tree[voicingProp], torva::dsp::voicing::first, torva::dsp::voicing::latest,
                                      torva::dsp::voicing::first));
}

void TorvaProcessor::restoreControllerMap (juce::ValueTree& tree)
{
    for (auto& entry : ccParam)
        entry.store (-1);

    if (auto midi = tree.getChildWithName (midiType); midi.isValid())
    {
        for (const auto& cc : midi)
        {
            // Controller numbers outside the map bind nothing.
            const auto number = torva::clampedInt (cc[ccNumberProp], -1, 128, -1);

            if (number < 0 || number > 127)
                continue;

            ccParam[static_cast<size_t> (number)].store (parameterPosition (cc[ccParamProp].toString()));
        }

        tree.removeChild (midi, nullptr);
    }

    midiChanged.sendChangeMessage();
}

void TorvaProcessor::restoreViewChoices (const juce::ValueTree& tree)
{
    if (tree.hasProperty (uiScaleProp))
    {
        const auto scale = torva::finiteNumber (tree[uiScaleProp]);
        uiScale.store (scale.has_value() ? static_cast<float> (juce::jlimit (0.75, 2.0, *scale)) : 1.0f);
    }
    else
    {
        uiScale.store (1.0f);
    }

    advancedOpen.store (boolProperty (tree, advancedOpenProp, false));
}

void TorvaProcessor::restorePresetName (juce::ValueTree& tree)
{
    const auto name = tree.hasProperty (presetNameProp) ? tree[presetNameProp].toString() : juce::String ("Default");
    const auto& factory = torva::presets::factory();
    int preset = -1;

    for (size_t i = 0; i < factory.size(); ++i)
    {
        if (factory[i].name == name)
        {
            preset = static_cast<int> (i);
            break;
        }
    }

    if (preset < 0)
    {
        for (int i = 0; i < userPresets.size(); ++i)
        {
            if (userPresets.getReference (i).getFileNameWithoutExtension() == name)
            {
                preset = static_cast<int> (factory.size()) + i;
                break;
            }
        }
    }

    currentPreset = preset;
    presetName.set (name);
    tree.removeProperty (presetNameProp, nullptr);
}

void TorvaProcessor::restoreSlots (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // The slots are taken out of the tree before they are installed, and the
    // rest of the tree becomes the exact-value reference with them.
    std::array<juce::ValueTree, numSlots> restoredSlots;
    std::array<float, numSlots> restoredTrims {};
    auto restoredActive = activeSlot.load();

    if (auto slotsTree = tree.getChildWithName (slotsType); slotsTree.isValid())
    {
        restoredActive = torva::clampedInt (slotsTree[activeSlotProp], 0, numSlots - 1, 0);

        for (const auto& child : slotsTree)
        {
            const auto index = static_cast<size_t> (torva::clampedInt (child[indexProp], 0, numSlots - 1, 0));

            // Any finite trim is kept as read: the engine limits the trim it
            // applies. One that is not finite is dropped.
            const auto trim = child.hasProperty (trimProp) ? torva::finiteNumber (child[trimProp]) : std::optional<double> (0.0);
            restoredTrims[index] = trim.has_value()
                                       ? static_cast<float> (juce::jlimit (-1.0e30, 1.0e30, *trim))
                                       : 0.0f;

            auto slot = child.createCopy();
            slot.removeProperty (indexProp, nullptr);
            slot.removeProperty (trimProp, nullptr);
            torva::sanitiseSnapshot (slot, parameters);
            restoredSlots[index] = slot;
        }

        tree.removeChild (slotsTree, nullptr);
    }

    // A host may save the state on its own thread while this runs: the slots,
    // trims and the exact-value reference change together.
    const juce::ScopedLock lock (slotLock);

    for (size_t i = 0; i < numSlots; ++i)
    {
        slots[i] = restoredSlots[i];
        slotTrimDb[i].store (restoredTrims[i]);
    }

    activeSlot.store (restoredActive);
    restoredState = tree.createCopy();
}
