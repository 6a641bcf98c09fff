// The message-thread timer (its pace is in ProcessorTimerPace.cpp): turns
// what the audio thread and the engine leave in atomics into parameter
// changes, notifications, the host latency and log lines, and keeps the
// unit-2 and stereo-side invariants.

#include "processor/PluginProcessor.h"

#include "dsp/Calibration.h"
#include "model/Log.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "processor/MessageThread.h"
#include "processor/WakeAlarm.h"

#include <stdexcept>
#include <string_view>

namespace
{
namespace ids = torva::ids;
using torva::choices::DualUnit;
using torva::choices::indexOf;

constexpr float learnFloorDbfs = -80.0f;
constexpr float levelMatchFloorDbfs = -60.0f;
constexpr float maxSlotTrimDb = 12.0f;

using torva::params::position;

float plainOf (const std::atomic<float>& raw)
{
    return raw.load();
}
} // namespace

class TorvaProcessor::Ticker final : private juce::Timer,
                                     public std::enable_shared_from_this<Ticker>
{
public:
    explicit Ticker (TorvaProcessor& p) : processor (&p)
    {
        startTimer (busyTimerIntervalMs);
    }

    ~Ticker() override
    {
        stopTimer();
        alarm.reset();
    }

    /** Lets other threads wake the ticker once it sleeps. The alarm's callback
        holds the ticker only weakly: it may still be called once after the
        ticker is gone. Any thread. */
    void armAlarm()
    {
        alarm = std::make_unique<torva::WakeAlarm> ([weak = weak_from_this()]
        {
            if (auto self = weak.lock())
                self->restart (busyTimerIntervalMs);
        });
    }

    /** No tick reaches the processor after this returns; one under way on the
        message thread is waited for. Any thread. */
    void detach()
    {
        const juce::ScopedLock tick (tickLock);
        const juce::ScopedLock fields (fieldsLock);
        processor = nullptr;
        stopTimer();
    }

    /** Runs the timer at intervalMs from now, unless it already runs at that
        interval (a restart would postpone the next tick). Any thread but the
        audio thread. */
    void restart (int intervalMs)
    {
        const juce::ScopedLock fields (fieldsLock);
        asleep.store (false);

        if (processor != nullptr && (! juce::Timer::isTimerRunning() || juce::Timer::getTimerInterval() != intervalMs))
            startTimer (intervalMs);
    }

    /** Stops the timer until a wake, unless work arrived meanwhile: returns
        false, the timer still running, when workArrived is already set.
        Message thread, from a tick. */
    bool sleep (const std::atomic<bool>& workArrived)
    {
        if (alarm == nullptr || ! alarm->isArmed())
            return false;

        // Asleep first, then one more look: a thread that notes work after
        // this look sees the ticker asleep and sounds the alarm (see wake).
        asleep.store (true);

        if (workArrived.load())
        {
            asleep.store (false);
            return false;
        }

        const juce::ScopedLock fields (fieldsLock);
        stopTimer();
        return true;
    }

    /** Wakes a sleeping ticker: the alarm's callback restarts it on the
        message thread. Any thread, the audio thread included: no lock, no
        allocation, and a system call only on the first wake after a sleep. */
    void wake() noexcept
    {
        if (asleep.load() && asleep.exchange (false))
            alarm->sound();
    }

    int getTimerInterval() const
    {
        const juce::ScopedLock fields (fieldsLock);
        return juce::Timer::getTimerInterval();
    }

    bool isTimerRunning() const
    {
        const juce::ScopedLock fields (fieldsLock);
        return juce::Timer::isTimerRunning();
    }

    std::uint64_t deliveredTicks() const noexcept { return ticks.load(); }

private:
    void timerCallback() override
    {
        const juce::ScopedLock tick (tickLock);

        if (processor != nullptr)
        {
            ticks.fetch_add (1);
            processor->timerCallback();
        }
    }

    // Two locks, because a tick calls out while it runs: it writes parameters,
    // whose listeners lock the parameters, and a host thread that holds such a
    // lock may ask for the timer's fields. The tick lock is held for a whole
    // tick and only detach waits for it; the fields lock is held only around
    // the framework's timer fields and calls nothing of ours. processor is
    // written under both. Both are recursive: a tick restarts its own timer.
    juce::CriticalSection tickLock;
    juce::CriticalSection fieldsLock;
    TorvaProcessor* processor;
    std::unique_ptr<torva::WakeAlarm> alarm;
    std::atomic<bool> asleep { false };
    std::atomic<std::uint64_t> ticks { 0 };
};

void TorvaProcessor::startTicker()
{
    ticker = std::make_shared<Ticker> (*this);
    ticker->armAlarm();
}

void TorvaProcessor::stopTicker()
{
    if (ticker == nullptr)
        return;

    ticker->detach();

    // The message thread may already have picked the ticker for its next
    // call: it is deleted there, after that call.
    if (! torva::isOnMessageThread())
        juce::MessageManager::callAsync ([last = ticker] {});

    ticker.reset();
}

void TorvaProcessor::startTimer (int intervalMs)
{
    if (ticker != nullptr)
        ticker->restart (intervalMs);
}

bool TorvaProcessor::sleepTimer()
{
    return ticker != nullptr && ticker->sleep (timerWorkArrived);
}

void TorvaProcessor::wakeSleepingTimer() noexcept
{
    if (ticker != nullptr)
        ticker->wake();
}

bool TorvaProcessor::isTimerRunning() const noexcept
{
    return ticker != nullptr && ticker->isTimerRunning();
}

int TorvaProcessor::getTimerInterval() const noexcept
{
    return ticker != nullptr ? ticker->getTimerInterval() : 0;
}

std::uint64_t TorvaProcessor::timerTicks() const noexcept
{
    return ticker != nullptr ? ticker->deliveredTicks() : 0;
}

juce::RangedAudioParameter& TorvaProcessor::parameterById (const juce::String& parameterId) const
{
    // The ids are fixed in code; a missing one is a build fault that must
    // not turn into a null reference.
    if (auto* parameter = apvts.getParameter (parameterId))
        return *parameter;

    throw std::logic_error (("no parameter " + parameterId).toStdString());
}

float TorvaProcessor::parameterPlain (const juce::String& parameterId) const
{
    if (auto* parameter = apvts.getParameter (parameterId))
        return parameter->convertFrom0to1 (parameter->getValue());

    return 0.0f;
}

void TorvaProcessor::setParameterPlain (const juce::String& parameterId, float plainValue)
{
    auto* parameter = apvts.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    torva::model::writePlainAsGesture (*parameter, juce::jlimit (range.start, range.end, plainValue));
}

void TorvaProcessor::syncUnit2FromUnit1()
{
    // In series the second unit hears the first unit's output, which already
    // carries the output gain: its input is lowered by the same amount so
    // that it starts at the same drive.
    const auto inSeries = parameterChoice<DualUnit> (ids::dualUnit) == DualUnit::serial;
    const auto lowering = [this, inSeries] (std::string_view from)
    {
        if (inSeries && from == ids::inputLanes.main)
            return parameterPlain (ids::outputLanes.main);
        if (inSeries && from == ids::inputLanes.side)
            return parameterPlain (ids::outputLanes.side);
        return 0.0f;
    };

    for (const auto& [from, to] : ids::unit2Seeds)
        setParameterPlain (to, parameterPlain (from) - lowering (from));
}

void TorvaProcessor::timerCallback()
{
    flushParameterTree();
    applyCapturedControllers();
    applyPendingLatency();

    const auto dual = juce::roundToInt (parameterPlain (ids::dualUnit));
    applyDualUnitLink (dual);
    updateStereoSplit();
    applyInputLearnResult();
    applyOutputLearnResult (dual);
    applySlotLoudnessMatch();
    paceTimer();
}

void TorvaProcessor::applyCapturedControllers()
{
    // Captured controller values, as one batch without undo steps. The mark
    // is taken before the value, which the audio thread wrote first.
    const auto previousBatch = applyingBatch;
    applyingBatch = true;

    const auto& parameters = getParameters();

    for (size_t cc = 0; cc < ccPending.size(); ++cc)
    {
        if (! ccPending[cc].exchange (false))
            continue;

        const auto index = ccParam[cc].load();

        if (! juce::isPositiveAndBelow (index, parameters.size()))
            continue;

        const auto value = ccValue[cc].load();

        if (! std::isfinite (value))
            continue;

        auto* parameter = parameters[index];

        if (parameter != nullptr)
            torva::model::writeAsGesture (*parameter, value);
    }

    if (midiLearned.exchange (false))
        midiChanged.sendChangeMessage();

    applyingBatch = previousBatch;
}

void TorvaProcessor::applyDualUnitLink (int dual)
{
    // Turning the second unit on starts it unlinked; once unlinked, unit 2
    // is seeded from unit 1 a single time.
    if (lastDualUnit == indexOf (DualUnit::off) && dual != indexOf (DualUnit::off)
        && plainOf (raw[position (ids::unitLink)]) > 0.5f)
        setParameterPlain (ids::unitLink, 0.0f);

    lastDualUnit = dual;

    if (plainOf (raw[position (ids::unitLink)]) > 0.5f)
    {
        unit2Seeded.store (false);
    }
    else if (! unit2Seeded.load())
    {
        syncUnit2FromUnit1();
        unit2Seeded.store (true);
    }
}

void TorvaProcessor::applyInputLearnResult()
{
    if (! engine.inputLearnDone.exchange (false))
        return;

    const auto measured = engine.inputLearnDbfs.load();

    if (! std::isfinite (measured) || measured < learnFloorDbfs)
        return;

    const auto era = torva::choices::clampedIndex<torva::choices::Era> (plainOf (raw[position (ids::era)]));
    const auto target = plainOf (raw[position (ids::headroomAuto)]) > 0.5f
                            ? torva::cal::autoHeadroomDbfs[static_cast<size_t> (era)]
                            : plainOf (raw[position (ids::headroom)]);

    // The input whose gain brings the measured level to the target.
    const auto input = torva::cal::inputForGainDb (target - measured, era);
    setParameterPlain (ids::input, juce::jlimit (0.0f, 48.0f, input));

    if (plainOf (raw[position (ids::delta)]) < 0.5f && parameterPlain (ids::scListen) < 0.5f)
        engine.outputLearnRequest.store (true);
}

void TorvaProcessor::applyOutputLearnResult (int dual)
{
    if (! engine.outputLearnDone.exchange (false))
        return;

    const auto correction = engine.outputLearnDb.load();

    if (! std::isfinite (correction))
        return;

    const auto correct = [this, correction] (const char* id)
    {
        setParameterPlain (id, juce::jlimit (-24.0f, 24.0f, parameterPlain (id) + correction));
    };

    const auto linked = plainOf (raw[position (ids::unitLink)]) >= 0.5f;

    if (dual == indexOf (DualUnit::off) || linked)
    {
        correct (ids::output);
    }
    else if (dual == indexOf (DualUnit::serial))
    {
        correct (ids::output2);
    }
    else if (dual == indexOf (DualUnit::parallel))
    {
        correct (ids::output);
        correct (ids::output2);
    }
}

void TorvaProcessor::applySlotLoudnessMatch()
{
    // A slot switch asked for a match: once its settling time has passed,
    // the new slot's trim takes up the difference to the level before it.
    if (slotMatchDueMs <= 0.0 || juce::Time::getMillisecondCounterHiRes() < slotMatchDueMs)
        return;

    slotMatchDueMs = 0.0;
    const auto now = engine.outputLevelDbfs.load();

    if (std::isfinite (now) && slotSwitchRefDb >= levelMatchFloorDbfs && now >= levelMatchFloorDbfs)
    {
        auto& trim = slotTrimDb[static_cast<size_t> (juce::jlimit (0, 3, activeSlot.load()))];
        trim.store (juce::jlimit (-maxSlotTrimDb, maxSlotTrimDb, trim.load() + slotSwitchRefDb - now));
    }
}
