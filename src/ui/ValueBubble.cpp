/*
 * Places and draws a small label, fades it on a timer, and runs a text field that writes a typed
 * value to a parameter. place takes its width from the current texts, or from the field's fixed
 * width while one is open, so the texts and the field must be set before it is called. The timer
 * moves alpha towards targetAlpha and starts the fade-out once hideAtMs has passed. typeIn holds
 * the bubble fully shown with no fade scheduled; finishTyping closes the field, writes the value
 * if asked and schedules the fade that the still running timer carries out.
 */
#include "ui/ValueBubble.h"

#include "model/ParameterWrite.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torva::ui
{
namespace
{
    juce::Font nameFont() { return font (FontStyle::condensedSemiBold, 10.0f, 0.14f); }
    juce::Font valueFont() { return font (FontStyle::condensedBold, 12.5f, 0.06f); }

    /** The colour with alpha alpha255 × opacity, capped at 255. */
    juce::Colour faded (juce::uint32 rgb, float alpha255, float opacity)
    {
        // The colour constants carry no alpha of their own, so it comes wholly from here: 232 at
        // opacity 0.5 gives 116.
        const auto a = juce::jlimit (0, 255, juce::roundToInt (alpha255 * opacity));
        return juce::Colour (rgb).withAlpha (static_cast<juce::uint8> (a));
    }

    juce::Path bodyShape (float width, float dy)
    {
        juce::Path p;
        // The half-pixel inset puts the one-pixel outline on whole pixels. dy moves the same shape
        // down for the drop shadow.
        p.addRoundedRectangle (0.5f, 0.5f + dy, width - 1.0f, ValueBubble::bodyHeight, 4.0f);
        return p;
    }
} // namespace

ValueBubble::ValueBubble()
{
    setVisible (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

ValueBubble::~ValueBubble()
{
    stopTimer();

    // Deleting a focused field makes it lose focus: its callbacks must not
    // reach a bubble that is being destroyed.
    if (editor != nullptr)
    {
        editor->onReturnKey = nullptr;
        editor->onFocusLost = nullptr;
        editor->onEscapeKey = nullptr;
        editor.reset();
    }
}

float ValueBubble::nameWidth() const
{
    return nameFont().getStringWidthFloat (nameText);
}

float ValueBubble::valueWidth() const
{
    // The 64 must match the field's width in resized.
    return isTyping() ? 64.0f : valueFont().getStringWidthFloat (valueText);
}

void ValueBubble::place (juce::Component& owner, juce::Rectangle<float> area)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const juce::Rectangle<int> rounded (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                        juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));
    const auto inParent = parent->getLocalArea (&owner, rounded.toFloat());

    // The 18 is a margin of 9 on each side and the 6 is the gap between the texts. With a name of
    // 40 and a value of 30 the bubble is 94 wide, and paint starts the value at 55, leaving 9 on
    // its right.
    const auto w = nameWidth() + 6.0f + valueWidth() + 18.0f;
    auto x = inParent.getCentreX() - w / 2.0f;

    if (x < 2.0f)
        x = 2.0f;
    else
        x = std::min (x, static_cast<float> (parent->getWidth()) - w - 2.0f);

    // The tail's tip sits 5 pixels above the area; near the top the bubble
    // covers the control rather than leaving the editor.
    const auto y = std::max (2.0f, inParent.getY() - 32.0f);

    setBounds (juce::Rectangle<float> (x, y, w, static_cast<float> (bubbleHeight)).getSmallestIntegerContainer());
}

void ValueBubble::timerCallback()
{
    // Clearing the deadline makes it fire once. Because this runs before the step below, fading
    // starts in the same tick.
    if (hideAtMs > 0.0 && juce::Time::getMillisecondCounterHiRes() >= hideAtMs)
    {
        hideAtMs = 0.0;
        targetAlpha = 0.0f;
    }

    // Six ticks from fully shown to hidden, about 100 ms.
    constexpr float step = 1.0f / 6.0f;
    const auto before = alpha;

    if (alpha < targetAlpha)
        alpha = std::min (targetAlpha, alpha + step);
    else if (alpha > targetAlpha)
        alpha = std::max (targetAlpha, alpha - step);

    if (alpha != before)
        repaint();

    // Both must be zero: alpha alone is also zero at the start of a fade-in. While the bubble is
    // fully shown the timer keeps running, since it is what notices the deadline.
    if (alpha <= 0.0f && targetAlpha <= 0.0f)
    {
        setVisible (false);
        stopTimer();
    }
}

void ValueBubble::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto a = alpha;
    const auto body = bodyShape (w, 0.0f);

    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f * a)));
    g.fillPath (bodyShape (w, 2.0f));

    g.setGradientFill (juce::ColourGradient (faded (0x46525c, 232.0f, a), 0.0f, 0.5f,
                                             faded (0x262e35, 238.0f, a), 0.0f, 0.5f + bodyHeight, false));
    g.fillPath (body);

    const auto cx = w / 2.0f;
    juce::Path tail;
    // The base at 21 overlaps the body, which ends at 21.5, and the outline stroked afterwards
    // covers the join.
    tail.addTriangle (cx - 4.5f, bodyHeight, cx + 4.5f, bodyHeight, cx, 26.0f);
    g.setColour (faded (0x262e35, 255.0f, a));
    g.fillPath (tail);

    g.setColour (faded (0x0b0d0f, 255.0f, a));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.22f * a)));
    g.fillRect (3.5f, 1.5f, w - 7.0f, 1.0f);

    const auto nw = nameWidth();
    g.setFont (nameFont());
    // A dark copy one pixel higher gives the lettering an engraved edge.
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.6f * a)));
    g.drawText (nameText, juce::Rectangle<float> (9.0f, -0.5f, nw + 4.0f, bodyHeight), juce::Justification::centredLeft,
                false);
    g.setColour (faded (0xd9d3c2, 255.0f, a));
    g.drawText (nameText, juce::Rectangle<float> (9.0f, 0.5f, nw + 4.0f, bodyHeight), juce::Justification::centredLeft,
                false);

    // While typing, the field is a child component covering the value's place.
    if (isTyping())
        return;

    const auto vw = valueWidth();
    const auto vx = nw + 15.0f;
    g.setFont (valueFont());
    g.setColour (faded (0xffb25a, 34.0f, a));

    // A soft amber glow: the text offset one pixel in each direction.
    for (const auto& offset : { juce::Point<float> (-1.0f, 0.5f), juce::Point<float> (1.0f, 0.5f),
                                juce::Point<float> (0.0f, -0.5f), juce::Point<float> (0.0f, 1.5f) })
        g.drawText (valueText, juce::Rectangle<float> (vx + offset.x, offset.y, vw + 4.0f, bodyHeight),
                    juce::Justification::centredLeft, false);

    g.setColour (faded (0xffd9a0, 255.0f, a));
    g.drawText (valueText, juce::Rectangle<float> (vx, 0.5f, vw + 4.0f, bodyHeight), juce::Justification::centredLeft,
                false);
}

void ValueBubble::resized()
{
    // The left edge equals the value's x in paint: margin 9, name, gap 6.
    if (editor != nullptr)
        editor->setBounds (juce::roundToInt (nameWidth() + 15.0f), 3, 64, 16);
}

void ValueBubble::typeIn (juce::Component& owner, juce::Rectangle<float> area, juce::RangedAudioParameter& parameter)
{
    // Must come before editedParam is set, because finishTyping clears that pointer. The text and
    // deadline it leaves behind are overwritten below.
    finishTyping (false);

    editedParam = &parameter;
    nameText = parameter.getName (40).toUpperCase();
    valueText = {};

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont (valueFont());
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0c0e10));
    editor->setColour (juce::TextEditor::textColourId, colours::highlight);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    editor->setJustification (juce::Justification::centredLeft);
    editor->setIndents (3, 1);
    // A number followed by a blank and a unit keeps only the number.
    editor->setText (parameter.getCurrentValueAsText().upToFirstOccurrenceOf (" ", false, false), false);
    editor->onReturnKey = [this] { finishTyping (true); };
    // Moving the focus elsewhere accepts the text just as Return does; Escape discards it.
    editor->onFocusLost = [this] { finishTyping (true); };
    editor->onEscapeKey = [this] { finishTyping (false); };

    addAndMakeVisible (*editor);
    setInterceptsMouseClicks (true, true);

    // Needs the new name and the open field, as both enter the width.
    place (owner, area);
    hideAtMs = 0.0;
    alpha = 1.0f;
    targetAlpha = 1.0f;
    setVisible (true);
    toFront (true);
    // setBounds calls resized only when the size changes, so a bubble that keeps its size would
    // leave the new field without bounds.
    resized();

    // Raising the bubble also moves the keyboard focus, and a focus callback may already have
    // ended the type-in.
    if (editor != nullptr)
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }

    // finishTyping does not start the timer, so it has to be running from here on for the later
    // fade.
    startTimer (tickMs);
    repaint();
}

void ValueBubble::finishTyping (bool commit)
{
    // Also stops nested calls: once the field is released below, a second call returns here.
    if (editor == nullptr)
        return;

    const auto text = editor->getText().trim();

    // Taken out first: removing or hiding the field can make it lose focus,
    // which calls back into this function.
    std::shared_ptr<juce::TextEditor> field (editor.release());
    field->onReturnKey = nullptr;
    field->onFocusLost = nullptr;
    field->onEscapeKey = nullptr;
    removeChildComponent (field.get());
    field->setVisible (false);

    // The field is still inside its own key or focus callback: it must
    // outlive it, so the last reference goes with a later message.
    juce::MessageManager::callAsync ([field] {});

    // The bubble keeps no pointer to the parameter after the type-in.
    auto* parameter = std::exchange (editedParam, nullptr);
    setInterceptsMouseClicks (false, false);

    if (commit && parameter != nullptr && text.isNotEmpty())
    {
        const auto typed = parameter->getValueForText (text);

        // A reading that is not a number changes nothing rather than
        // reaching the audio path.
        if (std::isfinite (typed))
        {
            model::writeAsGesture (*parameter, juce::jlimit (0.0f, 1.0f, typed));
        }
    }

    // Read back after the write, so the label shows the parameter's own wording of its value, not
    // the typed text. After a cancel this restores the text typeIn emptied.
    if (parameter != nullptr)
        valueText = parameter->getCurrentValueAsText();

    repaint();
    hideAtMs = juce::Time::getMillisecondCounterHiRes() + typedFadeDelayMs;
}
} // namespace torva::ui
