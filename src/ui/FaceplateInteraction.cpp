/*
 * Turns clicks on the serial tag into a popup menu of units, passes ratio key releases on to the
 * stereo mirroring, and eases the panel lamp towards the output level. A pick in the menu runs a
 * stored action that ends in chooseUnit, which writes the serial parameter and then refreshes the
 * printed tag. The lamp has its own path: each timer tick reads the processor's atomics and
 * repaints only on a visible change.
 */
#include "ui/Faceplate.h"

#include "model/ParameterIds.h"
#include "model/ParameterWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/PopupClick.h"

#include <algorithm>
#include <cmath>

namespace torva::ui
{
namespace
{
    // The bytes above 0x7f in these labels need explicit UTF-8 decoding, because juce::String's
    // plain char constructor expects ASCII.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    const juce::String dot = utf8 ("\xc2\xb7");

    /** Right button or Ctrl: the content's control menu takes such a click. */
    bool controlMenuClick (const juce::ModifierKeys& mods)
    {
        return mods.isRightButtonDown() || mods.isCtrlDown();
    }

    const juce::Rectangle<int> lampArea { 788, 5, 74, 74 };
} // namespace

//==============================================================================
void Faceplate::mouseDown (const juce::MouseEvent& e)
{
    if (unit != 1 || controlMenuClick (e.mods))
        return;

    // The faceplate also hears its ratio keys' presses; all positions are
    // judged in the faceplate's own coordinates.
    const auto at = e.getEventRelativeTo (this).position;

    if (at.x >= static_cast<float> (tagLeft) && at.x < static_cast<float> (tagRight)
        && at.y >= static_cast<float> (tagTop) && at.y < static_cast<float> (tagBottom))
        showUnitMenu();
}

// JUCE runs a component's own mouseUp before its listeners, so the key has already handled the
// click when the mirroring starts.
void Faceplate::mouseUp (const juce::MouseEvent& e)
{
    for (auto& key : ratioKeys)
    {
        if (key == nullptr || e.eventComponent != key.get() || isPopupClick (e.mods))
            continue;

        const auto at = e.getEventRelativeTo (key.get()).position;

        // A press dragged off the key and released elsewhere changed nothing.
        if (at.x >= 0.0f && at.y >= 0.0f && at.x < static_cast<float> (key->getWidth())
            && at.y < static_cast<float> (key->getHeight()))
            mirrorRatioKeys();
    }
}

//==============================================================================
juce::PopupMenu Faceplate::buildUnitMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (utf8 ("UNIT \xc2\xb7 TOLERANCE"));

    const auto addRow = [this, &menu] (const juce::String& text, bool ticked, const juce::String& tip,
                                       std::function<void (Faceplate&)> choose) {
        juce::PopupMenu::Item item (text);
        item.setTicked (ticked).setEnabled (true);

        // The menu outlives a click: the faceplate may be rebuilt (another
        // stereo side) while it is open.
        item.setAction ([safe = juce::Component::SafePointer<Faceplate> (this), choose] {
            if (safe != nullptr)
                choose (*safe);
        });

        // The row is built from the item, so this comes after the tick and the action are set.
        item.customComponent = new TipRow (item, tip);
        menu.addItem (std::move (item));
    };

    for (const auto& named : serials::namedUnits)
    {
        // Held as a plain int so that the action, which runs after this loop has ended, captures a
        // value and not a reference.
        const auto serial = named.serial;
        addRow (juce::String::formatted ("#%04d ", serial) + dot + " " + named.name, serial == shownSerial,
                juce::String (named.tag) + " " + dot + " " + named.description,
                [serial] (Faceplate& f) { f.chooseUnit (serial); });
    }

    menu.addSeparator();
    addRow (utf8 ("RANDOM UNIT\xe2\x80\xa6"), false,
            utf8 ("RANDOM UNIT \xc2\xb7 pick a new unit with its own small part differences"), [] (Faceplate& f) {
                f.chooseUnit (randomSerial ([] (int limit) { return juce::Random::getSystemRandom().nextInt (limit); }));
            });

    return menu;
}

void Faceplate::showUnitMenu()
{
    // Kept as a member because setLookAndFeel takes no ownership and the menu stays open after
    // this function returns.
    if (menuLook == nullptr)
        menuLook = std::make_unique<A1MenuLookAndFeel>();

    auto menu = buildUnitMenu();
    menu.setLookAndFeel (menuLook.get());

    const auto options = juce::PopupMenu::Options()
                             .withParentComponent (getTopLevelComponent())
                             .withTargetScreenArea (localAreaToGlobal (
                                 juce::Rectangle<int> (tagLeft, tagTop, tagRight - tagLeft, 150)));

    if (presentMenu)
        presentMenu (std::move (menu), options);
    else
        menu.showMenuAsync (options);
}

int Faceplate::randomSerial (const std::function<int (int)>& below)
{
    int serial = 0;

    // Draws of 0 to 9997 become 2 to 9999. A reserved serial is drawn again, so a source that kept
    // returning one would never let the loop end.
    do
        serial = 2 + below (9998);
    while (serials::isNamedOrWornSerial (serial));

    return serial;
}

void Faceplate::chooseUnit (int serial)
{
    // Set before the parameter write, so code reacting to the new serial already finds the flag
    // up.
    processor.unitChosen.store (true);

    if (auto* param = processor.apvts.getParameter (ids::unitSerial))
        model::writePlainAsGesture (*param, static_cast<float> (serial));

    refreshSerial();
}

//==============================================================================
void Faceplate::timerCallback()
{
    updateLamp();
}

void Faceplate::updateLamp()
{
    const auto on = panelToggle.getToggleState() && ! processor.hostBypassed.load();
    const auto level = processor.outputLevel.load();

    // -36 dBFS and below leaves the lamp dark, -6 dBFS lights it fully.
    const auto db = level > 0.0f ? std::max (20.0f * std::log10 (level), -100.0f) + 36.0f : -64.0f;
    // At level 0.1, -20 dB gives 16 / 30, a target of about 0.53. Silence gives -64, which clamps
    // to 0.
    const auto target = on ? juce::jlimit (0.0f, 1.0f, db / 30.0f) : 0.0f;
    const auto glow = lampGlow + (target - lampGlow) * 0.12f;

    // A skipped step leaves lampGlow as it was, so small steps don't add up: the glow rests once
    // it is within about 0.033 (0.004 / 0.12) of the target. A switch change is always stored.
    if (std::abs (glow - lampGlow) > 0.004f || on != lampLit)
    {
        lampGlow = glow;
        lampLit = on;
        repaint (lampArea.getIntersection (getLocalBounds()));
    }
}
} // namespace torva::ui
