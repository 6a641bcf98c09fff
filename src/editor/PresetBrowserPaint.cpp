// The preset browser's picture: glass panel, category column, list, summary
// pill over the hovered row and the description line at the bottom.

#include "editor/PresetBrowser.h"

#include "editor/PresetBrowserLayout.h"
#include "model/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

namespace torva::ui
{
namespace
{
/** The star and load-default marks are outlines through the symbol
    helper (the embedded faces have no glyph for them); the font gives the
    capitals they match. */
void paintSymbol (juce::Graphics& g, const char* utf8, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    drawSymbolText (g, juce::String (juce::CharPointer_UTF8 (utf8)), font (FontStyle::condensedBold, 12.0f, 0.0f), area,
                    juce::Justification::centred, false);
}

// The column titles, and the names and counts of both columns, each as
// light as needed for 4.5:1 at these small sizes on the glass where the
// editor under it shows through lightest; the names stay below the
// selected category's white.
const juce::Colour titleInk { 0xfff4f0e6 };
const juce::Colour nameInk { 0xffeeeadf };

/** A count, engraved like the menu texts around it, in the count face. */
void paintCount (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, juce::Colour colour)
{
    g.setFont (PresetBrowser::countFont());
    g.setColour (juce::Colours::black.withAlpha (colour.getFloatAlpha() * 0.55f));
    g.drawText (text, area.translated (0.0f, -1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void paintPill (juce::Graphics& g, const juce::String& text, float w, int row)
{
    const auto f = font (FontStyle::condensedBold, 11.0f, 0.06f);
    const auto pw = f.getStringWidthFloat (text) + 18.0f;
    const auto x = juce::jmin (196.0f, w - 10.0f - pw);
    const auto y = row == 0 ? 85.0f : browser::rowTop + browser::rowHeight * static_cast<float> (row) - 21.0f;

    g.setColour (juce::Colour (0x73000000));
    g.fillRoundedRectangle (x, y + 3.0f, pw, 19.0f, 4.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf246525c), y, juce::Colour (0xf7262e35),
                                                       y + 19.0f));
    g.fillRoundedRectangle (x, y, pw, 19.0f, 4.0f);
    g.setColour (juce::Colour (0xff0b0d0f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, pw - 1.0f, 18.0f, 4.0f, 1.0f);
    g.setColour (juce::Colour (0x38ffffff));
    g.fillRect (x + 4.0f, y + 1.0f, pw - 8.0f, 1.0f);

    g.setFont (f);
    g.setColour (juce::Colour (0x99000000));
    g.drawText (text, juce::Rectangle<float> (x, y - 1.0f, pw, 19.0f), juce::Justification::centred, false);
    g.setColour (colours::highlight);
    g.drawText (text, juce::Rectangle<float> (x, y, pw, 19.0f), juce::Justification::centred, false);
}
} // namespace

juce::Font PresetBrowser::countFont()
{
    // The serif's open figures: the condensed face's 6, 8 and 9 run
    // together at 75 %.
    return font (FontStyle::serif, 11.0f, 0.04f);
}

PresetBrowser::SearchField::~SearchField() = default;

void PresetBrowser::SearchField::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // The mark sits in the left indent, 7 px in; drawn here, the field's own
    // background cannot cover it.
    menuText (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x8c\x95")), { 7.0f, 0.0f, 14.0f, 26.0f },
              juce::Justification::centredLeft, promptColour, 11.5f);

    // The framework shows the prompt only without the focus; the field has
    // the focus whenever the browser opens, so the prompt is drawn here then,
    // in the same look, just right of the caret blinking at the text's start.
    if (hasKeyboardFocus (false) && isEmpty() && getTextToShowWhenEmpty().isNotEmpty())
    {
        g.setColour (promptColour);
        g.setFont (getFont());
        const auto left = getLeftIndent() + promptAfterCaret;
        const juce::Rectangle<int> box (left, getTopIndent(), getWidth() - left, getHeight() - getTopIndent());
        g.drawText (getTextToShowWhenEmpty(), box, getJustificationType(), true);
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto q = query();
    const auto entries = visibleEntries();

    paintPanel (g, w, h);
    paintCategoryColumn (g, h, q.isEmpty());
    paintList (g, entries, w, q.isNotEmpty());

    const auto n = static_cast<int> (entries.size());
    const Entry* hovered = nullptr;

    if (hoveredRow >= 0 && scroll + hoveredRow < n)
        hovered = &entries[static_cast<size_t> (scroll + hoveredRow)];

    if (hovered != nullptr)
    {
        const auto factorySize = static_cast<int> (torva::presets::factory().size());
        const auto text = hovered->index < factorySize
                              ? torva::presets::factory()[static_cast<size_t> (hovered->index)].summary
                              : juce::String ("User preset");
        paintPill (g, text, w, hoveredRow);
    }

    paintFooter (g, w, h, hovered != nullptr ? hovered->index : processor.currentPreset);

    if (n > browser::rows)
    {
        const auto step = 228.0f / static_cast<float> (n);
        g.setColour (juce::Colour (0x26ffffff));
        g.fillRect (w - 12.0f, browser::rowTop + static_cast<float> (scroll) * step, 2.0f,
                    static_cast<float> (browser::rows) * step);
    }
}

void PresetBrowser::paintPanel (juce::Graphics& g, float w, float h) const
{
    // The blurred picture of what the browser covers, under the glass.
    if (backdrop.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
        g.reduceClipRegion (clip);
        g.setOpacity (1.0f);
        g.drawImage (backdrop, { 0.0f, 0.0f, w, h });
    }

    A1MenuLookAndFeel::paintBody (g, { 0.0f, 0.0f, w, h });

    // The load-default button at the top right.
    g.setColour (juce::Colour (defaultHovered ? 0x0fffffff : 0x2e000000));
    g.fillRoundedRectangle (w - 122.0f, 10.0f, 112.0f, 26.0f, 3.0f);
    g.setColour (juce::Colour (0x22ffffff));
    g.drawRoundedRectangle (w - 121.5f, 10.5f, 111.0f, 25.0f, 3.0f, 1.0f);
    paintSymbol (g, "\xe2\x9f\xb2", { w - 118.0f, 10.0f, 24.0f, 26.0f }, juce::Colour (0xffd8d2c0));
    menuText (g, "Load default", { w - 96.0f, 10.0f, 86.0f, 26.0f }, juce::Justification::centredLeft,
              juce::Colour (0xffd8d2c0), 11.5f);
}

void PresetBrowser::paintCategoryColumn (juce::Graphics& g, float h, bool showSelection) const
{
    const auto left = juce::Justification::centredLeft;
    menuText (g, "Category", { 19.0f, 44.0f, 150.0f, 20.0f }, left, titleInk, 9.0f);

    for (int i = 0; i < browser::rows; ++i)
    {
        const auto y = browser::rowTop + browser::rowHeight * static_cast<float> (i);
        const auto& name = displayCategories[i];
        const auto selected = showSelection && name == category;

        if (i == hoveredCategory)
        {
            g.setColour (juce::Colour (0x0dffffff));
            g.fillRect (10.0f, y, 150.0f, 19.0f);
        }

        if (selected)
        {
            g.setColour (juce::Colour (0x59ffb25a));
            g.fillEllipse (17.0f, y + 5.0f, 9.0f, 9.0f);
        }

        g.setColour (juce::Colour (selected ? 0xffffb25a : 0xff1f2427));
        g.fillEllipse (19.0f, y + 7.0f, 5.0f, 5.0f);

        menuText (g, name, { 31.0f, y, 120.0f, 19.0f }, left,
                  selected ? juce::Colours::white : nameInk, 11.5f);
        paintCount (g, juce::String (static_cast<int> (entriesFor (name).size())), { 10.0f, y, 141.0f, 19.0f },
                    juce::Justification::centredRight, nameInk);
    }

    // The engraved line between the column and the list.
    g.setColour (juce::Colour (0x70000000));
    g.fillRect (168.0f, 44.0f, 1.0f, h - 80.0f);
    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (169.0f, 44.0f, 1.0f, h - 80.0f);
}

void PresetBrowser::paintList (juce::Graphics& g, const std::vector<Entry>& entries, float w, bool searching) const
{
    const auto left = juce::Justification::centredLeft;
    const auto n = static_cast<int> (entries.size());
    const auto dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const auto title = (searching ? juce::String ("Search") : category) + dot;
    const auto titleWidth = font (FontStyle::condensedBold, 9.0f, 0.12f).getStringWidthFloat (title.toUpperCase());
    menuText (g, title, { 181.0f, 44.0f, 300.0f, 20.0f }, left, titleInk, 9.0f);
    paintCount (g, juce::String (n), { 181.0f + titleWidth, 44.0f, 300.0f - titleWidth, 20.0f }, left, titleInk);

    for (int r = 0; r < browser::rows && scroll + r < n; ++r)
    {
        const auto& entry = entries[static_cast<size_t> (scroll + r)];
        const auto y = browser::rowTop + browser::rowHeight * static_cast<float> (r);
        auto nameColour = nameInk;

        if (entry.index == processor.currentPreset)
        {
            g.setColour (juce::Colour (0x38000000));
            g.fillRect (browser::listLeft, y, w - 182.0f, 19.0f);
            g.setColour (juce::Colour (0xffffb25a));
            g.fillRect (browser::listLeft, y, 2.0f, 19.0f);
            nameColour = juce::Colour (0xffffe2b4);
        }
        else if (r == hoveredRow)
        {
            g.setColour (juce::Colour (0x0dffffff));
            g.fillRect (browser::listLeft, y, w - 182.0f, 19.0f);
        }

        menuText (g, entry.name, { 181.0f, y, w - 220.0f, 19.0f }, left, nameColour, 11.5f);

        paintSymbol (g, "\xe2\x98\x85", { w - 32.0f, y, 22.0f, 19.0f },
                     juce::Colour (favourites.contains (entry.name) ? 0xffffb25a : 0x26ffffff));
    }
}

void PresetBrowser::paintFooter (juce::Graphics& g, float w, float h, int describedIndex) const
{
    g.setColour (juce::Colour (0x70000000));
    g.fillRect (10.0f, h - 33.0f, w - 20.0f, 1.0f);
    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (10.0f, h - 32.0f, w - 20.0f, 1.0f);

    const auto footer = blurbOf (describedIndex);

    if (footer.isNotEmpty())
    {
        g.setFont (font (FontStyle::regular, 12.5f, 0.0f));
        g.setColour (juce::Colour (0xffd6dad6));
        g.drawText (footer, juce::Rectangle<float> (19.0f, h - 31.0f, w - 38.0f, 21.0f),
                    juce::Justification::centredLeft, true);
    }
}
} // namespace torva::ui
