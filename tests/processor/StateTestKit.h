#pragma once

// Helpers for the tests of programs, presets, stereo mirroring, the timer,
// MIDI mapping, unit slots and the saved state.

#include "model/FactoryPresets.h"
#include "model/Log.h"
#include "model/Settings.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace torva::test
{
/** Starts each test with an empty home folder, no recent presets and no
    log, also when several tests share one process (as the thread-checking
    stage runs them). */
class FreshHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearHome();
        auto* settings = torva::settings::get();
        settings->removeValue ("recentPresets");
        settings->saveIfNeeded();
    }
};

inline juce::RangedAudioParameter& param (TorvaProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *parameter;
}

/** A host's change: no gesture, so no undo step of its own. */
inline void hostSet (TorvaProcessor& p, const juce::String& id, float plainValue)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

/** A control's change: one complete gesture, as the editor makes it. */
inline void gestureSet (TorvaProcessor& p, const juce::String& id, float plainValue)
{
    auto& parameter = param (p, id);
    p.undoManager.beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

inline float plainOf (TorvaProcessor& p, const juce::String& id)
{
    auto& parameter = param (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline int positionOf (TorvaProcessor& p, const juce::String& id)
{
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]); ranged != nullptr && ranged->paramID == id)
            return i;
    return -1;
}

/** Every parameter's normalised value, in host order. */
inline std::vector<float> allValues (TorvaProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

inline std::vector<juce::String> allIds (TorvaProcessor& p)
{
    std::vector<juce::String> ids;
    for (auto* parameter : p.getParameters())
        ids.push_back (dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID);
    return ids;
}

/** Moves every parameter away from its default to a value of its own. */
inline void moveEveryParameter (TorvaProcessor& p, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.getParameters())
    {
        // Through the range, so that switches and choices hold a legal value.
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        ranged.setValueNotifyingHost (ranged.convertTo0to1 (ranged.convertFrom0to1 (random.nextFloat())));
    }
}

/** The lines of the diagnostic log written so far. */
inline juce::StringArray logLines()
{
    juce::StringArray lines;
    lines.addLines (torva::support::logFolder().getChildFile ("torva.log").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

inline int countLinesContaining (const juce::String& text)
{
    int count = 0;
    for (const auto& line : logLines())
        if (line.contains (text))
            ++count;
    return count;
}

/** Counts the change messages a broadcaster delivers. */
struct ChangeCounter final : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers what is pending and returns the count so far. */
    int delivered()
    {
        broadcaster.dispatchPendingMessages();
        return count;
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

inline juce::MemoryBlock stateOf (TorvaProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** A state block in the framework's binary wrapping around the given text. */
inline juce::MemoryBlock wrapState (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    const auto utf8 = xmlText.toRawUTF8();
    const auto length = static_cast<int> (std::strlen (utf8));
    out.writeInt (length + 1);
    out.write (utf8, static_cast<size_t> (length));
    out.writeByte (0);
    out.flush();
    return block;
}

inline void restore (TorvaProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline std::unique_ptr<juce::XmlElement> stateXml (TorvaProcessor& p)
{
    const auto block = stateOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

inline int factoryCount()
{
    return static_cast<int> (torva::presets::factory().size());
}
} // namespace torva::test
