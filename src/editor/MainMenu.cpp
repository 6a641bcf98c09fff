// The main menu of the toolbar's menu button: built afresh from the state of
// the moment each time it opens; every row carries its own action.

#include "editor/MainMenu.h"

#include "editor/EditorContent.h"
#include "editor/EditorSizing.h"
#include "editor/Toolbar.h"
#include "model/Log.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/Menus.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace torva::ui
{
juce::PopupMenu::Item subMenuItem (const juce::String& text, const juce::PopupMenu& menu)
{
    juce::PopupMenu::Item item (text);
    item.itemID = -1;
    item.isEnabled = true;
    item.subMenu = std::make_unique<juce::PopupMenu> (menu);
    return item;
}

juce::PopupMenu::Options mainMenuOptions (juce::Component& target)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withMinimumWidth (236)
        .withMaximumNumColumns (1);
}

float fittingMenuScale (float editorScale, int contentHeight, int workAreaHeight) noexcept
{
    using torva::editor::minimumScale;

    if (contentHeight <= 0 || workAreaHeight <= 0)
        return editorScale;

    const auto fitting = static_cast<float> (workAreaHeight) / static_cast<float> (contentHeight + menuDisplayMargin);
    return juce::jmin (editorScale, juce::jmax (fitting, minimumScale));
}

MenuAnchor::MenuAnchor (juce::Component& owner, float scale)
{
    const auto ownScale = juce::Component::getApproximateScaleFactorForComponent (&owner);
    const auto extra = ownScale > 0.0f && scale > 0.0f ? scale / ownScale : 1.0f;

    setTransform (juce::AffineTransform::scale (extra));
    setBounds (0, 0, juce::roundToInt (std::ceil (static_cast<float> (owner.getWidth()) / extra)),
               juce::roundToInt (std::ceil (static_cast<float> (owner.getHeight()) / extra)));
    owner.addAndMakeVisible (this);
}

std::unique_ptr<juce::AccessibilityHandler> MenuAnchor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}

juce::PopupMenu::Item tipItem (juce::PopupMenu::Item item, const juce::String& tip)
{
    item.customComponent = new TipRow (item, tip);
    return item;
}
} // namespace torva::ui

namespace
{
namespace ids = torva::ids;

using Item = juce::PopupMenu::Item;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A row with its action; id -1 because the menu is shown without a result
    callback. The action waits until the menu is gone from the screen and
    what it covered has been painted again. */
Item row (const juce::String& text, std::function<void()> action, const juce::String& note = {})
{
    Item item (text);
    item.itemID = -1;
    item.action = torva::ui::afterMenusClose (std::move (action));
    item.shortcutKeyDescription = note;
    return item;
}

juce::String onOff (bool on)
{
    return on ? "ON" : "OFF";
}

/** The plain choice index of a choice parameter, rounded. */
int choiceIndex (const juce::RangedAudioParameter& parameter)
{
    return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
}

/** An action that runs only while the toolbar still exists. */
template <typename Fn>
std::function<void()> onToolbar (juce::Component::SafePointer<TorvaEditor::Toolbar> self, Fn fn)
{
    return [self, fn] {
        if (auto* toolbar = self.getComponent())
            fn (*toolbar);
    };
}

void invertSetting (const char* key, bool fallback)
{
    auto* settings = torva::settings::get();
    settings->setValue (key, ! settings->getBoolValue (key, fallback));
    settings->saveIfNeeded();
}
} // namespace

juce::PopupMenu TorvaEditor::Toolbar::sizeMenu()
{
    juce::PopupMenu menu;
    const auto current = torva::editor::usableScale (processor.uiScale.load());
    juce::Component::SafePointer<Toolbar> self (this);

    const auto percentOf = [] (float size) { return juce::roundToInt (size * 100.0f); };
    const auto sizeRow = [&] (float size) {
        auto item = row (juce::String (percentOf (size)) + " %", onToolbar (self, [size] (Toolbar& t) {
            t.processor.uiScale.exchange (juce::jlimit (0.75f, 2.0f, size));
            t.editor.updateSize();
        }));
        item.isTicked = percentOf (size) == percentOf (current);
        menu.addItem (std::move (item));
    };

    // The window may stand between the listed sizes (its corner was dragged,
    // or it was reduced to fit the display): that size is listed too, in its
    // place and ticked, so the menu always says what the window is.
    const float listed[] { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
    auto actualShown = std::any_of (std::begin (listed), std::end (listed),
                                    [&] (float size) { return percentOf (size) == percentOf (current); });

    for (const auto size : listed)
    {
        if (! actualShown && percentOf (current) < percentOf (size))
        {
            sizeRow (current);
            actualShown = true;
        }

        sizeRow (size);
    }

    if (! actualShown)
        sizeRow (current);

    return menu;
}

juce::PopupMenu TorvaEditor::Toolbar::choiceMenu (const juce::String& parameterId, const juce::StringArray& rows,
                                                  const juce::StringArray& tips)
{
    juce::PopupMenu menu;
    auto* parameter = processor.apvts.getParameter (parameterId);

    if (parameter == nullptr)
        return menu;

    const auto current = choiceIndex (*parameter);

    for (int i = 0; i < rows.size(); ++i)
    {
        auto item = row (rows[i], [parameter, i] { torva::model::writePlainAsGesture (*parameter, static_cast<float> (i)); });
        item.isTicked = i == current;
        menu.addItem (tips.isEmpty() ? std::move (item) : torva::ui::tipItem (std::move (item), tips[i]));
    }

    return menu;
}

juce::PopupMenu TorvaEditor::Toolbar::newInstanceMenu()
{
    juce::PopupMenu menu;
    const auto random = TorvaProcessor::isNewInstanceRandom();

    auto randomRow = row ("Random unit (Tolerance Light)", [] { TorvaProcessor::setNewInstanceRandom (true); });
    randomRow.isTicked = random;
    menu.addItem (torva::ui::tipItem (std::move (randomRow),
                                      utf8 ("RANDOM UNIT \xc2\xb7 every new TORVA gets its own serial, like a rack of real units")));

    auto fixedRow = row ("Unit #0412", [] { TorvaProcessor::setNewInstanceRandom (false); });
    fixedRow.isTicked = ! random;
    menu.addItem (torva::ui::tipItem (std::move (fixedRow),
                                      utf8 ("UNIT #0412 \xc2\xb7 every new TORVA is the same unit (the 1.0 behaviour)")));
    return menu;
}

juce::PopupMenu TorvaEditor::Toolbar::midiMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<Toolbar> self (this);
    const auto mappings = processor.getMidiMappings();

    for (const auto& [controller, id] : mappings)
    {
        auto* parameter = processor.apvts.getParameter (id);
        const auto name = parameter != nullptr ? parameter->getName (24) : id;

        menu.addItem (row ("CC " + juce::String (controller) + "  " + name, onToolbar (self, [id = id] (Toolbar& t) {
            auto& proc = t.processor;
            const auto cc = proc.getMidiCcFor (id);

            // The binding may have changed while the menu was open.
            if (! juce::isPositiveAndBelow (cc, 128))
                return;

            proc.ccParam[static_cast<size_t> (cc)].exchange (-1);
            proc.midiChanged.sendChangeMessage();
        }), "Clear"));
    }

    if (mappings.empty())
    {
        auto empty = row ("No mappings yet", {}, "Right-click a control");
        empty.isEnabled = false;
        menu.addItem (std::move (empty));
    }

    menu.addSeparator();

    for (const auto first : { 21, 70 })
    {
        const auto range = juce::String (first) + utf8 ("\xe2\x80\x93") + juce::String (first + 7);
        const auto tipRange = juce::String (first) + "-" + juce::String (first + 7);
        menu.addItem (torva::ui::tipItem (
            row ("Template: CC " + range,
                 onToolbar (self, [first] (Toolbar& t) { t.processor.loadMidiTemplate (first); }),
                 "8 knobs"),
            utf8 ("TEMPLATE \xc2\xb7 knobs on CC ") + tipRange
                + " control INPUT, OUTPUT, ATTACK, RELEASE, MIX, ERA, FET DRIVE, XFMR"));
    }

    if (! mappings.empty())
    {
        menu.addItem (row ("Clear all", onToolbar (self, [] (Toolbar& t) {
            for (auto& entry : t.processor.ccParam)
                entry.exchange (-1);

            t.processor.midiChanged.sendChangeMessage();
        })));
    }

    return menu;
}

juce::PopupMenu TorvaEditor::Toolbar::buildMenu()
{
    using torva::ui::tipItem;

    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLook);

    juce::Component::SafePointer<Toolbar> self (this);
    auto& checker = torva::online::UpdateChecker::instance();
    juce::String latest;
    bool hasUpdate = false;

    {
        const std::lock_guard<std::mutex> lock (checker.infoLock);
        hasUpdate = checker.hasUpdate;
        latest = checker.info.latest;
    }

    // Built first, attached below as tip rows.
    const auto sizes = sizeMenu();
    const auto oversampling = choiceMenu (ids::os, { "1x", "2x", "4x" }, {});
    const auto tolerance = choiceMenu (ids::tolerance, { "Off", "Light", "Vintage" },
                                       { utf8 ("OFF \xc2\xb7 a perfect unit: left and right identical, parts exactly on value"),
                                         utf8 ("LIGHT \xc2\xb7 a well-kept original: small left / right differences in tone and gain (default)"),
                                         utf8 ("VINTAGE \xc2\xb7 an old, worn unit: bigger part drift, the two sides sound a little different") });
    const auto newInstance = newInstanceMenu();
    const auto midi = midiMenu();

    auto* settings = torva::settings::get();
    const auto showHidden = settings->getBoolValue ("showHiddenPresets", false);
    const auto checkUpdates = settings->getBoolValue ("checkForUpdates", true);

    auto call = [self] (void (Toolbar::*member)()) {
        return onToolbar (self, [member] (Toolbar& t) { (t.*member)(); });
    };

    if (hasUpdate)
        menu.addItem (tipItem (row ("Update available: " + latest + utf8 ("\xe2\x80\xa6"), call (&Toolbar::showUpdate)),
                               utf8 ("UPDATE \xc2\xb7 what is new, and the download link")));

    menu.addItem (tipItem (row ("Init preset", onToolbar (self, [] (Toolbar& t) { t.processor.loadDefaultPreset(); })),
                           utf8 ("INIT \xc2\xb7 back to the default preset (keeps the unit and session options)")));
    menu.addItem (tipItem (row (utf8 ("Copy A \xe2\x86\x92 B"), onToolbar (self, [] (Toolbar& t) { t.processor.copySlot (0, 1); }), "Ctrl+Shift+C"),
                           utf8 ("COPY A > B \xc2\xb7 copies unit slot A into slot B, to compare a variation")));
    menu.addSeparator();

    menu.addItem (tipItem (row (utf8 ("Load preset file\xe2\x80\xa6"), onToolbar (self, [] (Toolbar& t) { t.chooseFile (false); })),
                           utf8 ("LOAD FILE \xc2\xb7 opens a .torva52 preset file from anywhere")));
    menu.addItem (tipItem (row (utf8 ("Save preset file\xe2\x80\xa6"), onToolbar (self, [] (Toolbar& t) { t.chooseFile (true); })),
                           utf8 ("SAVE FILE \xc2\xb7 saves the current settings as a .torva52 file to share")));
    menu.addItem (tipItem (row ("Open presets folder", onToolbar (self, [] (Toolbar& t) { t.openFolder (torva::presets::userDirectory()); })),
                           utf8 ("PRESETS FOLDER \xc2\xb7 opens Documents > Orlu DSP > TORVA-52 > Presets")));
    menu.addSeparator();

    menu.addItem (tipItem (torva::ui::subMenuItem ("UI size", sizes), utf8 ("UI SIZE \xc2\xb7 window size from 75 to 200 %")));
    menu.addItem (tipItem (row ("Tooltips", call (&Toolbar::toggleTooltips), onOff (processor.tooltipsOn.load())),
                           utf8 ("TOOLTIPS \xc2\xb7 show or hide these help balloons")));
    menu.addItem (tipItem (row ("Show hidden presets", [] { invertSetting ("showHiddenPresets", false); }, onOff (showHidden)),
                           utf8 ("HIDDEN PRESETS \xc2\xb7 show the factory presets you hid (right-click a preset > Hide)")));
    menu.addItem (tipItem (row ("Level-match A/B", onToolbar (self, [] (Toolbar& t) { t.processor.levelMatchAB.exchange (! t.processor.levelMatchAB.load()); }), onOff (processor.levelMatchAB.load())),
                           utf8 ("LEVEL-MATCH \xc2\xb7 A/B/C/D slots switch at matched loudness, so you compare sound, not level")));
    menu.addItem (tipItem (row ("Output Safety", onToolbar (self, [] (Toolbar& t) { t.processor.outputSafety.exchange (! t.processor.outputSafety.load()); }), onOff (processor.outputSafety.load())),
                           utf8 ("OUTPUT SAFETY \xc2\xb7 soft ceiling at 0 dBFS (linear up to -1 dBFS); off = untouched audio")));
    menu.addItem (tipItem (torva::ui::subMenuItem ("Oversampling", oversampling),
                           utf8 ("OVERSAMPLING \xc2\xb7 2x is the default; 4x is cleaner at high drive, 1x saves CPU")));
    menu.addItem (tipItem (torva::ui::subMenuItem ("Tolerance", tolerance),
                           utf8 ("TOLERANCE \xc2\xb7 how much the chosen unit's parts drift (left / right differences)")));
    menu.addItem (tipItem (torva::ui::subMenuItem ("New instance", newInstance),
                           utf8 ("NEW INSTANCE \xc2\xb7 a new TORVA is its own random unit, or always unit #0412")));
    menu.addSeparator();

    menu.addItem (tipItem (torva::ui::subMenuItem (utf8 ("MIDI mappings\xe2\x80\xa6"), midi),
                           utf8 ("MIDI \xc2\xb7 learned controls, 8-knob controller templates, clear")));
    menu.addItem (tipItem (row ("Check for updates", [] { invertSetting ("checkForUpdates", true); }, onOff (checkUpdates)),
                           utf8 ("UPDATES \xc2\xb7 once a day at most, when TORVA opens; plain request, no personal data")));
    menu.addItem (tipItem (row ("Check now", [self, &checker] {
                               if (auto* toolbar = self.getComponent())
                                   toolbar->manualCheckPending = true;

                               checker.checkNow();
                           }),
                           utf8 ("CHECK NOW \xc2\xb7 look for a newer version right away")));
    menu.addItem (tipItem (row ("Quick guide", onToolbar (self, [] (Toolbar& t) {
                               if (t.editor.content != nullptr)
                                   t.editor.content->showGuide();
                           })),
                           utf8 ("QUICK GUIDE \xc2\xb7 the three-step tour of INPUT, OUTPUT and RATIO / ATTACK / RELEASE")));
    menu.addItem (tipItem (row ("User manual", call (&Toolbar::openManual)), utf8 ("MANUAL \xc2\xb7 opens the PDF user manual")));
    menu.addItem (tipItem (row ("Copy system info", call (&Toolbar::copySystemInfo)),
                           utf8 ("SYSTEM INFO \xc2\xb7 copies version, format, host, OS, sample rate, buffer and latency for support (no personal data)")));
    menu.addItem (tipItem (row ("Open log folder", onToolbar (self, [] (Toolbar& t) { t.openFolder (torva::support::logFolder()); })),
                           utf8 ("LOG FOLDER \xc2\xb7 torva.log: what TORVA did (load, sample rate, errors); attach it to a support e-mail")));
    menu.addItem (tipItem (row ("About TORVA-52", call (&Toolbar::showAbout), "v" + checker.currentVersion),
                           utf8 ("ABOUT \xc2\xb7 version, format and this installation's serial number")));
    return menu;
}

void TorvaEditor::Toolbar::showMenu()
{
    // A window of its own, scaled like the button it drops from: the editor
    // is too short for the rows, and a parent that is too short makes the
    // framework split a menu into columns. Where the display is too short
    // for all rows at the editor's scale, the menu opens smaller rather than
    // scrolling.
    auto menu = buildMenu();
    auto& look = menuLook != nullptr ? *menuLook : juce::LookAndFeel::getDefaultLookAndFeel();
    const auto options = torva::ui::mainMenuOptions (menuButton);
    auto scale = juce::Component::getApproximateScaleFactorForComponent (&menuButton);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (menuButton.getScreenBounds()))
        scale = torva::ui::fittingMenuScale (scale, torva::ui::menuContentHeight (menu, look, options),
                                             display->userArea.getHeight());

    menuAnchor = std::make_unique<torva::ui::MenuAnchor> (menuButton, scale);
    juce::Component::SafePointer<Toolbar> self (this);
    const auto* anchor = menuAnchor.get();

    menu.showMenuAsync (torva::ui::mainMenuOptions (*menuAnchor), [self, anchor] (int) {
        // A menu opened since has its own anchor.
        if (self != nullptr && self->menuAnchor.get() == anchor)
            self->menuAnchor.reset();
    });
}

void TorvaEditor::Toolbar::toggleTooltips()
{
    const auto wasOn = processor.tooltipsOn.exchange (! processor.tooltipsOn.load());
    editor.showTooltips (! wasOn);
}

void TorvaEditor::Toolbar::copySystemInfo()
{
    // On the clipboard before the alert: dismissing it at once keeps the text.
    juce::SystemClipboard::copyTextToClipboard (processor.getSystemInfo());
    alert ("TORVA-52", "System info copied. Paste it into your support e-mail.");
}
