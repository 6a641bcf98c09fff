#pragma once

#include <optional>

namespace torva::editor
{
/** Logical width of the editor content; the window is this times the UI scale. */
inline constexpr int contentWidth = 900;

/** Height of the toolbar row above the rack. */
inline constexpr int toolbarHeight = 39;

/** Smallest content height: the toolbar and a sliver of the rack, so the
    window never collapses to nothing on a tiny display. */
inline constexpr int minimumContentHeight = 79;

/** Room left on the display for the host's window frame, menus and docks:
    the content is capped so that the scaled window leaves it free. */
inline constexpr int displayMargin = 140;

/** The UI scale range: below it the legends are unreadable, above it the
    window outgrows common displays. */
inline constexpr float minimumScale = 0.75f;
inline constexpr float maximumScale = 2.0f;

/** How long the window must have been still before a self-resize that a
    parameter asks for happens at once; requests closer together than this
    wait until they have been quiet for this long and then make one resize.
    Longer than the gap between two steps of any host automation (which
    comes many times a second), so an automated value never makes the window
    jump; short enough that the window follows a user's second click on a
    switch without a noticeable lag. */
inline constexpr int selfResizeSettleMs = 250;

/** Everything updateSize sets, computed from the scale, the rack and the
    display so that the arithmetic can be checked without a window. */
struct EditorGeometry
{
    int contentHeight = 0;     // logical pixels, width is always contentWidth
    double aspectRatio = 0.0;  // width / height the resize corner keeps
    int minimumWidth = 0;
    int minimumHeight = 0;
    int maximumWidth = 0;
    int maximumHeight = 0;
    int editorWidth = 0;       // window pixels
    int editorHeight = 0;
};

/** The scale as it is used for sizing: a scale outside its range (a damaged
    saved state) is held inside it and a non-finite one reads 1, so the window
    never gets a zero or absurd size. */
float usableScale (float scale) noexcept;

/** Geometry for a UI scale, a rack height and, when a display is known, the
    height of its user area. The content is capped so that the scaled window
    leaves 140 pixels of the display free, but never below 405 logical
    pixels (one closed unit); the rack scrolls when capped. */
EditorGeometry computeEditorGeometry (float scale, int rackHeight, std::optional<int> displayUserHeight) noexcept;

/** The largest scale, at most the given one, at which the editor fits a room
    of availableWidth x availableHeight window pixels (what the display's work
    area leaves for it), never below minimumScale: enlarging never pushes the
    window off the display. */
float fittingScale (float scale, int rackHeight, std::optional<int> displayUserHeight,
                    int availableWidth, int availableHeight) noexcept;

/** The UI scale a window width implies: width / 900 held in 0.75 .. 2. */
float scaleForWidth (int width) noexcept;

/** Two scales are the same for sizing (model::nearlyEqual). */
bool sameScale (float a, float b) noexcept;
} // namespace torva::editor
