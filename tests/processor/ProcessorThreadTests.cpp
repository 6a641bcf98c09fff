// The audio thread and the message thread at once: blocks with MIDI run on
// one thread while the other moves parameters, arms learns, runs the timer
// and reads the meters. Under ThreadSanitizer this shows that the two meet
// only through atomics; in every build it shows that nothing is lost.

#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace torva::test;

TEST (ProcessorThreads, theTimerAndTheAudioPathRunTogetherMeetingOnlyThroughAtomics)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 256);
    p.ccParam[1] = 0;

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        auto buffer = hostBuffer (p, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (64);
        for (int b = 0; b < 600; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.05f * static_cast<float> (b * 256 + i)));
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + b % 3, b % 128), 0);
            if (b % 7 == 0)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
        done = true;
    });

    float levels = 0.0f;
    int ticks = 0;
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    for (int round = 0; ! done.load() && juce::Time::getMillisecondCounterHiRes() < giveUp; ++round)
    {
        setPlain (p, "os", static_cast<float> (round % 3));
        setPlain (p, "output", static_cast<float> (round % 12));
        setPlain (p, "ratio3", static_cast<float> (round % 2));
        p.outputSafety = round % 2 == 0;
        p.levelMatchAB = round % 3 == 0;
        p.slotTrimDb[0] = static_cast<float> (round % 5);
        if (round % 5 == 0)
            p.learnParam = 4;
        p.timerCallback();
        ++ticks;
        levels += p.outputLevel.load() + p.grDb.load() + p.peakLevel.exchange (0.0f) + p.engine.outputLevelDbfs.load();
        std::this_thread::yield();
    }
    EXPECT_TRUE (done.load()) << "the audio thread did not finish its blocks";
    audio.join();
    p.timerCallback();

    EXPECT_EQ (blocks.load(), 600);
    EXPECT_GT (ticks, 0);
    EXPECT_TRUE (std::isfinite (levels));
    EXPECT_EQ (p.getLatencySamples(), p.engine.latencySamples);
    EXPECT_EQ (p.pendingLatency.load(), -1);
}
