#include "editor/EditorSizing.h"

#include "model/NearlyEqual.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torva::editor
{
namespace
{
// The closed single-unit rack plus the toolbar: the cap never goes below it.
constexpr int smallestCap = 405;


int roundPixels (double v) noexcept
{
    return static_cast<int> (std::lround (v));
}
} // namespace

float usableScale (float scale) noexcept
{
    if (! std::isfinite (scale))
        return 1.0f;

    return std::clamp (scale, minimumScale, maximumScale);
}

EditorGeometry computeEditorGeometry (float scale, int rackHeight, std::optional<int> displayUserHeight) noexcept
{
    const auto s = usableScale (scale);
    auto height = rackHeight + toolbarHeight;

    if (displayUserHeight.has_value())
    {
        const auto cap = std::max (smallestCap, roundPixels (static_cast<double> (*displayUserHeight - displayMargin) / static_cast<double> (s)));
        height = std::min (height, cap);
    }

    EditorGeometry g;
    g.contentHeight = std::max (height, minimumContentHeight);

    const auto w = static_cast<double> (contentWidth);
    const auto h = static_cast<double> (g.contentHeight);
    g.aspectRatio = w / h;
    g.minimumWidth = roundPixels (0.75 * w);
    g.minimumHeight = roundPixels (0.75 * h);
    g.maximumWidth = std::max (g.minimumWidth, roundPixels (2.0 * w));
    g.maximumHeight = std::max (g.minimumHeight, roundPixels (2.0 * h));
    g.editorWidth = roundPixels (w * static_cast<double> (s));
    g.editorHeight = roundPixels (h * static_cast<double> (s));
    return g;
}

float fittingScale (float scale, int rackHeight, std::optional<int> displayUserHeight,
                    int availableWidth, int availableHeight) noexcept
{
    auto s = usableScale (scale);

    // The capped content grows as the scale shrinks, so one proportional step
    // may not be enough; a few always are (the floor ends the search).
    for (int attempt = 0; attempt < 8 && s > minimumScale; ++attempt)
    {
        const auto g = computeEditorGeometry (s, rackHeight, displayUserHeight);

        if (g.editorWidth <= availableWidth && g.editorHeight <= availableHeight)
            break;

        const auto ratio = std::min (static_cast<double> (availableWidth) / g.editorWidth,
                                     static_cast<double> (availableHeight) / g.editorHeight);
        // Rounding of the window size may leave it a pixel too large: always
        // step down a little further than the ratio says.
        const auto smaller = std::min (static_cast<float> (static_cast<double> (s) * ratio), s - 0.001f);
        s = std::max (minimumScale, smaller);
    }

    return s;
}

float scaleForWidth (int width) noexcept
{
    return std::clamp (static_cast<float> (width) / static_cast<float> (contentWidth), minimumScale, maximumScale);
}

bool sameScale (float a, float b) noexcept
{
    return model::nearlyEqual (a, b);
}
} // namespace torva::editor
