// The engine as it runs in the product must give exactly what its benchmark
// baseline gives (the framework's oversamplers, the full graph on every
// route, every frame on its own): every output sample, every reported
// reduction and level, over factors, graphs, NUKE, CATCH, keys and block
// sizes, through level ramps, glides and a structural change.

#include "EngineTestSupport.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using torva::dsp::Engine;

namespace
{
using torva::test::sameBits;

// One engine setup. The edit is applied on top of the settings runEngine() starts from (34 dB
// input, key mask 2), so a row states only what differs from those.
struct Case
{
    const char* name;
    std::function<void (Engine::Settings&)> edit;
    bool offline;
    int channels;
    // Decides whether process() gets a key buffer. It is separate from scExt in the settings, so a
    // row that wants the external key must set both.
    bool externalKey;
};

const std::vector<Case>& cases()
{
    // The arguments are log2 of the factor: 2 is 4x and a render value of 3 is 8x, while a render
    // value of 0 keeps the live factor. The inner lambda captures them by copy because it is
    // stored in the table and outlives this call.
    const auto factor = [] (int os, int osRender) { return [=] (Engine::Settings& s) { s.os = os; s.osRender = osRender; }; };
    static const std::vector<Case> table {
        { "single, 1x", factor (0, 0), false, 2, false },
        { "single, 2x", factor (1, 0), false, 2, false },
        { "single, 4x", factor (2, 0), false, 2, false },
        { "single, 8x render", factor (1, 3), true, 2, false },
        { "single, 2x, CATCH", [] (auto& s) { s.catchMs = 1.0f; }, false, 2, false },
        { "single, 1x, CATCH", [] (auto& s) { s.os = 0; s.catchMs = 0.5f; }, false, 2, false },
        { "single, 4x, NUKE, CATCH", [] (auto& s) { s.os = 2; s.nukeBlend = 0.5f; s.catchMs = 1.0f; }, false, 2, false },
        { "single, mono, 2x", factor (1, 0), false, 1, false },
        { "single, M-S, external key, listen", [] (auto& s) { s.stereoMode = 2; s.scExt = true; s.scListen = true; s.unit.scHpfHz = 120.0f; }, false, 2, true },
        { "single, external key, 4x", [] (auto& s) { s.os = 2; s.scExt = true; }, false, 2, true },
        { "single, colour only", [] (auto& s) { s.unit.colorOnly = true; }, false, 2, false },
        { "single, voicing 1, plain clips", [] (auto& s) { s.os = 0; s.unit.voicing = 1; s.unit.era = 3; }, false, 2, false },
        { "serial dual, 2x, NUKE", [] (auto& s) { s.dualUnit = 1; s.nukeBlend = 0.5f; }, false, 2, false },
        { "parallel dual, 1x, CATCH", [] (auto& s) { s.os = 0; s.dualUnit = 2; s.catchMs = 1.0f; }, false, 2, false },
        { "serial dual, unlinked, M-S, external key, listen, 4x", [] (auto& s) { s.os = 2; s.dualUnit = 1; s.unitLinked = false; s.input2Db = 30.0f; s.output2Db = -2.0f; s.stereoMode = 2; s.scExt = true; s.scListen = true; }, false, 2, true },
        { "parallel dual, NUKE, mono, 8x render", [] (auto& s) { s.osRender = 3; s.dualUnit = 2; s.nukeBlend = 0.7f; s.unitBlend = 0.3f; }, true, 1, false },
        { "dual mono split, parallel, unlinked, external key, listen", [] (auto& s) { s.stereoMode = 1; s.stereoSplit = true; s.dualUnit = 2; s.unitLinked = false; s.side2.ratioMask = 8; s.scExt = true; s.scListen = true; }, false, 2, true },
        { "M-S split single unit, colour-only side, 1x", [] (auto& s) { s.os = 0; s.stereoMode = 2; s.stereoSplit = true; s.side.colorOnly = true; s.sideOutputDb = -4.0f; }, false, 2, false },
        { "M-S split serial dual, unlinked, NUKE, 2x", [] (auto& s) { s.dualUnit = 1; s.unitLinked = false; s.stereoMode = 2; s.stereoSplit = true; s.side.ratioMask = 4; s.side2.ratioMask = 8; s.nukeBlend = 0.4f; s.sideInputDb = 30.0f; }, false, 2, false },
        { "M-S split serial dual, mono", [] (auto& s) { s.dualUnit = 1; s.stereoMode = 2; s.stereoSplit = true; s.side.ratioMask = 4; }, false, 1, false },
        { "M-S split serial dual, 4x, NUKE, CATCH", [] (auto& s) { s.os = 2; s.dualUnit = 1; s.stereoMode = 2; s.stereoSplit = true; s.side.ratioMask = 4; s.nukeBlend = 0.5f; s.catchMs = 1.0f; }, false, 2, false },
        { "M-S split parallel dual, 8x render", [] (auto& s) { s.osRender = 3; s.dualUnit = 2; s.stereoMode = 2; s.stereoSplit = true; s.side.ratioMask = 8; }, true, 2, false },
    };
    return table;
}

/** Everything one engine gives over the material in blocks of `block`. */
struct Run
{
    // One whole channel after the other, so with 9600 samples per channel index 9600 is the first
    // sample of the second channel.
    std::vector<float> samples;
    // Three values per block, in the order runEngine() pushes them: the return value of process(),
    // unit 2's reduction, the output level. Report 7 is thus unit 2's reduction in block 2,
    // counting from 0.
    std::vector<float> reports;
};

// Plays the same material through a fresh engine each time. Settings, signal, key and seed depend
// only on the case and the block size, so two runs that differ in `baseline` can be compared bit
// for bit.
Run runEngine (const Case& c, int block, bool baseline)
{
    Engine::Settings s;
    s.inputDb = 34.0f;
    s.unit.ratioMask = 2;
    c.edit (s);

    auto e = std::make_unique<Engine>();
    e->benchmarkBaseline = baseline;
    e->offline = c.offline;
    e->prepare (s, 48000.0, block);
    // Both engines need the same seed, since different noise in the two runs would break an exact
    // comparison.
    e->setNoiseSeed (1234);

    const int n = 9600;
    auto signal = torva::test::testSignal (c.channels, n, 48000.0);
    auto key = torva::test::testSignal (2, n, 48000.0, 0.4f, 5);

    Run run;
    for (int start = 0; start < n; start += block)
    {
        // Copied afresh from s for each block, so the changes below do not add up: the input goes
        // from 34 to 40 dB once instead of rising by 6 dB per block.
        auto blockSettings = s;
        if (start >= n / 3)
        {
            // Level ramps and gliding colour constants.
            blockSettings.inputDb += 6.0f;
            blockSettings.outputDb = -3.0f;
            blockSettings.unit.fetDrive = 0.8f;
            blockSettings.unit.headroomDbfs = -10.0f;
        }
        // The first change stays in force here, because its condition is still true. Both take
        // effect at a block start: with blocks of 512 they come at samples 3584 and 6656, not
        // exactly at 3200 and 6400.
        if (start >= 2 * n / 3)
            blockSettings.unit.ratioMask = 8; // structural: a crossfade
        // The last block may be short: blocks of 7 leave 3 samples and blocks of 4096 leave 1408.
        const int len = std::min (block, n - start);
        // The view refers to the signal's own memory, so process() overwrites the input in place
        // and the signal holds the output once the loop is done.
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), c.channels, start, len);
        juce::AudioBuffer<float> keyView (key.getArrayOfWritePointers(), 2, start, len);
        e->setSettings (blockSettings, c.offline);
        run.reports.push_back (e->process (view, c.channels, c.externalKey ? &keyView : nullptr));
        run.reports.push_back (e->grUnit2Db.load());
        run.reports.push_back (e->outputLevelDbfs.load());
    }
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i)
            run.samples.push_back (signal.getSample (ch, i));
    return run;
}
} // namespace

TEST (EngineBaseline, theProductEngineGivesExactlyTheBaselinesOutput)
{
    for (const auto& c : cases())
    {
        // Results are compared only between runs of equal block size, because the block size
        // decides where the settings change. At 4096 there are just three blocks, and each change
        // falls on the start of one.
        for (const int block : { 1, 7, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << block);
            const auto expected = runEngine (c, block, true);
            const auto actual = runEngine (c, block, false);
            // The sizes must match before the loop indexes both vectors. The fatal assertions also
            // end the test at the first difference, instead of printing one failure for each later
            // sample.
            ASSERT_EQ (actual.samples.size(), expected.samples.size());
            for (std::size_t i = 0; i < expected.samples.size(); ++i)
                ASSERT_TRUE (sameBits (actual.samples[i], expected.samples[i])) << "sample " << i;
            ASSERT_EQ (actual.reports.size(), expected.reports.size());
            for (std::size_t i = 0; i < expected.reports.size(); ++i)
                ASSERT_TRUE (sameBits (actual.reports[i], expected.reports[i])) << "report " << i;
        }
    }
}
