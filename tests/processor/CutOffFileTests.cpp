// Files cut off before their end, as a full disk, a crash during a copy or a
// broken transfer leaves them: a preset file or a saved state missing its
// tail is refused whole and changes nothing, while the complete file still
// loads.

#include "StateTestKit.h"

#include "model/PresetLists.h"
#include "model/UserPresets.h"

#include <gtest/gtest.h>

using namespace torva::test;
using CutOffFile = FreshHome;

namespace
{
struct Cut
{
    const char* where;
    int position; ///< bytes kept
};

/** The position just after the first occurrence of marker at or after from,
    plus offset; fails the test when the marker is missing. */
int after (const juce::String& text, const juce::String& marker, int offset = 0, int from = 0)
{
    const auto at = text.indexOf (from, marker);
    EXPECT_GE (at, 0) << marker;
    return at + marker.length() + offset;
}

int before (const juce::String& text, const juce::String& marker)
{
    const auto at = text.lastIndexOf (marker);
    EXPECT_GE (at, 0) << marker;
    return at;
}

void expectCutsAreInside (const std::vector<Cut>& cuts, const juce::String& text)
{
    for (const auto& cut : cuts)
    {
        EXPECT_GT (cut.position, 0) << cut.where;
        EXPECT_LT (cut.position, text.length()) << cut.where;
    }
}

/** The text is ASCII: a character position is a byte position. */
juce::String prefix (const juce::String& text, int position)
{
    return text.substring (0, position);
}

/** Moves a handful of parameters of every kind away from their defaults. */
void moveSome (TorvaProcessor& p, float input, float mix)
{
    hostSet (p, "input", input);
    hostSet (p, "mix", mix);
    hostSet (p, "os", 2.0f);
    hostSet (p, "era", 2.0f);
    hostSet (p, "noise", 1.0f);
}
} // namespace

TEST_F (CutOffFile, aPresetFileCutBeforeItsEndLoadsNothingAndTheWholeFileStillLoads)
{
    // The file as Save As leaves it: parameter attributes, then metadata.
    TorvaProcessor saver;
    moveSome (saver, 21.5f, 40.0f);
    ASSERT_TRUE (saver.saveUserPreset ("Cut Test"));
    const auto file = torva::presets::userDirectory().getChildFile ("Cut Test.torva52");
    torva::presets::UserMeta meta;
    meta.category = "Drums";
    meta.tags = { "punch" };
    meta.description = "Whole";
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));
    const auto whole = file.loadFileAsString();
    const auto savedValues = allValues (saver);

    const std::vector<Cut> cuts {
        { "inside the declaration", after (whole, "<?xml vers") },
        { "right after the root's name", after (whole, "<TORVA52PRESET") },
        { "inside the root start tag", after (whole, "input=\"", 4) },
        { "inside an attribute value", after (whole, "mix=\"", 1) },
        { "inside the metadata", after (whole, "presetTags=\"pu") },
        { "just before the closing of the root", before (whole, "/>") },
        { "between the closing slash and bracket", before (whole, "/>") + 1 },
    };
    expectCutsAreInside (cuts, whole);

    for (const auto& cut : cuts)
    {
        TorvaProcessor p;
        p.loadPreset (5);
        moveSome (p, 7.0f, 80.0f);
        const auto values = allValues (p);
        const auto recent = torva::presets::recentPresets();
        ChangeCounter changes (p.presetChanged);
        const auto changesBefore = changes.delivered();

        file.replaceWithText (prefix (whole, cut.position), false, false, nullptr);
        p.refreshUserPresets();
        p.loadPreset (factoryCount() + p.userPresets.indexOf (file));

        EXPECT_EQ (allValues (p), values) << cut.where;
        EXPECT_EQ (p.currentPreset, 5) << cut.where;
        EXPECT_EQ (p.presetName.get(), torva::presets::factory()[5].name) << cut.where;
        EXPECT_EQ (torva::presets::recentPresets(), recent) << cut.where;
        EXPECT_EQ (changes.delivered(), changesBefore) << cut.where;
        EXPECT_EQ (torva::presets::readUserMeta (file).description, "") << cut.where;
    }

    file.replaceWithText (whole, false, false, nullptr);
    TorvaProcessor p;
    hostSet (p, "os", 2.0f); // a session parameter: the file does not carry it
    p.refreshUserPresets();
    p.loadPreset (factoryCount() + p.userPresets.indexOf (file));
    EXPECT_EQ (allValues (p), savedValues);
    EXPECT_EQ (p.presetName.get(), "Cut Test");
    EXPECT_EQ (torva::presets::readUserMeta (file).description, "Whole");
}

TEST_F (CutOffFile, aSavedStateCutBeforeItsEndRestoresNothingAndTheWholeStateStillRestores)
{
    TorvaProcessor saver;
    moveSome (saver, 21.5f, 40.0f);
    saver.ccParam[7].store (positionOf (saver, "mix"));
    saver.selectSlot (1);
    hostSet (saver, "input", 11.0f);
    saver.voicing.store (4);
    const auto state = stateOf (saver);
    const auto savedValues = allValues (saver);

    // The XML text of the framework's binary wrapping: a tag, a length, the
    // text and a closing zero byte.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                              static_cast<int> (state.getSize()) - 9);
    ASSERT_TRUE (text.endsWith ("</TORVA>"));

    const std::vector<Cut> cuts {
        { "inside the declaration", after (text, "<?xml vers") },
        { "inside the root start tag", after (text, "<TORVA stateVersion=\"3\"") },
        { "right after the root start tag", after (text, ">", 0, text.indexOf ("<TORVA ")) },
        { "inside a parameter child", after (text, "<PARAM id=\"mix\" val") },
        { "inside the controller map", after (text, "<CC number=\"7\"") },
        { "inside a slot", after (text, "<SLOT ", 30) },
        { "just before the closing tag", before (text, "</TORVA>") },
        { "inside the closing tag", before (text, "</TORVA>") + 5 },
    };
    expectCutsAreInside (cuts, text);

    for (const auto& cut : cuts)
    {
        // Cut as a file loses its tail (the wrapping still claims the whole
        // length) and as a host would wrap the shorter text anew.
        auto cutBlock = state;
        cutBlock.setSize (static_cast<size_t> (8 + cut.position));

        for (const auto& block : { cutBlock, wrapState (prefix (text, cut.position)) })
        {
            TorvaProcessor p;
            moveSome (p, 7.0f, 80.0f);
            p.ccParam[3].store (positionOf (p, "input"));
            p.selectSlot (2);
            p.voicing.store (2);
            const auto values = allValues (p);
            const auto lines = logLines().size();

            restore (p, block);

            EXPECT_EQ (allValues (p), values) << cut.where;
            EXPECT_EQ (p.ccParam[3].load(), positionOf (p, "input")) << cut.where;
            EXPECT_EQ (p.ccParam[7].load(), -1) << cut.where;
            EXPECT_EQ (p.activeSlot.load(), 2) << cut.where;
            EXPECT_TRUE (p.slots[0].isValid()) << cut.where;
            EXPECT_EQ (p.voicing.load(), 2) << cut.where;
            ASSERT_EQ (logLines().size(), lines + 1) << cut.where;
            EXPECT_TRUE (logLines()[lines].endsWith ("state: could not read a saved state ("
                                                     + juce::String (block.getSize())
                                                     + " bytes): kept the current settings"))
                << cut.where << ": " << logLines()[lines];
        }
    }

    TorvaProcessor p;
    restore (p, state);
    EXPECT_EQ (allValues (p), savedValues);
    EXPECT_EQ (p.ccParam[7].load(), positionOf (p, "mix"));
    EXPECT_EQ (p.activeSlot.load(), 1);
    EXPECT_EQ (p.voicing.load(), 4);
}
