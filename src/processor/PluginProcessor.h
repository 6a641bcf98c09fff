#pragma once

#include "dsp/Engine.h"
#include "dsp/Voicing.h"
#include "model/ParameterChoices.h"
#include "model/ParameterTable.h"
#include "processor/DryRing.h"
#include "processor/MessageThreadHold.h"
#include "processor/SharedName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** The plug-in's processor: one per plug-in instance. It owns everything below
    the editor: the parameters and their undo history, the compressor engine,
    the dry ring and bypass state of the audio path, the MIDI controller map,
    the four unit slots, the user preset list, the current preset and the
    per-instance display and calibration choices.

    Threads: construction, destruction, the timer, the asynchronous update and
    every editor access run on the message thread; processBlock and
    processBlockBypassed (and what they call) run on the audio thread, take no
    lock and never allocate; prepareToPlay runs while no block is processed.
    Members shared between threads are atomics. */
class TorvaProcessor : public juce::AudioProcessor,
                       public juce::AsyncUpdater,
                       public juce::AudioProcessorListener
{
public:
    TorvaProcessor();
    ~TorvaProcessor() override;

    //==========================================================================
    // Framework overrides

    const juce::String getName() const override;

    /** Prepares the engine, the dry ring and the bypass fade, reports the
        latency to the host and writes two log lines. Allocates. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    /** One audio block, fading back in from a host bypass when one was
        active. Audio thread; no allocation, no lock. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** Host bypass: fades to the dry input delayed by the engine's latency.
        Audio thread; no allocation, no lock. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Any thread: off the message thread the load is deferred to it. */
    void setCurrentProgram (int program) override;
    const juce::String getProgramName (int program) override;
    void changeProgramName (int program, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The message-thread timer: every busyTimerIntervalMs while anything
        may be waiting for it; stopped once nothing has been for
        quietTicksBeforeSleep ticks, until something arrives (see
        paceTimer). */
    void timerCallback();

    /** Whether the timer runs, its interval in milliseconds, and how many
        ticks the framework's timer has delivered. */
    bool isTimerRunning() const noexcept;
    int getTimerInterval() const noexcept;
    std::uint64_t timerTicks() const noexcept;

    static constexpr int busyTimerIntervalMs = 33;
    static constexpr int quietTicksBeforeSleep = 30;

    /** Applies a program change requested off the message thread. */
    void handleAsyncUpdate() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override;

    /** Closes the undo step of a gesture; ignored off the message thread and
        while applyingBatch is set. */
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    //==========================================================================
    // Operations (message thread unless said otherwise)

    /** The engine's settings record from the parameters and the per-instance
        members. Audio thread and prepareToPlay; reads only, no lock, no
        allocation. */
    torva::dsp::Engine::Settings readSettings() const noexcept;

    /** The settings that per-instance members, not parameters, decide, as
        the settings record takes them. */
    struct InstanceSettings
    {
        int unitSerial = 0;
        int voicing = 0;
        float trimDb = 0.0f;
        bool unit2Seeded = false;

        bool operator== (const InstanceSettings&) const = default;
    };

    /** The per-instance part of readSettings: a few atomics, cheap enough to
        compare every block. Any thread; no lock, no allocation. */
    InstanceSettings readInstanceSettings() const noexcept;

    void loadDefaultPreset();
    /** Combined preset index: factory presets first, then userPresets.
        Returns false, changing nothing, for an index outside the list and for
        a user preset file that the preset reader refuses or that is not a
        preset; callers that act for the user report it. */
    bool loadPreset (int index);
    juce::ValueTree defaultMusicalSnapshot() const;
    /** Sets every parameter the tree names, as one undo step. */
    void applySnapshot (const juce::ValueTree& snapshot);

    void updateStereoSplit();
    void equaliseStereoSides (int previousEdit);

    /** Called by the gesture end before it closes the undo step: when the
        gesture was on "stereoEdit", the stereo split rule runs inside it, so
        that its changes join that gesture's undo step. */
    void updateStereoSplitInGesture (int parameterIndex);

    std::vector<std::pair<int, juce::String>> getMidiMappings() const;
    juce::String getMidiLearnParam() const;
    int getMidiCcFor (const juce::String& parameterId) const;
    /** Ignores a first controller outside 0..120 (the template would not
        fit below controller 128). */
    void loadMidiTemplate (int firstController);

    /** Position in getParameters() of the ranged parameter with this id;
        -1 when none has it. */
    int parameterPosition (const juce::String& parameterId) const;

    juce::String getSystemInfo() const;

    /** The wrapper the processor runs in: "Standalone", "VST3", "LV2", ...;
        "CLAP" for an undefined wrapper type. Any thread. */
    juce::String formatName() const;

    /** False only when "new-instance.txt" holds "0412" (white space trimmed). */
    static bool isNewInstanceRandom();
    /** Writes "random" or "0412" into "new-instance.txt"; failures are silent. */
    static void setNewInstanceRandom (bool random);

    juce::ValueTree snapshotParameters (const juce::ValueTree& base) const;
    /** A deep copy of a slot's tree (slot clamped to 0..3), taken under
        slotLock; any thread. */
    juce::ValueTree slotCopy (int slot) const;
    void selectSlot (int slot);
    void copySlot (int from, int to);
    bool saveUserPreset (const juce::String& name);

    /** userPresets becomes the user preset files in browser order. */
    void refreshUserPresets();

    //==========================================================================
    // Members

    /** VU reference offset in dB for each value of vuCalibration. */
    static constexpr std::array<float, 5> vuCalibrationOffsetsDb { 0.0f, 4.0f, 8.0f, 10.0f, 14.0f };

    /** The cached plain values the audio path and the timer read, one for
        each row of the parameter table, in its order: the audio thread never
        looks a parameter up by its id. */
    struct RawValues
    {
        std::array<std::atomic<float>*, torva::params::count> values {};

        /** The value of the row at this position (torva::params::position
            gives the position of an id). */
        std::atomic<float>& operator[] (std::size_t position) const noexcept { return *values[position]; }
    };

    /** Holds the message thread while a plug-in host deletes the processor
        on another thread: the parameter state's own timer ticks there and
        must not run into members being destroyed. The first member, so it
        is released after all the others. */
    torva::MessageThreadHold messageThreadHold;

    juce::ChangeBroadcaster presetChanged;
    juce::ChangeBroadcaster midiChanged;
    std::atomic<int> pendingProgram { -1 };
    juce::UndoManager undoManager { 1, 100 };
    bool applyingBatch = false;

    /** Makes the parameter changes of its lifetime one undo step of their
        own: on the message thread it closes the open step before and after
        them; on every thread it sets applyingBatch meanwhile, so that the
        gestures it completes do not close steps inside it. */
    class ScopedUndoStep
    {
    public:
        explicit ScopedUndoStep (TorvaProcessor&);
        ~ScopedUndoStep();

    private:
        void closeOpenStep();

        TorvaProcessor& processor;
        const bool onMessageThread;
        const bool previousBatch;

        JUCE_DECLARE_NON_COPYABLE (ScopedUndoStep)
    };
    juce::AudioProcessorValueTreeState apvts;

    std::atomic<int> vuCalibration { 0 };
    std::array<std::atomic<int>, 2> meterMode {};
    float preLearnInput = 0.0f;
    float preLearnOutput = 0.0f;
    float preLearnOutput2 = 0.0f;
    std::atomic<bool> levelMatchAB { false };
    std::atomic<bool> tooltipsOn { true };
    std::atomic<bool> outputSafety { false };
    std::atomic<float> peakLevel { 0.0f };
    std::atomic<int> instanceSerial { 412 };
    std::atomic<bool> unitChosen { false };
    std::atomic<int> voicing { torva::dsp::voicing::latest };
    std::array<std::atomic<int>, 128> ccParam {};
    std::array<std::atomic<float>, 128> ccValue {};
    std::array<std::atomic<bool>, 128> ccPending {};
    std::atomic<int> learnParam { -1 };
    std::atomic<bool> midiLearned { false };
    std::atomic<float> uiScale { 1.0f };
    std::atomic<bool> advancedOpen { false };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<float> grDb { 0.0f };
    std::atomic<bool> hostBypassed { false };
    std::atomic<int> pendingLatency { -1 };

    /** The latency last reported to the host. The framework's own value is a
        plain int that the timer writes on the message thread; the audio
        thread compares against this copy instead. */
    std::atomic<int> reportedLatency { 0 };

    torva::DryRing dryRing;

    /** Bypass crossfade position in samples, 0 processed to bypassLength
        fully bypassed; counted in whole samples so that a fade always takes
        exactly bypassLength samples and a reversal turns back from where it
        is. */
    int bypassPosition = 0;
    int bypassLength = 1;
    bool bypassPrimed = false;

    /** Moves on after every change of a parameter's value. Every writer
        (host automation in each wrapper, presets, slots, undo, the timer, a
        restored state) ends in the parameter's change callbacks, which store
        the raw value first; the audio thread reads the parameters again only
        when this moved. */
    std::atomic<std::uint32_t> parameterChanges { 0 };

    std::int64_t silentInputSamples = 0;
    std::int64_t silentOutputSamples = 0;
    bool resting = false;

    torva::dsp::Engine engine;
    RawValues raw;

    std::atomic<bool> unit2Seeded { false };
    std::atomic<int> lastDualUnit { 0 };
    std::array<juce::ValueTree, 4> slots;
    std::array<std::atomic<float>, 4> slotTrimDb {};
    std::atomic<int> activeSlot { 0 };
    juce::ValueTree restoredState;

    /** Guards slots and restoredState, which a host may read or replace
        through the saved state on its own thread while the message thread
        switches slots. Never taken on the audio thread. */
    juce::CriticalSection slotLock;

    /** Held while a restore replaces the parameter state's tree. A gesture end
        runs under the parameter's listener lock and the replacement notifies
        parameters under the state's own lock, so the gesture end only ever
        tries this lock and never takes the state's lock: the two cannot wait
        for each other. Never taken on the audio thread. */
    juce::CriticalSection stateTreeLock;

    /** Held by a restore from start to end and by a queued program change
        while it takes its request and loads it. A host may ask for a program
        and restore a state right after it on its own thread while the message
        thread is already loading the program: the restore then waits for that
        load and wins, as it would had the load come first. Never taken on the
        audio thread. */
    juce::CriticalSection programLock;

    /** Writes every parameter's current value into its node of the parameter
        state's tree, recorded by the undo manager: what the state's own flush
        does, but without its lock, so it is safe inside parameter callbacks.
        Returns false, writing nothing, while a restore on another thread holds
        stateTreeLock (that restore clears the undo history anyway). Message
        thread. */
    bool flushParametersForUndo();

    /** An automatic stereo split was undone: the split rule waits while the
        edit lane is still stereoSplitHeldEdit, so the next timer tick does
        not redo it. Message thread. */
    bool stereoSplitHeld = false;
    int stereoSplitHeldEdit = -1;
    juce::Array<juce::File> userPresets;
    int currentPreset = -1;
    torva::SharedName presetName { "Default" };
    float slotSwitchRefDb = -100.0f;
    double slotMatchDueMs = 0.0;

    //==========================================================================
    // Audio path pieces (audio thread)

    /** One block without bypass. */
    void processActive (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    /** processActive, crossfaded with the delayed dry input while the bypass
        position moves towards target (0 processed, 1 bypassed). */
    void processBypassFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target) noexcept;

    /** The bypass crossfade position as a fraction, 0 processed, 1 bypassed. */
    float bypassMix() const noexcept { return static_cast<float> (bypassPosition) / static_cast<float> (bypassLength); }

    //==========================================================================
    // Timer pieces (message thread)

    /** The timer's steps, in the order it runs them. */
    void applyCapturedControllers();
    void applyDualUnitLink (int dual);
    void applyInputLearnResult();
    void applyOutputLearnResult (int dual);
    void applySlotLoudnessMatch();

    /** Copies unit 1's values into unit 2's parameters once after unlinking. */
    void syncUnit2FromUnit1();

    /** Sets one parameter by id to a plain value (clamped to its range) with a
        complete gesture, unless it is already near-equal. */
    void setParameterPlain (const juce::String& parameterId, float plainValue);

    /** The parameter of an id the code names; every such id is in the
        layout, and an unknown one throws std::logic_error. */
    juce::RangedAudioParameter& parameterById (const juce::String& parameterId) const;

    /** The parameter's own current plain value (0 for an unknown id). The
        raw value the state keeps is not yet updated while a parameter
        notifies the listeners added after the state's own (the framework
        calls the newest first), so parameter callbacks read this instead. */
    float parameterPlain (const juce::String& parameterId) const;

    /** The item a choice parameter holds, read as parameterPlain reads. */
    template <typename Choice>
    Choice parameterChoice (const juce::String& parameterId) const
    {
        return torva::choices::fromPlain<Choice> (parameterPlain (parameterId));
    }

    /** Tells the host a latency and keeps reportedLatency in step. Message
        thread or prepareToPlay. */
    void reportLatency (int samples);

    /** Takes pendingLatency; when it holds a new latency, reports it to the
        host and logs it. Message thread (one step of the timer). */
    void applyPendingLatency();

    /** Tells the timer that something waits for it (a parameter moved, a
        controller value or a latency arrived) and wakes it if it sleeps.
        Any thread, the audio thread included: no lock, no allocation, and a
        system call only when it wakes a sleeping timer. */
    void noteTimerWork() noexcept;

    /** Puts the timer back to its busy interval at once. Message thread only
        (the framework's timer takes a lock). */
    void wakeTimer();

    /** noteTimerWork, and wakeTimer as well when called on the thread the
        timer runs on. Any thread; elsewhere it takes no lock (the
        framework's own message-thread test takes one). */
    void timerWorkArrives() noexcept;

    /** The timer's first step: writes parameter changes made since the last
        tick into the parameter state's tree, which writes only those made
        on the message thread by itself. Message thread. */
    void flushParameterTree();

    /** The timer's last step: keeps the busy interval while anything may be
        waiting for the timer and stops it after quietTicksBeforeSleep ticks
        with nothing. Message thread. */
    void paceTimer();

    /** Set by noteTimerWork, taken by paceTimer. */
    std::atomic<bool> timerWorkArrived { false };
    std::atomic<int> quietTimerTicks { 0 };

    /** parameterChanges as the timer last wrote the parameters into the
        parameter state's tree. Message thread. */
    std::uint32_t flushedParameterChanges = 0;

    /** The thread the timer last ran on (the message thread), kept by every
        tick so that any thread can compare itself with it without a lock. */
    std::atomic<juce::Thread::ThreadID> timerThread { nullptr };

private:
    /** Number of audio channels of the main buses and the processing count,
        from the current layout. */
    struct ChannelCounts
    {
        int mainIn = 0;
        int mainOut = 0;
        int processing = 0;
        int sidechain = 0; // 0 when the sidechain is not active
    };
    ChannelCounts channelCounts() const noexcept;

    //==========================================================================
    // Saved-state restore pieces (message thread, or a host thread)

    /** How stored values reach the parameters. */
    enum class StoredValueWrite
    {
        /** One complete gesture each, skipped for a near-equal value: presets,
            unit slots and the default, each an undo step. */
        gestures,

        /** A plain host notification each, skipped within 1e-6 of the current
            normalised value: a restored state, whose undo history is cleared
            afterwards. */
        restore
    };

    /** The value a stored source (a snapshot, a saved state) holds for a
        parameter id, if it holds one. */
    using StoredValueLookup = std::function<std::optional<juce::var> (const juce::String& parameterId)>;

    /** Writes each parameter the lookup gives a usable value for (read as a
        snapshot value), then lets the timer take the dual-unit choice and
        the unit-2 values as loaded. */
    void applyStoredValues (const StoredValueLookup& storedValueOf, StoredValueWrite write);

    /** The steps of setStateInformation, in the order it runs them. Those
        taking the tree by reference take their part out of it. */
    void restoreInstanceChoices (const juce::ValueTree& tree);
    void restoreControllerMap (juce::ValueTree& tree);
    void restoreViewChoices (const juce::ValueTree& tree);
    void restorePresetName (juce::ValueTree& tree);
    void restoreSlots (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    //==========================================================================
    // Active audio path steps (audio thread; no allocation, no lock)

    /** A mono input feeds both sides of a stereo output; output channels
        without an input are cleared. */
    static void fixUpChannels (juce::AudioBuffer<float>& buffer, const ChannelCounts& counts) noexcept;

    /** The channels of the buffer that the dry ring keeps and fades to. */
    static int dryChannels (const ChannelCounts& counts, const juce::AudioBuffer<float>& buffer) noexcept;

    /** Counts silent input; returns whether the engine's rest probe was
        stored for this block. */
    bool noteInputSilence (bool inputSilent, int numSamples) noexcept;

    /** Asks the timer to report a changed latency, or withdraws the request. */
    void requestLatencyReport() noexcept;

    /** Wakes the timer while a LEARN phase is requested or running. */
    void noteLearnPhase() noexcept;

    /** While resting and the probe still holds, the engine skips the block
        and the meters read silence: returns true, the block is done. */
    bool restThroughBlock (int numSamples) noexcept;

    /** Counts silent output; rest begins when the probe stored for this
        block still holds. */
    void noteOutputSilence (const juce::AudioBuffer<float>& buffer, int channels, bool probeStored) noexcept;

    void captureMidi (const juce::MidiBuffer& midi) noexcept;
    void processFadeChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target) noexcept;
    void flushEngineUnits() noexcept;

    /** Gives the engine a new settings record when a parameter, a
        per-instance setting or the offline state changed since the last one,
        or when the engine holds part of the last one back. Audio thread. */
    void updateEngineSettings() noexcept;

    /** What the engine's settings were last read from (audio thread). */
    struct SettingsSource
    {
        std::uint32_t parameterChanges = 0;
        InstanceSettings instance;
        bool offline = false;
        bool valid = false; // false until the first block after a prepare

        bool operator== (const SettingsSource&) const = default;
    };
    SettingsSource settingsSource;

    /** The engine's latency as the dry path uses it: limited so that a fade
        chunk and the latency fit the ring together. */
    int dryLatency() const noexcept;

    /** Calls timerCallback every 33 ms on the message thread while it does
        not sleep. A host may delete the processor on its own thread while
        the message thread is about to tick: the ticker is detached first
        (after a tick under way) and deleted on the message thread. */
    class Ticker;
    std::shared_ptr<Ticker> ticker;
    void startTicker();
    void stopTicker();

    /** (Re)starts the ticker at intervalMs. Message thread. */
    void startTimer (int intervalMs);

    /** Stops the ticker until noteTimerWork or wakeTimer, unless work was
        noted meanwhile; false when it keeps running. Message thread. */
    bool sleepTimer();

    /** Wakes a sleeping ticker. Any thread (see noteTimerWork). */
    void wakeSleepingTimer() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaProcessor)
};
