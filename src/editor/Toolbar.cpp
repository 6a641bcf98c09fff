// The toolbar's controls and what they do: preset stepping and saving, unit
// slots, undo and redo, the PEAK lamp, the tooltips, the update-check results
// and the overlay cards it opens.

#include "editor/Toolbar.h"

#include "editor/AboutPlate.h"
#include "editor/Alerts.h"
#include "editor/FileNotices.h"
#include "editor/NoticePlate.h"
#include "editor/PresetMetaPlate.h"
#include "editor/UpdatePlate.h"
#include "editor/SystemOpen.h"
#include "model/FactoryPresets.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "processor/OnlineChecker.h"
#include "processor/PluginProcessor.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

namespace
{
const char* const presetsTip = "PRESETS \xc2\xb7 click the name for the list, arrows step through, Save / Save As keep your own";
const char* const slotTip = "UNIT SLOT \xc2\xb7 four full settings snapshots, recalled at matched loudness. Click to switch";
const char* const peakTip = "PEAK \xc2\xb7 lights when the output goes over 0 dBFS \xc2\xb7 \xe2\x98\xb0 > Output Safety adds a soft ceiling at 0 dBFS";
// Shared by the four slot keys, so that turning one on turns the others off. JUCE groups sibling
// buttons by this number, so another button group in the toolbar needs a different one.
constexpr int slotRadioGroup = 76;
constexpr juce::uint32 peakHoldMs = 1500;
constexpr std::array<float, 4> slotX { 739.4f, 769.3f, 799.2f, 829.2f };

// Factory and user presets share one index range, with the factory presets first. With 40 factory
// presets, index 42 is userPresets[2]. A negative currentPreset means that no preset is current.
int factoryCount()
{
    return static_cast<int> (torva::presets::factory().size());
}

/** Draws a symbol centred in the area as an outline, like every other
    symbol of the interface: the embedded faces lack these characters and a
    substituted system face would look foreign (or be missing). The outline
    helper draws a symbol as tall as its font's ascent; a symbol glyph of a
    size stands about 0.7 of it, so the font is scaled to keep that look. */
void paintGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, const char* utf8, float size)
{
    g.setColour (colour);
    torva::ui::drawSymbolText (g, juce::String::fromUTF8 (utf8),
                               torva::ui::font (torva::ui::FontStyle::condensedSemiBold, 0.7f * size, 0.0f), area,
                               juce::Justification::centred, false);
}

// The lambda keeps the bare pointer, so utf8 has to live as long as the button; the callers pass
// string literals.
void setGlyph (torva::ui::ToolButton& button, const char* utf8, float size)
{
    button.drawIcon = [utf8, size] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) {
        paintGlyph (g, area, colour, utf8, size);
    };
}

/** The preset arrows as chevrons a finger's breadth tall: the single
    guillemets of the label font are a few pixels small at 100 %. */
void setChevron (torva::ui::ToolButton& button, bool pointsLeft)
{
    // The direction just swaps the sides of tip and tail. For a centre at x = 14, a left chevron
    // has its tip at 11 and its tails at 17; a right one has them the other way round.
    button.drawIcon = [pointsLeft] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) {
        const auto centre = area.getCentre();
        const auto halfWidth = 3.0f;
        const auto halfHeight = 5.5f;
        const auto tipX = pointsLeft ? centre.x - halfWidth : centre.x + halfWidth;
        const auto tailX = pointsLeft ? centre.x + halfWidth : centre.x - halfWidth;

        juce::Path chevron;
        chevron.startNewSubPath (tailX, centre.y - halfHeight);
        chevron.lineTo (tipX, centre.y);
        chevron.lineTo (tailX, centre.y + halfHeight);

        g.setColour (colour);
        g.strokePath (chevron, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    };
}
} // namespace

// Places the keys and connects them to their actions, fills the plates functions that open the
// overlay cards, and registers for changes and starts the timer last, when everything the
// callbacks touch is in place. The methods reach the cards through plates and test each function
// for empty before calling it.
TorvaEditor::Toolbar::Toolbar (TorvaEditor& editorToUse, TorvaProcessor& processorToUse)
    : editor (editorToUse), processor (processorToUse), openInSystem (torva::editor::openInSystem)
{
    setTooltip (juce::String::fromUTF8 (presetsTip));

    const auto presets = juce::String::fromUTF8 (presetsTip);

    // Holds references, so the loop below sets up the member buttons themselves and not copies.
    struct Fixed
    {
        torva::ui::ToolButton& button;
        juce::Rectangle<int> bounds;
        juce::String tip;
    };

    const Fixed fixed[] {
        // The arrows take the undo keys' size, as wide as the space beside
        // the name field allows.
        { prevButton, { 108, 7, 28, 24 }, presets },
        { nextButton, { 421, 7, 28, 24 }, presets },
        { defaultButton, { 452, 8, 24, 23 }, juce::String::fromUTF8 ("LOAD DEFAULT \xc2\xb7 back to the default preset") },
        { saveButton, { 482, 8, 40, 23 }, presets },
        { saveAsButton, { 528, 8, 54, 23 }, presets },
        { undoButton, { 588, 7, 28, 24 }, juce::String::fromUTF8 ("UNDO \xc2\xb7 undo the last change") },
        { redoButton, { 622, 7, 28, 24 }, juce::String::fromUTF8 ("REDO \xc2\xb7 redo") },
        { menuButton, { 859, 6, 29, 25 }, juce::String::fromUTF8 ("MENU \xc2\xb7 window size and panel options") },
    };

    for (const auto& f : fixed)
    {
        f.button.setBounds (f.bounds);
        f.button.setTooltip (f.tip);
        addAndMakeVisible (f.button);
    }

    setChevron (prevButton, true);
    setChevron (nextButton, false);
    setGlyph (defaultButton, "\xe2\x9f\xb2", 14.0f);
    setGlyph (undoButton, "\xe2\x86\xb6", 15.0f);
    setGlyph (redoButton, "\xe2\x86\xb7", 15.0f);
    setGlyph (menuButton, "\xe2\x98\xb0", 15.0f);

    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    defaultButton.onClick = [this] { processor.loadDefaultPreset(); };
    saveButton.onClick = [this] { save(); };
    saveAsButton.onClick = [this] { askSaveAs(); };
    undoButton.onClick = [this] { processor.undoManager.undo(); };
    redoButton.onClick = [this] { processor.undoManager.redo(); };
    menuButton.onClick = [this] { showMenu(); };

    static const char* const slotNames[] { "A", "B", "C", "D" };
    const auto active = processor.activeSlot.load();

    for (int i = 0; i < 4; ++i)
    {
        auto& key = slotButtons[static_cast<size_t> (i)];
        key = std::make_unique<torva::ui::ToolButton> (slotNames[i], true);
        key->setClickingTogglesState (true);
        key->setRadioGroupId (slotRadioGroup);
        // The fractional positions are rounded to whole pixels: 739.4 becomes 739 and 829.2
        // becomes 829.
        key->setBounds (static_cast<int> (std::lround (slotX[static_cast<size_t> (i)])), 8, 24, 23);
        key->setTooltip (juce::String::fromUTF8 (slotTip));
        // Shows the active slot without a notification; with one, building the toolbar would run
        // onClick and recall a slot.
        key->setToggleState (i == active, juce::dontSendNotification);
        key->onClick = [this, i] { selectSlot (i); };
        addAndMakeVisible (*key);
    }

    plates.notice = [] (juce::Component& parent, const juce::String& title, const juce::String& body) {
        torva::editor::NoticePlate::attach (parent, title, body);
    };
    plates.update = [] (juce::Component& host) { torva::editor::UpdatePlate::show (host); };
    plates.about = [this] (juce::Component& host, std::function<void()> manual) {
        torva::editor::AboutPlate::show (host, processor, std::move (manual));
    };

    // The metadata card with the name editable; the values travel as given.
    plates.saveAs = [] (juce::Component& host, const juce::String& title, const SaveAsValues& values,
                        std::function<bool (const SaveAsValues&, std::function<void()>)> onSave) {
        using torva::ui::PresetMetaPlate;
        // The save callback has to be able to close the card, but the card does not exist until
        // show returns. The shared pointer is therefore captured empty and filled by the
        // assignment below. As a SafePointer it becomes null when the card is deleted, and
        // closeCard then does nothing.
        auto card = std::make_shared<juce::Component::SafePointer<PresetMetaPlate>>();
        const auto closeCard = [card] {
            if (auto* plate = card->getComponent())
                plate->close();
        };

        *card = PresetMetaPlate::show (host, title, true, { values.name, values.category, values.tags, values.description },
                                       [onSave, closeCard] (const PresetMetaPlate::Values& edited) {
                                           // The return value answers a save that finishes at
                                           // once. closeCard goes along for one that finishes
                                           // later, after the replace question, when this call has
                                           // long returned.
                                           return onSave ({ edited.name, edited.category, edited.tags, edited.description },
                                                          closeCard);
                                       });
    };

    processor.presetChanged.addChangeListener (this);
    torva::online::UpdateChecker::instance().addChangeListener (this);
    // About 30 ticks a second, for the PEAK lamp.
    startTimer (33);
}

TorvaEditor::Toolbar::~Toolbar()
{
    // The update checker is a shared instance and the processor is not owned here, so both can
    // outlive the toolbar. A registration left behind would call into a deleted object.
    processor.presetChanged.removeChangeListener (this);
    torva::online::UpdateChecker::instance().removeChangeListener (this);
    fileChooser.reset();

    for (int i = 3; i >= 0; --i)
        slotButtons[static_cast<size_t> (i)].reset();

    stopTimer();
}

// Cards cover overlayParent when one is set and the editor otherwise, so callers get a valid
// component in both cases.
juce::Component& TorvaEditor::Toolbar::overlayHost() noexcept
{
    return overlayParent != nullptr ? *overlayParent : static_cast<juce::Component&> (editor);
}

//==============================================================================
void TorvaEditor::Toolbar::stepPreset (int direction)
{
    // Rescanned first, so that a file added or removed outside the program
    // counts at this click.
    processor.refreshUserPresets();
    const auto total = factoryCount() + processor.userPresets.size();

    // Also keeps the modulo below from dividing by zero.
    if (total == 0)
        return;

    const auto current = processor.currentPreset;
    int index = 0;

    // Steps through factory and user presets as one ring. With total = 10, forward from 9 gives 20
    // % 10 = 0 and back from 0 gives 9 % 10 = 9. Without a current preset, forward starts at the
    // first entry and back at the last. The modulo also brings an index beyond a shortened list
    // back into range.
    if (direction > 0)
        index = current < 0 ? 0 : (total + current + 1) % total;
    else
        index = current < 0 ? total - 1 : (current + total - 1) % total;

    if (! processor.loadPreset (index))
        notice (torva::editor::presetNotRead (processor.userPresets[index - factoryCount()]));
}

void TorvaEditor::Toolbar::save()
{
    const auto factorySize = factoryCount();
    const auto current = processor.currentPreset;

    // Just a user preset can be overwritten in place. With 40 factory and 3 user presets, indexes
    // 40 to 42 are saved directly; a factory preset, no preset (negative) or an index past the
    // list goes to Save As.
    if (current < factorySize || current >= factorySize + processor.userPresets.size())
    {
        askSaveAs();
        return;
    }

    // Noted before the save, which can change the current preset and the list, so that a failure
    // notice names the intended file.
    const auto target = processor.userPresets[current - factorySize];

    if (! processor.saveUserPreset (processor.presetName.get()))
        notice (torva::editor::presetNotSaved (target));
}

void TorvaEditor::Toolbar::askSaveAs()
{
    SaveAsValues values;
    // The name of a factory preset is proposed as it stands. The other fields keep their defaults,
    // even if the current preset has a category or tags of its own.
    values.name = processor.currentPreset < 0 ? juce::String ("My preset") : processor.presetName.get();

    if (! plates.saveAs)
        return;

    juce::WeakReference<Toolbar> self (this);

    plates.saveAs (editor, "Save preset", values, [self] (const SaveAsValues& edited, std::function<void()> closeCard) {
        // A card that outlived its toolbar saves nothing and just closes.
        auto* toolbar = self.get();
        return toolbar == nullptr || toolbar->saveAsNamed (edited, std::move (closeCard), false);
    });
}

// Runs a Save As in order: check the name, ask before replacing, write the preset, write its
// metadata. It returns true once everything is written, which lets the card close; false keeps the
// card open with a notice or the replace question over it. After a "Replace", confirmReplace calls
// this again with replaceConfirmed set, so the question is not asked twice.
bool TorvaEditor::Toolbar::saveAsNamed (const SaveAsValues& edited, std::function<void()> closeCard, bool replaceConfirmed)
{
    // Notices go over the card, which is hosted by the editor.
    auto& cardHost = static_cast<juce::Component&> (editor);
    const auto target = torva::presets::userPresetFile (edited.name);

    // An empty File marks a name that cannot be turned into a preset file.
    if (target == juce::File())
    {
        notice (torva::editor::unusablePresetName (edited.name), &cardHost);
        return false;
    }

    if (! replaceConfirmed && replacesAnotherPreset (edited.name, target))
    {
        confirmReplace (edited, target, std::move (closeCard));
        return false;
    }

    if (! processor.saveUserPreset (edited.name))
    {
        notice (torva::editor::presetNotSaved (target), &cardHost);
        return false;
    }

    // saveUserPreset has just made the written file the current preset.
    const auto position = processor.currentPreset - factoryCount();
    // Prefers the list entry the processor has just selected and falls back to target when the
    // position is negative or past the end of the list.
    const auto file = juce::isPositiveAndBelow (position, processor.userPresets.size()) ? processor.userPresets[position]
                                                                                       : target;

    torva::presets::UserMeta meta;
    meta.category = edited.category;
    meta.tags = edited.tags;
    meta.description = edited.description;

    // The preset itself is already written at this point, so a failure here concerns the category,
    // tags and description. The card stays open, and a retry under the same name finds the preset
    // current and is not asked about replacing it.
    if (! torva::presets::writeUserMeta (file, meta))
    {
        notice (torva::editor::presetNotSaved (file), &cardHost);
        return false;
    }

    return true;
}

bool TorvaEditor::Toolbar::replacesAnotherPreset (const juce::String& typedName, const juce::File& target) const
{
    if (! target.existsAsFile())
        return false;

    // Saving the current preset again under its own name replaces nothing
    // the user did not mean to; any other preset's file is asked for.
    const auto position = processor.currentPreset - factoryCount();
    const auto isCurrent = juce::isPositiveAndBelow (position, processor.userPresets.size())
                           && processor.userPresets[position] == target;

    // Even the current preset is asked about when the typed name differs from the stored one. With
    // "Drum Bus" current, typing "Drum Bus " is trimmed to the same name and saves at once; a
    // different spelling that leads to the same file brings up the question.
    return ! isCurrent || typedName.trim() != target.getFileNameWithoutExtension();
}

void TorvaEditor::Toolbar::confirmReplace (const SaveAsValues& edited, const juce::File& target,
                                           std::function<void()> closeCard)
{
    const auto existing = target.getFileNameWithoutExtension();
    const auto typed = edited.name.trim();
    // The second wording is for a typed name that was changed to make a file name; it explains why
    // a preset with another name is about to be replaced.
    const auto message = typed == existing
                             ? "A preset named \"" + existing + "\" already exists. Replace it?"
                             : "\"" + typed + "\" is stored as \"" + existing + "\", the name of an existing preset. Replace \""
                                   + existing + "\"?";

    auto window = torva::editor::makeAlert ("Replace preset", message);
    window->addDestructiveButton ("Replace", 1);
    // Cancel and the Escape key both give 0, so the callback below saves on 1 alone.
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Cancel leaves the card open with the typed name, to change it.
    juce::WeakReference<Toolbar> self (this);
    torva::editor::showAlert (editor, std::move (window),
                              juce::ModalCallbackFunction::create ([self, edited, closeCard] (int result) {
                                  // The answer arrives later, when the toolbar may be gone. By
                                  // then the card has already been told false, so a successful
                                  // save has to close it from here; if the save fails, closeCard
                                  // is not called and the card stays open under its notice.
                                  auto* toolbar = self.get();

                                  if (result == 1 && toolbar != nullptr && toolbar->saveAsNamed (edited, closeCard, true)
                                      && closeCard)
                                      closeCard();
                              }));
}

void TorvaEditor::Toolbar::selectSlot (int slot)
{
    // The processor stores the slot being left, takes the loudness reference,
    // recalls or fills the new slot and schedules the level match.
    processor.selectSlot (slot);
}

//==============================================================================
void TorvaEditor::Toolbar::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    // Taken by exchange so that no peak between two ticks is lost.
    if (processor.peakLevel.exchange (0.0f) > 1.0f)
        peakHoldUntil = now + peakHoldMs;

    // Each new peak restarts the hold: one at 10000 ms keeps the lamp lit until 11500, and another
    // at 11000 extends that to 12500.
    const auto lit = now < peakHoldUntil;

    if (lit != peakLit)
    {
        peakLit = lit;
        // Redraws the lamp with a 10 px margin, and just when its state changes, instead of the
        // whole toolbar at each tick.
        repaint (peakLamp.expanded (10.0f).getSmallestIntegerContainer());
    }
}

juce::String TorvaEditor::Toolbar::getTooltip()
{
    // The toolbar is one component with several painted areas, so the tip is chosen by the mouse
    // position. Outside the lamp and the preset field it is empty.
    const auto at = getMouseXYRelative();

    if (peakLamp.expanded (3.0f).contains (at.toFloat()))
        return juce::String::fromUTF8 (peakTip);

    // The base class is named explicitly; a plain getTooltip() would call this override again
    // without end.
    if (presetField.contains (at.toFloat()))
        return SettableTooltipClient::getTooltip();

    return {};
}

// Returns an empty text when there is no update, which mouseUp takes as "no badge". The text is
// built while the lock is held, so the caller gets a string of its own.
juce::String TorvaEditor::Toolbar::badgeText() const
{
    auto& checker = torva::online::UpdateChecker::instance();
    const std::lock_guard<std::mutex> lock (checker.infoLock);
    return checker.hasUpdate ? "UPDATE " + checker.info.latest : juce::String();
}

juce::Rectangle<float> TorvaEditor::Toolbar::badgeArea (const juce::String& text) const
{
    // The width follows the text, with 16 px of padding, and the badge sits 5 px inside the
    // field's top, right and bottom edges. A 60 px text makes it 76 px wide, starting 81 px left
    // of the field's right edge.
    const auto width = torva::ui::font (torva::ui::FontStyle::condensedBold, 10.0f, 0.12f).getStringWidthFloat (text) + 16.0f;
    const auto height = presetField.getHeight() - 10.0f;
    return { presetField.getRight() - 5.0f - width, presetField.getY() + 5.0f, width, height };
}

void TorvaEditor::Toolbar::mouseUp (const juce::MouseEvent& e)
{
    // The badge lies within the preset field, so it has to be tested first; otherwise a click on
    // it would count as a click on the field.
    const auto badge = badgeText();

    if (badge.isNotEmpty() && badgeArea (badge).contains (e.position))
    {
        showUpdate();
        return;
    }

    if (presetField.contains (e.position) && onPresetFieldClicked)
        onPresetFieldClicked (presetField.toNearestInt());
}

void TorvaEditor::Toolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Done for both sources, since either a preset change or a check result can alter what the
    // toolbar shows.
    repaint();

    auto& checker = torva::online::UpdateChecker::instance();

    if (source != &checker)
        return;

    // Read and cleared before the returns below, so a check asked for by hand is answered once and
    // a later automatic result stays silent.
    const auto manual = manualCheckPending;
    manualCheckPending = false;

    torva::online::UpdateInfo info;
    bool hasUpdate = false;

    {
        // Copies both values under one lock, so that they belong to the same result, and releases
        // it before a card opens. badgeText takes the same lock, and a std::mutex cannot be locked
        // twice by one thread.
        const std::lock_guard<std::mutex> lock (checker.infoLock);
        info = checker.info;
        hasUpdate = checker.hasUpdate;
    }

    if (info.critical && hasUpdate)
    {
        // The key contains the version, so a critical update opens its card unasked once per
        // version, and a newer one does so again. The mark is saved before the card appears, so it
        // holds after a restart. A check by hand for a version already shown goes on to the status
        // below.
        const auto key = "criticalShown_" + info.latest;
        auto* settings = torva::settings::get();

        if (! settings->getBoolValue (key, false))
        {
            settings->setValue (key, true);
            settings->saveIfNeeded();
            showUpdate();
            return;
        }
    }

    if (! manual)
        return;

    const auto status = checker.status.load();

    // Any status other than these two is reported as a failed check.
    if (status == torva::online::available)
        showUpdate();
    else if (status == torva::online::upToDate)
        notice (juce::String ("You're up to date: ") + "TORVA-52" + " " + checker.currentVersion + " is the latest version.");
    else
        notice ("Could not check for updates. Check the connection and try again later.");
}

//==============================================================================
void TorvaEditor::Toolbar::notice (const juce::String& text, juce::Component* host)
{
    if (! plates.notice)
        return;

    plates.notice (host != nullptr ? *host : overlayHost(), "TORVA-52", text);
}

void TorvaEditor::Toolbar::showUpdate()
{
    if (plates.update)
        plates.update (overlayHost());
}

void TorvaEditor::Toolbar::showAbout()
{
    if (! plates.about)
        return;

    // The card calls this back later, possibly after the toolbar is gone; the weak reference then
    // makes it do nothing.
    juce::WeakReference<Toolbar> self (this);
    plates.about (overlayHost(), [self] {
        if (auto* toolbar = self.get())
            toolbar->openManual();
    });
}

// Opens an alert window over the editor, where notice uses an overlay card. No callback is passed,
// so the caller does not learn when it is closed.
void TorvaEditor::Toolbar::alert (const juce::String& title, const juce::String& message)
{
    auto window = torva::editor::makeAlert (title, message);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    torva::editor::showAlert (editor, std::move (window));
}
