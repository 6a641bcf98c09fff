#include "editor/Alerts.h"

#include "editor/EditorContent.h"
#include "editor/PlateCard.h"
#include "editor/TorvaEditor.h"

namespace torva::editor
{
EditorAlertWindow::EditorAlertWindow (const juce::String& title, const juce::String& message,
                                      juce::Component* associated)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associated),
      focus (*this, [this]() -> juce::Component& { return focusTarget(); })
{
}

EditorAlertWindow::~EditorAlertWindow() = default;

juce::Component& EditorAlertWindow::focusTarget()
{
    for (auto* child : getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return *field;

    return *this;
}

void EditorAlertWindow::keepFocus()
{
    // The framework's layout lets the window take the focus only when it
    // has no children, which would hand it to the first button.
    setWantsKeyboardFocus (true);
    focus.start();
}

void EditorAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();

    if (! isVisible())
        focus.stop();
}

bool EditorAlertWindow::keyPressed (const juce::KeyPress& key)
{
    return juce::AlertWindow::keyPressed (key) || ! key.isKeyCode (juce::KeyPress::tabKey);
}

bool EditorAlertWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    return target != nullptr && ! focus.blocks (*target);
}

void EditorAlertWindow::parentHierarchyChanged()
{
    juce::AlertWindow::parentHierarchyChanged();
    plate::deleteWhenUnhosted (*this, hosted);
}

std::unique_ptr<juce::AlertWindow> makeAlert (const juce::String& title, const juce::String& message)
{
    auto window = std::make_unique<EditorAlertWindow> (title, message);
    // The framework describes the window by its title and its message; the
    // title is the window's name already, so screen readers get the message.
    window->setDescription (message);
    return window;
}

void fitAlertToLook (juce::AlertWindow& window)
{
    auto& look = window.getLookAndFeel();
    juce::Array<juce::TextButton*> buttons;

    for (auto* child : window.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);
        else if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            field->setFont (look.getAlertWindowMessageFont());
            field->applyFontToAllText (look.getAlertWindowMessageFont());
        }
    }

    const auto widths = look.getWidthsForTextButtons (window, buttons);

    for (int i = 0; i < buttons.size() && i < widths.size(); ++i)
        buttons[i]->setSize (widths[i], look.getAlertWindowButtonHeight());

    window.sendLookAndFeelChange();
}

void showAlert (juce::Component& from, std::unique_ptr<juce::AlertWindow> window,
                juce::ModalComponentManager::Callback* callback)
{
    auto* editor = dynamic_cast<TorvaEditor*> (&from);

    if (editor == nullptr)
        editor = from.findParentComponentOfClass<TorvaEditor>();

    juce::Component* host = editor != nullptr && editor->content != nullptr
                              ? static_cast<juce::Component*> (editor->content.get())
                              : from.getTopLevelComponent();

    auto* shown = window.release();
    host->addChildComponent (shown);

    // The card's rounded corners show the editor through them.
    shown->setOpaque (false);
    fitAlertToLook (*shown);
    shown->setCentrePosition (host->getWidth() / 2, host->getHeight() / 2);
    shown->setVisible (true);
    shown->enterModalState (true, callback, true);

    if (auto* ours = dynamic_cast<EditorAlertWindow*> (shown))
        ours->keepFocus();
}
} // namespace torva::editor
