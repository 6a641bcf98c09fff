/*
 * Turns mouse, wheel and keyboard input on the preset list into preset actions. A position is
 * mapped to a row by the browser layout helpers, the scroll offset is added, and the sum picks an
 * entry from a freshly built visibleEntries, so the handlers agree only while that function gives
 * the same order. Its source is either the chosen category or, as soon as the search field holds
 * text, a search across the categories. The entry's index then leads to the factory table or to
 * the processor's user files; such an index holds only until those files are rescanned, which
 * openBelow does before anything else.
 */
#include "editor/PresetBrowser.h"

#include "editor/FileNotices.h"
#include "editor/PresetBrowserLayout.h"
#include "model/FactoryPresets.h"
#include "model/PresetCategories.h"
#include "model/Log.h"
#include "model/PresetLists.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "processor/PluginProcessor.h"
#include "ui/Theme.h"

namespace torva::ui
{
namespace
{
bool noModifiers (const juce::ModifierKeys& mods)
{
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
}

// Tries the query as one phrase first, then word by word, where each word must be found but may be
// found in a different place. For a preset named "Warm Room" with the tag "vocal", the query "voc
// warm" fails as a phrase but passes by words: "voc" begins the tag and "warm" is in the name.
bool matches (const juce::String& name, const juce::String& blurb, const juce::StringArray& tags,
              const juce::String& query)
{
    // Tags match only from their beginning, while name and blurb match anywhere: "oca" does not
    // find the tag "vocal".
    const auto tagBegins = [&tags] (const juce::String& text) {
        for (const auto& tag : tags)
            if (tag.startsWithIgnoreCase (text))
                return true;
        return false;
    };

    if (name.containsIgnoreCase (query) || blurb.containsIgnoreCase (query) || tagBegins (query))
        return true;

    juce::StringArray tokens;
    tokens.addTokens (query, " ", "");

    // Runs backwards so that removing a token does not shift those still to be checked. Repeated
    // spaces in the query leave blank tokens behind.
    for (int i = tokens.size(); --i >= 0;)
        if (! tokens[i].containsNonWhitespaceChars())
            tokens.remove (i);

    // With no words left the loop below would have nothing to refuse, and a blank query would
    // match every preset.
    if (tokens.isEmpty())
        return false;

    for (const auto& token : tokens)
        if (! (name.containsIgnoreCase (token) || blurb.containsIgnoreCase (token) || tagBegins (token)))
            return false;

    return true;
}
} // namespace

// The order matters: a clicked category row is used directly as an index into this array, and
// search results are gathered in the same order.
const juce::StringArray PresetBrowser::displayCategories = torva::presets::browserCategoryNames();

PresetBrowser::PresetBrowser (TorvaProcessor& processorToUse) : processor (processorToUse)
{
    // Lets Delete and Escape reach keyPressed when the browser itself, not the search field, has
    // the focus.
    setWantsKeyboardFocus (true);

    // The ellipsis is written as UTF-8 bytes, which a plain char literal passed to juce::String
    // would not decode.
    search.setTextToShowWhenEmpty (juce::String (juce::CharPointer_UTF8 ("SEARCH PRESETS OR TAGS\xe2\x80\xa6")),
                                   SearchField::promptColour);
    search.setFont (font (FontStyle::condensedBold, 11.5f, 0.12f));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xcc0d1114));
    search.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe6e0cc));
    search.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    search.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    search.setColour (juce::CaretComponent::caretColourId, colours::caret);
    search.setIndents (22, 5);
    search.setMultiLine (false);
    search.addListener (this);
    addAndMakeVisible (search);

    loadFavourites();
}

PresetBrowser::~PresetBrowser()
{
    // Detached first, so that the field cannot call back into a browser whose members are being
    // destroyed.
    search.removeListener (this);
}

void PresetBrowser::resized()
{
    // The field ends at width - 128, which leaves 6 pixels before the default button that starts
    // at width - 122.
    search.setBounds (10, 10, getWidth() - 138, 26);
}

//==============================================================================
void PresetBrowser::loadFavourites()
{
    favourites = torva::presets::favouritePresets();
}

juce::String PresetBrowser::categoryOf (const juce::String& storedCategory)
{
    return torva::presets::shownCategory (storedCategory);
}

int PresetBrowser::factoryCount() const
{
    return static_cast<int> (torva::presets::factory().size());
}

juce::File PresetBrowser::userFileAt (int index) const
{
    // With 40 factory presets, index 42 is user file 2, while index 39 gives -1 and so no file.
    // Callers compare the result with an empty File to tell user presets from factory ones.
    const auto user = index - factoryCount();

    if (user < 0 || user >= processor.userPresets.size())
        return {};

    return processor.userPresets[user];
}

// Recent keeps the order of the stored recent list; other categories list factory presets first,
// then user files in the processor's order.
std::vector<PresetBrowser::Entry> PresetBrowser::entriesFor (const juce::String& categoryName) const
{
    const auto& factory = torva::presets::factory();
    const auto factorySize = factoryCount();
    const auto hidden = torva::presets::hiddenFactoryPresets();
    const auto showHidden = torva::settings::get()->getBoolValue ("showHiddenPresets", false);
    std::vector<Entry> entries;

    if (categoryName == "Recent")
    {
        juce::StringArray factoryNames;

        for (const auto& preset : factory)
            factoryNames.add (preset.name);

        for (const auto& line : torva::presets::recentPresets())
        {
            // A line that resolves to no preset gives a negative index and is left out. The first
            // two characters of a line are not part of the name shown.
            const auto index = torva::presets::recentPresetIndex (line, factoryNames, processor.userPresets, hidden,
                                                                  showHidden);

            if (index >= 0)
                entries.push_back ({ line.substring (2), index });
        }

        return entries;
    }

    const auto favouritesWanted = categoryName == "Favorites";

    for (int k = 0; k < factorySize; ++k)
    {
        const auto& preset = factory[static_cast<size_t> (k)];

        // Comes before the category test, so a hidden preset is missing from Favorites as well.
        if (! showHidden && hidden.contains (preset.name))
            continue;

        // Favourites are known by name alone, so a factory preset and a user file of the same name
        // are both favourites or neither.
        if ((favouritesWanted && favourites.contains (preset.name))
            || categoryOf (juce::String (preset.category)) == categoryName)
            entries.push_back ({ preset.name, k });
    }

    for (int j = 0; j < processor.userPresets.size(); ++j)
    {
        const auto& file = processor.userPresets.getReference (j);
        const auto name = file.getFileNameWithoutExtension();
        const auto filed = categoryOf (torva::presets::readUserMeta (file).category);

        // A user file is listed under User whatever its metadata says, and also under the category
        // it is filed in.
        if ((favouritesWanted && favourites.contains (name)) || categoryName == "User"
            || filed == categoryName)
            entries.push_back ({ name, factorySize + j });
    }

    return entries;
}

juce::String PresetBrowser::query() const
{
    // Trimmed so that a field holding only spaces counts as no search.
    return search.getText().trim();
}

std::vector<PresetBrowser::Entry> PresetBrowser::visibleEntries() const
{
    // A search ignores the selected category, which takes effect again once the field is empty.
    const auto q = query();

    if (q.isEmpty())
        return entriesFor (category);

    std::vector<Entry> found;

    for (const auto& name : displayCategories)
    {
        if (name == "Favorites")
            continue;

        for (const auto& entry : entriesFor (name))
            if (matches (entry.name, blurbOf (entry.index), tagsOf (entry.index), q))
                found.push_back (entry);
    }

    return found;
}

juce::StringArray PresetBrowser::tagsOf (int index) const
{
    // The lower bound is needed too: a negative index cast to size_t would become a huge one.
    if (index >= 0 && index < factoryCount())
        return torva::presets::factory()[static_cast<size_t> (index)].tags;

    if (const auto file = userFileAt (index); file != juce::File())
        return torva::presets::readUserMeta (file).tags;

    return {};
}

juce::String PresetBrowser::blurbOf (int index) const
{
    if (index >= 0 && index < factoryCount())
        return torva::presets::factory()[static_cast<size_t> (index)].blurb;

    if (const auto file = userFileAt (index); file != juce::File())
        return torva::presets::readUserMeta (file).description;

    return {};
}

//==============================================================================
void PresetBrowser::openBelow (juce::Rectangle<int> presetField)
{
    // User indices are positions in this list, so it is rescanned before entries are built from
    // it.
    processor.refreshUserPresets();
    loadFavourites();
    scroll = 0;
    search.clear();
    search.repaint();

    const auto current = processor.currentPreset;

    // When no preset is current (a negative index), the category chosen last stays selected.
    if (current >= 0 && current < factoryCount())
        category = categoryOf (juce::String (torva::presets::factory()[static_cast<size_t> (current)].category));
    else if (current >= factoryCount())
        category = "User";

    const auto* owner = getParentComponent();
    juce::Rectangle<int> area { presetField.getX(), presetField.getBottom() + 6, browser::width, browser::height };

    if (owner != nullptr)
    {
        const auto pw = owner->getWidth();
        const auto ph = owner->getHeight();
        // Shifts the browser back inside its parent: 700 wide in a parent 1000 wide, a field at x
        // = 400 puts it at x = 300. The inner jmax keeps the upper limit from falling below 0 when
        // the parent is smaller than the browser, which is then cut to the parent's size.
        area = { juce::jlimit (0, juce::jmax (0, pw - browser::width), presetField.getX()),
                 juce::jlimit (0, juce::jmax (0, ph - browser::height), presetField.getBottom() + 6),
                 juce::jmin (pw, browser::width), juce::jmin (ph, browser::height) };
    }

    // Hidden before the snapshot, or the browser would appear in the picture of what lies behind
    // it.
    setVisible (false);
    backdrop = {};

    if (auto* host = getParentComponent(); host != nullptr && ! area.isEmpty())
    {
        backdrop = host->createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::ARGB);
        juce::ImageConvolutionKernel kernel (15);
        kernel.createGaussianBlur (5.0f);
        kernel.applyToImage (backdrop, backdrop, backdrop.getBounds());
    }

    setBounds (area);
    setVisible (true);
    toFront (true);
    // Must follow setVisible, since a component that is not showing cannot take the keyboard
    // focus.
    search.grabKeyboardFocus();
    repaint();
}

void PresetBrowser::close()
{
    setVisible (false);
    backdrop = {};

    // Called last, so that the owner finds the browser already hidden and its backdrop released.
    if (onClose)
        onClose();
}

//==============================================================================
void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto w = static_cast<float> (getWidth());
    const auto p = e.position;
    const auto wasDefault = defaultHovered;
    const auto wasCategory = hoveredCategory;
    const auto wasRow = hoveredRow;

    // The default button, 112 by 26 pixels. mouseDown and tooltipAt test the same area with their
    // own copies of these numbers, so change them together.
    defaultHovered = p.x >= w - 122.0f && p.x < w - 10.0f && p.y >= 10.0f && p.y < 36.0f;
    hoveredCategory = browser::categoryRowAt (p);
    hoveredRow = browser::listRowAt (p, w);

    // Repaints only on a change, because every paint builds the list again.
    if (wasDefault != defaultHovered || wasCategory != hoveredCategory || wasRow != hoveredRow)
        repaint();
}

void PresetBrowser::mouseExit (const juce::MouseEvent&)
{
    // Besides removing the highlight, this disarms the Delete key, which acts on the hovered row.
    hoveredCategory = -1;
    hoveredRow = -1;
    defaultHovered = false;
    repaint();
}

void PresetBrowser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto n = static_cast<int> (visibleEntries().size());
    // Moves one row per event, however far the wheel turned. With 12 visible rows and 15 entries
    // scroll stays within 0 to 3; with 12 entries or fewer the limit is 0.
    scroll = juce::jlimit (0, juce::jmax (n, browser::rows) - browser::rows, scroll + (wheel.deltaY < 0.0f ? 1 : -1));
    repaint();
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto w = static_cast<float> (getWidth());
    const auto p = e.position;

    // Handled before the other areas and always returning, so that a menu click never loads a
    // preset or changes the category.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        if (const auto row = browser::listRowAt (p, w); row >= 0)
        {
            const auto entries = visibleEntries();
            const auto at = static_cast<size_t> (scroll + row);

            // The hit test knows only the geometry, so a row below the last entry is still
            // reported and has to be refused here.
            if (at < entries.size())
                showRowMenu (entries[at]);
        }

        return;
    }

    if (p.x >= w - 122.0f && p.x < w - 10.0f && p.y >= 10.0f && p.y < 36.0f)
    {
        processor.loadDefaultPreset();
        close();
        return;
    }

    if (const auto row = browser::categoryRowAt (p); row >= 0)
    {
        category = displayCategories[row];
        // Text left in the field would keep the search results on show instead of the category
        // just chosen.
        search.clear();
        scroll = 0;
        repaint();
        return;
    }

    if (const auto row = browser::listRowAt (p, w); row >= 0)
    {
        const auto entries = visibleEntries();
        const auto at = static_cast<size_t> (scroll + row);

        if (at >= entries.size())
            return;

        const auto& entry = entries[at];

        // The last 34 pixels of a row toggle the favourite and leave the browser open; the rest of
        // the row loads the preset and closes it.
        if (p.x > w - 34.0f)
        {
            toggleFavourite (entry.name);
            return;
        }

        // Taken before loading and closing, so that a notice names the file that was clicked even
        // if the list changes meanwhile.
        const auto file = userFileAt (entry.index);
        const auto loaded = processor.loadPreset (entry.index);
        close();

        if (! loaded && showNotice)
            showNotice (torva::editor::presetNotRead (file), nullptr);
    }
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    // Key combinations are passed on: Shift+Delete, for one, does nothing here.
    if (! noModifiers (key.getModifiers()))
        return false;

    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        if (hoveredRow < 0)
            return false;

        const auto entries = visibleEntries();
        const auto at = static_cast<size_t> (scroll + hoveredRow);

        // Only user files can be deleted. Over a factory preset or an empty row the key is still
        // consumed, without effect.
        if (at < entries.size() && userFileAt (entries[at].index) != juce::File())
            confirmDelete (entries[at].index);

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return false;
}

juce::String PresetBrowser::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String PresetBrowser::tooltipAt (juce::Point<int> mouse) const
{
    const auto w = getWidth();

    if (const auto row = browser::listRowAt (mouse.toFloat(), static_cast<float> (w)); row >= 0)
    {
        const auto entries = visibleEntries();
        const auto at = static_cast<size_t> (scroll + row);

        if (at < entries.size())
        {
            const auto& entry = entries[at];
            const auto dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
            const auto blurb = blurbOf (entry.index);
            const auto tags = tagsOf (entry.index);
            juce::String tip;

            if (blurb.isNotEmpty())
                tip << blurb << "\n";

            // Tags "warm" and "dry" give "TAGS · warm · dry", followed by the hint for the kind of
            // preset.
            tip << (tags.isEmpty() ? juce::String ("No tags") : "TAGS" + dot + tags.joinIntoString (dot));
            tip << (userFileAt (entry.index) != juce::File() ? "   (right-click: edit, rename, delete)"
                                                               : "   (right-click: hide)");
            return tip;
        }
    }

    // In whole pixels, 10 to 35 covers the same rows as the "from 10, below 36" of the mouse
    // handlers.
    if (mouse.x >= w - 122 && mouse.x < w - 10 && mouse.y >= 10 && mouse.y <= 35)
        return juce::String (juce::CharPointer_UTF8 ("LOAD DEFAULT \xc2\xb7 back to the default preset"));

    return {};
}

juce::Rectangle<int> PresetBrowser::tipArea() const
{
    return tipAreaAt (getMouseXYRelative());
}

juce::Rectangle<int> PresetBrowser::tipAreaAt (juce::Point<int> mouse) const
{
    const auto w = static_cast<float> (getWidth());
    const auto row = browser::listRowAt (mouse.toFloat(), w);

    if (row < 0)
        return getLocalBounds();

    // The row, and the pill that floats above it (below the first row).
    const auto top = browser::rowTop + browser::rowHeight * static_cast<float> (row);
    // The pill overlaps its row by one pixel. For a row 24 high with its top at 100 it spans 79 to
    // 101, so the area runs from 79 to 124.
    const auto pillTop = row == 0 ? 85.0f : top - 21.0f;
    const auto y0 = juce::jmin (top, pillTop);
    const auto y1 = juce::jmax (top + browser::rowHeight, pillTop + 22.0f);
    return juce::Rectangle<float> (browser::listLeft, y0, w - browser::listLeft, y1 - y0).getSmallestIntegerContainer();
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor&)
{
    // The old offset could lie beyond the end of a shorter result list and show it empty.
    scroll = 0;
    repaint();
}

void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // While the search field has the focus it handles Escape itself, so keyPressed alone would not
    // close the browser.
    close();
}
} // namespace torva::ui
