// What the browser lists: categories of factory presets and user files,
// favourites, the recent list, hidden factory presets and the search.

#include "editor/PresetBrowserTestKit.h"

#include "model/PresetLists.h"

namespace
{
using namespace torva::test;
using torva::ui::PresetBrowser;

// Checks what the browser puts in each list by asking it for entries and comparing their index
// with the expected one. An index below the factory count points into the factory table, and
// higher ones continue into the processor's user files, so one number identifies either kind. Each
// test first fills the lists through preset files, favourites, settings or the search field, then
// calls entriesFor for one category or visibleEntries for what is on show. User indexes are looked
// up at the moment of checking, after the last file is made, because a position in the rescanned
// list need not stay the same.
const torva::presets::Preset& factoryPreset (int index)
{
    return torva::presets::factory()[static_cast<size_t> (index)];
}

TEST (PresetBrowserCategories, storedAndOlderNamesMapToTheDisplayedCategories)
{
    // Several stored names can share one displayed category, as "Keys" and "Leads" both do. A name
    // with no mapping, such as "Something", comes back unchanged rather than falling into "User".
    const std::vector<std::pair<const char*, const char*>> cases {
        { "Vocals", "Vocal" }, { "Keys", "Keys / Synth" }, { "Leads", "Keys / Synth" },
        { "Guitar", "Guitar / Bass" }, { "Drums", "Drums" }, { "Mix Bus", "Mix Bus" },
        { "User", "User" }, { "Dual", "Dual" }, { "Something", "Something" },
    };

    for (const auto& [stored, shown] : cases)
        EXPECT_EQ (PresetBrowser::categoryOf (stored), juce::String (shown)) << stored;
}

using PresetBrowserLists = BrowserFixture;

TEST_F (PresetBrowserLists, everyFactoryPresetIsListedOnceUnderItsDisplayCategory)
{
    // One counter per factory preset, raised for each listing found under a real category.
    std::vector<int> seen (static_cast<size_t> (factorySize()), 0);

    for (const auto& name : PresetBrowser::displayCategories)
    {
        // These two lists repeat presets that already have a home category, so counting them would
        // push a counter past 1.
        if (name == "Favorites" || name == "Recent")
            continue;

        for (const auto& entry : browser.entriesFor (name))
        {
            // Must stop the test on failure, since the index is used on the factory table and on
            // the counters right below.
            ASSERT_LT (entry.index, factorySize());
            EXPECT_EQ (entry.name, factoryPreset (entry.index).name);
            EXPECT_EQ (PresetBrowser::categoryOf (factoryPreset (entry.index).category), name);
            ++seen[static_cast<size_t> (entry.index)];
        }
    }

    // A 0 here means the preset's category is not among the displayed ones, and a 2 means it is
    // listed twice.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], 1) << "factory preset " << i;
}

TEST_F (PresetBrowserLists, aUserFileFiledUnderAFactoryCategoryIsListedThereAndUnderUser)
{
    // Three ways to be filed: under a displayed category, under the default "User", and under the
    // older name "Leads", which has to turn up as "Keys / Synth".
    const auto filed = makeUserPreset ("Snappy", "Drums");
    const auto plain = makeUserPreset ("Plain");
    const auto older = makeUserPreset ("Old keys", "Leads");

    struct Case
    {
        const char* category;
        juce::File file;
        bool listed;
    };

    const std::vector<Case> cases {
        { "Drums", filed, true },  { "User", filed, true },       { "Vocal", filed, false },
        { "User", plain, true },   { "Drums", plain, false },     { "Keys / Synth", older, true },
        { "User", older, true },   { "Favorites", filed, false }, { "Recent", plain, false },
    };

    // Every file is expected under "User" whatever its stored category, while a favourite or
    // recent listing needs its own entry and does not follow from the file existing.
    for (const auto& c : cases)
        EXPECT_EQ (holdsIndex (browser.entriesFor (c.category), userIndexOf (c.file)), c.listed)
            << c.category << " / " << c.file.getFileName();

    // User files follow the factory presets, in the processor's order.
    const auto drums = browser.entriesFor ("Drums");
    // Snappy is the only user file stored under Drums, so it has to be the last entry there.
    EXPECT_EQ (drums.back().name, "Snappy");
    EXPECT_EQ (drums.back().index, userIndexOf (filed));
}

TEST_F (PresetBrowserLists, favouritesMatchNamesExactlySoAFactoryPresetAndAUserFileShareAStar)
{
    const auto& first = factoryPreset (0);
    const auto twin = makeUserPreset (first.name);
    const auto other = makeUserPreset ("Other");
    // Only the first string may match. "other" differs from "Other" in case, and the third adds
    // upper case and a trailing blank. The size check below also catches the third string listing
    // the first preset a second time.
    browser.favourites = { first.name, "other", first.name.toUpperCase() + " " };

    const auto favourites = browser.entriesFor ("Favorites");
    EXPECT_TRUE (holdsIndex (favourites, 0));
    EXPECT_TRUE (holdsIndex (favourites, userIndexOf (twin)));
    EXPECT_FALSE (holdsIndex (favourites, userIndexOf (other))) << "matching ignores no letter case";
    EXPECT_EQ (favourites.size(), 2u);
}

TEST_F (PresetBrowserLists, hiddenFactoryPresetsVanishEverywhereUnlessShownInTheMainMenu)
{
    const auto& hiddenPreset = factoryPreset (3);
    // The stored category may be an older name, so it is mapped before it is used to ask for a
    // list.
    const auto category = PresetBrowser::categoryOf (hiddenPreset.category);
    // The preset is put into favourites and recent before it is hidden; otherwise its absence from
    // those lists would prove nothing.
    browser.favourites = { hiddenPreset.name };
    torva::presets::addRecentPreset (false, hiddenPreset.name);
    const auto countBefore = browser.entriesFor (category).size();

    torva::presets::setFactoryPresetHidden (hiddenPreset.name, true);

    for (const auto& name : { category, juce::String ("Favorites"), juce::String ("Recent") })
        EXPECT_FALSE (holdsIndex (browser.entriesFor (name), 3)) << name;

    // Exactly one entry goes, so hiding one preset takes no neighbour with it.
    EXPECT_EQ (browser.entriesFor (category).size(), countBefore - 1);

    // Nothing is added again after this switch, so the preset's return shows that hiding only
    // filters the lists and leaves the favourite and the recent line stored.
    setSetting ("showHiddenPresets", true);

    for (const auto& name : { category, juce::String ("Favorites"), juce::String ("Recent") })
        EXPECT_TRUE (holdsIndex (browser.entriesFor (name), 3)) << name;
}

TEST_F (PresetBrowserLists, recentLinesAreLookedUpInTheirHalfAndStaleLinesAddNothing)
{
    const auto user = makeUserPreset ("Mine");
    const auto& a = factoryPreset (5);
    const auto& b = factoryPreset (7);

    // "F:" and any other two characters name a factory preset; "U:" a file.
    const juce::StringArray lines { "U:Mine", "F:" + a.name, "U:Gone", "X:" + b.name, "U:" + a.name,
                                    "F:Mine" };
    // The six lines give three entries in their stored order: Mine, preset 5 and preset 7.
    // "U:Gone" has no file, "U:" with a factory name finds no user file, and "F:Mine" finds no
    // factory preset, so a name is not tried in the other half.
    setSetting ("recentPresets", lines.joinIntoString ("\n"));

    const auto recent = browser.entriesFor ("Recent");
    ASSERT_EQ (recent.size(), 3u);
    EXPECT_EQ (recent[0].index, userIndexOf (user));
    EXPECT_EQ (recent[1].index, 5);
    EXPECT_EQ (recent[2].index, 7);
    EXPECT_EQ (recent[2].name, b.name);
}

TEST_F (PresetBrowserLists, aBlankSearchShowsTheSelectedCategory)
{
    makeUserPreset ("Only mine");
    showCategory ("User");
    // Blanks and a tab count as no search at all, so the selected category decides what is shown.
    browser.search.setText ("   \t ", false);

    const auto shown = browser.visibleEntries();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].name, "Only mine");
}

TEST_F (PresetBrowserLists, searchMatchesNameDescriptionTagBeginningsAndEveryWordOfSeveral)
{
    // The word sits in a different place in each file: name, description, start of a tag, or
    // inside a tag, where it must not count. The fifth file splits two words between its name and
    // its tag.
    const auto byName = makeUserPreset ("Zqkick room");
    const auto byDescription = makeUserPreset ("First", "User", {}, "A ZQKICK with air");
    const auto byTag = makeUserPreset ("Second", "User", { "zqkicks" });
    const auto tagInside = makeUserPreset ("Third", "User", { "bigzqkick" });
    const auto words = makeUserPreset ("Zqpunchy bus", "User", { "zqkickdrum" });
    const auto oneWord = makeUserPreset ("Zqpunchy only");

    struct Case
    {
        const char* query;
        std::vector<juce::File> found;
        std::vector<juce::File> notFound;
    };

    // Each word may match in a different field: "zqpunchy zqkick" finds the fifth file through its
    // name and the start of "zqkickdrum", but not the files holding just one of the words. Case
    // and outer blanks are ignored, and a double blank between words makes no extra word.
    const std::vector<Case> cases {
        { "zqkick", { byName, byDescription, byTag, words }, { tagInside, oneWord } },
        { "  ZQKICK  ", { byName, byDescription, byTag, words }, { tagInside } },
        { "zqpunchy zqkick", { words }, { oneWord, byName } },
        { "zqpunchy  zqkick", { words }, { oneWord } },
        { "zqpunchy nothing", {}, { words, oneWord } },
    };

    for (const auto& c : cases)
    {
        browser.search.setText (c.query, false);
        const auto shown = browser.visibleEntries();

        for (const auto& f : c.found)
            EXPECT_TRUE (holdsIndex (shown, userIndexOf (f))) << c.query << " should find " << f.getFileName();
        for (const auto& f : c.notFound)
            EXPECT_FALSE (holdsIndex (shown, userIndexOf (f))) << c.query << " should miss " << f.getFileName();
    }
}

TEST_F (PresetBrowserLists, searchListsAPresetOnceForEachListHoldingItRecentFirst)
{
    const auto& preset = factoryPreset (11);
    torva::presets::addRecentPreset (false, preset.name);
    const auto filed = makeUserPreset ("Zqfiled", "Drums");

    browser.search.setText (preset.name, false);
    auto shown = browser.visibleEntries();
    std::vector<size_t> at;

    // Other presets may match the same text, so the positions of index 11 are collected instead of
    // counting all hits.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].index == 11)
            at.push_back (i);

    // One copy comes from Recent and one from the preset's own category; the search does not merge
    // them.
    ASSERT_EQ (at.size(), 2u);
    EXPECT_EQ (at[0], 0u) << "Recent's copy comes first";

    browser.search.setText ("zqfiled", false);
    shown = browser.visibleEntries();
    ASSERT_EQ (shown.size(), 2u) << "listed under Drums and under User";
    EXPECT_EQ (shown[0].index, userIndexOf (filed));
    EXPECT_EQ (shown[1].index, userIndexOf (filed));
}

TEST_F (PresetBrowserLists, tagsAndDescriptionsComeFromTheTableOrFromTheUserFile)
{
    const auto user = makeUserPreset ("Described", "Drums", { "Room", "tight" }, "Close and dry");
    // The text contains a category that a plain text search would find, but only parsed XML may
    // supply it. The file is written directly, so the list has to be rescanned before it has an
    // index.
    const auto broken = torva::presets::userDirectory().getChildFile ("Broken.torva52");
    ASSERT_TRUE (broken.replaceWithText ("presetCategory=\"Drums\" but no XML"));
    processor.refreshUserPresets();

    EXPECT_EQ (browser.tagsOf (0), factoryPreset (0).tags);
    EXPECT_EQ (browser.blurbOf (0), factoryPreset (0).blurb);
    // Tags come back in lower case, "Room" as "room", while the description keeps its capitals.
    EXPECT_EQ (browser.tagsOf (userIndexOf (user)), juce::StringArray ({ "room", "tight" }));
    EXPECT_EQ (browser.blurbOf (userIndexOf (user)), "Close and dry");

    // A file that does not parse counts as "User" with nothing else.
    EXPECT_TRUE (browser.tagsOf (userIndexOf (broken)).isEmpty());
    EXPECT_FALSE (holdsIndex (browser.entriesFor ("Drums"), userIndexOf (broken)));
    EXPECT_TRUE (holdsIndex (browser.entriesFor ("User"), userIndexOf (broken)));

    // The two nearest indexes outside the valid range. With two user files the last valid index is
    // the factory count plus 1, so the factory count plus 2 must give empty results.
    for (const auto index : { -1, factorySize() + processor.userPresets.size() })
    {
        EXPECT_TRUE (browser.tagsOf (index).isEmpty());
        EXPECT_TRUE (browser.blurbOf (index).isEmpty());
    }
}
} // namespace
