// The processor object: buses, parameter state, undo history, the cached raw
// values and the small framework overrides.

#include "processor/PluginProcessor.h"

#include "model/Log.h"
#include "model/Parameters.h"
#include "model/UserPresets.h"
#include "processor/MessageThread.h"
#include "processor/StateIdentifiers.h"

TorvaProcessor::TorvaProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, &undoManager, stateType, torva::createParameterLayout())
{
    // The layout is built from the same rows, so every row has its value.
    for (std::size_t i = 0; i < torva::params::count; ++i)
        raw.values[i] = apvts.getRawParameterValue (torva::params::rows[i].id);

    for (auto& entry : ccParam)
        entry.store (-1);

    refreshUserPresets();
    addListener (this);
    startTicker();

    if (torva::isOnMessageThread())
        timerThread.store (juce::Thread::getCurrentThreadId());

    if (isNewInstanceRandom())
        instanceSerial.store (2 + juce::Random::getSystemRandom().nextInt (9998));
    else
        instanceSerial.store (412);
}

TorvaProcessor::~TorvaProcessor()
{
    stopTicker();

    // In a plug-in format the message thread is the plug-in's own (or the
    // host's, attached only while an editor is open): a host that deletes
    // the processor on one of its threads would otherwise free the parameter
    // state under its timer. Elsewhere the message thread is the
    // application's, which may be waiting for the deleting thread.
    const auto pluginFormat = wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2;

    if (pluginFormat && ! torva::isOnMessageThread() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        messageThreadHold.acquire();
}

const juce::String TorvaProcessor::getName() const
{
    return "TORVA-52";
}

void TorvaProcessor::releaseResources() {}

double TorvaProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TorvaProcessor::acceptsMidi() const
{
    return true;
}

bool TorvaProcessor::producesMidi() const
{
    return false;
}

bool TorvaProcessor::isMidiEffect() const
{
    return false;
}

bool TorvaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != mono && mainOut != stereo)
        return false;

    const auto mainIn = layouts.getMainInputChannelSet();
    if (mainIn != mainOut && ! (mainIn == mono && mainOut == stereo))
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (! sidechain.isDisabled() && sidechain != mono && sidechain != stereo)
            return false;
    }

    return true;
}

void TorvaProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // Any thread, after the parameter stored its raw value: the release
    // order makes that value visible to the block that sees the new count.
    parameterChanges.fetch_add (1, std::memory_order_release);

    // The timer's rules (unit link, stereo split) follow every change.
    timerWorkArrives();
}

void TorvaProcessor::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) {}

void TorvaProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    // A host may end gestures on its own thread; the undo history belongs to
    // the message thread, so those are ignored. The thread is tested first
    // because applyingBatch is a message-thread member.
    if (! torva::isOnMessageThread())
        return;

    if (applyingBatch)
        return;

    // A restore on a host thread is replacing the tree right now and clears
    // the undo history when it is done: there is no step left to close.
    const juce::ScopedTryLock treeGuard (stateTreeLock);

    if (! treeGuard.isLocked())
        return;

    // A lane choice that splits the lanes joins this gesture's undo step.
    updateStereoSplitInGesture (parameterIndex);

    // Writing the values into the state tree now puts this gesture's changes
    // into the open transaction; beginning the next one closes it.
    flushParametersForUndo();
    undoManager.beginNewTransaction();
}

TorvaProcessor::ScopedUndoStep::ScopedUndoStep (TorvaProcessor& p)
    : processor (p), onMessageThread (torva::isOnMessageThread()), previousBatch (p.applyingBatch)
{
    closeOpenStep();
    processor.applyingBatch = true;
}

TorvaProcessor::ScopedUndoStep::~ScopedUndoStep()
{
    processor.applyingBatch = previousBatch;
    closeOpenStep();
}

void TorvaProcessor::ScopedUndoStep::closeOpenStep()
{
    if (! onMessageThread)
        return;

    // Writing the values into the state tree puts the changes so far into
    // the open transaction; beginning the next one closes it.
    processor.flushParametersForUndo();
    processor.undoManager.beginNewTransaction();
}

bool TorvaProcessor::flushParametersForUndo()
{
    const juce::ScopedTryLock treeGuard (stateTreeLock);

    if (! treeGuard.isLocked())
        return false;

    static const juce::Identifier idProp { "id" };
    static const juce::Identifier valueProp { "value" };

    for (auto child : apvts.state)
    {
        const auto* current = apvts.getRawParameterValue (child[idProp].toString());

        if (current == nullptr)
            continue;

        // The very float the state's own flush would write, so that its later
        // flush finds nothing to change and the parameter hears no echo.
        const auto value = current->load();
        const auto* stored = child.getPropertyPointer (valueProp);

        if (stored == nullptr || static_cast<float> (*stored) != value)
            child.setProperty (valueProp, value, &undoManager);
    }

    return true;
}

void TorvaProcessor::refreshUserPresets()
{
    userPresets = torva::presets::userPresetFiles();
}

void TorvaProcessor::reportLatency (int samples)
{
    reportedLatency.store (samples);
    setLatencySamples (samples);
}

void TorvaProcessor::applyPendingLatency()
{
    const auto latency = pendingLatency.exchange (-1);
    if (latency < 0 || latency == getLatencySamples())
        return;

    reportLatency (latency);
    torva::support::log ("latency: " + juce::String (latency) + " samples");
}
