// What the editor shows around its plates: the main menu in one column at the
// editor's scale, alert windows and tooltips in the product's look, and the
// metadata plate over the editor rather than the window around it.

#include "editor/Alerts.h"
#include "editor/EditorContent.h"
#include "editor/EditorLook.h"
#include "editor/EditorWindowKit.h"
#include "editor/EditorTooltips.h"
#include "editor/PresetMetaPlate.h"
#include "editor/TorvaEditor.h"
#include "model/FactoryPresets.h"
#include "model/UserPresets.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/Menus.h"
#include "ui/SamePixels.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using torva::test::HostWindow;
using torva::test::pumpUntil;
using torva::test::samePixels;

class EditorChrome : public torva::test::EditorWindowFixture
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        host.reset();
        editor.reset();
    }

    /** Opens the editor at the scale in a window on the display's top-left. */
    void open (float scale)
    {
        processor.uiScale = scale;
        host.reset();
        editor = newEditor();
        host = std::make_unique<HostWindow>();
        host->setContentNonOwned (editor.get(), true);
        host->setTopLeftPosition (workArea().getPosition() + juce::Point<int> (20, 20));
        host->setVisible (true);
    }

    /** The open popup-menu windows, in the order they opened. */
    static std::vector<juce::Component*> menuWindows()
    {
        std::vector<juce::Component*> found;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                found.push_back (c);

        return found;
    }

    /** The row components of a menu window, top to bottom. */
    static std::vector<juce::Component*> rowsOf (juce::Component& window)
    {
        std::vector<juce::Component*> rows;

        for (auto* child : window.getChildren())
            if (child->isVisible() && child->getHeight() > 0 && child->getAccessibilityHandler() != nullptr)
                rows.push_back (child);

        return rows;
    }

    /** The width a row's label, its note and its sub-menu arrow need, with
        the row's 9-pixel insets and a space between label and note. */
    static float neededWidth (const juce::PopupMenu::Item& item)
    {
        const auto label = torva::ui::font (torva::ui::FontStyle::condensedBold, 11.5f, 0.12f);
        const auto note = torva::ui::font (torva::ui::FontStyle::condensedBold, 10.0f, 0.12f);
        auto width = 18.0f + torva::ui::symbolTextWidth (item.text.toUpperCase(), label);

        if (item.shortcutKeyDescription.isNotEmpty())
            width += note.getStringWidthFloat (" ") + torva::ui::symbolTextWidth (item.shortcutKeyDescription.toUpperCase(), note);

        if (item.subMenu != nullptr)
            width += note.getStringWidthFloat (" ") + 3.6f;

        return width;
    }

    /** What the tip window would show for c. Tips are for the application
        in front, which under a bare X server is the one whose window has the
        keyboard focus; other test processes on the same server may take it,
        so the answer counts only when the focus was still here after it. */
    juce::String tipInFront (juce::TooltipWindow& tips, juce::Component& c)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            host->toFront (true);

            if (! pumpUntil ([] { return juce::Process::isForegroundProcess(); }))
                continue;

            const auto tip = tips.getTipFor (c);

            if (juce::Process::isForegroundProcess())
                return tip;
        }

        ADD_FAILURE() << "the test window never kept the focus";
        return {};
    }

    /** The first showing control inside c that explains itself. */
    static juce::Component* findTipped (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c);
            client != nullptr && client->getTooltip().isNotEmpty() && c.isShowing() && c.getWidth() > 10)
            return &c;

        for (auto* child : c.getChildren())
            if (auto* found = findTipped (*child))
                return found;

        return nullptr;
    }

    std::unique_ptr<TorvaEditor> editor;
    std::unique_ptr<HostWindow> host; // made after the X error handler is in place
};

/** Writes the picture into the folder TORVA_SCREENSHOTS names, if set, for a
    person to look at. */
void keepScreenshot (const juce::Image& image, const char* name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TORVA_SCREENSHOTS", {});

    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;

    const auto file = juce::File (folder).getChildFile (name);
    file.deleteFile();

    if (auto out = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *out);
}

void setUpdateKnown (bool known)
{
    auto& checker = torva::online::UpdateChecker::instance();
    const std::lock_guard<std::mutex> lock (checker.infoLock);
    checker.hasUpdate = known;
    checker.info.latest = known ? "1.1.0" : "";
}
} // namespace

TEST_F (EditorChrome, TheMainMenuOpensInOneColumnAtTheEditorsScaleWithItsSubMenusBesideIt)
{
    struct State
    {
        const char* what;
        bool drawer;
        float dual;
        bool update;
        bool mappings;
    };

    const std::vector<State> states {
        { "drawer closed, dual off", false, 0.0f, false, false },
        { "drawer open, dual on, an update known, controllers mapped", true, 1.0f, true, true },
        { "drawer closed, dual on", false, 2.0f, false, true },
        { "drawer closed, dual off, an update known", false, 0.0f, true, false },
    };

    for (const auto scale : { 0.75f, 1.0f, 2.0f })
    {
        for (const auto& state : states)
        {
            SCOPED_TRACE (juce::String (scale) + ", " + state.what);
            processor.advancedOpen = state.drawer;
            auto* dual = processor.apvts.getParameter ("dualUnit");
            dual->setValueNotifyingHost (dual->convertTo0to1 (state.dual));
            setUpdateKnown (state.update);
            if (state.mappings)
                processor.loadMidiTemplate (21);

            open (scale);
            settle();

            // The scale the window got (a display narrower than the window at
            // the chosen size gives a smaller one).
            const auto shownScale = processor.uiScale.load();
            editor->content->toolbar.showMenu();
            ASSERT_TRUE (pumpUntil ([] { return menuWindows().size() == 1; })) << "the menu window did not open";
            auto* menu = menuWindows().front();

            const auto items = editor->content->toolbar.buildMenu();
            std::vector<const juce::PopupMenu::Item*> entries;
            for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                entries.push_back (&it.getItem());

            const auto rows = rowsOf (*menu);
            ASSERT_EQ (rows.size(), entries.size());

            for (size_t i = 0; i < rows.size(); ++i)
            {
                EXPECT_EQ (rows[i]->getX(), rows.front()->getX()) << "row " << i << " starts a second column";
                EXPECT_EQ (rows[i]->getWidth(), rows.front()->getWidth());

                if (i > 0)
                {
                    EXPECT_EQ (rows[i]->getY(), rows[i - 1]->getBottom()) << "row " << i;
                }

                if (! entries[i]->isSeparator)
                {
                    EXPECT_LE (neededWidth (*entries[i]), static_cast<float> (rows[i]->getWidth())) << entries[i]->text;
                }
            }

            // The menu is at the editor's scale where the display's work area
            // holds all its rows at that scale, else just small enough that
            // it does; it never scrolls and lies wholly on the work area.
            const auto menuScale = menu->getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
            const auto menuHeight = rows.back()->getBottom() - rows.front()->getY() + 20;
            const auto display = workArea();
            if (static_cast<float> (menuHeight + 24) * shownScale <= static_cast<float> (display.getHeight()))
            {
                EXPECT_FLOAT_EQ (menuScale, shownScale);
            }
            else
            {
                EXPECT_LT (menuScale, shownScale);
                EXPECT_GT (static_cast<float> (menuHeight + 24 + 1) * menuScale, static_cast<float> (display.getHeight()))
                    << "smaller than needed";
            }

            EXPECT_LE (rows.back()->getBottom(), menu->getHeight()) << "the menu scrolls";

            // The update row makes the menu its tallest; a 1080-pixel display
            // keeps the editor at 200 % for it, so the case above is met at
            // the largest scale.
            if (scale == 2.0f && state.update && ! state.drawer && display.getHeight() >= 1080)
            {
                EXPECT_FLOAT_EQ (shownScale, 2.0f);
            }

            const auto menuOnScreen = menu->getPeer()->getBounds();
            EXPECT_TRUE (display.contains (menuOnScreen)) << menuOnScreen.toString();

            // Every sub-menu opens beside the menu, at the same scale, in one
            // column whose rows hold their texts.
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (entries[i]->subMenu == nullptr)
                    continue;

                SCOPED_TRACE (entries[i]->text);
                rows[i]->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::showMenu);
                ASSERT_TRUE (pumpUntil ([] { return menuWindows().size() == 2; })) << "the submenu window did not open";

                auto* sub = menuWindows().back() == menu ? menuWindows().front() : menuWindows().back();
                EXPECT_FLOAT_EQ (sub->getDesktopScaleFactor(), menu->getDesktopScaleFactor());
                const auto subOnScreen = sub->getPeer()->getBounds();
                const auto overlap = subOnScreen.getIntersection (menuOnScreen.reduced (juce::roundToInt (4 * shownScale)));
                EXPECT_TRUE (overlap.isEmpty()) << subOnScreen.toString() << " over " << menuOnScreen.toString();
                EXPECT_TRUE (display.contains (subOnScreen)) << subOnScreen.toString();

                std::vector<const juce::PopupMenu::Item*> subEntries;
                for (juce::PopupMenu::MenuItemIterator it (*entries[i]->subMenu); it.next();)
                    subEntries.push_back (&it.getItem());

                const auto subRows = rowsOf (*sub);
                ASSERT_EQ (subRows.size(), subEntries.size());

                for (size_t j = 0; j < subRows.size(); ++j)
                {
                    EXPECT_EQ (subRows[j]->getX(), subRows.front()->getX());

                    if (! subEntries[j]->isSeparator)
                    {
                        EXPECT_LE (neededWidth (*subEntries[j]), static_cast<float> (subRows[j]->getWidth()))
                            << subEntries[j]->text;
                    }
                }
            }

            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (pumpUntil ([] { return menuWindows().empty(); })) << "the menu windows did not close";
            host.reset();
            editor.reset();
            setUpdateKnown (false);
        }
    }
}

TEST_F (EditorChrome, AnAlertAt200PercentIsAPlateCardOverTheContentAtTheEditorsScale)
{
    open (2.0f);
    settle();
    const auto scale = processor.uiScale.load();

    if (std::abs (scale - 2.0f) > 1.0e-6f)
        GTEST_SKIP() << "the display is too narrow for a window at 200 % (the test runs on 1920 x 1080)";

    const juce::String message ("System info copied. Paste it into your support e-mail.");
    editor->content->toolbar.alert ("TORVA-52", message);

    torva::editor::EditorAlertWindow* alert = nullptr;
    for (auto* child : editor->content->getChildren())
        if (auto* a = dynamic_cast<torva::editor::EditorAlertWindow*> (child))
            alert = a;

    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_EQ (&alert->getLookAndFeel(), &editor->getLookAndFeel());

    // Like a plate it covers the content, its card in the middle.
    EXPECT_EQ (alert->getBounds(), editor->content->getLocalBounds());
    const auto card = alert->layout().card;
    EXPECT_LE (card.getCentre().getDistanceFrom (editor->content->getLocalBounds().toFloat().getCentre()), 0.5f);

    // The card as the user sees it: its own size times the UI scale.
    const auto onEditor = editor->getLocalArea (alert, card.toNearestInt());
    EXPECT_EQ (onEditor.getWidth(), juce::roundToInt (scale * card.getWidth()));
    keepScreenshot (editor->createComponentSnapshot (onEditor.expanded (40), true, 1.0f), "alert-200.png");

    // The card drawn alone at the UI scale, against the same alert laid
    // over a parent of the content's size in the product's look and in the
    // framework's default look: the glass buttons are the product's.
    alert->backdrop = {};
    const auto shown = alert->createComponentSnapshot (card.toNearestInt(), true, scale);

    const auto reference = [&] (juce::LookAndFeel& look)
    {
        juce::Component parent;
        parent.setSize (editor->content->getWidth(), editor->content->getHeight());
        parent.setLookAndFeel (&look);
        // Taken off its parent, the window deletes itself.
        auto* window = torva::editor::makeAlert ("TORVA-52", message).release();
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        parent.addChildComponent (window);
        window->setOpaque (false);
        window->layOverHost();
        window->setVisible (true);
        auto image = window->createComponentSnapshot (card.toNearestInt(), true, scale);
        parent.removeChildComponent (window);
        parent.setLookAndFeel (nullptr);
        return image;
    };

    torva::editor::EditorLook product;
    juce::LookAndFeel_V4 stock;
    const auto productImage = reference (product);
    ASSERT_EQ (productImage.getBounds(), shown.getBounds());
    EXPECT_TRUE (samePixels (shown.createCopy(), productImage.createCopy()));
    EXPECT_FALSE (samePixels (shown.createCopy(), reference (stock).createCopy()));

    // Dark glass.
    const auto cardPixel = shown.getPixelAt (40, shown.getHeight() / 2);
    EXPECT_LT (cardPixel.getBrightness(), 0.2f);

    alert->exitModalState (1);
    settle();
}

TEST_F (EditorChrome, ATooltipAt200PercentIsDrawnAtTheEditorsScaleInTheProductsLook)
{
    processor.tooltipsOn = true;
    open (2.0f);
    settle();
    const auto scale = processor.uiScale.load();

    if (std::abs (scale - 2.0f) > 1.0e-6f)
        GTEST_SKIP() << "the display is too narrow for a window at 200 % (the test runs on 1920 x 1080)";


    auto* control = findTipped (*editor->content);
    ASSERT_NE (control, nullptr);
    const auto tip = dynamic_cast<juce::TooltipClient&> (*control).getTooltip();
    auto* tips = editor->tooltipWindow.get();
    ASSERT_NE (tips, nullptr);

    // The pointer comes to rest on the control, delivered as the window's
    // own mouse events are. Tests in other processes share the X server and
    // may open windows under the pointer: the rest is asserted again while
    // waiting, so their enter and leave events cannot keep the tip away.
    auto* peer = host->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto centre = control->getScreenBounds().getCentre().toFloat();
    const auto rest = [&] {
        if (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() != centre.roundToInt())
            juce::Desktop::setMousePosition (centre.roundToInt());

        if (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() != control)
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (centre), {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    };

    // Once the window has seen the pointer on the control it takes the
    // control's scale; the tip is then shown at once (whether it would
    // appear by itself depends on which test window has the focus of the
    // shared X server, and on the framework's delay).
    ASSERT_TRUE (pumpUntil ([&] {
        rest();
        return std::abs (tips->getDesktopScaleFactor() - scale) < 1.0e-6f;
    })) << "the tip window never saw the pointer on the control";

    tips->displayTip (centre.roundToInt(), tip);
    ASSERT_TRUE (tips->isVisible());

    EXPECT_FLOAT_EQ (tips->getDesktopScaleFactor(), scale);
    EXPECT_TRUE (tips->isOnDesktop());
    EXPECT_TRUE (workArea().contains (tips->getPeer()->getBounds())) << tips->getPeer()->getBounds().toString();

    // The window as it is painted at its scale, against the product's
    // tooltip drawn directly at that scale.
    torva::editor::EditorLook product;
    const auto w = tips->getWidth(), h = tips->getHeight();
    EXPECT_EQ (juce::Rectangle<int> (0, 0, w, h), product.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 4000, 4000 }).withPosition (0, 0));

    const auto shown = tips->createComponentSnapshot (tips->getLocalBounds(), true, scale);
    juce::Image reference (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
    {
        juce::Graphics g (reference);
        g.addTransform (juce::AffineTransform::scale (scale));
        product.drawTooltip (g, tip, w, h);
    }
    EXPECT_TRUE (samePixels (shown.convertedToFormat (juce::Image::ARGB), reference));

    keepScreenshot (shown, "tooltip-200.png");
}

TEST_F (EditorChrome, EachEditorExplainsOnlyItsOwnControlsAndOneEditorTheRowsOfMenusOutsideThem)
{
    processor.tooltipsOn = true;
    open (1.0f);

    TorvaProcessor otherProcessor;
    otherProcessor.tooltipsOn = true;
    std::unique_ptr<TorvaEditor> other (dynamic_cast<TorvaEditor*> (otherProcessor.createEditor()));
    auto otherHost = std::make_unique<HostWindow>();
    otherHost->setContentNonOwned (other.get(), true);
    otherHost->setTopLeftPosition (workArea().getPosition() + juce::Point<int> (40, 500));
    otherHost->setVisible (true);


    auto* mine = findTipped (*editor->content);
    auto* theirs = findTipped (*other->content);
    ASSERT_NE (mine, nullptr);
    ASSERT_NE (theirs, nullptr);
    auto* myTips = editor->tooltipWindow.get();
    auto* theirTips = other->tooltipWindow.get();
    ASSERT_NE (myTips, nullptr);
    ASSERT_NE (theirTips, nullptr);

    const auto tipOf = [] (juce::Component& c) { return dynamic_cast<juce::TooltipClient&> (c).getTooltip(); };
    EXPECT_EQ (tipInFront (*myTips, *mine), tipOf (*mine));
    EXPECT_EQ (tipInFront (*myTips, *theirs), juce::String());
    EXPECT_EQ (tipInFront (*theirTips, *theirs), tipOf (*theirs));
    EXPECT_EQ (tipInFront (*theirTips, *mine), juce::String());

    // A help row of a menu in a window of its own: one tip window explains
    // it, never two; the other takes over when that one is gone.
    juce::Component menuWindow;
    menuWindow.setSize (200, 21);
    juce::PopupMenu::Item item ("Quick guide");
    torva::ui::TipRow row (item, "QUICK GUIDE - the tour");
    row.setBounds (0, 0, 200, 21);
    menuWindow.addAndMakeVisible (row);
    menuWindow.addToDesktop (0);
    menuWindow.setVisible (true);

    EXPECT_EQ (tipInFront (*myTips, row), "QUICK GUIDE - the tour");
    EXPECT_EQ (tipInFront (*theirTips, row), juce::String());

    editor->showTooltips (false);
    EXPECT_EQ (tipInFront (*theirTips, row), "QUICK GUIDE - the tour");

    menuWindow.removeFromDesktop();
    otherHost.reset();
    other.reset();
}

TEST_F (EditorChrome, TheEditPresetPlateCoversTheEditorAndNotTheWindowAroundIt)
{
    open (1.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Plate Host"));
    processor.refreshUserPresets();
    const auto file = torva::presets::userPresetFile ("Plate Host");
    const auto index = static_cast<int> (torva::presets::factory().size()) + processor.userPresets.indexOf (file);
    ASSERT_GE (index, static_cast<int> (torva::presets::factory().size()));

    auto& content = *editor->content;
    content.togglePresetBrowser ({ 100, 8, 200, 23 });
    content.browser.editMeta (index);

    torva::ui::PresetMetaPlate* plate = nullptr;
    for (auto* c : content.getChildren())
        if (auto* found = dynamic_cast<torva::ui::PresetMetaPlate*> (c))
            plate = found;

    ASSERT_NE (plate, nullptr) << "the plate is not on the editor's content";
    EXPECT_EQ (plate->getScreenBounds(), editor->getScreenBounds());
    EXPECT_NE (editor->getScreenBounds(), host->getScreenBounds()) << "the window must be larger than the editor";

    plate->close();
    settle();
    file.deleteFile();
}
