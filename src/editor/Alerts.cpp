/*
 * Turns the framework's alert window into a card laid over its host, and places and shows it.
 * showAlert takes the window over, placeAlert picks the host, takes the backdrop, adds the window
 * hidden and lays it out, and entering the modal state then makes it visible, which starts the
 * focus hold. Positions are not stored: layout() works them out from the current bounds, message,
 * field and buttons, and both layOverHost and paint use it, so the child components and the
 * painted card agree.
 */
#include "editor/Alerts.h"

#include "editor/EditorContent.h"
#include "editor/TorvaEditor.h"
#include "ui/Theme.h"

#include <algorithm>

namespace torva::editor
{
namespace
{
// The mark is kept on the button itself, so kindOf can tell the look from the button alone,
// without its window.
const juce::Identifier destructiveProperty ("destructiveButton");
} // namespace

// The focus target is passed as a function because a text field can only be added after
// construction; it is looked up when needed.
EditorAlertWindow::EditorAlertWindow (const juce::String& title, const juce::String& messageText,
                                      juce::Component* associated)
    : juce::AlertWindow (title, messageText, juce::MessageBoxIconType::NoIcon, associated),
      message (messageText),
      focus (*this, [this]() -> juce::Component& { return focusTarget(); })
{
    // The framework describes the window by its title and its message; the
    // title is the window's name already, so screen readers get the message.
    setDescription (message);
}

EditorAlertWindow::~EditorAlertWindow() = default;

void EditorAlertWindow::addDestructiveButton (const juce::String& name, int result, const juce::KeyPress& key)
{
    addButton (name, result, key);

    // The button is found again by its text, so another button with the same text would be marked
    // as well.
    for (auto* button : buttonsInOrder())
        if (button->getButtonText() == name)
            button->getProperties().set (destructiveProperty, true);
}

std::vector<juce::TextButton*> EditorAlertWindow::buttonsInOrder() const
{
    // The framework's layout brings each button to the front in the order
    // they were added, and nothing else reorders them.
    std::vector<juce::TextButton*> inOrder;

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            inOrder.push_back (button);

    return inOrder;
}

plate::ButtonKind EditorAlertWindow::kindOf (const juce::Button& button)
{
    // Tested before the Return key, so a destructive button that Return presses is still drawn
    // red, not amber. A button without the property reads as false.
    if (button.getProperties()[destructiveProperty])
        return plate::ButtonKind::destructive;

    return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)) ? plate::ButtonKind::primary
                                                                                      : plate::ButtonKind::plain;
}

juce::TextEditor* EditorAlertWindow::field() const
{
    for (auto* child : getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;

    return nullptr;
}

juce::Component& EditorAlertWindow::focusTarget()
{
    if (auto* editor = field())
        return *editor;

    return *this;
}

juce::TextLayout EditorAlertWindow::bodyLayout() const
{
    return plate::messageLayout (message, plate::messageBodyWidth);
}

// The button texts go in as buttonsInOrder gives them, which lets layOverHost match rectangles to
// buttons by index.
plate::MessageCardLayout EditorAlertWindow::layout() const
{
    juce::StringArray texts;

    for (auto* button : buttonsInOrder())
        texts.add (button->getButtonText());

    return plate::layOutMessageCard (getLocalBounds().toFloat(), bodyLayout().getHeight(), field() != nullptr, texts);
}

void EditorAlertWindow::layOverHost()
{
    // The bounds must be set before layout() is called, since the card is placed within them.
    // Without a parent the window keeps the bounds it has.
    if (auto* host = getParentComponent())
        setBounds (host->getLocalBounds());

    const auto parts = layout();
    const auto inOrder = buttonsInOrder();

    for (size_t i = 0; i < inOrder.size() && i < parts.buttons.size(); ++i)
        inOrder[i]->setBounds (parts.buttons[i].toNearestInt());

    if (auto* editor = field())
    {
        plate::styleField (*editor, torva::ui::font (torva::ui::FontStyle::condensedBold, 15.0f, 0.02f),
                           juce::Colour (0xfff1f3ef));
        // One pixel smaller on each side than the field that paint draws, so the painted edge
        // stays visible around the editor.
        editor->setBounds (parts.field.reduced (1.0f).toNearestInt());
    }

    // The framework's hidden copy of the message for screen readers.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setBounds (parts.body.toNearestInt());

    // The framework's layout lets the window take the focus only when it
    // has no children, which would hand it to the first button.
    setWantsKeyboardFocus (true);
    repaint();
}

void EditorAlertWindow::paint (juce::Graphics& g)
{
    const auto parts = layout();
    plate::paintCard (g, getLocalBounds().toFloat(), parts.card, backdrop, plate::messageCardLook (parts.card));
    plate::paintCardTitle (g, parts.card, getName());
    bodyLayout().draw (g, parts.body);

    // The window draws the field's frame, and passing true counts focus on a component inside the
    // editor too.
    if (auto* editor = field())
        plate::paintField (g, parts.field, editor->hasKeyboardFocus (true));
}

void EditorAlertWindow::lookAndFeelChanged()
{
    // The framework lays the window out again for the new look; the card
    // goes back over the host.
    juce::AlertWindow::lookAndFeelChanged();

    if (hosted)
        layOverHost();
}

void EditorAlertWindow::focusOfChildComponentChanged (FocusChangeType)
{
    // The field's frame shows whether it has the focus, and it is painted here, so a focus change
    // has to redraw the window.
    repaint();
}

bool EditorAlertWindow::keyPressed (const juce::KeyPress& key)
{
    // The framework goes first so that button keys work. A letter it leaves unhandled gives false
    // or true, so it is consumed; an unhandled Tab gives false or false and travels on to move the
    // focus.
    return juce::AlertWindow::keyPressed (key) || ! key.isKeyCode (juce::KeyPress::tabKey);
}

bool EditorAlertWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    return target != nullptr && ! focus.blocks (*target);
}

void EditorAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();

    // Entering the modal state makes the window visible once it has a parent, and that starts the
    // hold. Being visible without a parent neither starts nor stops it.
    if (isVisible() && getParentComponent() != nullptr)
        focus.start();
    else if (! isVisible())
        focus.stop();
}

void EditorAlertWindow::parentHierarchyChanged()
{
    juce::AlertWindow::parentHierarchyChanged();
    // This can delete the window, so it stays the last statement and no member is touched after
    // it.
    plate::deleteWhenUnhosted (*this, hosted);
}

std::unique_ptr<EditorAlertWindow> makeAlert (const juce::String& title, const juce::String& message)
{
    return std::make_unique<EditorAlertWindow> (title, message);
}

void placeAlert (juce::Component& from, EditorAlertWindow& window)
{
    auto* editor = dynamic_cast<TorvaEditor*> (&from);

    // The parent search begins above the component, which is why `from` itself is tried first.
    if (editor == nullptr)
        editor = from.findParentComponentOfClass<TorvaEditor>();

    juce::Component* host = from.getTopLevelComponent();

    if (editor != nullptr && editor->content != nullptr)
    {
        const auto& children = editor->getChildren();
        const auto cardOverContent = std::any_of (children.begin(), children.end(), [] (const juce::Component* c) {
            // Hidden children are skipped, so a card that is present but not showing does not move
            // the alert up to the editor.
            return c->isVisible() && plate::CardFocus::isInsideOpenCard (*c);
        });
        host = cardOverContent ? static_cast<juce::Component*> (editor) : editor->content.get();
    }

    // Taken before the window joins the host, so it holds only what the alert will cover.
    window.backdrop = plate::messageBackdrop (*host);
    host->addChildComponent (window);
    // The card's rounded corners show the dimmed backdrop through them.
    window.setOpaque (false);
    // Comes after the window is added, because the layout takes its size from the parent.
    window.layOverHost();
}

void showAlert (juce::Component& from, std::unique_ptr<EditorAlertWindow> window,
                juce::ModalComponentManager::Callback* callback)
{
    // Ownership passes to the modal state, whose last argument has the window deleted on
    // dismissal. It must be placed first, since entering that state shows it at once.
    auto* shown = window.release();
    placeAlert (from, *shown);
    shown->enterModalState (true, callback, true);
}
} // namespace torva::editor
