// Every card and plate takes the keyboard focus when it opens and keeps its
// keys, however it was opened: by a click on a popup menu's row, by a key,
// or by code while the window was not active. The window system's part is
// played through the window itself: clicks and keys go to its peer, and the
// window's loss and regain of the system focus are what a click on a popup
// menu's own window and the next key after it do.

#include "editor/AboutPlate.h"
#include "editor/Alerts.h"
#include "editor/CardFocus.h"
#include "editor/EditorContent.h"
#include "editor/EditorWindowKit.h"
#include "editor/NoticePlate.h"
#include "editor/PresetMetaPlate.h"
#include "editor/QuickGuide.h"
#include "editor/UpdatePlate.h"
#include "editor/WindowInputKit.h"
#include "model/FactoryPresets.h"
#include "model/UserPresets.h"
#include "processor/OnlineChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using torva::editor::plate::CardFocus;
using torva::test::clickThroughWindow;
using torva::test::HostWindow;
using torva::test::pressThroughWindow;
using torva::test::pumpUntil;

const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

class CardFocusInWindow : public torva::test::EditorWindowFixture
{
public:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        host.reset();
        editor.reset();
        torva::online::UpdateChecker::instance().fetch = savedFetch;
    }

    void open()
    {
        processor.uiScale = 1.0f;
        editor = newEditor();
        host = std::make_unique<HostWindow>();
        host->setContentNonOwned (editor.get(), true);
        host->setTopLeftPosition (workArea().getPosition() + juce::Point<int> (20, 20));
        host->setVisible (true);
        settle();
    }

    TorvaEditor::Content& content() { return *editor->content; }
    TorvaEditor::Toolbar& toolbar() { return editor->content->toolbar; }
    juce::ComponentPeer& window() { return *host->getPeer(); }

    /** Brings the test's window to the front with the system's keyboard
        focus. Other test processes share the display and may take the
        focus at any moment; a case that needs it runs again when it was
        taken away meanwhile. */
    bool inFront()
    {
        return pumpUntil ([this] {
            if (juce::Process::isForegroundProcess() && window().isFocused())
                return true;

            host->toFront (true);
            return false;
        });
    }

    /** Whether another process took the system focus: what this process
        saw since may not be what a user would see. */
    static bool lostTheFront() { return ! juce::Process::isForegroundProcess(); }

    /** The open card in front, if any: the last one in paint order. */
    juce::Component* frontCard() const
    {
        juce::Component* found = nullptr;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            if (! c.isVisible())
                return;

            if (CardFocus::isInsideOpenCard (c)
                && (c.getParentComponent() == nullptr || ! CardFocus::isInsideOpenCard (*c.getParentComponent())))
                found = &c;

            for (auto* child : c.getChildren())
                walk (*child);
        };

        walk (*host);
        return found;
    }

    /** The open popup menus: windows of their own, or children of the
        component they were given as their parent. */
    static std::vector<juce::Component*> menuWindows()
    {
        std::vector<juce::Component*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            if (! c.isVisible())
                return;

            // (The toolbar's menu key bears the name too.)
            if (c.getName() == "menu" && dynamic_cast<juce::Button*> (&c) == nullptr)
                found.push_back (&c);

            for (auto* child : c.getChildren())
                walk (*child);
        };

        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i))
                walk (*c);

        return found;
    }

    /** The row of a menu window showing item n of the menu (separators
        count), top to bottom. */
    static juce::Component* menuRow (juce::Component& menuWindow, size_t n)
    {
        std::vector<juce::Component*> rows;

        for (auto* child : menuWindow.getChildren())
            if (child->isVisible() && child->getHeight() > 0 && child->getAccessibilityHandler() != nullptr)
                rows.push_back (child);

        return n < rows.size() ? rows[n] : nullptr;
    }

    static size_t indexOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        size_t n = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++n)
            if (it.getItem().text == text)
                return n;

        ADD_FAILURE() << "no row " << text;
        return 0;
    }

    /** Clicks the row of the open menu through the menu's own window. As a
        real click on that window does, the menu takes the system focus from
        the editor's window first. */
    bool clickMenuRow (const juce::PopupMenu& menu, const juce::String& text)
    {
        if (! pumpUntil ([] { return menuWindows().size() == 1 || lostTheFront(); }) || menuWindows().size() != 1)
            return false;

        auto* menuWindow = menuWindows().front();
        auto* row = menuRow (*menuWindow, indexOf (menu, text));

        if (row == nullptr)
            return false;

        // A menu takes no click in its first quarter second, so that the
        // release of the click that opened it chooses nothing.
        const auto opened = juce::Time::getMillisecondCounterHiRes();
        pumpUntil ([opened] { return juce::Time::getMillisecondCounterHiRes() > opened + 300.0; });

        if (menuWindow->isOnDesktop())
            window().handleFocusLoss();

        clickThroughWindow (*row);
        return true;
    }

    juce::File userPreset (const juce::String& name)
    {
        EXPECT_TRUE (processor.saveUserPreset (name));
        processor.refreshUserPresets();
        return torva::presets::userPresetFile (name);
    }

    int userIndexOf (const juce::File& file) const
    {
        return static_cast<int> (torva::presets::factory().size()) + processor.userPresets.indexOf (file);
    }

    std::function<juce::String (const juce::URL&, const juce::String&, int)> savedFetch
        = torva::online::UpdateChecker::instance().fetch;
    std::unique_ptr<TorvaEditor> editor;
    std::unique_ptr<HostWindow> host;
};

TEST_F (CardFocusInWindow, theNoticeOpenedByAClickOnCheckNowHasTheFocusAndClosesOnReturnAndOnEscape)
{
    // The check fails at once, without the network.
    torva::online::UpdateChecker::instance().fetch = [] (const juce::URL&, const juce::String&, int) {
        return juce::String();
    };
    open();

    for (const auto& key : { returnKey, escapeKey })
    {
        SCOPED_TRACE (key.getTextDescription());

        for (int attempt = 0;; ++attempt)
        {
            ASSERT_LT (attempt, 5) << "the test window never kept the system focus";
            ASSERT_TRUE (inFront());

            // The menu key takes the focus as it is clicked, and the menu
            // opens in a window of its own.
            clickThroughWindow (toolbar().menuButton);
            ASSERT_TRUE (toolbar().menuButton.hasKeyboardFocus (false) || lostTheFront());
            const auto clicked = clickMenuRow (toolbar().buildMenu(), "Check now");
            const auto shown = clicked && pumpUntil ([this] {
                return dynamic_cast<torva::editor::NoticePlate*> (frontCard()) != nullptr || lostTheFront();
            });
            juce::Component::SafePointer<juce::Component> notice (frontCard());

            // The next key makes the editor's window active again; the
            // framework hands the focus back to the menu key first.
            window().handleFocusGain();
            const auto focused = pumpUntil ([&] { return notice != nullptr && notice->hasKeyboardFocus (false); });

            if (lostTheFront())
            {
                juce::PopupMenu::dismissAllActiveMenus();
                if (auto* plate = dynamic_cast<torva::editor::NoticePlate*> (notice.getComponent()))
                    plate->close();
                settle();
                continue;
            }

            ASSERT_TRUE (shown) << "no notice";

            EXPECT_TRUE (focused) << "the notice does not have the focus";
            EXPECT_TRUE (pressThroughWindow (*editor, key));
            EXPECT_TRUE (notice == nullptr || ! notice->isVisible()) << "the key did not close the notice";
            settle();
            EXPECT_TRUE (menuWindows().empty()) << "the key reached the menu key behind the notice";
            break;
        }

        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    }
}

TEST_F (CardFocusInWindow, theRenameCardOpenedFromTheRowMenuTakesTypingInItsNameFieldAtOnce)
{
    const auto file = userPreset ("Keeper");
    open();
    content().togglePresetBrowser (toolbar().presetField.toNearestInt());
    ASSERT_TRUE (content().browser.isVisible());
    const torva::ui::PresetBrowser::Entry entry { "Keeper", userIndexOf (file) };

    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT (attempt, 5) << "the test window never kept the system focus";
        ASSERT_TRUE (inFront());

        content().browser.showRowMenu (entry);
        const auto clicked = clickMenuRow (content().browser.rowMenu (entry), "Rename...");
        const auto shown = clicked && pumpUntil ([this] {
            return dynamic_cast<juce::AlertWindow*> (frontCard()) != nullptr || lostTheFront();
        });
        auto* alert = dynamic_cast<juce::AlertWindow*> (frontCard());
        auto* field = alert != nullptr ? alert->getTextEditor ("name") : nullptr;

        window().handleFocusGain();
        const auto focused = field != nullptr && pumpUntil ([field] { return field->hasKeyboardFocus (false); });

        if (lostTheFront())
        {
            juce::PopupMenu::dismissAllActiveMenus();
            if (alert != nullptr)
                alert->exitModalState (0);
            settle();
            continue;
        }

        ASSERT_TRUE (shown) << "no rename card";
        ASSERT_NE (field, nullptr);

        EXPECT_TRUE (focused) << "the name field does not have the focus";

        // The field's text is selected as it takes the focus: typing
        // replaces it, and Return renames.
        for (const auto c : juce::String ("Zulu"))
            pressThroughWindow (*editor, juce::KeyPress (0, {}, c));

        EXPECT_EQ (field->getText(), "Zulu");
        pressThroughWindow (*editor, returnKey);
        settle();
        EXPECT_TRUE (torva::presets::userPresetFile ("Zulu").existsAsFile());
        EXPECT_FALSE (file.exists());
        break;
    }
}

TEST_F (CardFocusInWindow, returnNeverDeletesAPresetAndEscapeKeepsIt)
{
    const auto file = userPreset ("Keeper");
    open();
    ASSERT_TRUE (inFront());

    content().browser.confirmDelete (userIndexOf (file));
    auto* alert = dynamic_cast<juce::AlertWindow*> (frontCard());
    ASSERT_NE (alert, nullptr);
    juce::Component::SafePointer<juce::Component> shown (alert);

    // The card, not its first button, holds the focus: Return presses
    // nothing, since no button answers it.
    EXPECT_TRUE (pressThroughWindow (*editor, returnKey));
    settle();
    EXPECT_TRUE (file.existsAsFile());
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (alert->isCurrentlyModal (false));

    EXPECT_TRUE (pressThroughWindow (*editor, escapeKey));
    settle();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (shown, nullptr);
}

TEST_F (CardFocusInWindow, aNoticeOverTheSaveCardHandsTheFocusBackToItsNameFieldWhenItCloses)
{
    open();

    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT (attempt, 5) << "the test window never kept the system focus";
        ASSERT_TRUE (inFront());

        toolbar().askSaveAs();
        auto* card = dynamic_cast<torva::ui::PresetMetaPlate*> (frontCard());
        ASSERT_NE (card, nullptr);
        const auto fieldFocused = pumpUntil ([card] { return card->nameBox.hasKeyboardFocus (false); });

        // A name that makes no file name is refused with a notice over the
        // card; OK closes the notice and typing goes on in the name.
        card->nameBox.setText ("...", false);
        card->nameBox.moveCaretToEnd();
        card->save();
        auto* notice = dynamic_cast<torva::editor::NoticePlate*> (frontCard());
        ASSERT_NE (notice, nullptr);
        const auto noticeFocused = pumpUntil ([notice] { return notice->hasKeyboardFocus (false); });
        pressThroughWindow (*editor, returnKey);
        const auto backInField = pumpUntil ([card] { return card->nameBox.hasKeyboardFocus (false); });

        if (lostTheFront())
        {
            card->close();
            settle();
            continue;
        }

        EXPECT_TRUE (fieldFocused);
        EXPECT_TRUE (noticeFocused);
        EXPECT_TRUE (backInField);
        pressThroughWindow (*editor, juce::KeyPress (0, {}, 'A'));
        EXPECT_EQ (card->nameBox.getText(), "...A");
        card->close();
        settle();
        break;
    }
}

/** How the editor's window comes back to the user after a card opened
    while it was not active. */
enum class Return
{
    toACoveredButton, // a popup menu's window had the focus, taken from a toolbar key
    toTheWindow,      // nothing held the focus: the window itself takes it
};

struct Kind
{
    const char* what;
    std::function<void (CardFocusInWindow&)> open;
    /** The component that should hold the focus, given the card. */
    std::function<juce::Component& (juce::Component& card)> target;
    std::vector<juce::KeyPress> closingKeys;
};

class EveryCardInWindow : public CardFocusInWindow
{
protected:
    /** Opens the card of the kind while the window is not active, brings
        the window back as described, and checks that the card's target has
        the focus and that the key, pressed in the window, closes the card. */
    void check (const Kind& kind, Return how, const juce::KeyPress& key)
    {
        for (int attempt = 0;; ++attempt)
        {
            ASSERT_LT (attempt, 5) << "the test window never kept the system focus";
            ASSERT_TRUE (inFront());

            if (how == Return::toACoveredButton)
                toolbar().menuButton.grabKeyboardFocus();
            else
                editor->unfocusAllComponents();

            window().handleFocusLoss();
            kind.open (*this);
            juce::Component::SafePointer<juce::Component> card (frontCard());
            ASSERT_NE (card, nullptr);
            auto& target = kind.target (*card);

            window().handleFocusGain();
            const auto focused = pumpUntil ([&target] { return target.hasKeyboardFocus (false); });

            if (lostTheFront())
            {
                pressThroughWindow (*editor, escapeKey);
                settle();
                continue;
            }

            EXPECT_TRUE (focused) << "the focus is on "
                                  << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                          ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name()
                                          : "nothing");
            EXPECT_TRUE (pressThroughWindow (*editor, key));
            EXPECT_TRUE (pumpUntil ([&card] { return card == nullptr || ! card->isVisible(); }))
                << "the key did not close the card";
            settle();
            EXPECT_EQ (frontCard(), nullptr);
            EXPECT_TRUE (menuWindows().empty()) << "the key reached the menu key behind the card";
            juce::PopupMenu::dismissAllActiveMenus();
            settle();
            return;
        }
    }
};

TEST_F (EveryCardInWindow, takesTheFocusWhenItOpensHoweverTheWindowComesBackAndClosesOnItsKeys)
{
    const auto file = userPreset ("Keeper");
    const auto index = [this, file] { return userIndexOf (file); };
    const auto itself = [] (juce::Component& card) -> juce::Component& { return card; };
    const auto fieldNamed = [] (juce::Component& card) -> juce::Component& {
        return *dynamic_cast<juce::AlertWindow&> (card).getTextEditor ("name");
    };

    const std::vector<Kind> kinds {
        { "About", [] (CardFocusInWindow& f) { f.toolbar().showAbout(); }, itself, { escapeKey } },
        { "update", [] (CardFocusInWindow& f) { f.toolbar().showUpdate(); }, itself, { escapeKey } },
        { "notice", [] (CardFocusInWindow& f) { f.toolbar().notice ("Could not check for updates."); }, itself,
          { returnKey, escapeKey } },
        { "quick guide", [] (CardFocusInWindow& f) { f.content().showGuide(); }, itself, { escapeKey } },
        { "Save preset", [] (CardFocusInWindow& f) { f.toolbar().askSaveAs(); },
          [] (juce::Component& card) -> juce::Component& { return dynamic_cast<torva::ui::PresetMetaPlate&> (card).nameBox; },
          { escapeKey } },
        { "Edit preset", [index] (CardFocusInWindow& f) { f.content().browser.editMeta (index()); },
          [] (juce::Component& card) -> juce::Component& {
              return dynamic_cast<torva::ui::PresetMetaPlate&> (card).descriptionBox;
          },
          { escapeKey } },
        { "message", [] (CardFocusInWindow& f) { f.toolbar().alert ("TORVA-52", "System info copied."); }, itself,
          { returnKey, escapeKey } },
        { "Rename preset", [index] (CardFocusInWindow& f) { f.content().browser.rename (index()); }, fieldNamed,
          { escapeKey } },
        { "Delete preset", [index] (CardFocusInWindow& f) { f.content().browser.confirmDelete (index()); }, itself,
          { escapeKey } },
    };

    open();

    for (const auto& kind : kinds)
        for (const auto how : { Return::toACoveredButton, Return::toTheWindow })
            for (const auto& key : kind.closingKeys)
            {
                SCOPED_TRACE (juce::String (kind.what) + (how == Return::toACoveredButton ? ", back to a button" : ", back to the window")
                              + ", " + key.getTextDescription());
                check (kind, how, key);
            }

    EXPECT_TRUE (file.existsAsFile());
}
} // namespace
