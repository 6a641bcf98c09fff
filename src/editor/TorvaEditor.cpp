#include "editor/TorvaEditor.h"

#include "editor/EditorContent.h"
#include "editor/EditorPlacement.h"
#include "editor/EditorSizing.h"
#include "editor/EditorTooltips.h"
#include "model/Settings.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/Realism.h"

#include <atomic>
#include <cmath>

namespace
{
std::atomic<int> openEditors { 0 };
std::atomic<bool> firstRunGuideClaimed { false };

// How long the baked pictures outlive the last editor: long enough that a
// host closing and reopening the window finds them still warm.
constexpr int cacheKeepMs = 60000;

constexpr int guideDelayMs = 500;

/** Empties the image cache a while after the last editor closed, unless an
    editor is open again by then. Lives until framework shutdown. */
class CacheKeeper : public juce::Timer,
                    public juce::DeletedAtShutdown
{
public:
    ~CacheKeeper() override
    {
        stopTimer();
        torva::ui::realism::imageCache().clear();
        clearSingletonInstance();
    }

    void timerCallback() override
    {
        stopTimer();

        // An editor opened again meanwhile still draws from the cache.
        if (openEditors.load() != 0)
            return;

        torva::ui::realism::imageCache().clear();
    }

    JUCE_DECLARE_SINGLETON (CacheKeeper, false)
};

JUCE_IMPLEMENT_SINGLETON (CacheKeeper)
} // namespace

TorvaEditor::TorvaEditor (TorvaProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit)
{
    content = std::make_unique<Content> (*this, processor);

    // The look carries the tooltip colours and the alerts' card style.
    setLookAndFeel (&lookAndFeel);

    ++openEditors;

    addAndMakeVisible (*content);
    content->setOpen (processor.advancedOpen.load());

    const auto tooltips = processor.tooltipsOn.load();
    processor.tooltipsOn.store (tooltips);

    showTooltips (tooltips);

    setWantsKeyboardFocus (true);
    setResizable (true, true);

    // Sized at once, on whichever thread builds the editor. A VST3 host on
    // Linux builds it on its own thread before it attaches its run loop,
    // while the plug-in's message thread is still a thread of its own: a
    // deferred resize would run there and call the host's window from a
    // thread the host does not expect. This also answers the resize requests
    // that the controls' first values made.
    applySize (false);
}

TorvaEditor::~TorvaEditor()
{
    cancelPendingUpdate();
    stopTimer();
    setLookAndFeel (nullptr);
    content.reset();

    if (--openEditors == 0)
    {
        CacheKeeper::getInstance()->startTimer (cacheKeepMs);
        torva::online::stopJobs();
    }

    tooltipWindow.reset();
}

void TorvaEditor::showTooltips (bool on)
{
    if (! on)
    {
        tooltipWindow.reset();
        return;
    }

    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<torva::editor::EditorTooltipWindow> (*this);
        tooltipWindow->setAlwaysOnTop (true);
    }
}

int TorvaEditor::openEditorCount() noexcept
{
    return openEditors.load();
}

bool TorvaEditor::cacheKeeperRunning()
{
    auto* keeper = CacheKeeper::getInstanceWithoutCreating();
    return keeper != nullptr && keeper->isTimerRunning();
}

void TorvaEditor::expireCacheKeeper()
{
    if (auto* keeper = CacheKeeper::getInstanceWithoutCreating(); keeper != nullptr && keeper->isTimerRunning())
        keeper->timerCallback();
}

void TorvaEditor::parentHierarchyChanged()
{
    // Sized before it was shown, the editor took the whole work area for
    // itself; the application's title bar, notice bar and border came on top
    // of that. Once showing, the room is measured as it is.
    if (sizedWhileShowing || sizing || content == nullptr || ! isShowing())
        return;

    refitInWindow();
}

void TorvaEditor::moved()
{
    // A host's embedded view has no parent component: its place is the host's.
    if (sizing || content == nullptr || getParentComponent() == nullptr || ! isShowing())
        return;

    refitInWindow();
}

void TorvaEditor::refitInWindow()
{
    applySize (false);
    torva::editor::keepWindowOnDisplay (*this);
}

void TorvaEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0b));
}

bool TorvaEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (! mods.isCommandDown())
        return false;

    const auto shift = mods.isShiftDown();
    const auto code = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));

    if (code == 'Z')
    {
        if (shift)
            processor.undoManager.redo();
        else
            processor.undoManager.undo();

        return true;
    }

    if (code == 'Y' && ! shift)
    {
        processor.undoManager.redo();
        return true;
    }

    if (code == 'C' && shift)
    {
        processor.copySlot (0, 1);
        return true;
    }

    return false;
}

void TorvaEditor::resized()
{
    using namespace torva::editor;

    if (sizing || content == nullptr)
        return;

    const auto s = scaleForWidth (getWidth());

    if (sameScale (s, processor.uiScale.load()))
    {
        content->setTransform (juce::AffineTransform::scale (s));
        const auto height = juce::jmax (minimumContentHeight,
                                        juce::jmin (juce::roundToInt (static_cast<float> (getHeight()) / s),
                                                    content->rackHeight() + toolbarHeight));
        content->setBounds (content->getX(), content->getY(), contentWidth, height);
        return;
    }

    processor.uiScale.store (s);
    applySize (true);
}

void TorvaEditor::updateSize()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        requestSizeUpdate();
        return;
    }

    applySize (false);
}

void TorvaEditor::requestSizeUpdate()
{
    triggerAsyncUpdate();
}

void TorvaEditor::handleAsyncUpdate()
{
    using namespace torva::editor;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto quiet = ! isTimerRunning() && now - lastSizeActivityMs >= selfResizeSettleMs;
    lastSizeActivityMs = now;

    if (quiet)
    {
        applySize (false);
        return;
    }

    // Each request restarts the wait: the window follows once they stop.
    startTimer (selfResizeSettleMs);
}

void TorvaEditor::timerCallback()
{
    using namespace torva::editor;

    // The timer counts whole milliseconds and may wake a fraction early.
    const auto waited = juce::Time::getMillisecondCounterHiRes() - lastSizeActivityMs;

    if (waited < selfResizeSettleMs)
    {
        startTimer (juce::jmax (1, static_cast<int> (std::ceil (selfResizeSettleMs - waited))));
        return;
    }

    applySize (false);
}

void TorvaEditor::applySize (bool keepPlace)
{
    using namespace torva::editor;

    // A direct resize answers every request made so far, held ones too, and
    // is the last resize that the next request's wait counts from.
    cancelPendingUpdate();

    if (isTimerRunning())
        stopTimer();

    lastSizeActivityMs = juce::Time::getMillisecondCounterHiRes();

    const juce::ScopedValueSetter<bool> whileSizing (sizing, true);

    const auto room = roomFor (*this, ! keepPlace);

    if (isShowing())
        sizedWhileShowing = true;

    // The content's height cap leaves the display's margin free and, where
    // the window cannot move, stops at the room below it (the rack scrolls).
    auto capHeight = room.userHeight;
    if (capHeight.has_value())
        capHeight = juce::jmin (*capHeight, room.availableHeight + displayMargin);

    const auto wanted = usableScale (processor.uiScale.load());
    const auto scale = fittingScale (wanted, content->rackHeight(), capHeight,
                                     room.availableWidth, room.availableHeight);

    // The size the user actually gets is the one the menu ticks and the
    // saved state keeps.
    if (scale != wanted)
        processor.uiScale.store (scale);

    const auto geometry = computeEditorGeometry (scale, content->rackHeight(), capHeight);

    content->setBounds (content->getX(), content->getY(), contentWidth, geometry.contentHeight);

    // The limits go to the constrainer itself: the framework's setResizeLimits
    // re-creates the resize corner, which would drop a drag in progress.
    if (auto* boundsConstrainer = getConstrainer())
    {
        boundsConstrainer->setFixedAspectRatio (geometry.aspectRatio);
        boundsConstrainer->setSizeLimits (geometry.minimumWidth, geometry.minimumHeight,
                                          geometry.maximumWidth, geometry.maximumHeight);
    }

    content->setTransform (juce::AffineTransform::scale (scale));

    const auto grew = geometry.editorWidth > getWidth() || geometry.editorHeight > getHeight();
    setBounds (getX(), getY(), geometry.editorWidth, geometry.editorHeight);

    if (grew && ! keepPlace)
        keepWindowOnDisplay (*this);
}

void TorvaEditor::maybeShowFirstRunGuide()
{
    if (torva::settings::get()->getBoolValue ("firstRunGuideDone", false))
        return;

    if (firstRunGuideClaimed.exchange (true))
        return;

    juce::Component::SafePointer<TorvaEditor> self (this);
    juce::Timer::callAfterDelay (guideDelayMs, [self] { showFirstRunGuideIfStillShowing (self); });
}

void TorvaEditor::showFirstRunGuideIfStillShowing (juce::Component::SafePointer<TorvaEditor> editor)
{
    auto* target = editor.getComponent();
    auto* content = target != nullptr ? target->content.get() : nullptr;

    if (content == nullptr || ! target->isShowing())
    {
        // Nobody saw it: let the next editor of this process try again.
        firstRunGuideClaimed.store (false);
        return;
    }

    auto* settings = torva::settings::get();
    settings->setValue ("firstRunGuideDone", true);
    settings->saveIfNeeded();
    content->showGuide();
}
