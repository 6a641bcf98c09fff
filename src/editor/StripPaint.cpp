#include "editor/Strip.h"

#include "model/ParameterChoices.h"
#include "processor/PluginProcessor.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

void TorvaEditor::Strip::paint (juce::Graphics& g)
{
    paintBaked (g, "strip");
}

void TorvaEditor::Strip::paintPlate (juce::Graphics& g, const torva::ui::StripLook& look)
{
    // The dark gap between the faceplate above and the strip's plate.
    g.setColour (juce::Colour (0xff050505));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 900.0f, 3.0f));

    const juce::Rectangle<float> plate { 0.0f, 3.0f, 900.0f, 70.0f };
    brushedPlate (g, plate, look, 0.027f, 0.04f);

    {
        // Light from the lamp above the rack spills onto the plate's upper
        // edge as a flat ellipse: a circular gradient squashed vertically
        // about its centre line.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plate.toNearestInt());
        g.addTransform (juce::AffineTransform::scale (1.0f, 98.0f / 540.0f, 333.0f, -25.0f));

        const juce::Colour spill (0x16fff4dc);
        juce::ColourGradient gradient (spill, 333.0f, -25.0f, spill.withAlpha (0.0f), 333.0f + 540.0f, -25.0f, true);
        gradient.addColour (0.7, spill.withAlpha (0.0f));
        g.setGradientFill (gradient);
        g.fillEllipse (-207.0f, -565.0f, 1080.0f, 1080.0f);
    }

    // The faceplate's shadow on the strip's top edge.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x59000000), 3.0f, juce::Colours::transparentBlack, 15.0f));
    g.fillRect (juce::Rectangle<float> (0.0f, 3.0f, 900.0f, 12.0f));

    torva::ui::stripScrew (g, 10.0f, 32.5f);
    torva::ui::stripScrew (g, 879.0f, 32.5f);
}

void TorvaEditor::Strip::paintOverChildren (juce::Graphics& g)
{
    if (sideSelector == nullptr)
        return;

    const auto edit = static_cast<int> (std::lround (sideSelector->param->convertFrom0to1 (sideSelector->param->getValue())));

    // No pilot while both sides are edited together ("=").
    if (edit == torva::choices::indexOf (torva::choices::StereoEdit::both) || sideSelector->widths.empty())
        return;

    const auto& widths = sideSelector->widths;
    const auto i = std::clamp (edit, 0, static_cast<int> (widths.size()) - 1);

    auto cx = static_cast<float> (sideSelector->getX()) + 3.0f;

    for (int k = 0; k < i; ++k)
        cx += widths[static_cast<size_t> (k)] + 3.0f;

    cx += widths[static_cast<size_t> (i)] / 2.0f;
    const auto cy = static_cast<float> (sideSelector->getY()) - 3.5f;

    juce::Path glow;
    glow.addEllipse (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f);
    torva::ui::fillRadial (g, glow, { cx, cy }, 5.0f,
                           { { 0.0, juce::Colour (0x8cffb25a) }, { 1.0, juce::Colour (0x00ffb25a) } });

    g.setColour (torva::ui::colours::highlight);
    g.fillEllipse (cx - 1.0f, cy - 1.0f, 2.0f, 2.0f);
}
