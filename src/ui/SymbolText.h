#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::ui
{
/** Text that may hold arrows (straight, turning or round), small triangles,
    the infinity sign, the menu bars, the star or the search mark. The embedded faces carry no glyphs for them and a face loaded from
    memory gets no per-glyph fallback, so each such character is drawn as a
    filled outline sized to the font's cap height, and the rest as text in
    the font. Message thread. */

/** True for a character drawn as an outline rather than a glyph. */
bool isSymbolCharacter (juce::juce_wchar c) noexcept;

/** The width the text takes when drawn by drawSymbolText, tracking included
    (equals the font's own string width when the text holds no symbol). */
float symbolTextWidth (const juce::String& text, const juce::Font& font);

/** Draws the text in the area with the justification in the graphics'
    current colour, like juce::Graphics::drawText. Text without a symbol goes
    to drawText unchanged; with symbols, text too wide for the area is
    shortened with an ellipsis when useEllipses is set. */
void drawSymbolText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                     juce::Rectangle<float> area, juce::Justification justification, bool useEllipses);
} // namespace torva::ui
