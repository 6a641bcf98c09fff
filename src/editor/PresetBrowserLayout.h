#pragma once

#include <juce_graphics/juce_graphics.h>

/** The preset browser's fixed geometry, shared by its input handling and its
    painting so that what is drawn is what is hit. */
namespace torva::ui::browser
{
inline constexpr int width = 500;
inline constexpr int height = 328;
inline constexpr int rows = 12;          ///< category rows, and visible list rows
inline constexpr float rowTop = 64.0f;
inline constexpr float rowHeight = 19.0f;
inline constexpr float listLeft = 172.0f;

/** Category row under the point (0 to 11), or -1. */
inline int categoryRowAt (juce::Point<float> p) noexcept
{
    if (p.x < 10.0f || p.x >= 160.0f || p.y < rowTop)
        return -1;

    const auto row = static_cast<int> ((p.y - rowTop) / rowHeight);
    return row < rows ? row : -1;
}

/** Visible list row slot under the point (0 to 11, whether or not an entry
    is there), or -1; w is the browser's width. */
inline int listRowAt (juce::Point<float> p, float w) noexcept
{
    if (p.x < listLeft || p.x >= w - 10.0f || p.y < rowTop)
        return -1;

    const auto row = static_cast<int> ((p.y - rowTop) / rowHeight);
    return row < rows ? row : -1;
}
} // namespace torva::ui::browser
