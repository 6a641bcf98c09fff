#include "ui/Knob.h"

#include "model/NearlyEqual.h"

#include <algorithm>
#include <cmath>

namespace torva::ui
{
namespace
{
    int sideForRadius (float radius)
    {
        return juce::roundToInt (2.0f * (1.9f * radius + 2.0f));
    }

    bool anyAncestorDisabled (const juce::Component& c)
    {
        // isEnabled() is false when the component or any parent is disabled.
        return ! c.isEnabled();
    }
} // namespace

Knob::Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, float capRadius)
    : param (parameter),
      attachment (parameter,
                  [this] (float plain) {
                      value = param.convertTo0to1 (plain);
                      repaint();
                  },
                  undoManager),
      radius (capRadius)
{
    getProperties().set ("paramId", parameter.getParameterID());
    const auto side = sideForRadius (radius);
    setSize (side, side);
    attachment.sendInitialUpdate();
}

Knob::~Knob()
{
    // An owner may rebuild its knobs while one is held: the host must still
    // see the gesture end, or it would wait for it for good.
    if (dragging)
        attachment.endGesture();
}

//==============================================================================
float Knob::plainNow() const
{
    return param.convertFrom0to1 (param.getValue());
}

bool Knob::detentOn() const
{
    return detentParam != nullptr && detentParam->getValue() > 0.5f;
}

float Knob::currentTravel() const
{
    if (! hasDetent())
        return value;

    if (detentOn())
        return 0.0f;

    const auto span = detentHi - detentLo;
    const auto position = span == 0.0f ? 0.0f : (value - detentLo) / span;
    return detentZone + (1.0f - detentZone) * juce::jlimit (0.0f, 1.0f, position);
}

float Knob::mapTravel (float t) const
{
    if (t < detentZone || detentZone >= 1.0f)
        return juce::jlimit (0.0f, 1.0f, detentLo);

    return juce::jlimit (0.0f, 1.0f, detentLo + (detentHi - detentLo) * (t - detentZone) / (1.0f - detentZone));
}

void Knob::updateDetentSwitch (float t)
{
    if (detentAttachment == nullptr)
        return;

    const auto wanted = t < detentZone / 2.0f;

    if (wanted != detentOn())
        detentAttachment->setValueAsCompleteGesture (wanted ? 1.0f : 0.0f);
}

float Knob::setMain (float normalised, bool complete)
{
    // The attachment takes plain values; the snapped target is what the
    // parameter would hold, so a step too small to change a stepped
    // parameter opens no gesture.
    const auto targetPlain = param.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));

    if (! model::nearlyEqual (param.getValue(), param.convertTo0to1 (targetPlain)))
    {
        if (complete)
            attachment.setValueAsCompleteGesture (targetPlain);
        else
            attachment.setValueAsPartOfGesture (targetPlain);
    }

    return targetPlain;
}

bool Knob::isFineDrag (const juce::ModifierKeys& mods) const
{
    // Where Shift links another knob, the command key takes over fine control.
    return onShiftDrag ? mods.isCommandDown() : mods.isShiftDown();
}

void Knob::scheduleBubbleHide()
{
    if (bubble != nullptr && ! bubble->isTyping())
        bubble->hideAtMs = juce::Time::getMillisecondCounterHiRes() + bubbleHideDelayMs;
}

//==============================================================================
void Knob::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;

    if (e.mods.isPopupMenu() || anyAncestorDisabled (*this))
        return;

    const auto linking = onShiftDrag && e.mods.isShiftDown();

    if (e.mods.isCommandDown() && ! linking && bubble != nullptr)
    {
        bubble->typeIn (*this, capArea(), param);
        return;
    }

    dragging = true;

    if (onDragStart)
        onDragStart();

    attachment.beginGesture();
    lastDragY = e.position.y;
    travel = currentTravel();
    showValue();
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto dy = lastDragY - e.position.y;
    lastDragY = e.position.y;

    const auto before = plainNow();
    const auto sweep = isFineDrag (e.mods) ? dragPixels * fineFactor : dragPixels;

    // Clamped every step, so dragging past an end and back responds at once.
    travel = juce::jlimit (0.0f, 1.0f, travel + dy / sweep);

    if (hasDetent())
    {
        updateDetentSwitch (travel);

        if (travel < detentZone / 2.0f)
        {
            repaint();
        }
        else
        {
            const auto after = setMain (mapTravel (travel), false);

            if (onValueChange)
                onValueChange (before, after, false);

            repaint();
        }
    }
    else
    {
        const auto after = setMain (travel, false);

        if (onValueChange)
            onValueChange (before, after, false);
    }

    if (onShiftDrag && e.mods.isShiftDown())
    {
        const auto delta = plainNow() - before;

        if (delta != 0.0f)
            onShiftDrag (delta);
    }

    showValue();
}

void Knob::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    attachment.endGesture();

    if (onDragEnd)
        onDragEnd();

    scheduleBubbleHide();
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || anyAncestorDisabled (*this))
        return;

    const auto before = plainNow();
    const auto after = setMain (param.getDefaultValue(), true);

    if (onValueChange)
        onValueChange (before, after, true);

    if (detentAttachment != nullptr && detentParam != nullptr)
    {
        const auto on = detentParam->getDefaultValue() > 0.5f;

        if (on != detentOn())
            detentAttachment->setValueAsCompleteGesture (on ? 1.0f : 0.0f);
    }

    showValue();
    scheduleBubbleHide();
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    if (! isEnabled())
    {
        // The page still scrolls under a disabled knob.
        for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        {
            if (ancestor->isEnabled())
            {
                ancestor->mouseWheelMove (e.getEventRelativeTo (ancestor), wheel);
                break;
            }
        }

        return;
    }

    // One step per event whatever its size: wheels and touch pads report
    // wildly different deltas.
    const auto direction = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
    const auto step = direction * (e.mods.isShiftDown() ? wheelStep / fineFactor : wheelStep);
    const auto before = plainNow();

    if (hasDetent())
    {
        const auto current = currentTravel();
        auto t = juce::jlimit (0.0f, 1.0f, current + step);

        // Inside the zone the parameters can hold only two positions (switch
        // on, or the main parameter at lo), and the travel is read back from
        // them: a step landing in between would read back where it started
        // and the wheel could never enter or leave the detent. So the zone is
        // one step wide: down from lo turns the switch on, up from the switch
        // goes to lo, and a step down from above stops at lo first.
        if (t > 0.0f && t < detentZone)
            t = (step < 0.0f && current <= detentZone + travelTolerance) ? 0.0f : detentZone;

        updateDetentSwitch (t);

        if (t >= detentZone / 2.0f)
        {
            const auto after = setMain (mapTravel (t), true);

            if (onValueChange)
                onValueChange (before, after, true);
        }

        repaint();
    }
    else
    {
        const auto after = setMain (juce::jlimit (0.0f, 1.0f, value + step), true);

        if (onValueChange)
            onValueChange (before, after, true);
    }

    showValue();
    scheduleBubbleHide();
}

bool Knob::hitTest (int x, int y)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    return centre.getDistanceFrom ({ static_cast<float> (x), static_cast<float> (y) }) <= radius + 2.0f;
}

juce::String Knob::getTooltip()
{
    const auto own = juce::SettableTooltipClient::getTooltip();

    if (own.isEmpty())
        return {};

    return own + juce::String::fromUTF8 (" \xc2\xb7 Ctrl+click to type a value");
}

//==============================================================================
void Knob::setDetent (juce::RangedAudioParameter& switchParameter, const juce::String& label, float zone, float lo,
                      float hi, juce::UndoManager* undoManager)
{
    detentParam = &switchParameter;
    detentLabel = label;
    detentZone = juce::jlimit (0.0f, 1.0f, zone);
    detentLo = param.convertTo0to1 (lo);
    detentHi = param.convertTo0to1 (hi);
    detentAttachment = std::make_unique<juce::ParameterAttachment> (
        switchParameter, [this] (float) { repaint(); }, undoManager);
    repaint();
}

void Knob::setKnobCentre (float x, float y)
{
    setCentrePosition (juce::roundToInt (x), juce::roundToInt (y));
}

juce::Rectangle<float> Knob::capArea() const
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

void Knob::showValue()
{
    if (bubble == nullptr || bubble->isTyping())
        return;

    bubble->nameText = param.getName (40).toUpperCase();
    bubble->valueText = detentOn() ? detentLabel : param.getCurrentValueAsText();
    bubble->place (*this, capArea());
    bubble->hideAtMs = 0.0;
    bubble->targetAlpha = 1.0f;
    bubble->setVisible (true);
    bubble->toFront (false);
    bubble->startFading();
    bubble->repaint();
}
} // namespace torva::ui
