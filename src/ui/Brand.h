#pragma once

#include <juce_graphics/juce_graphics.h>

/** The maker's logo as vector outlines, filled with the even-odd rule.
    Message thread; the paths are built once and kept until exit. */
namespace torva::ui::brand
{
/** The square mark (256 × 256 units) with the wordmark to its right, from
    x 352, its capitals from y 86 to 171. */
const juce::Path& horizontal();

/** The wordmark alone, its reference box (86 units high) from the origin. */
const juce::Path& wordmark();

/** The logo h pixels high with its top-left corner at (x, y). */
juce::Path horizontalAt (float x, float y, float h);

/** The wordmark scaled to a reference height of h pixels, from (x, y). */
juce::Path wordmarkAt (float x, float y, float h);
} // namespace torva::ui::brand
