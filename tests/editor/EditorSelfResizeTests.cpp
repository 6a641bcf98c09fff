// Self-resizes that parameters ask for settle: a request after a still spell
// resizes at the next message-loop turn, requests closer together than the
// settle time hold the window until they stop, and a held resize dies with
// the editor.

#include "editor/EditorContent.h"
#include "editor/EditorSizing.h"
#include "editor/EditorWindowKit.h"
#include "editor/TorvaEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using torva::editor::selfResizeSettleMs;
using torva::test::pumpUntil;
using torva::test::ResizeCounter;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

class EditorSelfResize : public torva::test::EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        startState();
    }

    /** 100 %, the drawer closed and a single unit, with nothing left posted. */
    void startState()
    {
        processor.uiScale = 1.0f;
        processor.advancedOpen = false;
        setDual (0.0f);
        settle();
    }

    void setDual (float mode)
    {
        auto* dual = processor.apvts.getParameter ("dualUnit");
        dual->setValueNotifyingHost (dual->convertTo0to1 (mode));
    }

    /** The window size the editor's present state and scale call for, as
        "width x height". */
    juce::String expectedSize (const TorvaEditor& editor) const
    {
        const auto geometry = torva::editor::computeEditorGeometry (processor.uiScale.load(),
                                                                    editor.content->rackHeight(),
                                                                    workArea().getHeight());
        return juce::String (geometry.editorWidth) + " x " + juce::String (geometry.editorHeight);
    }

    static juce::String sizeOf (const juce::Component& c)
    {
        return juce::String (c.getWidth()) + " x " + juce::String (c.getHeight());
    }
};

} // namespace

TEST_F (EditorSelfResize, ARequestAfterAStillSpellResizesAtTheNextMessageLoopTurn)
{
    struct Case
    {
        const char* what;
        std::function<void (TorvaEditor&)> ask;
    };

    const std::vector<Case> cases {
        { "the dual-unit switch set on the message thread, as a click does",
          [this] (TorvaEditor&) { setDual (1.0f); } },
        { "the dual unit set by a host thread",
          [this] (TorvaEditor&) { std::thread ([this] { setDual (2.0f); }).join(); } },
        { "a new scale sized from another thread",
          [this] (TorvaEditor& editor) {
              processor.uiScale = 1.25f;
              std::thread ([&editor] { editor.updateSize(); }).join();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startState();
        auto editor = newEditor();
        const auto sized = nowMs();
        ResizeCounter counter;
        editor->addComponentListener (&counter);

        // The window has been still for the settle time.
        pumpUntilTime (sized + selfResizeSettleMs);

        c.ask (*editor);
        EXPECT_EQ (counter.resizes.load(), 0) << "nothing resizes inside the request";

        settle();
        EXPECT_EQ (counter.resizes.load(), 1);
        EXPECT_EQ (counter.offThread.load(), 0);
        EXPECT_EQ (sizeOf (*editor), expectedSize (*editor));

        editor->removeComponentListener (&counter);
    }
}

TEST_F (EditorSelfResize, DualUnitFlipsAt100HzHoldTheWindowStillThenMakeOneResizeToTheFinalSize)
{
    constexpr int flips = 60; // about 0.6 s, more than twice the settle time
    constexpr double flipPeriodMs = 10.0;

    // A loaded machine may stall for the settle time between two flips, and
    // such a gap rightly lets the window follow; the hold is checked on a
    // burst whose flips all came closer together than that.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE ("attempt " + juce::String (attempt));
        startState();
        auto editor = newEditor();
        const auto before = sizeOf (*editor);
        ResizeCounter counter;
        editor->addComponentListener (&counter);

        // A direct resize just now, which the first flip's wait counts from.
        const auto resizedAt = nowMs();
        editor->updateSize();

        // Each flip's messages, the resize request among them, run before the
        // next flip; a flip counts as close when it and its messages ended
        // less than the settle time after the previous flip began (or after
        // the direct resize).
        auto previousStart = resizedAt;
        auto lastStart = resizedAt;
        auto close = true;

        for (int i = 0; i < flips; ++i)
        {
            lastStart = nowMs();
            setDual (i % 2 == 0 ? 1.0f : 0.0f);
            settle();
            close = close && nowMs() - previousStart < selfResizeSettleMs;
            previousStart = lastStart;
            pumpUntilTime (lastStart + flipPeriodMs);
        }

        setDual (2.0f);
        lastStart = nowMs();
        settle();
        close = close && nowMs() - previousStart < selfResizeSettleMs;

        if (! close)
        {
            editor->removeComponentListener (&counter);
            continue;
        }

        EXPECT_EQ (counter.resizes.load(), 0) << "the window moved while the flips came closer than the settle time";
        EXPECT_EQ (sizeOf (*editor), before);

        // Once the flips stop, the window follows.
        ASSERT_TRUE (pumpUntil ([&counter] { return counter.resizes.load() > 0; })) << "the editor never resized";
        EXPECT_GE (counter.lastResizeMs.load(), lastStart + selfResizeSettleMs) << "not before the flips were quiet";
        EXPECT_EQ (counter.offThread.load(), 0);
        EXPECT_EQ (sizeOf (*editor), expectedSize (*editor));
        EXPECT_NE (sizeOf (*editor), before);

        // Nothing more is held.
        const auto resized = counter.lastResizeMs.load();
        pumpUntilTime (resized + 2 * selfResizeSettleMs);
        EXPECT_EQ (counter.resizes.load(), 1);

        editor->removeComponentListener (&counter);
        return;
    }

    GTEST_SKIP() << "the machine stalled for the settle time in every burst";
}

TEST_F (EditorSelfResize, AnEditorDeletedWithAResizeHeldDropsIt)
{
    // As a validator closes a window it has just automated: the editor is on
    // the desktop and goes while its resize waits for the flips to settle.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE ("attempt " + juce::String (attempt));
        // From two units to one: removing a unit is quick even on a slow
        // (sanitised) build, while building one may outlast the hold.
        startState();
        setDual (1.0f);
        settle();
        auto editor = newEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle(); // its first paint, which may take long
        ResizeCounter counter;
        editor->addComponentListener (&counter);
        editor->updateSize(); // the last resize, just before the flips

        auto* dual = processor.apvts.getParameter ("dualUnit");
        std::thread automation ([dual] {
            for (int i = 0; i < 20; ++i)
                dual->setValueNotifyingHost (dual->convertTo0to1 (i % 2 == 0 ? 1.0f : 0.0f));

            dual->setValueNotifyingHost (dual->convertTo0to1 (0.0f));
        });
        automation.join();

        // The request has reached the editor; without a resize it is held
        // (a stall past the settle time lets it through: try again).
        settle();
        editor->removeComponentListener (&counter);

        if (counter.resizes.load() != 0)
            continue;

        const auto deletedAt = nowMs();
        editor.reset();

        // Past the time the held resize would have run.
        pumpUntilTime (deletedAt + 2 * selfResizeSettleMs);
        settle();

        auto again = newEditor();
        ASSERT_NE (again, nullptr);
        EXPECT_TRUE (again->content->unit2 == nullptr);
        EXPECT_EQ (sizeOf (*again), expectedSize (*again));
        return;
    }

    GTEST_SKIP() << "the machine stalled for the settle time in every attempt";
}
