/*
 * Two controls that let the mouse pick one value of a parameter. Neither sets its index in the
 * mouse handlers: they hand the new value to the attachment, whose callback stores the index and
 * repaints, so changes from the host take the same path. SegmentedControl turns an x position into
 * a segment with the same layout helper its painting uses; EraSelector remembers the press, then
 * steps while dragging or advances by one on a plain click.
 */
#include "ui/SegmentedControl.h"

#include "ui/PopupClick.h"
#include "ui/Theme.h"

#include <cmath>
#include <numeric>

namespace torva::ui
{
namespace
{
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    constexpr float margin = 3.0f;
    constexpr float gap = 3.0f;
} // namespace

//==============================================================================
SegmentedControl::SegmentedControl (juce::RangedAudioParameter& p, juce::UndoManager* um,
                                    juce::StringArray segmentLabels, std::vector<float> segmentWidths)
    : param (&p),
      attachment (p,
                  [this] (float v)
                  {
                      index = static_cast<int> (std::lround (v));
                      repaint();
                  },
                  um),
      labels (std::move (segmentLabels)),
      widths (std::move (segmentWidths))
{
    const auto count = static_cast<float> (widths.size());
    const auto total = std::accumulate (widths.begin(), widths.end(), 0.0f);
    // Gaps lie only between segments and margins at both ends: three segments 40 wide give 120 + 6
    // + 6 = 132 pixels.
    setSize (static_cast<int> (std::lround (total + gap * (count - 1.0f) + 2.0f * margin)), 25);
    attachment.sendInitialUpdate();
    getProperties().set ("paramId", p.getParameterID());
}

float SegmentedControl::left (int i) const noexcept
{
    auto x = margin;

    for (int j = 0; j < i && j < static_cast<int> (widths.size()); ++j)
        x += widths[static_cast<std::size_t> (j)] + gap;

    return x;
}

// With at least one segment every x finds one: positions before the first count as the first,
// those past the last as the last. With widths 40 and 50 the second starts at 46, so the border is
// 46 - 1.5 = 44.5, which itself belongs to the second.
int SegmentedControl::segmentAt (float x) const noexcept
{
    const auto count = static_cast<int> (widths.size());

    if (count == 0)
        return -1;

    // The boundary is the middle of the gap after each segment.
    for (int i = 0; i < count - 1; ++i)
        if (left (i + 1) - gap / 2.0f > x)
            return i;

    return count - 1;
}

void SegmentedControl::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods) || ! isEnabled())
        return;

    const auto i = segmentAt (e.position.x);

    if (i < 0)
        return;

    // Saved first because the attachment's callback overwrites index.
    const auto old = index;
    // The attachment acts only on a changed value, so a click on the
    // selected segment makes no undo step.
    attachment.setValueAsCompleteGesture (static_cast<float> (i));

    // A click on the selected segment also gets here, with both arguments equal. Changes from the
    // host do not, as the attachment's callback leaves onChange alone.
    if (onChange)
        onChange (old, i);
}

void SegmentedControl::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (argb (0x30ffffff));
    g.fillRoundedRectangle (0.0f, 1.0f, w, h, 3.0f);

    juce::Path well;
    well.addRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (argb (0xff050506));
    g.fillPath (well);
    insetShadow (g, well, juce::Colours::black, 2.0f, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.0f);

    const auto labelFont = font (FontStyle::condensedSemiBold, 11.0f, 0.04f);
    g.setFont (labelFont);

    for (int i = 0; i < static_cast<int> (widths.size()); ++i)
    {
        const auto x = left (i);
        const auto sw = widths[static_cast<std::size_t> (i)];
        const bool selected = i == index;
        drawLensKey (g, { x, 3.0f, sw, h - 6.0f }, selected);

        const auto label = labels[i];
        const auto tw = labelFont.getStringWidthFloat (label);
        // Centres the text by its measured width. The extra 4 pixels on the right leave room
        // without shifting it, since the text is drawn left-justified.
        const auto box = juce::Rectangle<float> (x + sw / 2.0f - tw / 2.0f, 3.0f, tw + 4.0f, h - 6.0f);

        if (selected)
        {
            g.setColour (colours::slate);
        }
        else
        {
            g.setColour (argb (0x99000000));
            g.drawText (label, box.translated (0.0f, -1.0f), juce::Justification::centredLeft, false);
            g.setColour (argb (0xffd8d2c2));
        }

        g.drawText (label, box, juce::Justification::centredLeft, false);
    }
}

//==============================================================================
EraSelector::EraSelector (juce::RangedAudioParameter& p, juce::UndoManager* um)
    : param (&p),
      attachment (p,
                  [this] (float v)
                  {
                      index = juce::jlimit (0, 3, static_cast<int> (std::lround (v)));
                      repaint();

                      if (onChange)
                          onChange (index);
                  },
                  um)
{
    setSize (76, 76);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    getProperties().set ("paramId", p.getParameterID());
    attachment.sendInitialUpdate();
}

void EraSelector::mouseDown (const juce::MouseEvent& e)
{
    // Kept for the whole gesture so that mouseDrag and mouseUp ignore a press that asked for the
    // menu.
    popupClick = isPopupClick (e.mods);
    dragStartY = e.position.y;
    dragStartIndex = index;
    dragged = false;
}

void EraSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (popupClick)
        return;

    const auto dy = dragStartY - e.position.y;

    // Once set, this stays set until the next press, so dragging back to the start does not count
    // as a click.
    if (std::abs (dy) > 4.0f)
        dragged = true;

    // Halves round to the even neighbour (the default rounding mode).
    const auto steps = static_cast<int> (std::nearbyint (dy / 22.0f));
    // Steps count from the index at the press, 22 pixels each, upwards positive: from 1, moving up
    // 33 pixels gives 1.5, rounded to 2, and so 3.
    const auto target = juce::jlimit (0, 3, dragStartIndex + steps);

    if (target != index)
        attachment.setValueAsCompleteGesture (static_cast<float> (target));
}

void EraSelector::mouseUp (const juce::MouseEvent&)
{
    if (dragged || popupClick)
        return;

    // A click wraps from 3 to 0, whereas a drag stops at the ends.
    attachment.setValueAsCompleteGesture (static_cast<float> ((index + 1) % 4));
}

void EraSelector::paint (juce::Graphics& g)
{
    constexpr float cx = 38.0f, cy = 38.0f, radius = 22.0f;

    // The ground shadow lies along the direction away from the light.
    juce::Path ground;
    // The shadow's radius is 25.2 against the knob's 22, and its centre is shifted by (2.85,
    // 4.28), so it shows at the lower right and is hidden at the upper left.
    ground.addEllipse (40.85f - 25.2f, 42.28f - 25.2f, 50.4f, 50.4f);
    fillRadial (g, ground, { 40.85f, 42.28f }, 25.2f,
                { { 0.0, argb (0xba000000) }, { 0.733, argb (0xba000000) }, { 1.0, argb (0x00000000) } });

    juce::Path knob;
    knob.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    outerShadow (g, knob, argb (0x8c000000), 3.29f, 1.76f, 3.0f);
    outerShadow (g, knob, argb (0xdd000000), 0.0f, 0.0f, 1.0f);

    g.setColour (juce::Colours::black);
    g.fillEllipse (cx - radius, cy + 1.0f - radius, 2.0f * radius, 2.0f * radius);

    fillRadial (g, knob, { 35.8f, 31.4f }, 37.46f,
                { { 0.0, argb (0xff3a3a3c) }, { 0.7, argb (0xff0d0d0e) }, { 1.0, argb (0xff0d0d0e) } });
    insetShadow (g, knob, argb (0x30ffffff), 1.0f, 1.0f);

    juce::Graphics::ScopedSaveState saved (g);
    // Turns only what follows: indices 0 to 3 give -60, -20, 20 and 60 degrees, while the knob's
    // shading above stays fixed to the light. The saved state undoes the rotation on return.
    g.addTransform (juce::AffineTransform::rotation (
        juce::degreesToRadians (40.0f * static_cast<float> (index) - 60.0f), cx, cy));

    juce::Path bar;
    bar.addRoundedRectangle (31.4f, 9.84f, 13.2f, 56.32f, 5.28f, 6.76f);
    outerShadow (g, bar, argb (0xcc000000), 0.0f, 4.0f, 6.0f);

    juce::ColourGradient metal (argb (0xff030303), 31.4f, 0.0f, argb (0xff040404), 44.6f, 0.0f, false);
    metal.addColour (0.38, argb (0xff3b3b3d));
    metal.addColour (0.62, argb (0xff1a1a1b));
    g.setGradientFill (metal);
    g.fillPath (bar);
    insetShadow (g, bar, argb (0x30ffffff), 1.0f, 0.0f);

    g.setColour (argb (0xfff2eee2));
    g.fillRoundedRectangle (36.75f, 12.656f, 2.5f, 15.77f, 1.0f);
}
} // namespace torva::ui
