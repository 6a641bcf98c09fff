// Opening and closing editors: the live-editor count, the update check and
// the first-run guide that hang on editor creation, and the work the last
// editor does when it closes. Each TEST runs in its own process, so the
// process-wide flags start fresh in every one.

#include "support/QuietX.h"
#include "editor/EditorContent.h"
#include "editor/TorvaEditor.h"
#include "model/Settings.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/Realism.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <ostream>
#include <vector>

namespace
{

std::unique_ptr<TorvaEditor> openEditor (TorvaProcessor& processor)
{
    auto* editor = dynamic_cast<TorvaEditor*> (processor.createEditor());
    EXPECT_NE (editor, nullptr);
    return std::unique_ptr<TorvaEditor> (editor);
}

void showOnDesktop (TorvaEditor& editor)
{
    torva::test::quietenXErrors();
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void setSetting (const char* key, bool value)
{
    auto* settings = torva::settings::get();
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

/** A transport that never reaches the network: it counts the fetches and
    can hold one open until the job is asked to stop or released. */
struct FakeTransport
{
    std::atomic<int> fetches { 0 };
    std::atomic<bool> inside { false };
    std::atomic<bool> finished { false };
    std::atomic<bool> hold { false };
    std::atomic<bool> askedToStop { false };

    void install()
    {
        torva::online::UpdateChecker::instance().fetch = [this] (const juce::URL&, const juce::String&, int) {
            ++fetches;
            inside = true;
            // Only a safety net for a job nobody stops: generous, so that a
            // loaded machine never ends the hold before the test looks.
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while (hold.load() && juce::Time::getMillisecondCounter() < deadline)
            {
                if (juce::Thread::currentThreadShouldExit())
                {
                    askedToStop = true;
                    break;
                }
                juce::Thread::sleep (2);
            }

            finished = true;
            return juce::String();
        };
    }

    bool waitUntilInside() const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (! inside.load() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (2);
        return inside.load();
    }
};
} // namespace

TEST (EditorLifecycle, OpenEditorsCountsLiveEditorsAndOnlyTheLastOneToCloseArmsTheCacheKeeper)
{
    setSetting ("checkForUpdates", false);
    setSetting ("firstRunGuideDone", true);
    TorvaProcessor processor;

    std::vector<std::unique_ptr<TorvaEditor>> editors;
    for (int i = 1; i <= 3; ++i)
    {
        editors.push_back (openEditor (processor));
        EXPECT_EQ (TorvaEditor::openEditorCount(), i);
    }

    // Closed in an order other than the opening one.
    const std::vector<int> closingOrder { 1, 0, 2 };
    for (size_t n = 0; n < closingOrder.size(); ++n)
    {
        editors[static_cast<size_t> (closingOrder[n])].reset();
        const auto left = static_cast<int> (closingOrder.size() - n - 1);
        EXPECT_EQ (TorvaEditor::openEditorCount(), left);
        EXPECT_EQ (TorvaEditor::cacheKeeperRunning(), left == 0) << left << " editors left";
    }
}

TEST (EditorLifecycle, AnOpenEditorWakesTheProcessorTimerAndKeepsItBusyAndItSleepsOnceTheEditorHasClosed)
{
    setSetting ("checkForUpdates", false);
    setSetting ("firstRunGuideDone", true);
    TorvaProcessor processor;

    const auto tickUntilAsleep = [&processor]
    {
        for (int tick = 0; tick < 4 * TorvaProcessor::quietTicksBeforeSleep && processor.isTimerRunning(); ++tick)
            processor.timerCallback();

        return ! processor.isTimerRunning();
    };

    ASSERT_TRUE (tickUntilAsleep());

    // As a host opens it: the processor knows it as its active editor. The
    // timer restarts at its busy interval, so it ticks within one interval.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor.isTimerRunning()) << "woken by the opening";
    EXPECT_EQ (processor.getTimerInterval(), TorvaProcessor::busyTimerIntervalMs) << "woken by the opening";

    for (int tick = 0; tick < 2 * TorvaProcessor::quietTicksBeforeSleep; ++tick)
    {
        processor.timerCallback();
        ASSERT_EQ (processor.getTimerInterval(), TorvaProcessor::busyTimerIntervalMs) << "tick " << tick;
    }

    editor.reset();
    EXPECT_TRUE (tickUntilAsleep());
}

TEST (EditorLifecycle, TheImageCacheIsEmptiedAMinuteAfterTheLastEditorClosedUnlessAnEditorIsOpenAgain)
{
    setSetting ("checkForUpdates", false);
    setSetting ("firstRunGuideDone", true);
    TorvaProcessor processor;
    auto& cache = torva::ui::realism::imageCache();

    for (const bool reopened : { true, false })
    {
        SCOPED_TRACE (reopened ? "an editor is open again" : "no editor open");
        cache["grain"] = juce::Image (juce::Image::ARGB, 4, 4, true);

        openEditor (processor).reset();
        ASSERT_TRUE (TorvaEditor::cacheKeeperRunning());

        const auto again = reopened ? openEditor (processor) : nullptr;
        TorvaEditor::expireCacheKeeper();

        EXPECT_FALSE (TorvaEditor::cacheKeeperRunning());
        EXPECT_EQ (cache.count ("grain"), reopened ? 1u : 0u);
    }
}

struct UpdateCheckCase
{
    const char* name;
    bool checkForUpdates;
    int editorsOpened;
    int expectedFetches;
};

void PrintTo (const UpdateCheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditorUpdateCheck : public ::testing::TestWithParam<UpdateCheckCase>
{
};

TEST_P (EditorUpdateCheck, OpeningEditorsStartsAtMostOneAutomaticCheckPerProcess)
{
    const auto& c = GetParam();
    setSetting ("checkForUpdates", c.checkForUpdates);
    setSetting ("firstRunGuideDone", true);

    FakeTransport transport;
    transport.install();

    TorvaProcessor processor;
    std::vector<std::unique_ptr<TorvaEditor>> editors;
    for (int i = 0; i < c.editorsOpened; ++i)
        editors.push_back (openEditor (processor));

    if (c.expectedFetches > 0)
    {
        EXPECT_TRUE (transport.waitUntilInside()) << "the update job never reached the transport";
    }

    // Closing the last editor waits for a running job, so every fetch that
    // was started has been counted once they are all gone.
    editors.clear();

    EXPECT_EQ (transport.fetches.load(), c.expectedFetches);
    EXPECT_EQ (torva::online::UpdateChecker::instance().checkedThisSession.load(), c.checkForUpdates);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, EditorUpdateCheck,
    ::testing::Values (UpdateCheckCase { "OneEditor", true, 1, 1 },
                       UpdateCheckCase { "ThreeEditors", true, 3, 1 },
                       UpdateCheckCase { "ChecksSwitchedOff", false, 3, 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (EditorLifecycle, OnlyTheLastEditorToCloseStopsARunningUpdateJob)
{
    setSetting ("checkForUpdates", true);
    setSetting ("firstRunGuideDone", true);

    FakeTransport transport;
    transport.hold = true;
    transport.install();

    TorvaProcessor processor;
    auto first = openEditor (processor);
    auto second = openEditor (processor);
    ASSERT_TRUE (transport.waitUntilInside()) << "the update job never reached the transport";

    first.reset();
    juce::Thread::sleep (50);
    EXPECT_TRUE (torva::online::anyJobRunning()) << "an editor that is not the last one leaves the job alone";
    EXPECT_FALSE (transport.askedToStop.load());
    EXPECT_FALSE (transport.finished.load());

    second.reset();

    EXPECT_TRUE (transport.askedToStop.load()) << "the last editor asks the job to stop";
    EXPECT_TRUE (transport.finished.load()) << "and waits until it has ended";
    EXPECT_FALSE (torva::online::anyJobRunning());
}

struct GuideCase
{
    const char* name;
    bool alreadyDone;
    bool showFirst;          // the first editor is on the desktop
    bool closeFirstEarly;    // the first editor closes before 500 ms
    int guidesOnFirst;
    bool doneAfterFirst;     // "firstRunGuideDone" once the first editor's 500 ms have passed
    int guidesOnSecond;      // a second editor, shown, opened after that
};

void PrintTo (const GuideCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstRunGuide : public ::testing::TestWithParam<GuideCase>
{
};

TEST_P (FirstRunGuide, IsShownOncePerProcessAndOnlyToAnEditorStillShowingAfterHalfASecond)
{
    const auto& c = GetParam();
    setSetting ("checkForUpdates", false);
    setSetting ("firstRunGuideDone", c.alreadyDone);

    TorvaProcessor processor;
    auto first = openEditor (processor);
    if (c.showFirst)
        showOnDesktop (*first);

    // A second editor opened at the same time never gets a guide of its own.
    auto sibling = openEditor (processor);
    showOnDesktop (*sibling);

    if (c.closeFirstEarly)
        first.reset();

    // Well past the 500 ms, with room for a loaded machine.
    pump (1500);

    if (first != nullptr)
    {
        EXPECT_EQ (first->content->guidesShown(), c.guidesOnFirst);
    }
    EXPECT_EQ (sibling->content->guidesShown(), 0);
    EXPECT_EQ (torva::settings::get()->getBoolValue ("firstRunGuideDone", false), c.doneAfterFirst);

    sibling.reset();
    first.reset();

    auto second = openEditor (processor);
    showOnDesktop (*second);
    pump (1500);
    EXPECT_EQ (second->content->guidesShown(), c.guidesOnSecond);
    EXPECT_EQ (torva::settings::get()->getBoolValue ("firstRunGuideDone", false), c.alreadyDone || c.guidesOnFirst + c.guidesOnSecond > 0);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, FirstRunGuide,
    ::testing::Values (GuideCase { "ShownToTheFirstEditorOnly", false, true, false, 1, true, 0 },
                       GuideCase { "EditorClosedWithinHalfASecondReArmsIt", false, true, true, 0, false, 1 },
                       GuideCase { "EditorNeverShownReArmsIt", false, false, false, 0, false, 1 },
                       GuideCase { "NeverAgainOnceTheUserHasSeenIt", true, true, false, 0, true, 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
