#include "editor/TorvaEditor.h"

#include "editor/EditorContent.h"
#include "editor/EditorSizing.h"
#include "model/Settings.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/Realism.h"

#include <atomic>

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

    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xfff3ead3));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff1d1a10));
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0x00000000));
    setLookAndFeel (&lookAndFeel);

    ++openEditors;

    addAndMakeVisible (*content);
    content->setOpen (processor.advancedOpen.load());

    const auto tooltips = processor.tooltipsOn.load();
    processor.tooltipsOn.store (tooltips);

    if (tooltips)
    {
        if (tooltipWindow == nullptr)
        {
            tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
            tooltipWindow->setAlwaysOnTop (true);
        }
    }
    else
    {
        tooltipWindow.reset();
    }

    setWantsKeyboardFocus (true);
    setResizable (true, true);

    updateSize();
}

TorvaEditor::~TorvaEditor()
{
    setLookAndFeel (nullptr);
    content.reset();

    if (--openEditors == 0)
    {
        CacheKeeper::getInstance()->startTimer (cacheKeepMs);
        torva::online::stopJobs();
    }

    tooltipWindow.reset();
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
    updateSize();
}

void TorvaEditor::updateSize()
{
    using namespace torva::editor;

    const juce::ScopedValueSetter<bool> whileSizing (sizing, true);

    // The display the window mostly sits on; before it is shown, the
    // primary one (the host usually opens it there).
    std::optional<int> userHeight;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* chosen = nullptr;

    if (isShowing())
    {
        const auto screenBounds = getScreenBounds();
        int bestArea = -1;

        for (const auto& display : displays.displays)
        {
            const auto overlap = display.totalArea.getIntersection (screenBounds);
            const auto area = overlap.getWidth() * overlap.getHeight();

            if (area >= bestArea)
            {
                bestArea = area;
                chosen = &display;
            }
        }
    }
    else
    {
        chosen = displays.getPrimaryDisplay();
    }

    if (chosen != nullptr)
        userHeight = chosen->userArea.getHeight();

    const auto scale = usableScale (processor.uiScale.load());
    const auto geometry = computeEditorGeometry (scale, content->rackHeight(), userHeight);

    content->setBounds (content->getX(), content->getY(), contentWidth, geometry.contentHeight);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (geometry.aspectRatio);

    setResizeLimits (geometry.minimumWidth, geometry.minimumHeight, geometry.maximumWidth, geometry.maximumHeight);

    content->setTransform (juce::AffineTransform::scale (scale));
    setBounds (getX(), getY(), geometry.editorWidth, geometry.editorHeight);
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
