#pragma once

#include "editor/TorvaEditor.h"

#include <functional>
#include <memory>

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
} // namespace torva::editor

/** The whole editor surface, 900 logical pixels wide, scaled by the editor.
    Its height is the toolbar plus the rack, which grows when the advanced
    drawer opens; the editor reads it when it sizes itself (capped heights
    make the rack scroll).

    Message thread only. */
class TorvaEditor::Content : public juce::Component
{
public:
    /** Builds the surface for this editor and processor. Never fails. */
    Content (TorvaEditor& owner, TorvaProcessor& processorToShow);
    ~Content() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Opens or closes the advanced drawer and lays the content out again. */
    void setOpen (bool open);

    /** Places the rack's panels and sets the rack's and the content's heights. */
    void layoutRack();

    /** Height of the rack in logical pixels: one unit and the strip, plus the
        drawer while it is open. */
    int rackHeight() const noexcept;

    bool isDrawerOpen() const noexcept { return drawerOpen; }

    /** Opens the quick guide over the content. */
    void showGuide();

    /** Number of times the quick guide was opened on this content. */
    int guidesShown() const noexcept { return guideCount; }

    TorvaEditor& editor;
    TorvaProcessor& processor;

    torva::editor::Rack rack;
    torva::editor::RackViewport viewport;

private:
    void stereoEditChanged (float newValue);

    std::unique_ptr<juce::ParameterAttachment> stereoEditAttachment;
    bool drawerOpen = false;
    int guideCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
