#pragma once

namespace torva::ui::brand::detail
{
/** The wordmark's outline: contour k is the next wordmarkContourSizes[k]
    points of wordmarkPoints (x, y pairs), each contour closed. */
extern const int wordmarkContourCount;
extern const int wordmarkPointCount;
extern const int wordmarkContourSizes[];
extern const float wordmarkPoints[];
} // namespace torva::ui::brand::detail
