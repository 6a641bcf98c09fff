/*
 * Shows a card over the editor on which a preset's category, tags, description and, if allowed,
 * name are edited, and hands the result to a callback. The show function builds and fills the
 * plate; after that, mouse, key and text box events change the tags, the category index and the
 * tag entry state. The chip layout is worked out afresh from these for placing, hit testing and
 * painting, so a change to the tags or the entry state must be followed by resized and repaint.
 * Saving gathers the values and closes the card only if the callback returns true.
 */
#include "editor/PresetMetaPlate.h"

#include "editor/PlateCard.h"
#include "model/FactoryPresets.h"
#include "model/PresetCategories.h"
#include "model/UserPresets.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::ui
{
namespace
{
constexpr float cardWidth = 480.0f;
constexpr float cardHeight = 296.0f;
// Limits what can be typed into the tag entry at one time, by way of its input restrictions.
constexpr int maxTagLength = 32;

const juce::Colour label { 0xffa3aaa8 };
const juce::Colour boxText { 0xfff1f3ef };
const juce::Colour chipText { 0xffd5d8d3 };

juce::Font chipFont() { return font (FontStyle::condensedSemiBold, 11.0f, 0.12f); }

// True for a plain key press. Tab, Escape and Return act on the plate only in this form, so
// combinations such as Shift+Return do not save.
bool noModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
}
} // namespace

//==============================================================================
const juce::StringArray& PresetMetaPlate::storedCategories()
{
    static const auto names = torva::presets::storedCategoryNames();
    return names;
}

// The names the user sees, in the same order as the stored ones: one category index picks from
// both lists, so an entry moved in one must move in the other.
const juce::StringArray& PresetMetaPlate::menuCategories()
{
    static const auto names = torva::presets::shownCategoryNames();
    return names;
}

PresetMetaPlate::Box::~Box() = default;

// The frame that lights up with the focus is painted by the plate around the box and not by the
// box itself, so a focus change has to repaint the parent.
void PresetMetaPlate::Box::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    if (auto* plate = getParentComponent())
        plate->repaint();
}

void PresetMetaPlate::Box::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    if (auto* plate = getParentComponent())
        plate->repaint();
}

//==============================================================================
PresetMetaPlate* PresetMetaPlate::show (juce::Component& host, const juce::String& plateTitle, bool editableName,
                                        const Values& initial, std::function<bool (const Values&)> callback)
{
    auto* plate = new PresetMetaPlate (torva::editor::plate::messageBackdrop (host), plateTitle, editableName,
                                       std::move (callback));

    torva::editor::plate::styleField (plate->nameBox, font (FontStyle::condensedBold, 15.0f, 0.02f),
                                      editableName ? boxText : boxText.withAlpha (static_cast<juce::uint8> (0x8c)));
    // Filled without a change message, so that putting in the initial values does not count as
    // typing.
    plate->nameBox.setText (initial.name, false);
    plate->nameBox.setReadOnly (! editableName);
    // A read-only name shows no caret, which together with the dimmed text tells the user that it
    // cannot be edited here.
    plate->nameBox.setCaretVisible (editableName);

    torva::editor::plate::styleField (plate->descriptionBox, font (FontStyle::regular, 13.0f, 0.0f), chipText);
    plate->descriptionBox.setText (initial.description, false);
    plate->descriptionBox.setTextToShowWhenEmpty ("One line, optional",
                                                  label.withAlpha (static_cast<juce::uint8> (0x99)));

    torva::editor::plate::styleField (plate->tagEntry, chipFont(), chipText);
    plate->tagEntry.setIndents (6, 0);
    plate->tagEntry.setTextToShowWhenEmpty ("tag", label.withAlpha (static_cast<juce::uint8> (0x99)));
    plate->tagEntry.setInputRestrictions (maxTagLength);

    // Added as hidden children. The name and description are made visible below, while the tag
    // entry stays hidden until openTagEntry shows it.
    for (auto* box : { &plate->nameBox, &plate->descriptionBox, &plate->tagEntry })
    {
        box->addListener (plate);
        plate->addChildComponent (box);
    }

    plate->nameBox.setVisible (true);
    plate->descriptionBox.setVisible (true);

    // Joined and parsed again so that tags from the preset pass through the same rules as tags
    // typed on the card.
    plate->tags = torva::presets::parseTags (initial.tags.joinIntoString (","));
    // A category that is not in the list gives -1, which becomes 0, so the card then starts on the
    // first category.
    plate->categoryIndex = juce::jmax (0, storedCategories().indexOf (initial.category));

    if (editableName)
        plate->nameBox.selectAll();

    // Comes last, when the fields, tags and category are in place, so the plate is never shown
    // half filled.
    plate->showOver (host);
    return plate;
}

PresetMetaPlate::PresetMetaPlate (juce::Image blurredBackdrop, const juce::String& plateTitle, bool editableName,
                                  std::function<bool (const Values&)> callback)
    : OverlayPlate (std::move (blurredBackdrop)),
      title (plateTitle),
      nameEditable (editableName),
      onSave (std::move (callback)),
      menuLook (std::make_unique<A1MenuLookAndFeel>())
{
    // A click on the plate must not take the focus from the tag entry first:
    // the entry would commit its text and close before the click on its
    // completion hint is seen.
    setMouseClickGrabsKeyboardFocus (false);
}

// The boxes are members and are destroyed after this body has run. Taking the listener off first
// keeps them from calling into a plate that is already being torn down.
PresetMetaPlate::~PresetMetaPlate()
{
    nameBox.removeListener (this);
    descriptionBox.removeListener (this);
    tagEntry.removeListener (this);
}

//==============================================================================
juce::Component& PresetMetaPlate::focusTarget()
{
    // A read-only name has no use for the focus, so the description gets it instead.
    return nameEditable ? static_cast<juce::Component&> (nameBox) : descriptionBox;
}

// The card's place in the plate, centred. The frames, buttons and chips are measured from it, so
// they move along with it. 240 and 148 are half the card's width and height: a plate 961 wide
// gives 240.5, which becomes 241.
juce::Rectangle<float> PresetMetaPlate::card() const
{
    // Halves round away from zero, so odd sizes centre the same way everywhere.
    const auto x = static_cast<float> (std::lround (static_cast<double> (getWidth()) / 2.0 - 240.0));
    const auto y = static_cast<float> (std::lround (static_cast<double> (getHeight()) / 2.0 - 148.0));
    return { x, y, cardWidth, cardHeight };
}

// The painted frame. The text box set in resized lies one pixel inside it on each side, so the two
// have to be changed together.
juce::Rectangle<float> PresetMetaPlate::nameFrame() const
{
    const auto c = card();
    return { c.getX() + 34.0f, c.getY() + 81.0f, 250.0f, 30.0f };
}

juce::Rectangle<float> PresetMetaPlate::categoryField() const
{
    const auto c = card();
    return { c.getX() + 298.0f, c.getY() + 81.0f, 148.0f, 30.0f };
}

juce::Rectangle<float> PresetMetaPlate::tagFrame() const
{
    const auto c = card();
    return { c.getX() + 34.0f, c.getY() + 139.0f, torva::editor::plate::messageBodyWidth, 30.0f };
}

juce::Rectangle<float> PresetMetaPlate::descriptionFrame() const
{
    const auto c = card();
    return { c.getX() + 34.0f, c.getY() + 197.0f, torva::editor::plate::messageBodyWidth, 30.0f };
}

// Sits 34 px from the card's right edge and 22 px from its bottom. Its width follows the label,
// and the cancel button is placed from its left edge.
juce::Rectangle<float> PresetMetaPlate::saveButton() const
{
    const auto c = card();
    const auto width = torva::editor::plate::cardButtonWidth ("SAVE");
    return { c.getRight() - 34.0f - width, c.getBottom() - 22.0f - 26.0f, width, 26.0f };
}

juce::Rectangle<float> PresetMetaPlate::cancelButton() const
{
    const auto save = saveButton();
    const auto width = torva::editor::plate::cardButtonWidth ("CANCEL");
    return { save.getX() - 8.0f - width, save.getY(), width, save.getHeight() };
}

// Lays out the tag row from left to right: the tags that fit, an overflow chip if some do not, and
// last the add chip or entry box. Callers rely on that order: the first shown rectangles match the
// tags by index, and the last one is always the entry.
std::vector<juce::Rectangle<float>> PresetMetaPlate::chipRects (int& shown) const
{
    const auto f = chipFont();
    const auto c = card();
    // The open entry box has a fixed width, while the closed chip is as wide as its label plus 8
    // px on either side. Opening the entry can therefore push tags into the overflow.
    const auto addWidth = tagEditing ? 120.0f : std::ceil (f.getStringWidthFloat ("+ ADD TAG")) + 16.0f;
    auto x = c.getX() + 39.0f;
    const auto y = c.getY() + 144.0f;
    const auto limit = c.getX() + 441.0f;

    std::vector<juce::Rectangle<float>> rects;
    shown = 0;

    for (int i = 0; i < tags.size(); ++i)
    {
        // The text starts 8 px in, and the remaining 18 px at the right hold the cross.
        const auto w = std::ceil (f.getStringWidthFloat (tags[i].toUpperCase())) + 26.0f;
        // Room for the entry box, and for the overflow chip unless this is the last tag.
        const auto reserve = (i == tags.size() - 1) ? 0.0f : 40.0f;

        // With the card at 0, the entry open and three tags of width 100, the first two end at 305
        // and 411 with their reserve and fit. The third would need 251 + 106 + 120 = 477, over
        // 441, so two are shown.
        if (x + w + 6.0f + addWidth + reserve > limit)
            break;

        rects.emplace_back (x, y, w, 20.0f);
        x += w + 6.0f;
        ++shown;
    }

    if (shown < tags.size())
    {
        rects.emplace_back (x, y, 34.0f, 20.0f);
        // The chip's 34 px and a gap of 6, the same 40 that the loop kept free. In the example
        // above the overflow chip starts at 251 and the entry box runs from 291 to 411.
        x += 40.0f;
    }

    rects.emplace_back (x, y, addWidth, 20.0f);
    return rects;
}

// Also called by hand after each change to the tags or the entry state, because the entry box sits
// behind the chips and moves with them.
void PresetMetaPlate::resized()
{
    const auto c = card();
    nameBox.setBounds (juce::Rectangle<float> (c.getX() + 35.0f, c.getY() + 82.0f, 248.0f, 28.0f).toNearestInt());
    descriptionBox.setBounds (
        juce::Rectangle<float> (c.getX() + 35.0f, c.getY() + 198.0f, 410.0f, 28.0f).toNearestInt());

    int shown = 0;
    tagEntry.setBounds (chipRects (shown).back().toNearestInt());
}

//==============================================================================
juce::String PresetMetaPlate::tagSuggestion() const
{
    const auto typed = tagEntry.getText().trim().toLowerCase();

    if (typed.isEmpty())
        return {};

    juce::StringArray known;

    for (const auto& preset : torva::presets::factory())
        for (const auto& tag : preset.tags)
            known.addIfNotAlreadyThere (tag);

    // Sorting makes the choice steady: of several tags with the same beginning, the alphabetically
    // first is offered, whatever the order of the presets.
    known.sort (false);

    for (const auto& tag : known)
        if (tag.startsWith (typed) && tag != typed && ! tags.contains (tag))
            return tag;

    return {};
}

// Takes one tag or several in one text. Duplicates are skipped, so the tags stay unique and a
// chip's index stands for one tag.
void PresetMetaPlate::addTagsFrom (const juce::String& text)
{
    for (const auto& tag : torva::presets::parseTags (text))
    {
        if (tags.contains (tag))
            continue;

        tags.add (tag);
        resized();
        repaint();
    }
}

// Turns the typed text into chips and empties the box. The entry stays open, so the next tag can
// be typed straight away.
void PresetMetaPlate::commitTagEntry()
{
    addTagsFrom (tagEntry.getText());
    tagEntry.clear();
    resized();
    repaint();
}

void PresetMetaPlate::openTagEntry()
{
    // Set before the layout, which gives the entry its full 120 px only in this state. The box is
    // then shown before it takes the focus, as a hidden component cannot get it.
    tagEditing = true;
    resized();
    tagEntry.setVisible (true);
    tagEntry.grabKeyboardFocus();
    repaint();
}

// Collects the values and offers them to the callback. It can be reached from the button, the
// plate's keys and the text boxes, so a plate that is already closing ignores it.
void PresetMetaPlate::save()
{
    if (isClosing())
        return;

    Values values;
    values.name = nameBox.getText().trim();
    values.category = storedCategories()[juce::jlimit (0, 9, categoryIndex)];
    values.tags = tags;

    // Text still in the tag entry counts as well, without having to be confirmed first. It is
    // added to the copy only, so a save that is turned down leaves the chips and the entry as they
    // were.
    for (const auto& tag : torva::presets::parseTags (tagEntry.getText().trim()))
        values.tags.addIfNotAlreadyThere (tag);

    values.description = descriptionBox.getText().trim();

    // Only an editable name has to be filled in. Spaces alone are trimmed to nothing, and the
    // focus goes to the box that needs attention.
    if (nameEditable && values.name.isEmpty())
    {
        nameBox.grabKeyboardFocus();
        return;
    }

    // The caller's callback may delete the parent, and with it this plate.
    // A save that failed, or waits for a confirmation, keeps the card open
    // with everything the user typed.
    juce::Component::SafePointer<PresetMetaPlate> self (this);
    // Without a callback the save counts as done, and the card simply closes.
    const auto done = onSave == nullptr || onSave (values);

    if (self != nullptr && done)
        close();
}

//==============================================================================
void PresetMetaPlate::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    int shown = 0;
    const auto rects = chipRects (shown);
    auto next = 0;

    if (saveButton().contains (p))
        next = 1;
    else if (cancelButton().contains (p))
        next = 2;
    else if (categoryField().contains (p))
        next = 4;
    else if (! tagEditing && rects.back().contains (p))
        next = 3;
    else
        for (int i = 0; i < shown; ++i)
            if (rects[static_cast<size_t> (i)].contains (p))
            {
                next = 10 + i;
                break;
            }

    // Repaints only when the target changes, not on each movement of the mouse.
    if (next != hover)
    {
        hover = next;
        repaint();
    }
}

// The targets are tried in turn, and the chips before the entry, so a click on a chip removes its
// tag even though the chip lies inside the tag frame.
void PresetMetaPlate::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (saveButton().contains (p))
    {
        save();
        return;
    }

    if (cancelButton().contains (p))
    {
        close();
        return;
    }

    if (categoryField().contains (p))
    {
        showCategoryMenu();
        return;
    }

    int shown = 0;
    const auto rects = chipRects (shown);

    for (int i = 0; i < shown; ++i)
    {
        if (rects[static_cast<size_t> (i)].contains (p))
        {
            tags.remove (i);
            // The chips behind the removed one move up, so the old number could light up a
            // different tag until the mouse moves again.
            hover = 0;
            resized();
            repaint();
            return;
        }
    }

    const auto entry = rects.back();

    if (tagEditing)
    {
        // The completion hint is painted to the right of the entry. The whole stretch beyond the
        // entry at its height accepts it, so the exact width of the hint does not matter.
        if (p.x > entry.getRight() && p.y >= entry.getY() && p.y <= entry.getBottom())
        {
            const auto suggestion = tagSuggestion();

            if (suggestion.isNotEmpty())
            {
                tagEntry.setText (suggestion, false);
                commitTagEntry();
            }
        }

        return;
    }

    // A click anywhere in the tag frame that did not hit a shown tag opens the entry, the overflow
    // chip included.
    if (entry.contains (p) || tagFrame().contains (p))
        openTagEntry();
}

juce::PopupMenu PresetMetaPlate::categoryMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLook.get());
    // The menu's callbacks run later, and the plate may be closed and deleted by then.
    juce::Component::SafePointer<PresetMetaPlate> self (this);

    for (int i = 0; i < menuCategories().size(); ++i)
    {
        menu.addItem (menuCategories()[i], true, i == categoryIndex, [self, i] {
            if (auto* plate = self.getComponent())
            {
                // The menu position is taken as the category index and kept within 0 to 9, the
                // range that save and paintCategory also apply before they look up a name.
                plate->categoryIndex = juce::jlimit (0, 9, i);
                plate->repaint();
            }
        });
    }

    return menu;
}

void PresetMetaPlate::showCategoryMenu()
{
    auto menu = categoryMenu();
    // The menu options want the target in screen coordinates, while the field is measured within
    // the plate.
    const auto target = localAreaToGlobal (categoryField().toNearestInt());
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (this)
                            .withTargetScreenArea (target)
                            .withMinimumWidth (148));
}

// Handles keys that reach the plate itself. Return and Escape pressed in a text box arrive through
// the listener methods below, where the tag entry treats them differently.
bool PresetMetaPlate::keyPressed (const juce::KeyPress& key)
{
    if (noModifiers (key))
    {
        if (key.getKeyCode() == juce::KeyPress::tabKey && tagEditing)
        {
            const auto suggestion = tagSuggestion();

            if (suggestion.isNotEmpty())
            {
                // The suggestion replaces the typed beginning without a change message, and the
                // commit that follows turns it into a chip.
                tagEntry.setText (suggestion, false);
                commitTagEntry();
            }
        }
        else if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            close();
        }
        else if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            save();
        }
    }

    // Nothing reaches the editor behind the plate: its shortcuts would act
    // on a window the user cannot see.
    return true;
}

// In the tag entry, Return first adds the typed tag, and only a second press on the empty entry
// saves. In the other boxes it saves at once.
void PresetMetaPlate::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &tagEntry && editor.getText().containsNonWhitespaceChars())
        commitTagEntry();
    else
        save();
}

// Escape works in two steps in the tag entry: typed text is dropped first, and only an empty entry
// closes the card.
void PresetMetaPlate::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &tagEntry && editor.getText().isNotEmpty())
    {
        tagEntry.clear();
        repaint();
    }
    else
    {
        close();
    }
}

void PresetMetaPlate::textEditorTextChanged (juce::TextEditor& editor)
{
    // A comma ends a tag, so typing "warm," makes a chip at once and a pasted list is split up in
    // one go.
    if (&editor == &tagEntry && editor.getText().containsChar (','))
        commitTagEntry();

    // The completion hint is drawn by the plate beside the entry and depends on the typed text, so
    // the box repainting itself is not enough.
    repaint();
}

// Leaving the tag entry keeps what was typed as a tag and turns the box back into the add chip. A
// closing plate is left alone, since its layout no longer matters.
void PresetMetaPlate::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor != &tagEntry || isClosing())
        return;

    if (tagEntry.getText().containsNonWhitespaceChars())
        commitTagEntry();

    tagEditing = false;
    tagEntry.setVisible (false);
    // After the state has changed, so that the row is laid out with the narrower add chip and may
    // have room for more tags.
    resized();
    repaint();
}

//==============================================================================
namespace
{
// Draws a single line from x. The box is 4 px wider than the measured text, so rounding in the
// measurement cannot cut off the last letter.
void textAt (juce::Graphics& g, const juce::String& text, const juce::Font& f, juce::Colour colour, float x, float y,
             float height)
{
    g.setFont (f);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (x, y, f.getStringWidthFloat (text) + 4.0f, height),
                juce::Justification::centredLeft, false);
}

bool hasFocusWithin (const juce::Component& c)
{
    // With true, a focused child inside the box counts as well as the box itself.
    return c.hasKeyboardFocus (true);
}
} // namespace

void PresetMetaPlate::paint (juce::Graphics& g)
{
    const auto r = card();
    // The card never changes size: its sheen ends at a fixed point.
    auto look = torva::editor::plate::messageCardLook (r);
    look.sheenSpan = { 62.016f, 105.731f };
    torva::editor::plate::paintCard (g, getLocalBounds().toFloat(), r, backdrop, look);
    torva::editor::plate::paintCardTitle (g, r, title);

    paintFields (g);
    paintCategory (g);

    int shown = 0;
    // Worked out once and passed on, so the chips and the entry are painted from the same layout.
    const auto rects = chipRects (shown);
    paintChips (g, rects, shown);
    paintTagEntry (g, rects.back());

    using torva::editor::plate::ButtonKind;
    torva::editor::plate::cardButton (g, cancelButton(), "CANCEL", ButtonKind::plain, hover == 2, false);
    torva::editor::plate::cardButton (g, saveButton(), "SAVE", ButtonKind::primary, hover == 1, false);
}

void PresetMetaPlate::paintFields (juce::Graphics& g) const
{
    const auto r = card();
    const auto labelFont = font (FontStyle::condensedSemiBold, 9.0f, 0.3f);
    // Each label starts 17 px above the frame it names: 64 to 81, 122 to 139 and 180 to 197.
    // Moving a frame means moving its label too.
    textAt (g, "NAME", labelFont, label, r.getX() + 34.0f, r.getY() + 64.0f, 12.0f);
    textAt (g, "CATEGORY", labelFont, label, r.getX() + 298.0f, r.getY() + 64.0f, 12.0f);
    textAt (g, "TAGS", labelFont, label, r.getX() + 34.0f, r.getY() + 122.0f, 12.0f);
    textAt (g, "DESCRIPTION", labelFont, label, r.getX() + 34.0f, r.getY() + 180.0f, 12.0f);

    using torva::editor::plate::paintField;
    // The name's frame lights up only when it can be edited: a read-only box may still take the
    // focus, for instance to copy the text.
    paintField (g, nameFrame(), nameEditable && hasFocusWithin (nameBox));
    paintField (g, categoryField(), hover == 4);
    paintField (g, tagFrame(), hasFocusWithin (tagEntry));
    paintField (g, descriptionFrame(), hasFocusWithin (descriptionBox));
}

void PresetMetaPlate::paintCategory (juce::Graphics& g) const
{
    const auto category = categoryField();
    textAt (g, menuCategories()[juce::jlimit (0, 9, categoryIndex)], font (FontStyle::condensedBold, 15.0f, 0.02f),
            boxText, category.getX() + 10.0f, category.getY(), 30.0f);
    const auto markFont = font (FontStyle::regular, 13.0f, 0.0f);
    const juce::String mark = juce::CharPointer_UTF8 ("\xe2\x96\xbe");
    const auto markWidth = symbolTextWidth (mark, markFont);
    g.setColour (colours::caret);
    drawSymbolText (g, mark, markFont,
                    { category.getRight() - 12.0f - markWidth / 2.0f, category.getY(), markWidth + 4.0f, 30.0f },
                    juce::Justification::centredLeft, false);
}

void PresetMetaPlate::paintChips (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& rects, int shown) const
{
    const auto chip = chipFont();
    const auto crossFont = font (FontStyle::regular, 12.0f, 0.0f);
    const juce::String cross = juce::CharPointer_UTF8 ("\xc3\x97");

    for (int i = 0; i < shown; ++i)
    {
        const auto c = rects[static_cast<size_t> (i)];
        const auto hovered = hover == 10 + i;
        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (c, 4.0f);
        g.setColour (juce::Colour (hovered ? 0x3dffffff : 0x1fffffff));
        g.drawRoundedRectangle (c.reduced (0.5f), 4.0f, 1.0f);

        g.setFont (chip);
        g.setColour (chipText);
        // Upper case is for display only, and the stored tag keeps its own spelling. The width in
        // chipRects is measured from the upper case too, so the two must agree.
        const auto text = tags[i].toUpperCase();
        g.drawText (text, juce::Rectangle<float> (c.getX() + 8.0f, c.getY(), chip.getStringWidthFloat (text) + 4.0f,
                                                  c.getHeight()),
                    juce::Justification::centredLeft, false);

        const auto w = crossFont.getStringWidthFloat (cross);
        g.setFont (crossFont);
        g.setColour (hovered ? colours::caret : label);
        // The cross is centred 9 px from the right edge, in the middle of the 18 px left beside
        // the text. With text 50 px wide the chip is 76, the text ends at 58 and the cross is
        // centred on 67.
        g.drawText (cross, juce::Rectangle<float> (c.getRight() - 9.0f - w / 2.0f, c.getY(), w + 4.0f, c.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    // The overflow chip counts the tags that found no room.
    if (shown < tags.size())
    {
        // The overflow chip comes directly after the shown tags. With five tags and three shown it
        // reads "+2".
        const auto overflow = rects[static_cast<size_t> (shown)];
        const auto text = "+" + juce::String (tags.size() - shown);
        const auto w = chip.getStringWidthFloat (text);
        g.setFont (chip);
        g.setColour (label);
        g.drawText (text, juce::Rectangle<float> (overflow.getCentreX() - w / 2.0f, overflow.getY(), w + 4.0f, 20.0f),
                    juce::Justification::centredLeft, false);
    }
}

void PresetMetaPlate::paintTagEntry (juce::Graphics& g, juce::Rectangle<float> entry) const
{
    const auto chip = chipFont();

    // Only the surround is painted here, as the text itself comes from the text box lying on top.
    if (tagEditing)
    {
        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (entry, 4.0f);
        g.setColour (juce::Colour (0x73ffb25a));
        g.drawRoundedRectangle (entry.reduced (0.5f), 4.0f, 1.0f);

        const auto suggestion = tagSuggestion();

        if (suggestion.isNotEmpty())
        {
            const auto hint = juce::String (juce::CharPointer_UTF8 ("\xe2\x87\xa5 ")) + suggestion.toUpperCase();
            g.setColour (label);
            // Starts 8 px right of the entry, in the stretch where mouseDown takes a click as
            // accepting the suggestion.
            drawSymbolText (g, hint, chip,
                            { entry.getRight() + 8.0f, entry.getY(), symbolTextWidth (hint, chip) + 4.0f,
                              entry.getHeight() },
                            juce::Justification::centredLeft, false);
        }

        return;
    }

    juce::Path outline;
    outline.addRoundedRectangle (entry.reduced (0.5f), 4.0f);
    juce::Path dashed;
    // Dashes of 3 px with gaps of 2. The dashed stroke comes back as a filled shape, which is why
    // it is filled and not stroked.
    const float dashes[] = { 3.0f, 2.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (juce::Colour (hover == 3 ? 0x59ffffff : 0x33ffffff));
    g.fillPath (dashed);

    const juce::String add ("+ ADD TAG");
    const auto w = chip.getStringWidthFloat (add);
    g.setFont (chip);
    g.setColour (hover == 3 ? chipText : label);
    g.drawText (add, juce::Rectangle<float> (entry.getCentreX() - w / 2.0f, entry.getY(), w + 4.0f, entry.getHeight()),
                juce::Justification::centredLeft, false);
}
} // namespace torva::ui
