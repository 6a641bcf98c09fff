#pragma once

#include "editor/AdvancedDrawer.h"
#include "editor/MidiOverlay.h"
#include "editor/PresetBrowser.h"
#include "editor/Strip.h"
#include "editor/Toolbar.h"
#include "editor/TorvaEditor.h"
#include "ui/Faceplate.h"
#include "ui/Menus.h"
#include "ui/ValueBubble.h"

#include <functional>
#include <memory>

namespace torva::ui
{
/** The invisible click catcher behind the open preset browser: a press
    anywhere outside the browser lands here and closes it. */
class Dismisser : public juce::Component
{
public:
    ~Dismisser() override;

    /** Called on every press. */
    std::function<void()> onDismiss;

    void mouseDown (const juce::MouseEvent&) override;
};
} // namespace torva::ui

namespace torva::editor
{
/** The stack the rack viewport scrolls: unit faceplates, the strip and the
    advanced drawer are placed in it by the content. */
class Rack : public juce::Component
{
public:
    ~Rack() override;

    /** Extra painting over the rack's black ground, when set. */
    std::function<void (juce::Graphics&)> onPaint;

    void paint (juce::Graphics&) override;
};

/** The viewport that shows the rack below the toolbar. */
class RackViewport : public juce::Viewport
{
public:
    ~RackViewport() override;

    /** Called whenever the visible part of the rack moves or resizes. */
    std::function<void()> onVisibleAreaChanged;

    void visibleAreaChanged (const juce::Rectangle<int>&) override;
};

/** A faint film grain over a panel, from one 128 × 128 tile made once per
    process and kept in the image cache under "grain". Lets clicks through. */
class Grain : public juce::Component
{
public:
    Grain();
    ~Grain() override;

    void paint (juce::Graphics&) override;

    /** The tile, made on first use: a fixed pseudo-random pattern, so the
        grain looks the same in every instance. */
    static juce::Image tile();
};
} // namespace torva::editor

/** The whole editor surface, 900 logical pixels wide, scaled by the editor:
    the toolbar, the rack of faceplates, strip and advanced drawer in a
    vertically scrolling viewport, the MIDI-learn overlay, the preset browser
    with its click catcher and the shared value bubble on top. It keeps the
    rack in step with the eras, the dual-unit mode, the unit link and the
    stereo side being edited, and opens the control menu of any control that
    carries a "paramId" property.

    Message thread only. */
class TorvaEditor::Content : public juce::Component
{
public:
    /** Builds the surface for this editor and processor. Never fails. */
    Content (TorvaEditor& owner, TorvaProcessor& processorToShow);
    ~Content() override;

    /** A popup click (right button; Ctrl with the left button except on a
        knob, where it types a value) on any control with a "paramId" opens
        its control menu. Every other press is ignored here. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Ends the press noted by mouseDown once what the release asked for
        (a reveal after a click) has run. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Builds the control menu of one control and shows it asynchronously
        (or hands it to presentMenu). Unknown ids open nothing. */
    void showControlMenu (juce::Component& control, const juce::String& paramId);

    /** The control menu as it would open now, built from the state of this
        moment; every row carries its own action. */
    juce::PopupMenu controlMenu (juce::Component& control, juce::RangedAudioParameter& parameter);

    /** Opens or closes the advanced drawer and lays the content out again;
        opening scrolls the drawer into view on the next message-loop turn. */
    void setOpen (bool open);

    /** Places the rack's panels and sets the rack's and the content's heights. */
    void layoutRack();

    /** Height of the rack in logical pixels: the faceplates and the strip,
        plus the drawer while it is open. */
    int rackHeight() const noexcept;

    bool isDrawerOpen() const noexcept { return drawerOpen; }

    /** On the next message-loop turn, scrolls the viewport the least needed
        to show the rack's rows top .. bottom (the top wins when the range is
        taller than the view). A control of the rack being pressed (the key
        that asked for the panel) stays in view all the same, with the whole
        panel it sits on when the view holds it. Nothing happens when the
        content is gone. */
    void revealLater (int top, int bottom);

    /** Scrolls the viewport at once, up or down, the least needed to show
        the rack's rows top .. bottom; the top wins when the range is taller
        than the view. */
    void showRackRows (int top, int bottom);

    /** Builds (or rebuilds) the unit-2 faceplate for the current side. */
    void createUnit2 (bool linked);

    /** Drops era-specific cached pictures of eras this editor no longer shows. */
    void pruneImages();

    /** Opens or closes the preset browser under the preset field (rectangle
        in content coordinates). */
    void togglePresetBrowser (juce::Rectangle<int> presetField);

    /** Opens the quick guide over the content, on unit 1. The rack first
        scrolls so that the guide's three controls, with the room their
        spotlights need, are in view where the view is tall enough; each
        step brings its own control into view before it takes its target,
        so no spotlight lands on the toolbar or on a control scrolled away. */
    void showGuide();

    /** Brings the control of a guide step into view, with its spotlight,
        and returns its area in content coordinates, within the visible part
        of the rack. */
    juce::Rectangle<float> aimGuide (int step);

    /** Number of times the quick guide was opened on this content. */
    int guidesShown() const noexcept { return guideCount; }

    /** How menus are shown; empty shows them asynchronously. Lets an owner
        without a screen (a test) receive the menu instead. */
    std::function<void (juce::PopupMenu, juce::PopupMenu::Options)> presentMenu;

    TorvaEditor& editor;
    TorvaProcessor& processor;

    torva::ui::ValueBubble bubble;
    TorvaEditor::Toolbar toolbar;
    torva::editor::Grain toolbarGrain;
    torva::editor::Rack rack;
    std::unique_ptr<torva::ui::Faceplate> unit1;
    std::unique_ptr<torva::ui::Faceplate> unit2;
    TorvaEditor::Strip strip;
    TorvaEditor::Advanced advanced;
    torva::editor::Grain rackGrain;
    torva::ui::A1MenuLookAndFeel menuLook;
    torva::ui::PresetBrowser browser;
    torva::ui::Dismisser dismisser;
    torva::editor::RackViewport viewport;
    torva::editor::MidiOverlay midiOverlay;

private:
    void eraChanged();
    void dualUnitChanged (float newValue);
    void unitLinkChanged (float newValue);
    void stereoEditChanged (float newValue);
    void closeBrowser();
    bool unitLinkOn() const;
    float plainValue (const char* parameterId) const;
    int roundedValue (const char* parameterId) const;
    std::unique_ptr<torva::ui::Faceplate> makeFaceplate (int unit, bool linked, int stereoEdit);
    void replaceFaceplate (std::unique_ptr<torva::ui::Faceplate>& slot, std::unique_ptr<torva::ui::Faceplate> fresh);

    std::unique_ptr<juce::ParameterAttachment> eraAttachment;
    std::unique_ptr<juce::ParameterAttachment> era2Attachment;
    std::unique_ptr<juce::ParameterAttachment> dualUnitAttachment;
    std::unique_ptr<juce::ParameterAttachment> unitLinkAttachment;
    std::unique_ptr<juce::ParameterAttachment> stereoEditAttachment;

public:
    int dualMode = 0;

private:
    bool drawerOpen = false;
    int guideCount = 0;

    /** The control of the rack under a press that has not ended yet. */
    juce::Component::SafePointer<juce::Component> pressedInRack;
    int pressCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
