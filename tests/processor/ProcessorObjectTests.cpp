// The processor object: which bus layouts it takes, what a fresh instance
// holds, the undo rule for gestures, the unit serial drawn from the
// new-instance file, and the wrapper names.

#include "ProcessorTestKit.h"
#include "model/ParameterChoices.h"
#include "model/UserPresets.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace torva::test;

namespace
{
using Set = juce::AudioChannelSet;

juce::File newInstanceFile()
{
    return torva::presets::userDirectory().getParentDirectory().getChildFile ("new-instance.txt");
}
} // namespace

TEST (ProcessorObject, acceptsMonoOrStereoMainBusesAndAnOptionalMonoOrStereoSidechain)
{
    struct Case
    {
        const char* name;
        Set in, out, sidechain;
        bool accepted;
    };
    const Case cases[] {
        { "mono in, mono out", Set::mono(), Set::mono(), Set::disabled(), true },
        { "stereo in, stereo out", Set::stereo(), Set::stereo(), Set::disabled(), true },
        { "mono in, stereo out", Set::mono(), Set::stereo(), Set::disabled(), true },
        { "stereo in, mono out", Set::stereo(), Set::mono(), Set::disabled(), false },
        { "stereo with mono sidechain", Set::stereo(), Set::stereo(), Set::mono(), true },
        { "stereo with stereo sidechain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "stereo with 5.1 sidechain", Set::stereo(), Set::stereo(), Set::create5point1(), false },
        { "disabled main input", Set::disabled(), Set::stereo(), Set::disabled(), false },
        { "disabled main output", Set::stereo(), Set::disabled(), Set::disabled(), false },
        { "5.1 main buses", Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { "LCR main buses", Set::createLCR(), Set::createLCR(), Set::disabled(), false },
    };

    TorvaProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layoutOf (c.in, c.out, c.sidechain)), c.accepted) << c.name;
}

TEST (ProcessorObject, aFreshInstanceStartsWithTheDocumentedState)
{
    TorvaProcessor p;

    EXPECT_EQ (p.getName(), "TORVA-52");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    EXPECT_EQ (p.getBusCount (true), 2);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getChannelCountOfBus (true, 0), 2);
    EXPECT_EQ (p.getChannelCountOfBus (false, 0), 2);
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());

    EXPECT_EQ (p.apvts.state.getType().toString(), "TORVA");
    EXPECT_EQ (p.getParameters().size(), 68);

    for (int cc = 0; cc < 128; ++cc)
    {
        EXPECT_EQ (p.ccParam[static_cast<size_t> (cc)].load(), -1) << cc;
        EXPECT_FALSE (p.ccPending[static_cast<size_t> (cc)].load()) << cc;
    }

    EXPECT_EQ (p.learnParam.load(), -1);
    EXPECT_EQ (p.pendingLatency.load(), -1);
    EXPECT_EQ (p.pendingProgram.load(), -1);
    EXPECT_EQ (p.uiScale.load(), 1.0f);
    EXPECT_TRUE (p.tooltipsOn.load());
    EXPECT_FALSE (p.advancedOpen.load());
    EXPECT_FALSE (p.outputSafety.load());
    EXPECT_FALSE (p.levelMatchAB.load());
    EXPECT_FALSE (p.unitChosen.load());
    EXPECT_EQ (p.voicing.load(), 5);
    EXPECT_EQ (p.vuCalibration.load(), 0);
    EXPECT_EQ (p.slotSwitchRefDb, -100.0f);
    EXPECT_EQ (p.slotMatchDueMs, 0.0);
    EXPECT_EQ (p.currentPreset, -1);
    EXPECT_EQ (p.presetName.get(), "Default");
    EXPECT_EQ (p.activeSlot.load(), 0);
    for (const auto& slot : p.slots)
        EXPECT_FALSE (slot.isValid());
    EXPECT_FALSE (p.bypassPrimed);
    EXPECT_FALSE (p.hostBypassed.load());
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_EQ (p.getTimerInterval(), 33);
    EXPECT_EQ (p.vuCalibrationOffsetsDb, (std::array<float, 5> { 0.0f, 4.0f, 8.0f, 10.0f, 14.0f }));

    // Every cached raw value is the one of the parameter at its host position.
    const auto& parameters = p.getParameters();
    ASSERT_EQ (static_cast<std::size_t> (parameters.size()), p.raw.values.size());
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]).paramID;
        EXPECT_EQ (&p.raw[static_cast<std::size_t> (i)], p.apvts.getRawParameterValue (id)) << id;
    }
}

TEST (ProcessorObject, aHostDeletingItOnItsOwnThreadWhileTheMessageThreadTicksLeavesNoTickBehind)
{
    // Only a plug-in format's host deletes on a thread of its own, and only
    // there does the deletion also wait for the parameter state's timer.
    const auto makeInAnLv2Host = [] {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        auto p = std::make_unique<TorvaProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    };

    // The latency a tick reports reaches the host's listeners from inside
    // the tick, on the message thread.
    struct LatencyNotice final : juce::AudioProcessorListener
    {
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged && onLatency)
                onLatency();
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        std::function<void()> onLatency;
    };

    // A deletion that meets a tick under way waits for its end.
    {
        std::atomic<bool> inTick { false }, deleteReturned { false };
        LatencyNotice notice;
        notice.onLatency = [&] {
            if (inTick.exchange (true))
                return;

            // Bounded: the deletion must not return while this tick runs.
            waitUntil ([&] { return deleteReturned.load(); }, 1000.0);
            EXPECT_FALSE (deleteReturned.load()) << "the deletion returned while a tick was under way";
        };

        auto p = makeInAnLv2Host();
        p->addListener (&notice);
        p->pendingLatency.store (100);

        std::thread host ([&] {
            if (! waitUntil ([&] { return inTick.load(); }))
                ADD_FAILURE() << "no tick reported the latency";

            p.reset();
            deleteReturned.store (true);
        });

        EXPECT_TRUE (pumpUntil ([&] { return deleteReturned.load(); })) << "the host's deletion did not return";
        host.join();
    }

    // An LV2 host re-creates the plug-in on its own thread for each new
    // block size, while the plug-in's message thread runs its ticks.
    constexpr int rounds = 10;
    std::array<LatencyNotice, rounds> notices;
    std::array<std::atomic<bool>, rounds> deleted {};
    std::atomic<int> noticesAfterDeletion { 0 };

    for (int round = 0; round < rounds; ++round)
    {
        auto& gone = deleted[static_cast<size_t> (round)];
        auto& notice = notices[static_cast<size_t> (round)];
        notice.onLatency = [&gone, &noticesAfterDeletion] {
            if (gone.load())
                ++noticesAfterDeletion;
        };

        std::thread host ([&gone, &notice, &makeInAnLv2Host, round] {
            auto p = makeInAnLv2Host();
            p->addListener (&notice);

            // A tick has run once the latency it carries is reported; the
            // next one has work again and is due any moment.
            p->pendingLatency.store (100 + round);

            if (! waitUntil ([&] { return p->reportedLatency.load() == 100 + round; }))
                ADD_FAILURE() << "no tick reported the latency in round " << round;

            p->pendingLatency.store (200 + round);
            p.reset();
            gone.store (true);
        });

        EXPECT_TRUE (pumpUntil ([&gone] { return gone.load(); })) << "the host's deletion did not return in round " << round;
        host.join();
    }

    // Whatever the message thread still held for the deleted processors runs
    // now and must find nothing to act on.
    EXPECT_TRUE (runPostedCalls()) << "the message loop did not deliver a marker";
    EXPECT_EQ (noticesAfterDeletion.load(), 0) << "a tick acted for a processor after its deletion";
}

TEST (ProcessorObject, aPluginFormatHostDeletingItOnItsOwnThreadWaitsForTheMessageThreadToBeBetweenMessages)
{
    // The parameter state's own timer ticks on the message thread; a host
    // thread that deleted the processor under a tick would free what the
    // tick is writing. In a plug-in format the deletion waits for the
    // message thread; here it is in the middle of a message meanwhile.
    using W = juce::AudioProcessor::WrapperType;

    for (const auto format : { W::wrapperType_LV2, W::wrapperType_VST3 })
    {
        std::atomic<bool> inMessage { false }, deleteReturned { false }, messageEnded { false };
        std::atomic<bool> messageEndedBeforeDeleteReturned { false };

        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        auto p = std::make_unique<TorvaProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (W::wrapperType_Undefined);

        juce::MessageManager::callAsync ([&] {
            inMessage.store (true);

            // Bounded: while the deletion waits for this message, it never returns.
            waitUntil ([&] { return deleteReturned.load(); }, 300.0);
            messageEnded.store (true);
        });

        std::thread host ([&] {
            if (! waitUntil ([&] { return inMessage.load(); }))
                ADD_FAILURE() << "the message never ran";

            p.reset();
            messageEndedBeforeDeleteReturned.store (messageEnded.load());
            deleteReturned.store (true);
        });

        EXPECT_TRUE (pumpUntil ([&] { return deleteReturned.load(); })) << "the host's deletion did not return";
        host.join();
        EXPECT_TRUE (messageEndedBeforeDeleteReturned.load()) << "format " << static_cast<int> (format);
    }
}

TEST (ProcessorObject, aHostThreadAskingForTheTimersPaceInsideAParameterChangeDoesNotWaitForARunningTick)
{
    // A tick writes parameters, and the framework holds a parameter's lock
    // while it tells the parameter's listeners. A host thread that changes a
    // parameter asks the timer for its pace from inside that lock. Were a
    // running tick to hold the lock that guards the pace, each thread would
    // wait for the other (with priority-inheriting locks the host aborts).
    TorvaProcessor p;
    setPlain (p, "input", 30.0f);
    ASSERT_NE (plain (p, "input2"), 30.0f);

    // Called on the message thread inside the tick that seeds unit 2 from
    // unit 1, with the parameter's lock held.
    struct AskFromAnotherThread final : juce::AudioProcessorParameter::Listener
    {
        explicit AskFromAnotherThread (TorvaProcessor& processor) : p (processor) {}

        void parameterValueChanged (int, float) override
        {
            if (asker.joinable())
                return;

            asker = std::thread ([this] {
                p.getTimerInterval();
                answered.store (true);
            });

            // Bounded only so that the old fault fails here instead of hanging.
            waitUntil ([this] { return answered.load(); });
            answeredDuringTick.store (answered.load());
        }

        void parameterGestureChanged (int, bool) override {}

        TorvaProcessor& p;
        std::thread asker;
        std::atomic<bool> answered { false }, answeredDuringTick { false };
    } listener { p };

    auto& input2 = parameter (p, "input2");
    input2.addListener (&listener);
    setPlain (p, "dualUnit", static_cast<float> (torva::choices::indexOf (torva::choices::DualUnit::serial)));

    pumpUntil ([&] { return listener.asker.joinable(); });

    ASSERT_TRUE (listener.asker.joinable()) << "no tick seeded unit 2";
    listener.asker.join();
    input2.removeListener (&listener);

    EXPECT_TRUE (listener.answeredDuringTick.load()) << "the host thread waited for the tick";
}

TEST (ProcessorObject, eachGestureIsOneUndoStepAndTheHistoryKeepsTheLast100)
{
    TorvaProcessor p;
    auto& input = parameter (p, "input");

    // Gesture k sets "input" to plain value k / 4 (0.25 dB steps inside 0..48).
    const auto valueOf = [&] (int k) { return input.convertTo0to1 (static_cast<float> (k) * 0.25f); };
    for (int k = 1; k <= 101; ++k)
    {
        input.beginChangeGesture();
        input.setValueNotifyingHost (valueOf (k));
        input.endChangeGesture();
    }

    int steps = 0;
    while (p.undoManager.canUndo())
    {
        p.undoManager.undo();
        ++steps;
        if (steps == 1)
        {
            EXPECT_FLOAT_EQ (input.getValue(), valueOf (100));
        }
    }

    EXPECT_EQ (steps, 100);
    // The oldest gesture is gone from the history: undoing everything left
    // arrives at the first gesture's value, not at the default.
    EXPECT_FLOAT_EQ (input.getValue(), valueOf (1));
}

TEST (ProcessorObject, gesturesEndedOffTheMessageThreadOrInABatchAddNoUndoStep)
{
    TorvaProcessor p;
    auto& output = parameter (p, "output");

    p.undoManager.clearUndoHistory();

    std::thread host ([&] {
        output.beginChangeGesture();
        output.setValueNotifyingHost (0.75f);
        output.endChangeGesture();
    });
    host.join();
    p.apvts.copyState();
    // The change went into a transaction that is still open: nothing closed
    // it off the message thread.
    EXPECT_GT (p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);

    p.undoManager.clearUndoHistory();
    p.applyingBatch = true;
    for (const auto v : { 0.1f, 0.2f, 0.3f })
    {
        output.beginChangeGesture();
        output.setValueNotifyingHost (v);
        output.endChangeGesture();
    }
    p.applyingBatch = false;
    p.apvts.copyState();
    EXPECT_GT (p.undoManager.getNumActionsInCurrentTransaction(), 0)
        << "batched gestures close no transaction of their own";
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);

    // The control case: one gesture on the message thread closes its step.
    p.undoManager.clearUndoHistory();
    output.beginChangeGesture();
    output.setValueNotifyingHost (0.5f);
    output.endChangeGesture();
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
}

TEST (ProcessorObject, theNewInstanceFileChoosesUnit412OrARandomSerial)
{
    struct Case
    {
        const char* name;
        const char* content; // nullptr: no file
        bool random;
    };
    const Case cases[] {
        { "no file", nullptr, true },
        { "exactly 0412", "0412", false },
        { "0412 between blanks and line ends", " \t0412\r\n\n", false },
        { "412 without the leading zero", "412", true },
        { "0412 followed by more", "0412x", true },
        { "random", "random", true },
        { "empty", "", true },
    };

    for (const auto& c : cases)
    {
        const auto file = newInstanceFile();
        file.deleteFile();
        if (c.content != nullptr)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (c.content, false, false, "\n"));
        }

        EXPECT_EQ (TorvaProcessor::isNewInstanceRandom(), c.random) << c.name;

        std::set<int> serials;
        for (int i = 0; i < 3; ++i)
        {
            TorvaProcessor p;
            const auto serial = p.instanceSerial.load();
            if (c.random)
            {
                EXPECT_GE (serial, 2) << c.name;
                EXPECT_LE (serial, 9999) << c.name;
            }
            else
            {
                EXPECT_EQ (serial, 412) << c.name;
            }
            serials.insert (serial);
        }
        // Three draws from 9998 serials are all equal about once in 10^8 runs.
        EXPECT_EQ (serials.size() > 1, c.random) << c.name;
    }
}

TEST (ProcessorObject, theNewInstanceChoiceIsWrittenAsExactlyFourOrSixCharacters)
{
    newInstanceFile().getParentDirectory().deleteRecursively();

    TorvaProcessor::setNewInstanceRandom (false);
    EXPECT_EQ (newInstanceFile().loadFileAsString(), "0412");
    EXPECT_FALSE (TorvaProcessor::isNewInstanceRandom());

    TorvaProcessor::setNewInstanceRandom (true);
    EXPECT_EQ (newInstanceFile().loadFileAsString(), "random");
    EXPECT_TRUE (TorvaProcessor::isNewInstanceRandom());
}

TEST (ProcessorObject, reportsTheWrapperItRunsIn)
{
    using W = juce::AudioProcessor::WrapperType;
    struct Case
    {
        W type;
        const char* name;
    };
    const Case cases[] {
        { W::wrapperType_Undefined, "CLAP" },
        { W::wrapperType_VST, "VST" },
        { W::wrapperType_VST3, "VST3" },
        { W::wrapperType_AudioUnit, "AU" },
        { W::wrapperType_AudioUnitv3, "AUv3" },
        { W::wrapperType_AAX, "AAX" },
        { W::wrapperType_Standalone, "Standalone" },
        { W::wrapperType_Unity, "Unity" },
        { W::wrapperType_LV2, "LV2" },
    };

    for (const auto& c : cases)
    {
        // What each format wrapper does before it creates the processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        TorvaProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (W::wrapperType_Undefined);
        EXPECT_EQ (p.formatName(), juce::String (c.name)) << static_cast<int> (c.type);
    }
}
