// The audio thread reads the settings only when something changed: every way
// a setting can change must still reach the engine on the next block, while
// the instance plays and while it rests, and from any thread.

#include "ProcessorTestKit.h"
#include "StateTestKit.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

using namespace torva::test;
using torva::dsp::Engine;

namespace
{
// The sine starts over at index 0 in each call, so successive calls with one size feed identical
// blocks. Channels are offset by 97 samples from each other, which keeps left and right from being
// the same signal.
void processSound (TorvaProcessor& p, int blockSize = 512)
{
    auto buffer = hostBuffer (p, blockSize);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.25f * std::sin (0.03f * static_cast<float> (i + 97 * ch)));
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

void processSilence (TorvaProcessor& p)
{
    auto buffer = hostBuffer (p, 512);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

/** Silence until the instance rests; false if it never does. */
bool bringToRest (TorvaProcessor& p)
{
    // The flag is checked before each block, so an instance that already rests gets no further
    // block. The bound of 1000 blocks of 512 samples is about 10.7 seconds of audio at 48 kHz.
    for (int i = 0; i < 1000 && ! p.resting; ++i)
        processSilence (p);
    return p.resting;
}

/** The engine holds exactly what the parameters and members say now. */
bool engineIsCurrent (TorvaProcessor& p)
{
    // The comparison goes through sanitised() because the engine keeps the sanitised record; the
    // raw reading could differ wherever sanitising alters a field. The settings are read afresh
    // here, so the result is false between a change and the block that takes it over.
    return p.engine.settings == Engine::sanitised (p.readSettings());
}

// One row of the table below. setUp runs before the reference settings are taken and change runs
// after, so only change is under test. The memory block is handed to both, which lets a state
// saved in setUp be restored in change.
struct Change
{
    const char* what;
    std::function<void (TorvaProcessor&, juce::MemoryBlock& state)> setUp;
    std::function<void (TorvaProcessor&, juce::MemoryBlock& state)> change;
};

const auto nothing = [] (TorvaProcessor&, juce::MemoryBlock&) {};

// Each change must alter the sanitised settings given its set-up, or the test stops with "the case
// changes nothing". That is why the level match rows set one half of the pair first: a trim is
// heard only while level match is on. An ASSERT inside a lambda leaves only that lambda, not the
// test.
const Change changes[] {
    { "host automation", nothing, [] (auto& p, auto&) { hostSet (p, "attack", 60.0f); } },
    { "a control's gesture", nothing, [] (auto& p, auto&) { gestureSet (p, "release", 900.0f); } },
    { "undo", [] (auto& p, auto&) { gestureSet (p, "input", 40.0f); },
      [] (auto& p, auto&) { ASSERT_TRUE (p.undoManager.undo()); } },
    { "a factory preset", nothing, [] (auto& p, auto&) { ASSERT_TRUE (p.loadPreset (1)); } },
    { "a slot switch",
      [] (auto& p, auto&) {
          // Moving the input after the switch makes the live value differ from what slot 0 stored.
          // Without it, going back to slot 0 would load the values already in use.
          p.selectSlot (1);
          hostSet (p, "input", 41.0f);
      },
      [] (auto& p, auto&) { p.selectSlot (0); } },
    { "a restored state",
      [] (auto& p, auto& state) {
          // The state is saved with the output at -4 and the parameter then moves to 3, so
          // restoring has a difference to bring back.
          hostSet (p, "output", -4.0f);
          p.getStateInformation (state);
          hostSet (p, "output", 3.0f);
      },
      [] (auto& p, auto& state) { p.setStateInformation (state.getData(), static_cast<int> (state.getSize())); } },
    { "the voicing", nothing, [] (auto& p, auto&) { p.voicing.store (2); } },
    { "level match with a slot trim", [] (auto& p, auto&) { p.slotTrimDb[0].store (-3.0f); },
      [] (auto& p, auto&) { p.levelMatchAB.store (true); } },
    { "a slot trim while level match is on", [] (auto& p, auto&) { p.levelMatchAB.store (true); },
      [] (auto& p, auto&) { p.slotTrimDb[0].store (2.5f); } },
    { "the chosen unit", [] (auto& p, auto&) { p.instanceSerial.store (733); },
      [] (auto& p, auto&) { p.unitChosen.store (true); } },
    { "the instance serial", nothing, [] (auto& p, auto&) { p.instanceSerial.store (1234); } },
    { "unit 2 seeded",
      [] (auto& p, auto&) {
          // With the link on, unit 2 is linked whether seeded or not. With it off, seeding turns
          // unitLinked from true to false, which is the change the engine must see.
          hostSet (p, "unitLink", 0.0f);
          p.unit2Seeded.store (false);
      },
      [] (auto& p, auto&) { p.unit2Seeded.store (true); } },
};
} // namespace

using SettingsChange = FreshHome;

TEST_F (SettingsChange, everyKindOfChangeReachesTheEngineOnTheNextBlockWhilePlayingAndWhileResting)
{
    for (const bool rest : { false, true })
        for (const auto& c : changes)
        {
            const auto context = std::string (c.what) + (rest ? ", resting" : ", playing");
            TorvaProcessor p;
            prepare (p, 48000.0, 512);
            juce::MemoryBlock state;
            c.setUp (p, state);
            // A structural change of the set-up crossfades; one that came
            // during the crossfade would wait for its end.
            processSound (p);
            // The crossfade must be over before the reference is taken, because a structural
            // change made during it would be held and not land on the next block.
            for (int i = 0; i < 100 && p.engine.crossfadeRemaining != 0; ++i)
                processSound (p);
            if (rest)
            {
                ASSERT_TRUE (bringToRest (p)) << context;
            }
            ASSERT_TRUE (engineIsCurrent (p)) << context;
            const auto before = p.engine.settings;

            c.change (p, state);
            ASSERT_FALSE (Engine::sanitised (p.readSettings()) == before) << context << ": the case changes nothing";

            // The resting case gets a silent block, so the change has to arrive without any sound
            // to prompt it.
            if (rest)
                processSilence (p);
            else
                processSound (p);
            EXPECT_TRUE (engineIsCurrent (p)) << context;
        }
}

TEST_F (SettingsChange, theOfflineStateReachesTheEngineOnTheNextBlock)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    processSound (p);
    ASSERT_FALSE (p.engine.offline);

    // The offline flag sits beside the engine's settings record, not in it, so it is checked
    // directly. Both directions are tested with no parameter moving.
    p.setNonRealtime (true);
    processSound (p);
    EXPECT_TRUE (p.engine.offline);

    p.setNonRealtime (false);
    processSound (p);
    EXPECT_FALSE (p.engine.offline);
}

TEST_F (SettingsChange, aStructuralChangeHeldDuringACrossfadeLandsWhenItEndsWithoutAnotherChange)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    // Short blocks of 64 samples leave the crossfade still running after the block that starts it.
    processSound (p, 64);

    hostSet (p, "ratio2", 1.0f);
    processSound (p, 64);
    ASSERT_GT (p.engine.crossfadeRemaining, 0) << "the key change crossfades";

    hostSet (p, "ratio3", 1.0f);
    processSound (p, 64);
    // Mask 3 is keys 1 and 2 (1 + 2); key 3 would add 4 and give the 7 expected at the end.
    ASSERT_EQ (p.engine.settings.unit.ratioMask, 3) << "held while the first crossfade runs";

    for (int i = 0; i < 1000 && p.engine.crossfadeRemaining > 0; ++i)
        processSound (p, 64);
    // One more block after the crossfade gives the held key a block to land in. Nothing is set in
    // between, so the engine must pick it up unprompted.
    processSound (p, 64);
    EXPECT_EQ (p.engine.settings.unit.ratioMask, 7);
    EXPECT_TRUE (engineIsCurrent (p));
}

TEST_F (SettingsChange, anAutomationWriteFromAnotherThreadMidRunReachesTheEngineOnTheNextBlock)
{
    // The writer moves the attack up step by step while blocks run; it writes
    // the next value only after a block has seen the last one, so writes land
    // at every point of a block. A block that starts after a write has
    // completed must run with that value or a later (larger) one.
    TorvaProcessor p;
    prepare (p, 48000.0, 256);

    constexpr int writes = 200;
    // Indexed by write number from 1 to 200; entry 0 is unused.
    std::array<std::atomic<float>, writes + 1> written {};
    std::atomic<int> lastWritten { 0 };
    std::atomic<int> lastChecked { 0 };

    std::thread writer ([&] {
        for (int k = 1; k <= writes; ++k)
        {
            hostSet (p, "attack", 20.0f + 3.5f * static_cast<float> (k));
            // The value is read back from the parameter, since its range may alter what was asked
            // for. It is stored before the release store of k, so a reader that sees k also sees
            // this entry.
            written[static_cast<size_t> (k)].store (plain (p, "attack"));
            lastWritten.store (k, std::memory_order_release);
            if (! torva::test::waitUntil ([&] { return lastChecked.load() >= k; }))
                return;
        }
    });

    int late = 0;
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (lastChecked.load() < writes && juce::Time::getMillisecondCounterHiRes() < giveUp)
    {
        // This must be read before the block runs. Read afterwards, it could name a write that
        // landed mid-block, and that block would wrongly count as late.
        const auto seen = lastWritten.load (std::memory_order_acquire);
        processSound (p, 256);
        // Less-than and not inequality, because a newer, larger value may have arrived since. With
        // seen at 1 the value is near 23.5, and a block that already runs with 27 is fine.
        if (seen > 0 && p.engine.settings.unit.attackUs < written[static_cast<size_t> (seen)].load())
            ++late;
        lastChecked.store (seen);
    }
    // The join comes before the ASSERT, which may return early: destroying a thread that is still
    // joinable ends the program.
    writer.join();

    ASSERT_EQ (lastChecked.load(), writes) << "blocks never saw the writer's last write";
    EXPECT_EQ (late, 0) << "blocks that ran with an attack older than a completed write";
    EXPECT_EQ (p.engine.settings.unit.attackUs, written[writes].load());
}
