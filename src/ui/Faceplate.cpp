/*
 * Builds one unit's front panel and connects its controls to the processor's parameters. The unit
 * number, link state and stereo edit passed in decide at construction which parameter each knob
 * and ratio key is bound to. Knob drags can also move a second parameter, through callbacks
 * chained on the knobs, so the order in which these are installed matters. Ratio state lives in
 * the parameters and the meter mode on the processor; the keys display them. Painting gathers
 * these states into one frame description and leaves the drawing to the plate functions, with
 * paint refreshing the images that paintOverChildren uses afterwards.
 */
#include "ui/Faceplate.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/DragAlong.h"
#include "ui/FacePlatePaint.h"

#include <utility>

namespace torva::ui
{
namespace
{
    using choices::indexOf;
    using choices::StereoEdit;

    /** own: unit 1, or unit 2 sharing unit 1's parameters. */
    const char* boundId (const ids::LaneIds& lanes, bool own, int stereoEdit)
    {
        // Any edit value other than the right side binds the main lane, so editing both also
        // drives main and leaves the side copy to mirroring.
        if (stereoEdit == indexOf (StereoEdit::rightSide))
            return own ? lanes.side : lanes.side2;

        return own ? lanes.main : lanes.unit2;
    }

    const char* sideCopyId (const ids::LaneIds& lanes, bool own)
    {
        return own ? lanes.side : lanes.side2;
    }

    const ids::LaneIds& ratioLane (int n)
    {
        return ids::ratioLanes[static_cast<size_t> (n - 1)];
    }

    bool ownParameters (int unit, bool linked) { return unit != 2 || linked; }

    juce::RangedAudioParameter& knobParameter (TorvaProcessor& p, int unit, bool linked, int stereoEdit,
                                               const ids::LaneIds& lanes)
    {
        return p.parameterById (boundId (lanes, ownParameters (unit, linked), stereoEdit));
    }

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Repaint areas reach past the keys' own bounds to take in their glow: one spreads about 27 px
    // from x = 477, so 450 to 504 lies within 430 to 530.
    const juce::Rectangle<int> ratioRegion { 430, 60, 100, 170 };
    const juce::Rectangle<int> meterKeyRegion { 700, 60, 100, 170 };
} // namespace

//==============================================================================
Faceplate::Faceplate (TorvaProcessor& p, ValueBubble& bubble, int unitNumber, bool isLinked, int edit)
    : processor (p),
      unit (unitNumber),
      stereoEdit (edit),
      linked (isLinked),
      output (knobParameter (p, unitNumber, isLinked, edit, ids::outputLanes), &p.undoManager, 42.0f),
      input (knobParameter (p, unitNumber, isLinked, edit, ids::inputLanes), &p.undoManager, 42.0f),
      attack (knobParameter (p, unitNumber, isLinked, edit, ids::attackLanes), &p.undoManager, 21.0f),
      release (knobParameter (p, unitNumber, isLinked, edit, ids::releaseLanes), &p.undoManager, 21.0f),
      meter (p),
      eraSelector (p.parameterById (unitNumber == 2 ? ids::era2 : ids::era), &p.undoManager)
{
    setSize (900, 293);

    struct KnobPlace
    {
        Knob& knob;
        float x, y;
        int id;
    };

    for (const auto& k : { KnobPlace { output, 278.0f, 128.0f, 0 }, KnobPlace { input, 122.0f, 128.0f, 1 },
                           KnobPlace { attack, 388.0f, 88.0f, -1 }, KnobPlace { release, 388.0f, 188.0f, -1 } })
    {
        addAndMakeVisible (k.knob);
        k.knob.bubble = &bubble;
        k.knob.setKnobCentre (k.x, k.y);
        k.knob.lightPos = { k.x, k.y + 39.0f };
        k.knob.knobId = k.id;
        k.knob.currentEra = [this] { return era; };
    }

    attack.fineFactor = 10.0f;
    release.fineFactor = 10.0f;

    const auto& attackRange = attack.getParameter().getNormalisableRange();
    attack.setDetent (p.parameterById (ids::colorOnly), "OFF", 1.0f / 7.0f, attackRange.start, attackRange.end,
                      &p.undoManager);

    // Has to precede the mirroring below. mirrorKnob wraps whatever drag callbacks it finds,
    // whereas this call assigns the input's callbacks outright and would discard a mirror already
    // installed.
    linkInputToOutput();

    // Mirroring is for editing both sides; in the other modes the side copy must not follow the
    // knob.
    if (stereoEdit == indexOf (StereoEdit::both))
    {
        const auto own = ownParameters (unit, linked);

        for (const auto& [knob, lanes] : { std::pair<Knob*, const ids::LaneIds*> { &input, &ids::inputLanes },
                                           std::pair<Knob*, const ids::LaneIds*> { &output, &ids::outputLanes },
                                           std::pair<Knob*, const ids::LaneIds*> { &attack, &ids::attackLanes },
                                           std::pair<Knob*, const ids::LaneIds*> { &release, &ids::releaseLanes } })
            mirrorKnob (*knob, sideCopyId (*lanes, own));
    }

    output.setTooltip (utf8 ("OUTPUT \xc2\xb7 make-up gain"));
    input.setTooltip (
        utf8 ("INPUT \xc2\xb7 how hard the unit compresses. Shift+drag moves OUTPUT the opposite way"));
    attack.setTooltip (
        utf8 ("ATTACK \xc2\xb7 clockwise = faster; fully left = OFF (no compression, colour only)"));
    release.setTooltip (utf8 ("RELEASE \xc2\xb7 clockwise = faster"));

    addRatioKeys();
    addMeterKeys();

    addAndMakeVisible (meter);
    meter.setBounds (500, 34, 216, 196);
    meter.setTooltip (utf8 ("VU METER \xc2\xb7 in GR mode the needle rests at 0 and falls left; the thin red needle "
                            "holds the peak for 2 s"));
    meter.lampOn = [this] { return panelToggle.getToggleState(); };
    meter.unit = unit;

    addAndMakeVisible (panelToggle);
    panelToggle.setBounds (808, 67, 34, 66);
    panelToggle.setClickingTogglesState (true);
    panelToggle.setToggleState (true, juce::dontSendNotification);
    panelToggle.setTooltip (utf8 ("BYPASS \xc2\xb7 panel lamp (the host's bypass switches the audio)"));
    panelToggle.onClick = [this] { repaint(); };

    if (unit == 1)
    {
        // The serial can change later through its parameter. The initial update runs refreshSerial
        // once, so that shownSerial is set before the first paint.
        serialAttachment = std::make_unique<juce::ParameterAttachment> (
            p.parameterById (ids::unitSerial), [this] (float) { refreshSerial(); }, nullptr);
        serialAttachment->sendInitialUpdate();
    }

    lampLit = panelToggle.getToggleState();
    startTimer (33);

    if (unit == 2)
    {
        panelToggle.setTooltip (utf8 ("UNIT 2 ON \xc2\xb7 switch the second unit in or out"));
        unit2OnAttachment = std::make_unique<juce::ButtonParameterAttachment> (p.parameterById (ids::unit2On),
                                                                               panelToggle, &p.undoManager);
        panelToggle.getProperties().set ("paramId", ids::unit2On);

        // onStateChange also reports hover and press; only a new switch
        // position is worth a full repaint.
        panelToggle.onStateChange = [this, shown = panelToggle.getToggleState()]() mutable {
            if (panelToggle.getToggleState() != shown)
            {
                shown = panelToggle.getToggleState();
                repaint();
            }
        };
    }

    logoTip.setInterceptsMouseClicks (true, false);
    logoTip.setBounds (722, 252, 108, 26);
    logoTip.setTooltip (utf8 ("ORLU DSP \xc2\xb7 TORVA FET Limiting Amplifier"));
    addAndMakeVisible (logoTip);

    addAndMakeVisible (eraSelector);
    eraSelector.setBounds (781, 154, 76, 76);
    eraSelector.setTooltip (utf8 ("ERA \xc2\xb7 drag up / down or click to switch"));
    eraSelector.onChange = [this] (int e) { eraChanged (e); };

    // The starting era is applied directly rather than relying on onChange, which was assigned
    // after the selector was built.
    eraChanged (eraSelector.index);
}

Faceplate::~Faceplate()
{
    stopTimer();

    // A drag still held when the owner rebuilds the faceplate has opened
    // gestures on parameters the knobs do not own; the host would wait for
    // their end for good.
    if (input.isDragging() && input.onDragEnd)
        input.onDragEnd();

    // The input went first, as its end callback also runs the output's. If the output is held too,
    // its callback runs twice, and the mirror's open flag makes the second run do nothing.
    for (auto* knob : { &output, &attack, &release })
        if (knob->isDragging() && knob->onDragEnd)
            knob->onDragEnd();

    for (auto& key : ratioKeys)
        if (key != nullptr)
            key->removeMouseListener (this);
}

//==============================================================================
void Faceplate::linkInputToOutput()
{
    // The output's gesture opens for every input drag, shifted or not, so onShiftDrag can set
    // values at any moment without opening one. linkGesture records that it has to be closed.
    input.onDragStart = [this] {
        processor.undoManager.beginNewTransaction();
        output.getParameter().beginChangeGesture();
        output.linkGesture = true;

        // What the output drags along moves inside its own gestures too.
        if (output.onDragStart)
            output.onDragStart();
    };

    // The output takes the opposite step in its own plain units: at 20 with a delta of 3 it goes
    // to 17. At the end of its range it stops, so before equals after and a mirrored side stops
    // too.
    input.onShiftDrag = [this] (float delta) {
        auto& param = output.getParameter();
        const auto& range = param.getNormalisableRange();
        const auto before = param.convertFrom0to1 (output.getValue());
        const auto after = juce::jlimit (range.start, range.end, before - delta);
        const auto normalised = param.convertTo0to1 (after);

        if (! model::nearlyEqual (normalised, param.getValue()))
            param.setValueNotifyingHost (normalised);

        // Tells the mirror by hand, since it is the input that is being dragged. Passing false
        // means the change belongs to the gesture already open, not to one of its own.
        if (output.onValueChange)
            output.onValueChange (before, after, false);
    };

    // Closes in reverse order of opening: first whatever the output drags along, then the output.
    // The flag is cleared so a second call cannot end the gesture twice.
    input.onDragEnd = [this] {
        if (output.onDragEnd)
            output.onDragEnd();

        if (output.linkGesture)
            output.getParameter().endChangeGesture();

        output.linkGesture = false;
    };
}

void Faceplate::mirrorKnob (Knob& knob, const char* sideId)
{
    // Moves by step, so a difference between the sides is kept: 20 and 25 become 22 and 27. A
    // missing side parameter leaves the knob unmirrored. The split state is read during the
    // callbacks, so switching it needs no rewiring.
    if (auto* side = processor.apvts.getParameter (sideId))
        dragAlong (knob, *side, [this] { return stereoSplitOn(); }, DragAlongStep::samePlainStep);
}

bool Faceplate::stereoSplitOn() const
{
    auto* split = processor.apvts.getParameter (ids::stereoSplit);
    return split != nullptr && split->getValue() > 0.5f;
}

//==============================================================================
void Faceplate::addRatioKeys()
{
    const auto own = ownParameters (unit, linked);
    const auto tip = utf8 ("RATIO \xc2\xb7 latch any combination, 15 in total. All four = all-buttons mode, none = "
                           "colour only");

    for (int n = 1; n <= 4; ++n)
    {
        auto& key = ratioKeys[static_cast<size_t> (n - 1)];
        key = std::make_unique<KeyButton>();
        key->setClickingTogglesState (true);
        key->topKey = n == 4;
        // Key 4 is on top at y = 60 and key 1 at 171. The pitch of 37 is less than the height of
        // 49, so neighbouring bounds overlap by 12 px.
        key->setBounds (458, 60 + 37 * (4 - n), 38, 49);
        key->setTooltip (tip);

        const auto id = boundId (ratioLane (n), own, stereoEdit);
        key->getProperties().set ("paramId", id);

        auto* param = processor.apvts.getParameter (id);
        ratioParams[static_cast<size_t> (n - 1)] = param;

        // Without a parameter the key still exists but has no attachment. Attaching comes before
        // onStateChange so that the first value from the parameter is not taken for a change.
        if (param != nullptr)
            ratioAttachments[static_cast<size_t> (n - 1)] =
                std::make_unique<juce::ButtonParameterAttachment> (*param, *key, &processor.undoManager);

        key->addMouseListener (this, false);

        // onStateChange also reports hover and press: react to the lit state
        // only.
        key->onStateChange = [this, button = key.get(), shown = key->getToggleState()]() mutable {
            if (button->getToggleState() != shown)
            {
                shown = button->getToggleState();
                ratioKeyChanged();
            }
        };

        addAndMakeVisible (*key);
    }

    allKey.setBounds (458, 220, 38, 30);
    allKey.setTooltip (utf8 ("ALL \xc2\xb7 all four ratio keys in (all-buttons mode). Click again to go back to your "
                             "selection"));
    allKey.onClick = [this] { allKeyClicked(); };
    addAndMakeVisible (allKey);
    allKey.setToggleState (ratioMask() == 15, juce::dontSendNotification);
}

int Faceplate::ratioMask() const
{
    int mask = 0;

    // Bit i stands for key i + 1, so keys 1 and 3 give 1 + 4 = 5 and all four give 15. Missing
    // parameters count as off.
    for (size_t i = 0; i < ratioParams.size(); ++i)
        if (ratioParams[i] != nullptr && ratioParams[i]->getValue() >= 0.5f)
            mask |= 1 << i;

    return mask;
}

void Faceplate::ratioKeyChanged()
{
    repaint (ratioRegion);
    allKey.setToggleState (ratioMask() == 15, juce::dontSendNotification);
}

void Faceplate::allKeyClicked()
{
    // A first click with keys 1 and 3 in saves 5 and writes 15; the next click writes 5 back.
    int target = 15;

    if (ratioMask() == 15)
    {
        // A saved mask of 0 would leave no key in and 15 would change nothing, so key 1 alone is
        // chosen.
        target = (savedRatioMask == 0 || savedRatioMask == 15) ? 1 : savedRatioMask;
    }
    else
    {
        savedRatioMask = ratioMask();
    }

    for (size_t i = 0; i < ratioParams.size(); ++i)
        if (ratioParams[i] != nullptr)
            model::writeAsGesture (*ratioParams[i], (target & (1 << i)) != 0 ? 1.0f : 0.0f);

    // Taken from the parameters again, and only then mirrored, because mirrorRatioKeys copies the
    // values just written.
    allKey.setToggleState (ratioMask() == 15, juce::dontSendNotification);
    mirrorRatioKeys();
}

void Faceplate::mirrorRatioKeys()
{
    if (stereoEdit != indexOf (StereoEdit::both) || ! stereoSplitOn())
        return;

    for (auto* param : ratioParams)
        if (param == nullptr)
            return;

    const auto own = ownParameters (unit, linked);

    for (int n = 1; n <= 4; ++n)
    {
        auto* side = processor.apvts.getParameter (sideCopyId (ratioLane (n), own));

        if (side != nullptr)
            model::writeAsGesture (*side, ratioParams[static_cast<size_t> (n - 1)]->getValue() >= 0.5f ? 1.0f : 0.0f);
    }
}

//==============================================================================
void Faceplate::addMeterKeys()
{
    const char* tips[] { "METER \xc2\xb7 gain reduction", "METER \xc2\xb7 output level, 0 VU = +8 dB",
                         "METER \xc2\xb7 output level, 0 VU = +4 dB", "METER \xc2\xb7 off" };

    for (int m = 0; m < 4; ++m)
    {
        auto& key = meterKeys[static_cast<size_t> (m)];
        key = std::make_unique<KeyButton>();
        key->topKey = m == choices::indexOf (choices::MeterMode::gainReduction);
        key->redLamp = m == choices::indexOf (choices::MeterMode::off);
        key->setBounds (720, 60 + 37 * m, 38, 49);
        key->setTooltip (utf8 (tips[m]));
        // The click stores a mode and lightMeterKeys then sets the four keys from it, so clicking
        // the lit key leaves it lit.
        key->onClick = [this, m] { meterKeyClicked (m); };
        addAndMakeVisible (*key);
    }

    lightMeterKeys();
}

void Faceplate::meterKeyClicked (int mode)
{
    processor.meterMode[unit == 2 ? 1 : 0].store (mode);
    lightMeterKeys();
}

void Faceplate::lightMeterKeys()
{
    const auto mode = processor.meterMode[unit == 2 ? 1 : 0].load();

    for (size_t m = 0; m < meterKeys.size(); ++m)
        meterKeys[m]->setToggleState (static_cast<int> (m) == mode, juce::dontSendNotification);

    repaint (meterKeyRegion);
}

//==============================================================================
void Faceplate::eraChanged (int newEra)
{
    era = newEra;
    meter.era = newEra;
    meter.faceImage = {};
    meter.repaint();

    for (auto* knob : { &output, &input, &attack, &release })
        knob->repaint();

    // The plate layers are not cleared here: refreshLayers compares cachedEra with the era at the
    // next paint and renews them itself.
    repaint();
}

void Faceplate::refreshSerial()
{
    // Read from the parameter itself: this runs inside the parameter's own
    // change notification, before the state's cached raw value may follow.
    auto* param = processor.apvts.getParameter (ids::unitSerial);
    auto serial = processor.unitChosen.load() && param != nullptr
                      ? juce::roundToInt (param->convertFrom0to1 (param->getValue()))
                      : processor.instanceSerial.load();

    shownSerial = serials::shownSerial (serial);
    // The refresh test compares era and scale but not the serial; -1 matches no era, so the next
    // paint fetches the plate for the new one.
    cachedEra = -1;
    repaint();
}

//==============================================================================
void Faceplate::paint (juce::Graphics& g)
{
    plate::FrameLights lights;
    lights.panelOn = panelToggle.getToggleState();
    lights.hostBypassed = processor.hostBypassed.load();
    lights.lampLit = lampLit;
    lights.lampGlow = lampGlow;

    for (std::size_t i = 0; i < 4; ++i)
    {
        lights.ratioLit[i] = ratioKeys[i] != nullptr && ratioKeys[i]->getToggleState();
        lights.meterLit[i] = meterKeys[i] != nullptr && meterKeys[i]->getToggleState();
    }

    // The image fields are passed by reference, so a refresh during this paint updates the members
    // that paintOverChildren reads next.
    plate::paintFaceplate (g, getLocalBounds().toFloat(), { era, unit, dualMode, shownSerial },
                           { plateImage, channelsImage, overImage, cachedScale, cachedEra }, channelsArea, lights);
}

void Faceplate::paintOverChildren (juce::Graphics& g)
{
    // JUCE calls this after paint and the children, so overImage is already current; the bevels
    // and sheen thus lie over the controls.
    plate::paintOverLayer (g, overImage, getLocalBounds().toFloat());
}
} // namespace torva::ui
