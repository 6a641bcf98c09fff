#pragma once

// What the editor-window tests share: a processor whose editor opens as a
// returning user sees it (no update check, no first-run guide), the display
// it opens on, the standalone application's window, a counter of the
// editor's resizes, and ways to let posted messages run.

#include "editor/TorvaEditor.h"
#include "model/Settings.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/QuietX.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace torva::test
{
/** The standalone application's arrangement: a desktop window that follows
    the editor's size and that the editor may move. */
struct HostWindow : juce::DocumentWindow
{
    HostWindow() : juce::DocumentWindow ("host", juce::Colours::black, 0) { setUsingNativeTitleBar (false); }
    void closeButtonPressed() override {}
};

/** The standalone application's window as it stands on a desktop without
    a window manager: the framework's title bar, a resizable border and a
    30 px notice bar above the editor, all following the editor's size. The
    bar comes and goes as the application's does when its input is muted or
    unmuted: the window grows or shrinks by it and the editor moves. */
struct ApplicationWindow : juce::DocumentWindow
{
    struct Body : juce::Component, juce::ComponentListener
    {
        explicit Body (juce::Component& e) : editor (e)
        {
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
            follow();
        }

        ~Body() override { editor.removeComponentListener (this); }

        void componentMovedOrResized (juce::Component&, bool, bool) override { follow(); }
        void follow() { setSize (editor.getWidth(), editor.getHeight() + noticeHeight); }
        void resized() override { editor.setTopLeftPosition (0, noticeHeight); }

        void showNotice (bool shown)
        {
            noticeHeight = shown ? 30 : 0;
            follow();
        }

        int noticeHeight = 30;
        juce::Component& editor;
    };

    explicit ApplicationWindow (juce::Component& editor)
        : juce::DocumentWindow ("application", juce::Colours::black, juce::DocumentWindow::closeButton),
          body (editor)
    {
        setUsingNativeTitleBar (false);
        setResizable (true, false);
        setContentNonOwned (&body, true);
    }

    ~ApplicationWindow() override { clearContentComponent(); }

    /** Where the application puts a new window: centred on the work area,
        held inside it as far as it fits, then shown. */
    void open (juce::Rectangle<int> work)
    {
        setTopLeftPosition (juce::jlimit (work.getX(), juce::jmax (work.getX(), work.getRight() - getWidth()), work.getCentreX() - getWidth() / 2),
                            juce::jlimit (work.getY(), juce::jmax (work.getY(), work.getBottom() - getHeight()), work.getCentreY() - getHeight() / 2));
        setVisible (true);
    }

    void closeButtonPressed() override {}

    Body body;
};

/** Makes every display report the given area, as a smaller screen would,
    until it goes out of scope. */
struct ScopedDisplayArea
{
    explicit ScopedDisplayArea (juce::Rectangle<int> area)
    {
        auto& list = displays().displays;
        saved = list;

        for (auto& display : list)
            display.totalArea = display.userArea = area;
    }

    ~ScopedDisplayArea() { displays().displays = saved; }

    static juce::Displays& displays()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    }

    juce::Array<juce::Displays::Display> saved;
};

/** Counts the editor's size changes, notes when the last one came
    (Time::getMillisecondCounterHiRes) and any made off the message thread. */
struct ResizeCounter : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (! wasResized)
            return;

        lastResizeMs.store (juce::Time::getMillisecondCounterHiRes());
        ++resizes;

        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offThread;
    }

    std::atomic<int> resizes { 0 };
    std::atomic<int> offThread { 0 };
    std::atomic<double> lastResizeMs { 0.0 };
};

class EditorWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quietenXErrors();
        auto* settings = torva::settings::get();
        settings->setValue ("checkForUpdates", false);
        settings->setValue ("firstRunGuideDone", true);
        settings->saveIfNeeded();
    }

    /** A new editor of the processor, not yet in a window. */
    std::unique_ptr<TorvaEditor> newEditor()
    {
        return std::unique_ptr<TorvaEditor> (dynamic_cast<TorvaEditor*> (processor.createEditor()));
    }

    /** The primary display's work area. */
    static juce::Rectangle<int> workArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    /** The height of the primary display's work area, when there is one. */
    static std::optional<int> primaryDisplayHeight()
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea.getHeight();
        return std::nullopt;
    }

    /** Runs the message loop until everything posted so far, and what that
        posts in turn, has been delivered (three rounds of a marker). */
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
        {
            if (! runPostedCalls())
            {
                ADD_FAILURE() << "the message loop did not deliver a posted marker";
                return;
            }
        }
    }

    /** Runs the message loop until the clock (getMillisecondCounterHiRes)
        reaches the given time. */
    static void pumpUntilTime (double ms)
    {
        while (juce::Time::getMillisecondCounterHiRes() < ms)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (
                juce::jlimit (1, 20, static_cast<int> (ms - juce::Time::getMillisecondCounterHiRes())));
    }

    TorvaProcessor processor;
};
} // namespace torva::test
