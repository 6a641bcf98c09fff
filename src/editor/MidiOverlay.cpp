#include "editor/MidiOverlay.h"

#include "editor/EditorContent.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"
#include "ui/Knob.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::editor
{
namespace
{
constexpr int learnTickMs = 33;
constexpr juce::uint32 amber = 0xffb25a;

juce::Colour amberAt (float alpha)
{
    // Alpha held in 0..1 and rounded to 1/255, so the outline never wraps
    // to a bright value when the pulse overshoots.
    const auto clamped = juce::jlimit (0.0f, 1.0f, alpha);
    const auto byte = static_cast<juce::uint8> (std::lround (clamped * 255.0f));
    return juce::Colour (amber).withAlpha (byte);
}

void visit (juce::Component& parent, const std::function<void (juce::Component&)>& onControl)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden component hides its whole subtree.
        if (! child->isVisible())
            continue;

        if (child->getProperties()["paramId"].toString().isNotEmpty())
            onControl (*child);

        visit (*child, onControl);
    }
}
} // namespace

MidiOverlay::MidiOverlay (TorvaProcessor& processorToWatch, juce::Component& contentToScan, juce::Component& rackToClip,
                          RackViewport& viewportToClip)
    : processor (processorToWatch),
      content (contentToScan),
      rack (rackToClip),
      viewport (viewportToClip)
{
    setInterceptsMouseClicks (false, false);
    processor.midiChanged.addChangeListener (this);
    setVisible (true);
}

MidiOverlay::~MidiOverlay()
{
    processor.midiChanged.removeChangeListener (this);
    stopTimer();
}

juce::Rectangle<float> MidiOverlay::markArea (const juce::Component& control)
{
    const auto w = static_cast<float> (control.getWidth());
    const auto h = static_cast<float> (control.getHeight());
    const auto inset = [w, h] (float by) {
        return juce::Rectangle<float> (by, by, juce::jmax (0.0f, w - 2.0f * by), juce::jmax (0.0f, h - 2.0f * by));
    };

    if (const auto* knob = dynamic_cast<const torva::ui::Knob*> (&control))
    {
        const auto r = knob->getRadius();
        return { w / 2.0f - r, h / 2.0f - r, juce::jmax (0.0f, 2.0f * r), juce::jmax (0.0f, 2.0f * r) };
    }

    if (dynamic_cast<const torva::ui::KeyButton*> (&control) != nullptr)
        return inset (8.0f);

    if (dynamic_cast<const torva::ui::LampButton*> (&control) != nullptr)
        return inset (6.0f);

    return { 0.0f, 0.0f, w, h };
}

float MidiOverlay::pulse (double milliseconds) noexcept
{
    return static_cast<float> (0.775 + 0.225 * std::sin (0.00628 * milliseconds));
}

void MidiOverlay::paint (juce::Graphics& g)
{
    const auto learnId = processor.getMidiLearnParam();
    const auto mappings = processor.getMidiMappings();

    if (learnId.isEmpty() && mappings.empty())
        return;

    const auto brightness = pulse (juce::Time::getMillisecondCounterHiRes());

    visit (content, [&] (juce::Component& control) {
        paintMarks (g, control, control.getProperties()["paramId"].toString(), learnId, mappings, brightness);
    });
}

void MidiOverlay::paintMarks (juce::Graphics& g, juce::Component& control, const juce::String& paramId,
                              const juce::String& learnId, const std::vector<std::pair<int, juce::String>>& mappings,
                              float brightness)
{
    const auto area = getLocalArea (&control, markArea (control).toNearestInt()).toFloat();
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();

    const juce::Graphics::ScopedSaveState saved (g);

    // Controls scrolled out of the rack's view must not leave marks over the
    // toolbar or beyond the window's edge.
    if (rack.isParentOf (&control))
        g.reduceClipRegion (getLocalArea (&rack, viewport.getViewArea()));

    if (paramId == learnId)
    {
        const auto ring = area.expanded (6.0f);
        juce::Path shape;

        if (dynamic_cast<torva::ui::Knob*> (&control) != nullptr)
            shape.addEllipse (ring);
        else
            shape.addRoundedRectangle (ring, 4.0f);

        g.setColour (amberAt (0.2f * brightness));
        g.strokePath (shape, juce::PathStrokeType (6.0f));
        g.setColour (amberAt (0.8f * brightness));
        g.strokePath (shape, juce::PathStrokeType (2.0f));
    }

    const auto font = torva::ui::font (torva::ui::FontStyle::condensedBold, 10.0f, 0.14f);

    for (const auto& [cc, id] : mappings)
    {
        if (id != paramId)
            continue;

        const auto text = "CC " + juce::String (cc);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const auto tw = glyphs.getBoundingBox (0, -1, true).getWidth();

        const juce::Rectangle<float> badge { x + w - 10.0f, y - 4.0f, tw + 12.0f, 15.0f };

        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x99)));
        g.fillRoundedRectangle (badge.translated (0.0f, 2.0f), 3.0f);
        g.setColour (juce::Colour (0xff1b1f22));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colour (0x88ffb25a));
        g.drawRoundedRectangle ({ badge.getX() + 0.5f, badge.getY() + 0.5f, badge.getWidth() - 1.0f, 14.0f }, 3.0f,
                                1.0f);
        g.setColour (torva::ui::colours::highlight);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (badge.getX() + (badge.getWidth() - tw) / 2.0f, badge.getY(), tw + 4.0f,
                                                  15.0f),
                    juce::Justification::centredLeft, false);
    }
}

void MidiOverlay::learnArmed()
{
    startTimer (learnTickMs);
    repaint();
}

void MidiOverlay::timerCallback()
{
    repaint();

    if (processor.getMidiLearnParam().isEmpty())
        stopTimer();
}

void MidiOverlay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
} // namespace torva::editor
