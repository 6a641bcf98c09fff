/*
 * Presses the faceplate's serial tag, runs rows of its unit menu and ticks its timer by hand, then
 * checks the plate, the parameters and the undo history. The plate passes its menu to a callback
 * that the bench fills in, so a test can read the rows as plain data and call a row's action as a
 * click would. A chosen row writes the serial parameter, and the plate's own fields show the
 * reprint. The bench holds no menu until one has been opened. The lamp tests store a level and
 * call the timer callback directly, so the glow is checked tick by tick without waiting.
 */
#include "ui/FaceplateTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace
{
using namespace torva::ui;
using torva::test::FaceplateBench;

/** A faceplate whose unit menu is handed to the test instead of a screen. */
struct MenuBench : FaceplateBench
{
    // Empty until the first opening; a later opening replaces the menu held here.
    std::optional<juce::PopupMenu> shown;
    int openings = 0;

    // The callback belongs to the plate that build() just made, so calling build() again would
    // lose it. It captures the bench itself, which owns the plate and therefore outlives the
    // callback.
    Faceplate& buildWithMenu (int unit = 1)
    {
        auto& built = build (unit, true, 0);
        built.presentMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options) {
            ++openings;
            shown = std::move (menu);
        };
        return built;
    }

    struct Row
    {
        juce::String text;
        bool ticked;
        bool separator;
        bool header;
        // Empty for an item that has no TipRow as its custom component.
        juce::String tip;
        std::function<void()> action;
    };

    // Copies the items out, actions included, so a row can be read and run without going back to
    // the menu's iterator.
    static std::vector<Row> rows (const juce::PopupMenu& menu)
    {
        std::vector<Row> result;
        // The iterator starts before the first item, so next() has to succeed before getItem() may
        // be called.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            auto* tipRow = dynamic_cast<TipRow*> (item.customComponent.get());
            result.push_back ({ item.text, item.isTicked, item.isSeparator, item.isSectionHeader,
                                tipRow != nullptr ? tipRow->getTooltip() : juce::String(), item.action });
        }
        return result;
    }
};

// The literals hold UTF-8 bytes beyond ASCII, which juce::String's plain char constructor does not
// accept.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

//==============================================================================
TEST (FaceplateUnitMenu, onlyAPlainClickOnUnit1sSerialTagOpensTheMenu)
{
    struct Case
    {
        const char* name;
        int unit;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        bool opens;
    };

    // The points pin the tag's edges: x = 4 and 29.9 hit while 3 and 30 miss, and y = 72 and 221.9
    // hit while 71.9 and 230 miss. The last three cases use a point known to hit, so there only
    // the button, the modifier or the unit can keep the menu shut.
    const Case cases[] { { "inside", 1, { 10.0f, 100.0f }, torva::test::leftButton, true },
                         { "top-left corner", 1, { 4.0f, 72.0f }, torva::test::leftButton, true },
                         { "last pixel", 1, { 29.9f, 221.9f }, torva::test::leftButton, true },
                         { "left of the tag", 1, { 3.0f, 100.0f }, torva::test::leftButton, false },
                         { "right of the tag", 1, { 30.0f, 100.0f }, torva::test::leftButton, false },
                         { "below the tag", 1, { 10.0f, 230.0f }, torva::test::leftButton, false },
                         { "above the tag", 1, { 10.0f, 71.9f }, torva::test::leftButton, false },
                         { "right click", 1, { 10.0f, 100.0f }, torva::test::rightButton, false },
                         { "ctrl click", 1, { 10.0f, 100.0f }, torva::test::ctrlLeftButton, false },
                         { "unit 2", 2, { 10.0f, 100.0f }, torva::test::leftButton, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh bench per case starts the opening count at zero.
        MenuBench bench;
        auto& plate = bench.buildWithMenu (c.unit);
        plate.mouseDown (torva::test::mouseEvent (plate, c.at, c.mods, c.at));
        EXPECT_EQ (bench.openings, c.opens ? 1 : 0);
        EXPECT_EQ (plate.menuLook != nullptr, c.opens);
    }
}

TEST (FaceplateUnitMenu, aPressOnARatioKeyNeverOpensTheMenu)
{
    MenuBench bench;
    auto& plate = bench.buildWithMenu (1);
    auto& key = *plate.ratioKeys[0];
    // The event is built from the key but handed to the plate's own handler, which must leave the
    // menu shut.
    plate.mouseDown (torva::test::mouseEvent (key, { 10.0f, 10.0f }, torva::test::leftButton, { 10.0f, 10.0f }));
    EXPECT_EQ (bench.openings, 0);
}

TEST (FaceplateUnitMenu, theMenuListsTheNamedUnitsTicksTheShownOneAndOffersARandomUnit)
{
    MenuBench bench;
    // Serial 733 belongs to the third named unit, so that row is the one expected to be ticked.
    bench.processor.instanceSerial.store (733);
    auto& plate = bench.buildWithMenu (1);
    plate.mouseDown (torva::test::mouseEvent (plate, { 10.0f, 100.0f }, torva::test::leftButton, { 10.0f, 100.0f }));
    ASSERT_TRUE (bench.shown.has_value());

    const auto rows = MenuBench::rows (*bench.shown);
    // One header, four named units, a separator and the random row. This has to be an ASSERT,
    // because the fixed indices below would run past a shorter list.
    ASSERT_EQ (rows.size(), 7u);

    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, utf8 ("UNIT \xc2\xb7 TOLERANCE"));

    struct Expected
    {
        const char* text;
        const char* tip;
        bool ticked;
    };

    // A hex escape takes in every hex digit that follows it, so the space after each \xb7 also
    // ends the escape.
    const Expected named[] {
        { "#0001 \xc2\xb7 MATCHED PAIR", "#0001 \xc2\xb7 matched pair: left and right identical, no drift", false },
        { "#0412 \xc2\xb7 LIGHT DRIFT", "#0412 \xc2\xb7 light drift: the 1.0 default unit, a well-kept original", false },
        { "#0733 \xc2\xb7 WARM LEFT SIDE",
          "#0733 \xc2\xb7 warm left side: the left channel is a little darker and fuller", true },
        { "#1967 \xc2\xb7 VINTAGE WORN", "#1967 \xc2\xb7 vintage worn: the most drift, old caps and a tired FET",
          false },
    };

    for (size_t i = 0; i < 4; ++i)
    {
        // Row 0 is the header, so named unit i sits in row i + 1.
        EXPECT_EQ (rows[i + 1].text, utf8 (named[i].text));
        EXPECT_EQ (rows[i + 1].tip, utf8 (named[i].tip));
        EXPECT_EQ (rows[i + 1].ticked, named[i].ticked);
    }

    EXPECT_TRUE (rows[5].separator);
    EXPECT_EQ (rows[6].text, utf8 ("RANDOM UNIT\xe2\x80\xa6"));
    EXPECT_EQ (rows[6].tip, utf8 ("RANDOM UNIT \xc2\xb7 pick a new unit with its own small part differences"));
    EXPECT_FALSE (rows[6].ticked);
}

TEST (FaceplateUnitMenu, choosingAUnitIsOneUndoStepThatMarksTheChoiceAndReprintsTheTag)
{
    struct Case
    {
        size_t row;
        int serial;
    };

    // Serial 412, which a fresh bench starts with, is not among the cases, so each choice is a
    // real change and leaves exactly one undo step.
    for (const auto& c : { Case { 1, 1 }, Case { 4, 1967 }, Case { 3, 733 } })
    {
        SCOPED_TRACE (c.serial);
        MenuBench bench;
        auto& plate = bench.buildWithMenu (1);
        plate.showUnitMenu();
        // Stands for a plate already fetched. Choosing a unit must put this back to -1, which
        // matches no era, so the next paint fetches the plate with the new serial.
        plate.cachedEra = 1;

        // The temporary vector lives until the end of the statement, so the action stays valid
        // while it runs.
        MenuBench::rows (*bench.shown)[c.row].action();

        EXPECT_TRUE (bench.processor.unitChosen.load());
        EXPECT_FLOAT_EQ (bench.plain ("unitSerial"), static_cast<float> (c.serial));
        EXPECT_EQ (plate.shownSerial, c.serial);
        EXPECT_EQ (plate.cachedEra, -1);
        EXPECT_EQ (bench.undoSteps(), 1);

        // The ticks are set when the menu is built, so it is opened again to see the tick on the
        // chosen row and on no other.
        plate.showUnitMenu();
        const auto rows = MenuBench::rows (*bench.shown);
        for (size_t i = 1; i <= 4; ++i)
            EXPECT_EQ (rows[i].ticked, i == c.row);
    }
}

TEST (FaceplateUnitMenu, aRowChosenAfterItsFaceplateWasRebuiltDoesNothing)
{
    MenuBench bench;
    auto& plate = bench.buildWithMenu (1);
    plate.showUnitMenu();
    // Moved out so that the menu outlives the plate. After the reset the reference plate dangles,
    // and only the bench may be used.
    auto menu = std::move (*bench.shown);
    bench.plate.reset();

    MenuBench::rows (menu)[1].action();
    EXPECT_FALSE (bench.processor.unitChosen.load());
    EXPECT_FLOAT_EQ (bench.plain ("unitSerial"), 412.0f);
}

TEST (FaceplateUnitMenu, aRandomUnitIsNeverANamedOrTheWornSerial)
{
    // Each case: the generator's draws below 9998, and the serial that results.
    struct Case
    {
        std::vector<int> draws;
        int serial;
    };

    // A serial is the draw plus 2, and a refused serial costs another draw. In the first case 410,
    // 731, 1965 and 5250 give 412, 733, 1967 and 5252, all refused, and 0 then gives 2. Serial
    // 5252 is refused although it has no menu row, and serial 1 cannot come up because the lowest
    // result is 2.
    const Case cases[] { { { 410, 731, 1965, 5250, 0 }, 2 },
                         { { 9997 }, 9999 },
                         { { 5250, 410, 1 }, 3 },
                         { { 100 }, 102 } };

    for (const auto& c : cases)
    {
        std::deque<int> draws (c.draws.begin(), c.draws.end());
        std::vector<int> limits;
        const auto serial = Faceplate::randomSerial ([&] (int limit) {
            limits.push_back (limit);
            const auto d = draws.front();
            draws.pop_front();
            return d;
        });

        EXPECT_EQ (serial, c.serial);
        EXPECT_TRUE (draws.empty());
        // Every draw, repeats included, asks for a number below 9998, which makes 2 to 9999 the
        // full range.
        EXPECT_EQ (limits, std::vector<int> (c.draws.size(), 9998));
    }

    // The menu's row draws from the shared generator.
    MenuBench bench;
    auto& plate = bench.buildWithMenu (1);
    // These draws are truly random, so only the range and the refused serials can be checked, over
    // many picks.
    for (int i = 0; i < 50; ++i)
    {
        plate.showUnitMenu();
        MenuBench::rows (*bench.shown)[6].action();
        const auto serial = plate.shownSerial;
        EXPECT_TRUE (serial >= 2 && serial <= 9999);
        EXPECT_TRUE (serial != 412 && serial != 733 && serial != 1967 && serial != 5252) << serial;
        EXPECT_FLOAT_EQ (bench.plain ("unitSerial"), static_cast<float> (serial));
    }
}

//==============================================================================
TEST (FaceplateLamp, theLampFollowsTheOutputLevelOnlyWhileTheSwitchIsOnAndTheHostPlays)
{
    struct Case
    {
        const char* name;
        bool toggle;
        bool bypassed;
        float level;
        float target;
        bool lit;
    };

    // The levels are written in decibels: -36 dB is about 0.0158 and gives a dark lamp, -21 dB is
    // about 0.0891 and gives half glow.
    const auto quiet = std::pow (10.0f, -36.0f / 20.0f);
    const auto middle = std::pow (10.0f, -21.0f / 20.0f);

    // The target is held between 0 and 1, and a level that is not a number counts as silence, so
    // it cannot spread into the glow. The lit flag follows the switch and the bypass, not the
    // level: silence is still lit, with a target of 0.
    const Case cases[] { { "loud", true, false, 0.5f, 1.0f, true },
                         { "clipping", true, false, 4.0f, 1.0f, true },
                         { "half way", true, false, middle, 0.5f, true },
                         { "at the dark edge", true, false, quiet, 0.0f, true },
                         { "silence", true, false, 0.0f, 0.0f, true },
                         { "not a number", true, false, std::numeric_limits<float>::quiet_NaN(), 0.0f, true },
                         { "switch off", false, false, 0.5f, 0.0f, false },
                         { "host bypass", true, true, 0.5f, 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FaceplateBench bench;
        auto& plate = bench.build (1);
        plate.panelToggle.setToggleState (c.toggle, juce::dontSendNotification);
        bench.processor.hostBypassed.store (c.bypassed);
        bench.processor.outputLevel.store (c.level);

        // Start from a fully lit lamp, so that dark targets are seen to fade.
        plate.lampGlow = 1.0f;
        plate.timerCallback();
        // One tick covers 0.12 of the gap: with a target of 0.5 the glow goes from 1 to 0.94.
        EXPECT_NEAR (plate.lampGlow, 1.0f + (c.target - 1.0f) * 0.12f, 1.0e-5f);
        EXPECT_EQ (plate.lampLit, c.lit);

        // The gap shrinks by a factor of 0.88 a tick, so a gap of 1 falls below 0.033 after about
        // 27 ticks and 200 are ample.
        for (int tick = 0; tick < 200; ++tick)
            plate.timerCallback();

        // Steps of 0.004 or less are not taken: the glow settles within
        // 0.004 / 0.12 of the target.
        EXPECT_NEAR (plate.lampGlow, c.target, 0.004f / 0.12f + 1.0e-5f);
        EXPECT_TRUE (std::isfinite (plate.lampGlow));

        const auto settled = plate.lampGlow;
        plate.timerCallback();
        EXPECT_EQ (plate.lampGlow, settled) << "a steady level changes nothing";
    }
}

TEST (FaceplateLamp, theLampStartsDarkAndRisesWithTheFirstTick)
{
    FaceplateBench bench;
    bench.processor.outputLevel.store (1.0f);
    auto& plate = bench.build (2, false, 0);
    // The level is already at full before the plate is built, yet the glow stays at 0 until a tick
    // moves it.
    EXPECT_EQ (plate.lampGlow, 0.0f);
    EXPECT_EQ (plate.lampLit, plate.panelToggle.getToggleState());
    EXPECT_TRUE (plate.isTimerRunning());
    // In milliseconds, so about 30 ticks a second.
    EXPECT_EQ (plate.getTimerInterval(), 33);

    // Switching unit 2 on through its parameter must reach the lamp by the next tick, which takes
    // 0.12 of the way from 0 to 1.
    bench.setPlain ("unit2On", 1.0f);
    plate.timerCallback();
    EXPECT_NEAR (plate.lampGlow, 0.12f, 1.0e-6f);
    EXPECT_TRUE (plate.lampLit);
}
} // namespace
