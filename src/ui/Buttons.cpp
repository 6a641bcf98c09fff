/*
 * Paints the key, lamp and tool buttons afresh from their current bounds and toggle state. The key
 * and lamp buttons keep popup clicks from the base class, while the tool button leaves mouse
 * handling to it. Painting runs from back to front, so the order of the calls matters: shadows and
 * glows go down before the shapes that cover their middle, and captions and shades come last.
 */
#include "ui/Buttons.h"

#include "ui/PopupClick.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::ui
{
namespace
{
    // The top byte is the opacity: 0xe0000000 is black at about 88 %.
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    juce::Path roundedRect (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        return p;
    }
} // namespace

//==============================================================================
KeyButton::KeyButton() : juce::Button (juce::String()) {}

// Returning before the base class sees the press keeps a popup click from starting a button press.
void KeyButton::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseDown (e);
}

// The release is filtered by the same test, so the base class gets neither half of a popup click.
void KeyButton::mouseUp (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseUp (e);
}

void KeyButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const bool lit = getToggleState();
    // The margin leaves room for shadow and glow, which are clipped at the component's edge.
    auto b = getLocalBounds().toFloat().reduced (8.0f);

    // Only an unlit key moves here; a lit one is already lowered by the transform below, and
    // holding it down adds nothing.
    if (down && ! lit)
        b.translate (0.0f, 1.0f);

    // Restores the lit key's transform on return. That transform shrinks about the key's centre: a
    // body 40 pixels high becomes 38.6 and then sits 2 lower.
    juce::Graphics::ScopedSaveState saved (g);

    // A lit key latches pressed in: slightly smaller and lower.
    if (lit)
        g.addTransform (juce::AffineTransform::scale (0.965f, 0.965f, b.getCentreX(), b.getCentreY())
                            .translated (0.0f, 2.0f));

    const auto body = roundedRect (b, 3.0f);

    if (lit)
        outerShadow (g, body, juce::Colours::black, 0.0f, 0.0f, 1.0f);
    else
        outerShadow (g, body, argb (0xe0000000), 0.0f, 2.0f, 3.0f);

    // Brushed chrome: bright top, dark band below the middle, light foot.
    juce::ColourGradient chrome (argb (0xfff0f0ee), 0.0f, b.getY(), argb (0xffd4d4d0), 0.0f, b.getBottom(), false);
    chrome.addColour (0.45, argb (0xff9a9a96));
    chrome.addColour (0.55, argb (0xff6e6e6a));
    g.setGradientFill (chrome);
    g.fillPath (body);

    const auto edge = argb (lit ? 0x8f000000 : 0x70000000);
    insetShadow (g, body, edge, 0.0f, 0.0f);
    g.setColour (edge);
    // A stroke is centred on its outline, so half a pixel of inset keeps the 1-pixel line inside
    // the body.
    g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);

    const auto l = b.reduced (3.0f);
    const auto lens = roundedRect (l, 2.0f);

    // redLamp matters only while the key is lit; unlit keys share the dark lens.
    if (lit && redLamp)
    {
        // The glow uses a larger outline than the lens and is drawn first, so it spills onto the
        // chrome while the lens covers its middle.
        outerShadow (g, roundedRect (l.expanded (4.0f), 4.0f), argb (0x87d0553a), 0.0f, 0.0f, 16.0f);
        // The centre lies at 38 % of the height, so the bottom corners are farthest away: half the
        // width across and 62 % of the height down. The radius reaches exactly there, so the last
        // colour stop lands on those corners. A lens of 24 by 24 gives about 19.1.
        fillRadial (g, lens, { l.getX() + 0.5f * l.getWidth(), l.getY() + 0.38f * l.getHeight() },
                    std::hypot (0.5f * l.getWidth(), 0.62f * l.getHeight()),
                    { { 0.0, juce::Colours::white }, { 0.35, argb (0xffffd6cc) },
                      { 0.95, argb (0xffd0553a) }, { 1.0, argb (0xffd0553a) } });
        insetShadow (g, lens, argb (0x66ffffff), 0.0f, 6.0f);
    }
    else if (lit)
    {
        outerShadow (g, roundedRect (l.expanded (2.0f), 3.0f), argb (0x40fff4d4), 0.0f, 0.0f, 10.0f);
        fillWarmLens (g, lens, l);
        insetShadow (g, lens, juce::Colours::white, 0.0f, 6.0f);
        g.setColour (argb (0x66000000));
        g.drawRoundedRectangle (l.reduced (0.5f), 2.0f, 1.0f);
    }
    else
    {
        fillDarkLens (g, lens, l);
        insetShadow (g, lens, argb (0x8f000000), 2.0f, 4.0f);
        g.setColour (argb (0xab000000));
        g.drawRoundedRectangle (l.reduced (0.5f), 2.0f, 1.0f);
    }

    // The shade of the key's own housing lip across its top.
    const auto shadeStart = argb (topKey ? 0xb0000000 : 0x8a000000);
    // On a body 40 pixels high the shade fades out after 22 pixels for a top key and 16.8 for the
    // others.
    const auto shadeLength = (topKey ? 0.55f : 0.42f) * b.getHeight();
    g.setGradientFill (juce::ColourGradient (shadeStart, 0.0f, b.getY(), juce::Colours::transparentBlack, 0.0f,
                                             b.getY() + shadeLength, false));
    // Filled over the whole body after the lens, so the shade darkens the lens too; below its end
    // the gradient stays transparent.
    g.fillPath (body);
}

//==============================================================================
LampButton::LampButton() : juce::Button (juce::String()) {}

void LampButton::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseDown (e);
}

void LampButton::mouseUp (const juce::MouseEvent& e)
{
    if (isPopupClick (e.mods))
        return;

    juce::Button::mouseUp (e);
}

// Paints in two passes, housing and then caption, each with its own saved state and the same
// pressed-in transform, so that the caption moves with the face.
void LampButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto local = getLocalBounds().toFloat();
    const auto f = local.reduced (6.0f);
    const auto pressedIn = juce::AffineTransform::scale (0.96f, 0.96f, f.getCentreX(), f.getCentreY())
                               .translated (0.0f, 1.0f);

    {
        // This state must end before the caption is drawn: otherwise the transform would apply
        // twice, shrinking a lit caption to about 0.92 instead of 0.96.
        juce::Graphics::ScopedSaveState saved (g);
        const auto bezel = roundedRect (local.reduced (3.0f), 5.0f);
        const auto ring = roundedRect (local.reduced (4.0f), 4.0f);
        const auto face = roundedRect (f, 2.0f);

        if (on)
            g.addTransform (pressedIn);

        paintLensHousing (g, bezel, ring, face, f, on);
    }

    const auto caption = getButtonText();

    if (caption.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);

    if (on)
        g.addTransform (pressedIn);

    // The embedded faces have no geometric arrows (a glyph lookup would draw
    // the empty-box glyph), so a trailing down or up arrow of a drawer key is
    // drawn as a small triangle after the text.
    const auto last = caption.getLastCharacter();
    // 1 points down, -1 points up and 0 means no arrow; the sign later flips the triangle.
    const auto arrow = last == 0x25be ? 1 : (last == 0x25b4 ? -1 : 0);
    // Blanks before the arrow are trimmed, since arrowGap supplies the spacing.
    const auto words = arrow != 0 ? caption.dropLastCharacters (1).trimEnd() : caption;
    constexpr float arrowWidth = 6.0f;
    constexpr float arrowGap = 3.0f;

    const auto captionFont = font (FontStyle::condensedSemiBold, 11.0f, 0.04f);
    const auto textWidth = captionFont.getStringWidthFloat (words);
    // Words, gap and arrow are centred as one block: words 40 wide make 49, so on a button 100
    // wide they start at 25.5. An arrow alone takes 6 and no gap.
    const auto tw = textWidth + (arrow != 0 ? (words.isEmpty() ? 0.0f : arrowGap) + arrowWidth : 0.0f);
    const auto left = local.getWidth() / 2.0f - tw / 2.0f;
    g.setFont (captionFont);
    g.setColour (on ? colours::slate : colours::ivory);
    // Left-aligned, so the spare width at the end doesn't shift the centred block.
    g.drawText (words, juce::Rectangle<float> (left, 6.0f, textWidth + 4.0f, f.getHeight()),
                juce::Justification::centredLeft, false);

    if (arrow != 0)
    {
        const auto cx = left + tw - arrowWidth / 2.0f;
        const auto cy = 6.0f + f.getHeight() / 2.0f;
        const auto a = static_cast<float> (arrow);
        juce::Path triangle;
        // y grows downwards: with a = 1 the flat side is above cy and the tip below it, and with a
        // = -1 they swap. The triangle is 3.5 high either way.
        triangle.addTriangle (cx - arrowWidth / 2.0f, cy - 1.75f * a, cx + arrowWidth / 2.0f, cy - 1.75f * a, cx,
                              cy + 1.75f * a);
        g.fillPath (triangle);
    }
}

//==============================================================================
ToolButton::ToolButton (const juce::String& label, bool latchingButton)
    : juce::Button (label), latching (latchingButton)
{
    setButtonText (label);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ToolButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat();
    auto textColour = colours::toolbarText;

    // Toggle state shows only on a latching button, and the latched fill takes precedence over the
    // hover outline.
    if (latching && getToggleState())
    {
        g.setColour (argb (0xffe9e1c3));
        g.fillRoundedRectangle (b, 3.0f);
        textColour = argb (0xff1a1710);
    }
    else if (highlighted)
    {
        g.setColour (argb (0xff3a3c40));
        g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
    }

    // An icon replaces the caption but keeps the background drawn above, and gets the text colour
    // chosen there, so it can follow the latched state.
    if (drawIcon)
    {
        drawIcon (g, b, textColour);
        return;
    }

    // Four spare pixels keep the tracked text from being cut at its end.
    const auto labelFont = font (FontStyle::condensedSemiBold, 11.0f, 0.08f);
    const auto caption = getButtonText();
    const auto tw = labelFont.getStringWidthFloat (caption);
    g.setFont (labelFont);
    g.setColour (textColour);
    // Centred by the measured width alone: text 40 wide on a button of 80 starts at 20, in a box
    // 44 wide.
    g.drawText (caption, juce::Rectangle<float> (b.getWidth() / 2.0f - tw / 2.0f, 0.0f, tw + 4.0f, b.getHeight()),
                juce::Justification::centredLeft, false);
}
} // namespace torva::ui
