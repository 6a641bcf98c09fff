#include "editor/EditorContent.h"

#include "editor/EditorSizing.h"
#include "editor/QuickGuide.h"
#include "processor/PluginProcessor.h"

namespace torva::editor
{
namespace
{
// Logical heights of the rack's panels.
constexpr int faceplateHeight = 293;
constexpr int stripHeight = 73;
constexpr int drawerHeight = 194;

constexpr juce::uint32 groundColour = 0xff0a0a0b;

// "stereoEdit" item that edits both sides at once.
constexpr int bothSides = 1;
} // namespace

Rack::~Rack() = default;

void Rack::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (groundColour));

    if (onPaint)
        onPaint (g);
}

RackViewport::~RackViewport() = default;

void RackViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}
} // namespace torva::editor

using namespace torva::editor;

TorvaEditor::Content::Content (TorvaEditor& owner, TorvaProcessor& processorToShow)
    : editor (owner),
      processor (processorToShow)
{
    // The stereo side being edited decides which parameters the controls
    // show; choosing a single side must split the settings at once, not on
    // the processor's next timer tick, so that the first turn of a knob
    // already lands on that side alone. No first update: opening an editor
    // changes nothing.
    if (auto* stereoEdit = processor.apvts.getParameter ("stereoEdit"))
        stereoEditAttachment = std::make_unique<juce::ParameterAttachment> (
            *stereoEdit, [this] (float value) { stereoEditChanged (value); }, nullptr);

    viewport.setViewedComponent (&rack, false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (8);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4a4f53));
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff111314));
    addAndMakeVisible (viewport);

    layoutRack();
}

TorvaEditor::Content::~Content() = default;

void TorvaEditor::Content::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (groundColour));
}

void TorvaEditor::Content::resized()
{
    viewport.setBounds (0, toolbarHeight, contentWidth, juce::jmax (0, getHeight() - toolbarHeight));
    rack.setBounds (rack.getX(), rack.getY(), contentWidth, rack.getHeight());
}

int TorvaEditor::Content::rackHeight() const noexcept
{
    return faceplateHeight + stripHeight + (drawerOpen ? drawerHeight : 0);
}

void TorvaEditor::Content::layoutRack()
{
    rack.setBounds (rack.getX(), rack.getY(), contentWidth, rackHeight());

    // A height the editor capped to the display stays; the rack scrolls.
    const auto full = rackHeight() + toolbarHeight;
    const auto height = (getHeight() > 0 && getHeight() < full) ? getHeight() : full;
    setBounds (getX(), getY(), contentWidth, height);
}

void TorvaEditor::Content::setOpen (bool open)
{
    drawerOpen = open;
    layoutRack();
}

void TorvaEditor::Content::showGuide()
{
    ++guideCount;

    // The guide lights the unit-1 faceplate's controls; the rack holds no
    // faceplate yet, so there is nothing to light and the guide opens with
    // empty targets.
    QuickGuide::show (*this, QuickGuide::targetsIn (*this, nullptr, nullptr, {}));
}

void TorvaEditor::Content::stereoEditChanged (float newValue)
{
    if (juce::roundToInt (newValue) != bothSides)
        processor.updateStereoSplit();
}
