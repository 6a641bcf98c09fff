/*
 * Assembles the editor surface and rearranges it when parameters change. Parameter attachments
 * call the change handlers, which repaint panels or replace faceplates and then, where the stack
 * changed, run layoutRack to place the panels and set the heights. Scrolling comes after layout,
 * since it works from the panels' new positions: revealLater waits for the next message-loop turn,
 * while the quick guide scrolls at once and measures again. The handlers share dualMode, the two
 * faceplate slots and the process-wide picture cache; unit 1 is present from construction on,
 * whereas unit 2 exists only while the dual mode is not off.
 */
#include "editor/EditorContent.h"

#include "editor/EditorSizing.h"
#include "editor/QuickGuide.h"
#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/Realism.h"

#include <cmath>

namespace torva::ui
{
Dismisser::~Dismisser() = default;

void Dismisser::mouseDown (const juce::MouseEvent&)
{
    if (onDismiss)
        onDismiss();
}
} // namespace torva::ui

namespace torva::editor
{
namespace
{
// Logical heights and places of the rack's panels.
constexpr int faceplateHeight = 293;
// Leaves a gap of 5 below the first faceplate, which ends at 293; the rack's onPaint fills it.
constexpr int unit2Top = 298;
constexpr int stripHeight = 73;
constexpr int drawerHeight = 194;

constexpr juce::uint32 groundColour = 0xff0a0a0b;


constexpr int grainTileSize = 128;
// Must not be 0: the generator multiplies its state, so it would stay at 0 and give a flat tile.
constexpr juce::uint32 grainSeed = 777;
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

Grain::Grain()
{
    // The grain lies above the controls it covers and would otherwise swallow their clicks.
    setInterceptsMouseClicks (false, false);
}

Grain::~Grain() = default;

juce::Image Grain::tile()
{
    auto& cache = torva::ui::realism::imageCache();

    if (const auto found = cache.find ("grain"); found != cache.end() && found->second.isValid())
        return found->second;

    juce::Image image (juce::Image::ARGB, grainTileSize, grainTileSize, true);
    juce::uint32 state = grainSeed;

    {
        // The inner block ends the pixel access before the image is cached and handed out.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < grainTileSize; ++y)
        {
            for (int x = 0; x < grainTileSize; ++x)
            {
                // Park-Miller in 64 bits: the product never overflows.
                state = static_cast<juce::uint32> ((static_cast<juce::uint64> (state) * 16807u) % 2147483647u);
                const auto u = static_cast<double> (state) / 2147483647.0;
                // The distance from the middle sets the opacity, and the side sets the colour. A
                // value of 0.75 gives white at 0.035, 0.25 gives black at 0.035, and the opacity
                // stays below 0.07.
                const auto alpha = static_cast<float> (std::abs (u - 0.5) * 2.0 * 0.07);
                const auto colour = (u > 0.5 ? juce::Colours::white : juce::Colours::black).withAlpha (alpha);
                pixels.setPixelColour (x, y, colour);
            }
        }
    }

    torva::ui::realism::cacheStore ("grain", image);
    return image;
}

void Grain::paint (juce::Graphics& g)
{
    g.setTiledImageFill (tile(), 0, 0, 1.0f);
    g.fillRect (getLocalBounds());
}
} // namespace torva::editor

using namespace torva::editor;
namespace ids = torva::ids;
using torva::choices::DualUnit;
using torva::choices::indexOf;

TorvaEditor::Content::Content (TorvaEditor& owner, TorvaProcessor& processorToShow)
    : editor (owner),
      processor (processorToShow),
      toolbar (owner, processorToShow),
      strip (owner, processorToShow, bubble),
      advanced (processorToShow, bubble),
      browser (processorToShow),
      midiOverlay (processorToShow, *this, rack, viewport)
{
    bubble.setVisible (false);
    bubble.setAlwaysOnTop (true);
    bubble.setInterceptsMouseClicks (false, false);

    // The layout listeners never send a first update: opening an editor
    // changes nothing.
    const auto attach = [this] (const char* id, std::function<void (float)> callback) {
        std::unique_ptr<juce::ParameterAttachment> attachment;

        // An unknown id leaves the attachment null, and that parameter is simply not followed.
        if (auto* parameter = processor.apvts.getParameter (id))
            attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (callback), nullptr);

        return attachment;
    };

    // The attachments are declared after the panels and so destroyed before them, which keeps a
    // late callback from reaching a panel that is gone.
    eraAttachment = attach (ids::era, [this] (float) { eraChanged(); });
    era2Attachment = attach (ids::era2, [this] (float) { eraChanged(); });
    dualUnitAttachment = attach (ids::dualUnit, [this] (float v) { dualUnitChanged (v); });
    unitLinkAttachment = attach (ids::unitLink, [this] (float v) { unitLinkChanged (v); });
    stereoEditAttachment = attach (ids::stereoEdit, [this] (float v) { stereoEditChanged (v); });

    addAndMakeVisible (toolbar);
    addAndMakeVisible (toolbarGrain);

    unit1 = makeFaceplate (1, true, roundedValue (ids::stereoEdit));
    rack.addAndMakeVisible (*unit1);
    rack.addAndMakeVisible (strip);
    rack.addChildComponent (advanced);
    rack.addAndMakeVisible (rackGrain);

    rack.onPaint = [this] (juce::Graphics& g) {
        // The gap between two faceplates reads as a shadowed rail.
        if (unit2 == nullptr)
            return;

        juce::ColourGradient shade (juce::Colours::black, 0.0f, static_cast<float> (faceplateHeight),
                                    juce::Colours::black, 0.0f, static_cast<float> (unit2Top), false);
        shade.addColour (0.4, juce::Colour (0xff16181a));
        g.setGradientFill (shade);
        g.fillRect (0, faceplateHeight, contentWidth, unit2Top - faceplateHeight);
    };

    // The rack is a member, so the viewport must not take ownership and delete it.
    viewport.setViewedComponent (&rack, false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (8);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4a4f53));
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff111314));

    // Later children lie above earlier ones: the overlay covers the viewport, the click catcher
    // covers both, and the browser and the bubble come above the catcher.
    addAndMakeVisible (viewport);
    addAndMakeVisible (midiOverlay);
    // The overlay lies outside the viewport and does not scroll with the rack, so it has to be
    // redrawn when the controls beneath it move.
    viewport.onVisibleAreaChanged = [this] { midiOverlay.repaint(); };

    addChildComponent (dismisser);
    addChildComponent (browser);
    addChildComponent (bubble);

    dismisser.onDismiss = [this] { closeBrowser(); };
    // The catcher is hidden here rather than in closeBrowser, so it follows the browser's own
    // close callback and does not depend on who asked for the close.
    browser.onClose = [this] {
        dismisser.setVisible (false);
        toolbar.repaint();
    };

    browser.showNotice = [this] (const juce::String& text, juce::Component* host) { toolbar.notice (text, host); };

    toolbar.overlayParent = this;
    toolbar.menuLook = &menuLook;
    toolbar.onPresetFieldClicked = [this] (juce::Rectangle<int> field) { togglePresetBrowser (field); };

    // Listening to nested children as well brings presses on controls deep in the rack to
    // mouseDown and mouseUp here.
    addMouseListener (this, true);

    // Set before createUnit2, which copies this mode into the new faceplate.
    dualMode = roundedValue (ids::dualUnit);

    if (dualMode != indexOf (DualUnit::off))
        createUnit2 (unitLinkOn());

    layoutRack();
}

TorvaEditor::Content::~Content()
{
    removeMouseListener (this);
}

// Read from the parameter itself: inside a parameter callback the state's
// raw values may not have caught up with the change yet.
float TorvaEditor::Content::plainValue (const char* parameterId) const
{
    if (auto* parameter = processor.apvts.getParameter (parameterId))
        return parameter->convertFrom0to1 (parameter->getValue());

    return 0.0f;
}

int TorvaEditor::Content::roundedValue (const char* parameterId) const
{
    return juce::roundToInt (plainValue (parameterId));
}

bool TorvaEditor::Content::unitLinkOn() const
{
    return plainValue (ids::unitLink) > 0.5f;
}

void TorvaEditor::Content::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (groundColour));
}

void TorvaEditor::Content::resized()
{
    midiOverlay.setBounds (getLocalBounds());
    toolbar.setBounds (0, 0, contentWidth, toolbarHeight);
    toolbarGrain.setBounds (toolbar.getBounds());
    viewport.setBounds (0, toolbarHeight, contentWidth, juce::jmax (0, getHeight() - toolbarHeight));
    // The rack keeps its own position because the viewport stores the scroll offset there; setting
    // it to 0 would jump to the top on a resize.
    rack.setBounds (rack.getX(), rack.getY(), contentWidth, rack.getHeight());
}

int TorvaEditor::Content::rackHeight() const noexcept
{
    // With the drawer closed one unit gives 293 + 73 = 366 and two give 298 + 293 + 73 = 664. The
    // open drawer adds 194, for 560 and 858.
    const auto stripTop = unit2 != nullptr ? unit2Top + faceplateHeight : faceplateHeight;
    return stripTop + stripHeight + (drawerOpen ? drawerHeight : 0);
}

void TorvaEditor::Content::layoutRack()
{
    unit1->setTopLeftPosition (0, 0);

    auto stripTop = faceplateHeight;

    if (unit2 != nullptr)
    {
        unit2->setTopLeftPosition (0, unit2Top);
        stripTop = unit2Top + faceplateHeight;
    }

    strip.setBounds (0, stripTop, contentWidth, stripHeight);
    // The drawer is placed even while closed; the rack's height then ends just above it.
    advanced.setBounds (0, stripTop + stripHeight, contentWidth, drawerHeight);

    rack.setBounds (rack.getX(), rack.getY(), contentWidth, rackHeight());
    rackGrain.setBounds (0, 0, rack.getWidth(), rack.getHeight());

    // A height the editor capped to the display stays; the rack scrolls.
    const auto full = rackHeight() + toolbarHeight;
    // Shrinking takes effect at once, but growth does not: when a second unit takes the rack from
    // 366 to 664, the content keeps its height and scrolls until it is resized from outside.
    // Before the first layout the height is 0, and the full height is taken.
    const auto height = (getHeight() > 0 && getHeight() < full) ? getHeight() : full;
    setBounds (getX(), getY(), contentWidth, height);
}

void TorvaEditor::Content::setOpen (bool open)
{
    // Worked out before the flag is stored, so that opening an open drawer again does not scroll
    // the view.
    const auto opening = open && ! drawerOpen;

    drawerOpen = open;
    advanced.setVisible (open);
    strip.drawerOpen = open;
    strip.advancedKey.setToggleState (open, juce::dontSendNotification);

    const auto keyText = juce::String::fromUTF8 (open ? "ADVANCED \xe2\x96\xb4" : "ADVANCED \xe2\x96\xbe");

    if (strip.advancedKey.getButtonText() != keyText)
        strip.advancedKey.setButtonText (keyText); // repaints only on a change

    layoutRack();

    if (opening)
        revealLater (advanced.getY(), advanced.getBottom());
}

void TorvaEditor::Content::revealLater (int top, int bottom)
{
    juce::Component::SafePointer<Content> self (this);

    juce::MessageManager::callAsync ([self, top, bottom] {
        if (self == nullptr)
            return;

        // The view is measured inside the deferred call, so a resize made since the request is
        // taken into account.
        const auto view = self->viewport.getViewArea();
        auto newTop = view.getY();

        // This step only moves the view down. With a view of 0 to 400 and a drawer at 366 to 560,
        // the new top is 160. In a view 150 high the first term would be 410, so the drawer's top
        // at 366 is used instead.
        if (bottom > view.getBottom())
            newTop = juce::jmin (bottom - view.getHeight(), top);

        // The key just pressed (SER, say, whose strip the new unit pushes
        // down) must not leave the view under the pointer; nor, where the
        // view holds it, the panel it sits on: a strip cut at the window's
        // edge reads as a window that runs off the display.
        if (auto* pressed = self->pressedInRack.getComponent(); pressed != nullptr && pressed->isVisible())
        {
            auto area = self->rack.getLocalArea (pressed, pressed->getLocalBounds());
            auto* panel = pressed;

            // Climbs to the direct child of the rack, whose bounds are already in rack
            // coordinates.
            while (panel->getParentComponent() != &self->rack)
                panel = panel->getParentComponent();

            if (panel->getHeight() <= view.getHeight())
                area = panel->getBounds();

            // The limits keep the pressed area wholly in view. When unit 2 at 298 to 591 is
            // revealed in a view of 0 to 400, the step above gives 191; the pressed strip, now at
            // 591 to 664, raises this to 264, so that both end up visible. An area at least as
            // tall as the view shows its top.
            if (area.getHeight() >= view.getHeight())
                newTop = area.getY();
            else
                newTop = juce::jlimit (area.getBottom() - view.getHeight(), area.getY(), newTop);
        }

        self->viewport.setViewPosition (0, juce::jmax (0, newTop));
    });
}

void TorvaEditor::Content::showRackRows (int top, int bottom)
{
    const auto view = viewport.getViewArea();
    auto newTop = view.getY();

    // Unlike revealLater, this also scrolls up, and it ignores a pressed control. Rows already in
    // view leave the position as it is.
    if (top < view.getY())
        newTop = top;
    else if (bottom > view.getBottom())
        newTop = juce::jmin (bottom - view.getHeight(), top);

    viewport.setViewPosition (0, juce::jmax (0, newTop));
}

void TorvaEditor::Content::mouseUp (const juce::MouseEvent&)
{
    juce::Component::SafePointer<Content> self (this);
    const auto press = pressCount;

    // Queued behind a reveal that the release has already posted, so that reveal still finds the
    // pressed control. A changed count means a newer press owns the note, which then stays.
    juce::MessageManager::callAsync ([self, press] {
        if (self != nullptr && self->pressCount == press)
            self->pressedInRack = nullptr;
    });
}

std::unique_ptr<torva::ui::Faceplate> TorvaEditor::Content::makeFaceplate (int unit, bool linked, int stereoEdit)
{
    return std::make_unique<torva::ui::Faceplate> (processor, bubble, unit, linked, stereoEdit);
}

void TorvaEditor::Content::replaceFaceplate (std::unique_ptr<torva::ui::Faceplate>& slot,
                                            std::unique_ptr<torva::ui::Faceplate> fresh)
{
    // The old plate goes only after the new one took its place, so the rack
    // is never without the unit for a moment.
    auto old = std::move (slot);
    // The new faceplate must not be null, as it is dereferenced below. The old one lives until the
    // function returns, after it has left the rack.
    slot = std::move (fresh);

    if (old != nullptr)
        rack.removeChildComponent (old.get());

    rack.addAndMakeVisible (*slot);
    // Adding a child puts it on top, so the grain has to be raised again to cover the new
    // faceplate.
    rackGrain.toFront (false);
}

void TorvaEditor::Content::createUnit2 (bool linked)
{
    auto fresh = makeFaceplate (2, linked, roundedValue (ids::stereoEdit));

    if (fresh->dualMode != dualMode)
    {
        fresh->dualMode = dualMode;
        fresh->cachedEra = -1;
        fresh->repaint();
    }

    replaceFaceplate (unit2, std::move (fresh));
}

void TorvaEditor::Content::eraChanged()
{
    strip.repaint();
    advanced.repaint();
    // The pictures are pruned by the eras read from the parameters, which already hold the new
    // value at this point.
    pruneImages();
}

void TorvaEditor::Content::dualUnitChanged (float newValue)
{
    const auto mode = juce::roundToInt (newValue);
    auto created = false;

    if (mode != indexOf (DualUnit::off))
    {
        dualMode = mode;

        if (unit2 == nullptr)
        {
            createUnit2 (unitLinkOn());
            created = true;
        }
    }
    else
    {
        dualMode = indexOf (DualUnit::off);

        if (unit2 != nullptr)
        {
            // Detached from the rack before it is destroyed; from here on, an empty slot is what
            // tells layoutRack and rackHeight that there is one unit.
            rack.removeChildComponent (unit2.get());
            unit2.reset();
        }
    }

    // Applies to a faceplate that stayed through a change between two active modes. One just
    // created carries the mode already and is skipped.
    if (unit2 != nullptr && unit2->dualMode != mode)
    {
        unit2->dualMode = mode;
        unit2->cachedEra = -1;
        unit2->repaint();
    }

    strip.repaint();
    advanced.repaint();
    pruneImages();
    // A new faceplate sits at the rack's origin until this call, so the reveal below must come
    // after it to read the right rows.
    layoutRack();

    // A host may automate the dual unit many times a second: the window
    // follows outside the parameter change, and only once the changes settle.
    editor.requestSizeUpdate();

    // Only the step from off to an active mode scrolls; changing between active modes leaves the
    // view alone.
    if (created && unit2 != nullptr)
        revealLater (unit2->getY(), unit2->getBottom());
}

void TorvaEditor::Content::unitLinkChanged (float newValue)
{
    if (unit2 == nullptr)
        return;

    // The link state is passed in when a faceplate is built, so a change needs a new one. The
    // layout afterwards moves it down to its place at 298.
    rack.removeChildComponent (unit2.get());
    unit2.reset();
    createUnit2 (newValue > 0.5f);
    layoutRack();
}

void TorvaEditor::Content::stereoEditChanged (float newValue)
{
    const auto side = juce::roundToInt (newValue);

    // A single side must split the settings at once, not on the processor's
    // next timer tick, so that the first turn of a knob lands on that side.
    if (side != indexOf (torva::choices::StereoEdit::both))
        processor.updateStereoSplit();

    // Faceplates are bound for life to the ids of their side: a side change
    // builds new ones instead of rebinding controls.
    if (unit2 != nullptr && unit2->stereoEdit != side)
    {
        rack.removeChildComponent (unit2.get());
        unit2.reset();
        createUnit2 (unitLinkOn());
        layoutRack();
    }

    if (unit1 == nullptr || unit1->stereoEdit != side)
    {
        // Unit 1 is swapped without leaving its slot empty, because layoutRack uses it without a
        // null test.
        replaceFaceplate (unit1, makeFaceplate (1, true, side));
        layoutRack();
    }
}

void TorvaEditor::Content::pruneImages()
{
    const auto era1 = roundedValue (ids::era);
    const auto era2 = unit2 != nullptr ? roundedValue (ids::era2) : era1;
    // The bar ends the era number, so that era 1 does not also keep keys starting with "e12|".
    // With eras 1 and 3 shown, keys starting "e2|" are dropped; "grain" has another first letter
    // and stays.
    const auto keep1 = "e" + juce::String (era1) + "|";
    const auto keep2 = "e" + juce::String (era2) + "|";

    auto& cache = torva::ui::realism::imageCache();

    for (auto it = cache.begin(); it != cache.end();)
    {
        const auto& key = it->first;

        if (key.startsWith ("e") && ! key.startsWith (keep1) && ! key.startsWith (keep2))
            it = cache.erase (it);
        else
            ++it;
    }
}

void TorvaEditor::Content::closeBrowser()
{
    browser.close();
}

void TorvaEditor::Content::togglePresetBrowser (juce::Rectangle<int> presetField)
{
    if (browser.isVisible())
    {
        closeBrowser();
        return;
    }

    // The catcher is sized here because resized() does not do it. It is raised first and the
    // browser second, or it would cover the browser and take its clicks.
    dismisser.setBounds (getLocalBounds());
    dismisser.setVisible (true);
    dismisser.toFront (false);
    browser.toFront (false);
    browser.openBelow (presetField);
}

namespace
{
/** The rows a guide area needs in view: the area with its spotlight and glow. */
juce::Rectangle<float> guideRoom (int step, juce::Rectangle<float> target)
{
    return QuickGuide::holeAround (step, target).getBounds().expanded (QuickGuide::glowReach).getUnion (target);
}
} // namespace

juce::Rectangle<float> TorvaEditor::Content::aimGuide (int step)
{
    const auto index = static_cast<size_t> (juce::jlimit (1, 3, step) - 1);
    // The targets come in content coordinates, while scrolling works in rack rows, hence the
    // conversion.
    const auto room = rack.getLocalArea (this, guideRoom (step, QuickGuide::targetsOf (*this, *unit1)[index]));
    // Rounded outwards so that no fraction of a row is cut off: 100.4 to 180.2 becomes 100 to 181.
    showRackRows (static_cast<int> (std::floor (room.getY())), static_cast<int> (std::ceil (room.getBottom())));

    // Measured again because the scroll has moved the controls. Cutting to the viewport keeps the
    // area off the toolbar when the control does not fit in the view.
    return QuickGuide::targetsOf (*this, *unit1)[index].getIntersection (viewport.getBounds().toFloat());
}

void TorvaEditor::Content::showGuide()
{
    ++guideCount;

    // All three steps in view at once where they fit, so that the tour
    // normally runs without scrolling between its steps.
    const auto targets = QuickGuide::targetsOf (*this, *unit1);
    auto room = guideRoom (1, targets[0]);

    for (int step = 2; step <= 3; ++step)
        room = room.getUnion (guideRoom (step, targets[static_cast<size_t> (step - 1)]));

    const auto rows = rack.getLocalArea (this, room);
    showRackRows (static_cast<int> (std::floor (rows.getY())), static_cast<int> (std::ceil (rows.getBottom())));

    // Taken after the common scroll. Aiming the first step may scroll once more when the three
    // areas do not fit together; the callback below aims a step afresh when it is asked for one.
    auto shown = QuickGuide::targetsOf (*this, *unit1);
    shown[0] = aimGuide (1);

    juce::Component::SafePointer<Content> self (this);
    QuickGuide::show (*this, shown, [self] (int step) {
        // An empty rectangle is the answer once the content has been deleted.
        return self != nullptr ? self->aimGuide (step) : juce::Rectangle<float>();
    });
}
