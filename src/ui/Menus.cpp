#include "ui/Menus.h"

#include "ui/Realism.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace torva::ui
{
namespace
{
    juce::Colour shade (juce::uint32 value) noexcept
    {
        return juce::Colour (value);
    }

    constexpr float menuTracking = 0.12f;
    constexpr float labelSize = 11.5f;
    constexpr float noteSize = 10.0f;
    constexpr float textInset = 9.0f;

    const juce::Colour dimText = shade (0x66c9c3b0);

    // A row is measured with its note, as the framework measures a plain
    // row, so that label and note fit side by side.
    juce::String textForMeasurement (const juce::PopupMenu::Item& item)
    {
        const auto& note = item.shortcutKeyDescription;
        return note.isEmpty() ? item.text : item.text + "   " + note;
    }

    // The sub-menu arrow: the embedded faces have no such glyph, so it is a
    // small right-pointing triangle on the capitals' mid-height, about as
    // wide as a narrow letter, ending at the right edge of the box.
    juce::Path arrowAt (float right, float centreY, float size)
    {
        const auto w = 0.36f * size;
        const auto half = 0.24f * size;

        juce::Path arrow;
        arrow.addTriangle (right - w, centreY - half, right, centreY, right - w, centreY + half);
        return arrow;
    }

    // The right-hand note of a row, engraved like menuText; a trailing arrow
    // is drawn as a path and the note before it moves left to make room.
    void drawRightNote (juce::Graphics& g, const juce::String& note, bool arrow, juce::Rectangle<float> box,
                        juce::Colour colour)
    {
        const auto noteFont = font (FontStyle::condensedBold, noteSize, menuTracking);
        auto textBox = box;

        if (arrow)
        {
            const auto arrowWidth = 0.36f * noteSize;
            const auto centreY = box.getCentreY();
            const juce::Colour shadow = juce::Colours::black.withAlpha (colour.getFloatAlpha() * 0.55f);

            g.setColour (shadow);
            g.fillPath (arrowAt (box.getRight(), centreY - 1.0f, noteSize));
            g.setColour (colour);
            g.fillPath (arrowAt (box.getRight(), centreY, noteSize));

            const auto gap = note.isEmpty() ? 0.0f : noteFont.getStringWidthFloat (" ");
            textBox.removeFromRight (arrowWidth + gap);
        }

        if (note.isNotEmpty())
            menuText (g, note, textBox, juce::Justification::centredRight, colour, noteSize);
    }
} // namespace

void menuText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, juce::Colour colour, float size)
{
    const auto capitals = text.toUpperCase();

    const auto face = font (FontStyle::condensedBold, size, menuTracking);
    g.setColour (juce::Colours::black.withAlpha (colour.getFloatAlpha() * 0.55f));
    drawSymbolText (g, capitals, face, area.translated (0.0f, -1.0f), justification, true);
    g.setColour (colour);
    drawSymbolText (g, capitals, face, area, justification, true);
}

//==============================================================================
A1MenuLookAndFeel::A1MenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, shade (0xe63a4650));
    setColour (juce::PopupMenu::textColourId, shade (0xffe6e0cc));
    setColour (juce::PopupMenu::highlightedTextColourId, shade (0xffffe2b4));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, shade (0x0dffffff));
}

void A1MenuLookAndFeel::paintBody (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    {
        juce::Path body;
        body.addRoundedRectangle (area.reduced (1.0f), 6.0f);

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (body);

        realism::linear (g, x, y, x, y + h, { { 0.0, shade (0xd94a5660) }, { 1.0, shade (0xe6333d45) } });
        g.fillRect (area);

        g.setColour (shade (0x06ffffff));

        for (auto yy = y + 1.0f; yy < y + h; yy += 2.0f)
            g.fillRect (juce::Rectangle<float> (x, yy, w, 1.0f));

        realism::linear (g, x, y, x + 0.4f * w, y + 0.28f * w,
                         { { 0.0, shade (0x14ffffff) }, { 0.55, shade (0x05ffffff) }, { 1.0, shade (0x00ffffff) } });
        g.fillRect (area);

        g.setColour (shade (0x54ffffff));
        g.fillRect (juce::Rectangle<float> (x + 4.0f, y + 1.0f, w - 8.0f, 1.0f));
    }

    g.setColour (shade (0xff0a0c0d));
    g.drawRoundedRectangle (area.reduced (0.5f), 6.5f, 1.0f);
    g.setColour (shade (0x21ffffff));
    g.drawRoundedRectangle (area.reduced (1.5f), 5.5f, 1.0f);
}

void A1MenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                            const juce::PopupMenu::Options&)
{
    // Replace, not blend: the window is transparent outside the rounded body.
    g.setColour (juce::Colours::transparentBlack);
    g.getInternalContext().fillRect ({ 0, 0, width, height }, true);
    paintBody (g, { 0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height) });
}

void A1MenuLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      bool isHighlighted, const juce::PopupMenu::Item& item,
                                                      const juce::PopupMenu::Options&)
{
    const auto row = area.toFloat();

    if (item.isSeparator)
    {
        const auto line = std::floor (row.getY() + row.getHeight() / 2.0f);
        g.setColour (shade (0x87000000));
        g.fillRect (juce::Rectangle<float> (row.getX() + 6.0f, line, row.getWidth() - 12.0f, 1.0f));
        g.setColour (shade (0x12ffffff));
        g.fillRect (juce::Rectangle<float> (row.getX() + 6.0f, line + 1.0f, row.getWidth() - 12.0f, 1.0f));
        return;
    }

    juce::Colour textColour;

    if (item.isTicked)
    {
        g.setColour (shade (0x38000000));
        g.fillRect (row);
        g.setColour (shade (0xffffb25a));
        g.fillRect (juce::Rectangle<float> (row.getX(), row.getY(), 2.0f, row.getHeight()));
        textColour = item.isEnabled ? shade (0xffffe2b4) : dimText;
    }
    else
    {
        if (isHighlighted && item.isEnabled)
        {
            g.setColour (shade (0x0dffffff));
            g.fillRect (row);
        }

        textColour = item.isEnabled ? shade (0xffe6e0cc) : dimText;
    }

    const juce::Rectangle<float> box (row.getX() + textInset, row.getY(),
                                      std::max (row.getWidth() - 2.0f * textInset, 0.0f), row.getHeight());
    menuText (g, item.text, box, juce::Justification::centredLeft, textColour, labelSize);

    const auto hasArrow = item.subMenu != nullptr;
    const auto& note = item.shortcutKeyDescription;

    if (note.isNotEmpty() || hasArrow)
        drawRightNote (g, note, hasArrow, box, note == "ON" && ! hasArrow ? colours::highlight : shade (0x8cc9c3b0));
}

void A1MenuLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                               const juce::String& sectionName,
                                                               const juce::PopupMenu::Options&)
{
    menuText (g, sectionName, area.toFloat().reduced (textInset, 0.0f), juce::Justification::centredLeft,
              shade (0xffc9c3b0), 9.0f);
}

juce::Font A1MenuLookAndFeel::getPopupMenuFont()
{
    return font (FontStyle::condensedBold, labelSize, menuTracking);
}

void A1MenuLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                              int& idealWidth, int& idealHeight,
                                                              const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    idealHeight = 21;
    idealWidth = juce::roundToInt (symbolTextWidth (text.toUpperCase(), getPopupMenuFont())) + 90;
}

int A1MenuLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 10;
}

//==============================================================================
TipRow::TipRow (const juce::PopupMenu::Item& itemToShow, const juce::String& tip)
    : juce::PopupMenu::CustomComponent (true), rowItem (itemToShow)
{
    rowItem.customComponent = nullptr;
    setTooltip (tip);
}

void TipRow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuItemWithOptions (g, getLocalBounds(), isItemHighlighted() && rowItem.isEnabled,
                                                   rowItem, juce::PopupMenu::Options());
}

void TipRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    getIdealSizeIn (getLookAndFeel(), idealWidth, idealHeight);
}

void TipRow::getIdealSizeIn (juce::LookAndFeel& look, int& idealWidth, int& idealHeight) const
{
    look.getIdealPopupMenuItemSizeWithOptions (textForMeasurement (rowItem), false, -1, idealWidth, idealHeight,
                                               juce::PopupMenu::Options());
}

int menuContentHeight (const juce::PopupMenu& menu, juce::LookAndFeel& look, const juce::PopupMenu::Options& options)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());

    if (! items.empty() && items.back()->isSeparator)
        items.pop_back();

    auto height = 2 * look.getPopupMenuBorderSizeWithOptions (options);

    for (const auto* item : items)
    {
        // The framework's own starting size for a row that sets nothing.
        int w = 80, h = 16;

        if (const auto* tipRow = dynamic_cast<const TipRow*> (item->customComponent.get()))
            tipRow->getIdealSizeIn (look, w, h);
        else if (item->customComponent != nullptr)
            item->customComponent->getIdealSize (w, h);
        else
            look.getIdealPopupMenuItemSizeWithOptions (textForMeasurement (*item), item->isSeparator,
                                                       options.getStandardItemHeight(), w, h, options);

        height += juce::jlimit (1, 600, h);
    }

    return height;
}

//==============================================================================
namespace
{
    // How often a chosen row's action looks again for a menu window still on
    // the screen, and then for a window not yet painted again, and how many
    // times: each is done within a turn or two, the limit only keeps a fault
    // from holding the action for ever.
    constexpr int menuWaitStepMs = 10;
    constexpr int menuWaitSteps = 100;

    /** An inert, see-through speck laid on top of a window until the
        window next draws it: the one sure sign that the window has painted
        again, since a platform may hold a repaint back while the window
        still shows its last picture (X11 does so until the server has taken
        it). A speck, not a cover, so that laying it on and taking it off
        asks for no paint of its own. */
    class PaintWitness final : public juce::Component
    {
    public:
        explicit PaintWitness (juce::Component& window)
        {
            setInterceptsMouseClicks (false, false);
            setWantsKeyboardFocus (false);
            setAccessible (false);
            setAlwaysOnTop (true);
            setBounds (0, 0, 1, 1);
            window.addAndMakeVisible (this);
        }

        ~PaintWitness() override
        {
            if (auto* window = getParentComponent())
                window->removeChildComponent (this);
        }

        void paint (juce::Graphics&) override { painted = true; }

        /** Painted, or no longer on a window that could paint it. */
        bool seen() const
        {
            auto* window = getParentComponent();
            return painted || window == nullptr || ! window->isShowing();
        }

    private:
        bool painted = false;
    };

    struct PendingAction
    {
        std::function<void()> action;
        std::vector<std::unique_ptr<PaintWitness>> witnesses;
    };

    /** Every window of this process is asked to paint all that it shows, at
        once where its peer can, with a witness on each to tell when it has. */
    void repaintWindows (PendingAction& pending)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);

            if (window == nullptr || ! window->isShowing())
                continue;

            pending.witnesses.push_back (std::make_unique<PaintWitness> (*window));
            window->repaint();

            if (auto* peer = window->getPeer())
                peer->performAnyPendingRepaintsNow();
        }
    }

    void runOnceWindowsHavePainted (std::shared_ptr<PendingAction> pending, int stepsLeft)
    {
        const auto waiting = std::any_of (pending->witnesses.begin(), pending->witnesses.end(), [] (const auto& witness) { return ! witness->seen(); });

        if (waiting && stepsLeft > 0)
        {
            juce::Timer::callAfterDelay (menuWaitStepMs, [pending, stepsLeft] { runOnceWindowsHavePainted (pending, stepsLeft - 1); });
            return;
        }

        pending->witnesses.clear();
        juce::MessageManager::callAsync (std::move (pending->action));
    }

    void runOnceMenusAreGone (std::function<void()> action, int stepsLeft)
    {
        if (anyMenuWindowShowing() && stepsLeft > 0)
        {
            juce::Timer::callAfterDelay (menuWaitStepMs, [action, stepsLeft] { runOnceMenusAreGone (action, stepsLeft - 1); });
            return;
        }

        // The action (a card, a plate, a modal alert) comes after what the
        // menu covered has been drawn again.
        auto pending = std::make_shared<PendingAction>();
        pending->action = std::move (action);
        repaintWindows (*pending);
        runOnceWindowsHavePainted (std::move (pending), menuWaitSteps);
    }
} // namespace

bool anyMenuWindowShowing()
{
    auto& desktop = juce::Desktop::getInstance();

    // The framework names the windows of its popup menus "menu".
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu" && window->isVisible())
            return true;

    return false;
}

std::function<void()> afterMenusClose (std::function<void()> action)
{
    if (action == nullptr)
        return {};

    return [action] { runOnceMenusAreGone (action, menuWaitSteps); };
}
} // namespace torva::ui
