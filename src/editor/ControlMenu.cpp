// The control menu: MIDI learn and unbinding, typing, resetting, copying and
// pasting a value, for any control that names its parameter in "paramId".

#include "editor/ControlMenu.h"

#include "editor/EditorContent.h"
#include "model/ParameterWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/Knob.h"

#include <cmath>

namespace torva::editor
{
namespace
{
constexpr int menuMinimumWidth = 262;
// The rows can share one id because each acts through its own action. It must not be 0, which a
// popup menu reports when it is dismissed without a choice.
constexpr int rowId = -1;

const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");

juce::PopupMenu::Item row (const juce::String& text, const juce::String& note, bool enabled,
                           std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.itemID = rowId;
    item.shortcutKeyDescription = note;
    item.isEnabled = enabled;
    item.action = std::move (action);
    return item;
}
} // namespace

juce::Component* findControlFor (juce::Component* clicked, const juce::Component& content)
{
    // The walk lets a press on a label or other child inside a control count for the control. The
    // property is read from the nearest carrier, so a nested control wins over the one around it.
    for (auto* c = clicked; c != nullptr && c != &content; c = c->getParentComponent())
        if (c->getProperties()["paramId"].toString().isNotEmpty())
            return c;

    return nullptr;
}

bool isEffectivelyDisabled (const juce::Component& control)
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;

    return false;
}

bool opensControlMenu (const juce::ModifierKeys& mods, const juce::Component& control)
{
    if (mods.isRightButtonDown())
        return true;

    return mods.isCtrlDown() && mods.isLeftButtonDown() && dynamic_cast<const torva::ui::Knob*> (&control) == nullptr;
}
} // namespace torva::editor

using namespace torva::editor;

void TorvaEditor::Content::mouseDown (const juce::MouseEvent& e)
{
    // The count lets the deferred cleanup in mouseUp tell whether another press has begun since
    // its own.
    ++pressCount;
    // Noted before the early returns below, because a plain left click is the usual cause of a
    // reveal and revealLater needs to know what was pressed.
    pressedInRack = rack.isParentOf (e.eventComponent) ? e.eventComponent : nullptr;

    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;

    auto* control = findControlFor (e.originalComponent, *this);

    if (control == nullptr || ! opensControlMenu (e.mods, *control))
        return;

    showControlMenu (*control, control->getProperties()["paramId"].toString());
}

void TorvaEditor::Content::showControlMenu (juce::Component& control, const juce::String& paramId)
{
    auto* parameter = processor.apvts.getParameter (paramId);

    if (parameter == nullptr)
        return;

    auto menu = controlMenu (control, *parameter);
    menu.setLookAndFeel (&menuLook);

    // The one-pixel target area makes the menu open at the pointer rather than along an edge of
    // the control.
    const auto mouse = juce::Desktop::getMousePosition();
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent (this)
                             .withMinimumWidth (menuMinimumWidth)
                             .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 });

    if (presentMenu)
        presentMenu (std::move (menu), options);
    else
        menu.showMenuAsync (options);
}

juce::PopupMenu TorvaEditor::Content::controlMenu (juce::Component& control, juce::RangedAudioParameter& parameter)
{
    const auto id = parameter.getParameterID();
    const auto cc = processor.getMidiCcFor (id);
    const auto enabled = ! isEffectivelyDisabled (control);
    // The menu is shown asynchronously, so the content and the control can be deleted before a row
    // is chosen. Actions that need them hold safe pointers and test them first; the parameter is
    // held by plain pointer and has to outlive the menu.
    const juce::Component::SafePointer<Content> self (this);
    const juce::Component::SafePointer<juce::Component> target (&control);
    auto* param = &parameter;

    juce::PopupMenu menu;

    // Controller 0 is a valid binding, so only a negative number means none. A control bound to 74
    // shows "CC 74" beside the row, an unbound one shows nothing. Learning stays available on a
    // disabled control.
    menu.addItem (row ("MIDI Learn", cc >= 0 ? "CC " + juce::String (cc) : juce::String(), true, [self, id] {
        auto* content = self.getComponent();

        if (content == nullptr)
            return;

        if (const auto index = content->processor.parameterPosition (id); index >= 0)
            content->processor.learnParam.exchange (index);

        content->midiOverlay.learnArmed();
    }));

    menu.addItem (row ("Clear MIDI", cc >= 0 ? juce::String() : emDash, cc >= 0, [self, id] {
        auto* content = self.getComponent();

        if (content == nullptr)
            return;

        // The binding may have gone since the menu opened: then nothing.
        const auto bound = content->processor.getMidiCcFor (id);

        if (bound < 0)
            return;

        // The table runs from controller to parameter position, so a binding is cleared at the
        // controller's slot, with -1 for no parameter. The change message follows the write so
        // that listeners read the new state.
        content->processor.ccParam[static_cast<size_t> (bound)].exchange (-1);
        content->processor.midiChanged.sendChangeMessage();
    }));

    menu.addSeparator();

    menu.addItem (row ("Type value" + ellipsis, "Ctrl+click", enabled, [self, target, param] {
        auto* content = self.getComponent();
        auto* shown = target.getComponent();

        // The control may have been rebuilt while the menu was open.
        if (content == nullptr || shown == nullptr)
            return;

        auto area = shown->getLocalBounds().toFloat();

        if (auto* knob = dynamic_cast<torva::ui::Knob*> (shown))
        {
            // The editing area becomes the square around the knob's circle, centred in the
            // component. With bounds of 60 by 80 and a radius of 20 it starts at 10, 20 and
            // measures 40 by 40.
            const auto r = knob->getRadius();
            area = { area.getWidth() / 2.0f - r, area.getHeight() / 2.0f - r, 2.0f * r, 2.0f * r };
        }

        content->bubble.typeIn (*shown, area, *param);
    }));

    menu.addItem (row ("Reset to default", "Dbl-click", enabled, [param] {
        torva::model::writeAsGesture (*param, param->getDefaultValue());
    }));

    menu.addSeparator();

    menu.addItem (row ("Copy value", {}, true, [param] {
        juce::SystemClipboard::copyTextToClipboard (param->getCurrentValueAsText());
    }));

    menu.addItem (row ("Paste value", {}, enabled, [param] {
        const auto text = juce::SystemClipboard::getTextFromClipboard().trim();

        if (text.isEmpty())
            return;

        // A reading that is not a number keeps the current value rather than
        // sending NaN into the parameter and on to the audio path.
        const auto normalised = param->getValueForText (text);

        if (! std::isfinite (normalised))
            return;

        // A typed number can lie outside the parameter's range. A normalised reading of 1.3 is
        // written as 1.0, so an excessive value lands on the nearest end of the range.
        torva::model::writeAsGesture (*param, juce::jlimit (0.0f, 1.0f, normalised));
    }));

    return menu;
}
