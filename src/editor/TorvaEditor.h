#pragma once

#include "editor/EditorLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TorvaProcessor;

/** The plug-in editor: a thin frame around one TorvaEditor::Content, which is
    laid out 900 logical pixels wide and scaled uniformly by the processor's
    uiScale. The frame owns the look-and-feel that colours the tooltips, the
    optional tooltip window and the resize corner; it fits the window to the
    display, handles the undo, redo and copy-slot keys and counts the live
    editors of the process.

    Made only by TorvaProcessor::createEditor; the host (or the standalone
    window) owns and deletes it. Message thread only. */
class TorvaEditor : public juce::AudioProcessorEditor,
                    private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    class Content;
    class Advanced;
    class Toolbar;
    class Strip;

    explicit TorvaEditor (TorvaProcessor& processorToEdit);

    /** Releases the look-and-feel and the content; the last editor of the
        process also arms the image-cache keeper and stops a running update
        job, waiting up to 6 s for its thread (blocks the message thread). */
    ~TorvaEditor() override;

    /** The first time the editor is showing, it is sized again: sized
        before it had a window, it could not know the frame that the window
        adds, and a window that would then stick out of the display's work
        area is reduced and moved back onto it. */
    void parentHierarchyChanged() override;

    /** Moved inside the window that holds it, the editor has a new frame
        around it (the standalone application's notice bar came or went
        above it, and the window grew or shrank by it): it is sized again
        for the room that leaves, so that the window stays on the display. */
    void moved() override;
    void paint (juce::Graphics&) override;

    /** Ctrl+Z undo, Shift+Ctrl+Z and Ctrl+Y redo, Shift+Ctrl+C copies unit
        slot A into B; anything else is not consumed. */
    bool keyPressed (const juce::KeyPress&) override;

    /** A host or corner resize: a new width means a new UI scale, which is
        stored in the processor; the height follows the fixed aspect ratio. */
    void resized() override;

    /** Sets the editor's size, its size limits (0.75 to 2 times the base size,
        fixed aspect ratio) and the content's scale from uiScale and the
        content's height, capped to fit the display: an enlarged window that
        would stick out of the display's work area is moved back inside it
        (when the window around the editor is ours to move) or gets a smaller
        scale, which is stored. Message thread; a call from another thread
        becomes requestSizeUpdate. Satisfies a pending request. */
    void updateSize();

    /** Asks for updateSize on the message thread, settled. Any thread.
        Self-resizes that follow parameters (which a host may automate many
        times a second) go through here. A request that finds the window
        still for selfResizeSettleMs (no resize and no request) resizes at
        the next message-loop turn; one that comes sooner is held, and a
        single resize follows once requests have been quiet for
        selfResizeSettleMs, so a window under automation stays still until
        the automation stops. Requests made before the resize runs make one
        resize; a direct resize (updateSize on the message thread, a corner
        drag, the constructor) answers every request made so far and counts
        as the last resize. A request still pending or held when the editor
        is deleted is dropped. */
    void requestSizeUpdate();

    /** Creates the tooltip window when on and none exists; deletes it when
        off. */
    void showTooltips (bool on);

    /** Schedules the first-run quick guide 500 ms from now, unless the user
        has seen it or a guide is already pending or shown in this process.
        The delayed call holds only a safe pointer: when this editor is gone
        or not showing by then, nothing is shown and the next editor may try
        again. */
    void maybeShowFirstRunGuide();

    /** Number of live editors in this process. Any thread. */
    static int openEditorCount() noexcept;

    /** True while the image-cache keeper's countdown runs (armed when the
        last editor closed, disarmed when it fires). Message thread. */
    static bool cacheKeeperRunning();

    /** Ends a running keeper countdown now, as if its minute had passed:
        the image cache is emptied unless an editor is open. Message thread. */
    static void expireCacheKeeper();

    TorvaProcessor& processor;

private:
    void handleAsyncUpdate() override;

    /** Ends a hold: makes the held resize once requests have been quiet for
        selfResizeSettleMs. */
    void timerCallback() override;

    /** updateSize's work; keepPlace for a size that a drag or the host already
        set, where the window must not move under the pointer. */
    void applySize (bool keepPlace);

    /** Sizes the editor for the room its window now leaves and moves that
        window back onto the display. */
    void refitInWindow();

    /** The delayed part of maybeShowFirstRunGuide. */
    static void showFirstRunGuideIfStillShowing (juce::Component::SafePointer<TorvaEditor> editor);

    bool sizing = false;

    /** The editor has been sized while showing, in its window. */
    bool sizedWhileShowing = false;

    /** When the window last resized itself or a size request reached the
        message thread (Time::getMillisecondCounterHiRes). Message thread,
        apart from the constructor's first resize. */
    double lastSizeActivityMs = 0.0;

    torva::editor::EditorLook lookAndFeel;

public:
    std::unique_ptr<Content> content;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaEditor)
};
