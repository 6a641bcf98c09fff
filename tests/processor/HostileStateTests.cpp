// Saved states that are broken, hostile or full of numbers that are not
// numbers: the instance keeps a valid state and nothing non-finite reaches a
// parameter or the audio.

#include "StateTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace torva::test;
using HostileState = FreshHome;

namespace
{
// Builds damaged saved states, restores them into fresh processors and checks what is left. The
// helpers make the raw blocks, while the expect functions hold the shared idea of a valid
// instance: parameters in range, members within their limits, finite audio. Blocks that cannot be
// read must change nothing, whereas readable ones with bad values must be brought into range and
// must survive being saved and restored again. The last two tests turn to saving from a second
// thread, first during slot changes and then with nothing else running.
juce::MemoryBlock bytes (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Takes its own copy of the block, so the caller's good state stays whole and can be cut again at
// another length.
juce::MemoryBlock truncated (juce::MemoryBlock block, size_t keep)
{
    block.setSize (keep);
    return block;
}

// The seed fixes the content, so a case is the same on every run. A size below 8 has no room for
// the two header words and gets none, even when they are asked for.
juce::MemoryBlock randomBytes (int seed, size_t size, bool withMagic)
{
    juce::Random random (seed);
    juce::MemoryBlock block (size);
    random.fillBitsRandomly (block.getData(), block.getSize());
    if (withMagic && size >= 8)
    {
        // Both words are stored little-endian, and the length is the true one: a block of 4096
        // bytes announces 4088. The header therefore agrees with the block, and only the content
        // behind it is nonsense.
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian (0x21324356u),
                                      juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (size - 8)) };
        block.copyFrom (header, 0, sizeof (header));
    }
    return block;
}

/** A state whose text holds byte sequences that are not UTF-8: runs of lead
    bytes without their continuation bytes inside attribute values. */
juce::MemoryBlock malformedUtf8State()
{
    juce::MemoryBlock text;
    // The lengths are given by hand and leave out the terminating zero of each literal, since a
    // zero here would end the text early. They must be changed along with the strings.
    text.append ("<TORVA presetName=\"a", 20);
    // 0xcb opens a two-byte sequence, and another 0xcb is no continuation byte, so none of these
    // 64 forms a character.
    for (int i = 0; i < 64; ++i)
        text.append ("\xcb", 1);
    text.append ("b\"><MIDI><CC number=\"1\" param=\"", 31);
    for (int i = 0; i < 64; ++i)
        text.append ("\xfd", 1);
    text.append ("\"/></MIDI></TORVA>", 18);

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length includes the zero written after the text: 20 + 64 + 31 + 64 + 18 bytes make 197,
    // so 198 is stored and the whole block has 206 bytes.
    out.writeInt (static_cast<int> (text.getSize()) + 1);
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    // The stream may grow the block beyond what was written, and flushing trims it to size. It has
    // to happen before the return, because the stream's destructor runs only after the result has
    // been taken.
    out.flush();
    return block;
}

/** Every parameter is finite and inside its range. */
void expectValidParameters (TorvaProcessor& p, const std::string& context)
{
    for (auto* parameter : p.getParameters())
    {
        // The cast to a reference throws if a parameter is not a ranged one, so such a parameter
        // cannot slip past the checks.
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto value = ranged.getValue();
        // The value is held in two forms, normalised in the parameter and plain in the parameter
        // tree. Both are checked, as one could be sound while the other is not.
        const auto plain = p.apvts.getRawParameterValue (ranged.paramID)->load();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << ranged.paramID << ", " << context;
        EXPECT_TRUE (std::isfinite (plain)) << ranged.paramID << ", " << context;
        EXPECT_GE (plain, ranged.getNormalisableRange().start) << ranged.paramID << ", " << context;
        EXPECT_LE (plain, ranged.getNormalisableRange().end) << ranged.paramID << ", " << context;
    }
}

// The juce helper used here accepts zero and the upper limit itself, so the calibration may be 0
// to 4 and the meter modes 0 to 3. A controller entry is either -1 or an index into the parameter
// list.
void expectValidMembers (TorvaProcessor& p, const std::string& context)
{
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.vuCalibration.load(), 4)) << context;
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.meterMode[0].load(), 3)) << context;
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.meterMode[1].load(), 3)) << context;
    EXPECT_TRUE (p.voicing.load() >= 1 && p.voicing.load() <= 5) << context;
    EXPECT_TRUE (p.instanceSerial.load() >= 1 && p.instanceSerial.load() <= 9999) << context;
    EXPECT_TRUE (p.uiScale.load() >= 0.75f && p.uiScale.load() <= 2.0f) << context;
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.activeSlot.load(), 3)) << context;
    for (auto& trim : p.slotTrimDb)
        EXPECT_TRUE (std::isfinite (trim.load())) << context;
    for (auto& cc : p.ccParam)
        EXPECT_TRUE (cc.load() >= -1 && cc.load() < p.getParameters().size()) << context;
}

/** Processes a loud block and checks that the output is finite. */
void expectFiniteAudio (TorvaProcessor& p, const std::string& context)
{
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    // Slots are applied as they would be by the toolbar.
    for (const int slot : { 1, 2, 3, 0 })
        p.selectSlot (slot);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 4; ++block)
    {
        // Counting on by 256 for each block keeps the sine continuous across block borders: block
        // 1 starts at sample 256 of the wave.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.9f * std::sin (0.05f * static_cast<float> (i + block * 256)));

        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << context;
    }
}
} // namespace

TEST_F (HostileState, blocksThatAreNotStatesKeepTheCurrentSettingsWithOneLogLine)
{
    TorvaProcessor good;
    const auto goodState = stateOf (good);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // The cases fail at different depths, from a missing header to well-wrapped text that is
    // unacceptable. Two are about size: 200,000 nested elements would exhaust the stack of a
    // reader that recurses without a limit, and 1,100,000 repeats of 16 characters make 17.6
    // million.
    const std::vector<Case> cases {
        { "empty block", {} },
        { "random bytes", randomBytes (1, 4096, false) },
        { "random bytes behind the state tag", randomBytes (2, 4096, true) },
        { "plain XML without the binary wrapping", bytes ("<TORVA stateVersion=\"3\"/>") },
        { "truncated XML", truncated (goodState, goodState.getSize() / 2) },
        { "only the wrapping", truncated (goodState, 8) },
        { "wrong root", wrapState ("<OTHER stateVersion=\"3\"/>") },
        { "malformed UTF-8", malformedUtf8State() },
        { "external entity", wrapState ("<!DOCTYPE TORVA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><TORVA presetName=\"&x;\"/>") },
        { "self-referencing entity", wrapState ("<!DOCTYPE TORVA [<!ENTITY a \"&a;\">]><TORVA presetName=\"&a;\"/>") },
        { "entity in lower case", wrapState ("<!doctype torva [<!entity a \"b\">]><TORVA/>") },
        { "deep nesting", wrapState ("<TORVA>" + juce::String::repeatedString ("<x>", 200000) + "</TORVA>") },
        { "larger than any state", wrapState ("<TORVA pad=\"" + juce::String::repeatedString ("0123456789abcdef", 1100000) + "\"/>") },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        // Gives the instance settings of its own, so that a refused block which still reset or
        // half applied something would show.
        hostSet (p, "input", 37.0f);
        p.ccParam[4].store (2);
        p.voicing.store (3);
        p.selectSlot (2);
        const auto before = allValues (p);
        // Counted after the setup, so that only lines written by the restore make up the
        // difference.
        const auto linesBefore = logLines().size();

        restore (p, c.block);

        EXPECT_EQ (allValues (p), before) << c.what;
        EXPECT_EQ (p.ccParam[4].load(), 2) << c.what;
        EXPECT_EQ (p.voicing.load(), 3) << c.what;
        EXPECT_EQ (p.activeSlot.load(), 2) << c.what;
        EXPECT_TRUE (p.slots[0].isValid()) << c.what;

        const auto lines = logLines();
        // Must stop the test on failure, because the next check indexes the last line and an empty
        // log has none.
        ASSERT_EQ (lines.size(), linesBefore + 1) << c.what;
        EXPECT_TRUE (lines[lines.size() - 1].endsWith ("state: could not read a saved state ("
                                                        + juce::String (c.block.getSize())
                                                        + " bytes): kept the current settings"))
            << c.what << ": " << lines[lines.size() - 1];
    }
}

TEST_F (HostileState, numbersThatAreNotNumbersInEveryNumericPropertyLeaveAValidInstance)
{
    // The numbers overflow at different widths: 1e999 is too large for a double, 1e38 fits a float
    // but no integer type, and the row of twenty nines exceeds 64 bits. -2147483648 is the lowest
    // 32-bit integer, which has no positive counterpart.
    const char* const texts[] { "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "", "abc",
                                "-2147483648", "99999999999999999999", "1e38", "0x7f" };

    for (const auto* text : texts)
    {
        // Built from a real state so that every numeric property is present.
        TorvaProcessor source;
        source.selectSlot (1);
        source.loadMidiTemplate (21);
        const auto xml = stateXml (source);

        const juce::String bad (text);
        // Setting an attribute that already exists replaces its value and adds none, so the count
        // and the indices stay valid during the loop.
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            if (xml->getAttributeName (i) != "presetName")
                xml->setAttribute (xml->getAttributeName (i), bad);

        for (auto* child : xml->getChildIterator())
        {
            if (child->hasTagName ("PARAM"))
                child->setAttribute ("value", bad);

            // One level further down, "param" is spared because it names a parameter; with a bad
            // name the entry could be dropped before its numbers were looked at.
            for (auto* grandChild : child->getChildIterator())
                for (int i = 0; i < grandChild->getNumAttributes(); ++i)
                    if (grandChild->getAttributeName (i) != "param")
                        grandChild->setAttribute (grandChild->getAttributeName (i), bad);

            for (int i = 0; i < child->getNumAttributes(); ++i)
                if (child->getAttributeName (i) == "activeSlot")
                    child->setAttribute ("activeSlot", bad);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

        TorvaProcessor p;
        restore (p, block);

        const std::string context = std::string ("\"") + text + "\"";
        expectValidParameters (p, context);
        expectValidMembers (p, context);

        // The state written now is as valid as the instance.
        TorvaProcessor again;
        restore (again, stateOf (p));
        expectValidParameters (again, context + " written again");
        expectValidMembers (again, context + " written again");

        // Comes last because it selects every slot in turn and so changes the instance that the
        // checks above judge.
        expectFiniteAudio (p, context);
    }
}

TEST_F (HostileState, duplicateOrOutOfRangeSlotsAndControllersAreTamed)
{
    const auto block = wrapState (
        "<TORVA stateVersion=\"3\">"
        "<PARAM id=\"input\" value=\"1e30\"/><PARAM id=\"output\" value=\"-1e30\"/>"
        "<PARAM id=\"nonsense\" value=\"nan\"/><PARAM value=\"3\"/>"
        "<PARAM id=\"mix\" value=\"10\"/><PARAM id=\"mix\" value=\"20\"/><OTHER id=\"attack\" value=\"5000\"/>"
        "<PARAM id=\"link\" id=\"output\" value=\"12.5\" value=\"90\"/>"
        "<MIDI><CC number=\"1e9\" param=\"input\"/><CC number=\"127.4\" param=\"mix\"/></MIDI>"
        "<SLOTS activeSlot=\"nan\">"
        "<SLOT index=\"2\" trimDb=\"nan\" input=\"nan\" output=\"99\"/>"
        "<SLOT index=\"2\" trimDb=\"1e999\" input=\"-5\"/>"
        "<SLOT index=\"1e12\" trimDb=\"-3\" input=\"inf\"/>"
        "</SLOTS></TORVA>");

    TorvaProcessor p;
    restore (p, block);

    EXPECT_EQ (plainOf (p, "input"), 48.0f);
    EXPECT_EQ (plainOf (p, "output"), -24.0f);
    EXPECT_EQ (plainOf (p, "mix"), 20.0f) << "of two children for one parameter the last counts";
    EXPECT_EQ (plainOf (p, "attack"), param (p, "attack").convertFrom0to1 (param (p, "attack").getDefaultValue()))
        << "a child that is not a parameter child sets nothing";
    EXPECT_EQ (plainOf (p, "link"), 12.5f) << "of a repeated attribute the first counts";
    // 127.4 ends up as controller 127, and 1e9 leaves no mapping of its own.
    EXPECT_EQ (p.getMidiMappings(), (std::vector<std::pair<int, juce::String>> { { 127, "mix" } }));
    EXPECT_EQ (p.activeSlot.load(), 0);
    EXPECT_EQ (p.slotTrimDb[2].load(), 0.0f) << "a trim that is not finite is dropped";
    // The index 1e12 is held to the last slot, 3, and the finite trim in that entry is kept
    // although its input is not.
    EXPECT_EQ (p.slotTrimDb[3].load(), -3.0f);
    EXPECT_EQ (static_cast<double> (p.slots[2]["input"]), 0.0) << "the later slot with the same index wins";
    EXPECT_FALSE (p.slots[3].hasProperty ("input")) << "a value that is not finite is not kept";

    // Moves the input off the restored 48, so that the 20 expected below can only come from this
    // call.
    hostSet (p, "input", 20.0f);
    p.selectSlot (3);
    EXPECT_EQ (plainOf (p, "input"), 20.0f) << "a slot without a usable value leaves the parameter";
    expectValidMembers (p, "tamed");

    // Names that no parameter has are written back as they came.
    const auto xml = stateXml (p);
    EXPECT_NE (xml->getChildByAttribute ("id", "nonsense"), nullptr);

    // And the state written reads back to the same parameters.
    TorvaProcessor again;
    restore (again, stateOf (p));
    EXPECT_EQ (allValues (again), allValues (p));
}

TEST_F (HostileState, aHostSavingOnItsOwnThreadWhileSlotsSwitchAlwaysGetsAWholeState)
{
    TorvaProcessor p;
    std::atomic<bool> done { false };
    std::atomic<int> unreadable { 0 };

    std::thread host ([&] {
        while (! done.load())
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
            // A state caught halfway would either fail to parse or lack its slots; both count.
            if (xml == nullptr || xml->getChildByName ("SLOTS") == nullptr)
                ++unreadable;
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        hostSet (p, "input", static_cast<float> (i % 48));
        p.selectSlot (i % 4);
        p.copySlot (0, 1);
    }

    // The thread uses the processor and both atomics by reference, so it must have ended before
    // they go out of scope. The join also makes the count final before it is read.
    done.store (true);
    host.join();

    EXPECT_EQ (unreadable.load(), 0);
    expectValidMembers (p, "after the race");
}

TEST_F (HostileState, aHostThreadWritesTheSameStateAsTheMessageThread)
{
    TorvaProcessor p;
    // The thread is joined before the block is returned, so nothing runs side by side here; only
    // the calling thread differs.
    const auto writtenElsewhere = [&p]
    {
        juce::MemoryBlock block;
        std::thread host ([&] { p.getStateInformation (block); });
        host.join();
        return block;
    };

    EXPECT_EQ (writtenElsewhere(), stateOf (p)) << "fresh instance";

    p.loadMidiTemplate (70);
    // Mixes what a rewrite could lose: an older version number, an unknown attribute, a foreign
    // parameter and more digits than a float holds. The changes after it make the state part
    // restored, part live.
    restore (p, wrapState ("<TORVA stateVersion=\"2\" extra=\"kept\"><PARAM id=\"input\" value=\"28.123456789012345\"/>"
                           "<PARAM id=\"foreign\" value=\"1\"/></TORVA>"));
    hostSet (p, "output", 3.0f);
    p.ccParam[3].store (positionOf (p, "mix"));

    EXPECT_EQ (writtenElsewhere(), stateOf (p)) << "restored instance";
}
