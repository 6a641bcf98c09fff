#pragma once

#include "editor/TorvaEditor.h"
#include "ui/Buttons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The 900 × 39 bar across the top of the editor content: wordmark, preset
    name field with its arrows, Save and Save As, load default, undo, redo,
    the unit-slot keys A to D, the PEAK lamp, the update badge and the main
    menu button. It also owns what the main menu and the About plate call on
    it: notices, Save As, preset file export and import, and the user manual.

    Message thread only, except the manual search, which runs on a short-lived
    background thread and reports back through an asynchronous call. */
class TorvaEditor::Toolbar : public juce::Component,
                             public juce::SettableTooltipClient,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    /** The values a Save As card starts from and hands back when saved. */
    struct SaveAsValues
    {
        juce::String name;
        juce::String category { "User" };
        juce::StringArray tags;
        juce::String description;
    };

    /** The overlay cards the toolbar opens: the notice, update, About and
        preset metadata plates, set when the toolbar is built. Replaceable
        (tests do); an empty one shows nothing. */
    struct Plates
    {
        /** Shows a notice card over the parent; the card takes the focus. */
        std::function<void (juce::Component& parent, const juce::String& title, const juce::String& body)> notice;

        /** Shows the update plate over the host. */
        std::function<void (juce::Component& host)> update;

        /** Shows the About plate over the host; its manual button calls
            openManual. */
        std::function<void (juce::Component& host, std::function<void()> openManual)> about;

        /** Shows the editable preset metadata card over the host, titled as
            given; onSave receives the edited values and a function that
            closes the card, and returns true when the card may close now
            (false keeps it open with what the user typed). */
        std::function<void (juce::Component& host, const juce::String& title, const SaveAsValues& values,
                            std::function<bool (const SaveAsValues&, std::function<void()> closeCard)> onSave)> saveAs;
    };

    Toolbar (TorvaEditor& editor, TorvaProcessor& processor);

    /** Unregisters from the preset broadcaster and the update checker; a
        running manual search finishes on its own and its result is dropped. */
    ~Toolbar() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The PEAK lamp: takes the processor's peak and repaints only the lamp,
        and only when its state changes. */
    void timerCallback() override;

    /** The PEAK help over the lamp, the PRESETS help over the name field,
        nothing elsewhere. */
    juce::String getTooltip() override;

    /** Repaints on every message; an update-check result may also open the
        update plate (a critical update once per version, or any result the
        user asked for with "Check now"). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Shows a notice card titled "TORVA-52" over the host, else over
        overlayParent (else the editor), and gives it the keyboard focus. */
    void notice (const juce::String& text, juce::Component* host = nullptr);

    /** The Save As card, hosted by the editor; saving writes the preset file
        and then its category, tags and description. */
    void askSaveAs();

    /** What Save As does with the card's values: refuses a name that makes
        no file name, asks before replacing the file of another preset, and
        reports a failed write; each with a notice over the card, which then
        stays open. Returns true when the preset and its metadata were
        written. closeCard closes the card after a confirmed replacement. */
    bool saveAsNamed (const SaveAsValues& edited, std::function<void()> closeCard, bool replaceConfirmed);

    /** Preset file export (true) or import (false) through the platform's
        file dialog. */
    void chooseFile (bool save);

    /** Writes the current settings, without session parameters or metadata,
        to the file with its extension replaced by ".torva52". Logs, shows a
        notice and returns false when the file cannot be written. */
    bool exportPresetFile (const juce::File& chosen);

    /** Applies a preset file as one undo step and makes it the current
        preset. Logs, shows a notice and changes nothing when it is missing,
        refused by the preset reader or not a preset. */
    bool importPresetFile (const juce::File& file);

    /** Finds the newest user manual, copies it into the product folder and
        opens it, on a background thread; tells the user when none is found. */
    void openManual();

    /** "UPDATE " and the newest version while an update is known, else
        empty. */
    juce::String badgeText() const;

    /** Where the badge is drawn and clicked for a badge text. */
    juce::Rectangle<float> badgeArea (const juce::String& text) const;

    /** Builds the main menu from the state of this moment and shows it. */
    void showMenu();

    /** The main menu as showMenu would show it. */
    juce::PopupMenu buildMenu();

    void showUpdate();
    void showAbout();

    /** Previous (-1) or next (+1) preset of the combined list, after a
        rescan of the user preset folder. */
    void stepPreset (int direction);

    /** Overwrites the current user preset, or asks for a name. A write that
        fails is logged and shown in a notice. */
    void save();

    /** Switches to unit slot i. */
    void selectSlot (int slot);

    /** The host of plates, notices and the main menu. */
    juce::Component& overlayHost() noexcept;

    std::function<void (juce::Rectangle<int>)> onPresetFieldClicked;
    juce::Component* overlayParent = nullptr;
    bool manualCheckPending = false;
    juce::LookAndFeel* menuLook = nullptr;
    juce::Rectangle<float> presetField { 141.9f, 6.0f, 276.0f, 26.0f };
    juce::Rectangle<float> peakLamp { 694.0f, 12.0f, 40.0f, 14.0f };
    juce::uint32 peakHoldUntil = 0;
    bool peakLit = false;

    TorvaEditor& editor;
    TorvaProcessor& processor;

    torva::ui::ToolButton prevButton { juce::String::fromUTF8 ("\xe2\x80\xb9"), false };
    torva::ui::ToolButton nextButton { juce::String::fromUTF8 ("\xe2\x80\xba"), false };
    torva::ui::ToolButton saveButton { "Save", false };
    torva::ui::ToolButton saveAsButton { "Save As", false };
    torva::ui::ToolButton undoButton { "undo", false };
    torva::ui::ToolButton redoButton { "redo", false };
    torva::ui::ToolButton menuButton { "menu", false };
    /** Over the menu button while the main menu is open (see showMenu). */
    std::unique_ptr<juce::Component> menuAnchor;
    torva::ui::ToolButton defaultButton { "default", false };
    std::array<std::unique_ptr<torva::ui::ToolButton>, 4> slotButtons;

    std::unique_ptr<juce::FileChooser> fileChooser;

    /** The overlay cards; see Plates. */
    Plates plates;

    /** Opens a file or folder with the system's opener; returns whether it
        was accepted. Replaceable so that nothing is launched in tests. */
    std::function<bool (const juce::File&)> openInSystem;

    /** Shows an alert with one "OK" button over the editor, centred, at its
        UI scale and in its look; it deletes itself when dismissed. */
    void alert (const juce::String& title, const juce::String& message);

private:
    /** True when saving under the typed name would replace the file of a
        preset other than the current one, or the current one under another
        typed name (a name that cleans to an existing file's name). */
    bool replacesAnotherPreset (const juce::String& typedName, const juce::File& target) const;

    /** Asks before Save As replaces the file; Replace saves and closes the
        card, Cancel leaves it open. */
    void confirmReplace (const SaveAsValues& edited, const juce::File& target, std::function<void()> closeCard);

    /** The manual search's result on the message thread. */
    void manualFound (const juce::File& result, const juce::File& productFolder);

    /** Opens the folder, creating it first; nothing when that fails. */
    void openFolder (const juce::File& folder);

    /** The menu's sub-menus. */
    juce::PopupMenu sizeMenu();
    juce::PopupMenu choiceMenu (const juce::String& parameterId, const juce::StringArray& rows,
                                const juce::StringArray& tips);
    juce::PopupMenu newInstanceMenu();
    juce::PopupMenu midiMenu();
    void toggleTooltips();
    void copySystemInfo();

    JUCE_DECLARE_WEAK_REFERENCEABLE (Toolbar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
