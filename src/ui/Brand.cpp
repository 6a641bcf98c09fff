/*
 * Builds the logo's paths on first use and hands them out as shared references or as scaled, moved
 * copies. The combined logo takes its lettering from wordmark(), so its first call may build both.
 * Callers of the "At" functions get their own path and can't alter the shared one.
 */
#include "ui/Brand.h"

#include "ui/BrandOutline.h"

namespace torva::ui::brand
{
namespace
{
    constexpr float markSize = 256.0f;
    constexpr float wordmarkX = 352.0f;
    constexpr float wordmarkY = 86.0f;
    constexpr float wordmarkReferenceHeight = 86.0f;

    // Needs at least one point: the first is read before the end is checked.
    void addPolygon (juce::Path& path, std::initializer_list<juce::Point<float>> points)
    {
        auto it = points.begin();
        path.startNewSubPath (*it);

        while (++it != points.end())
            path.lineTo (*it);

        path.closeSubPath();
    }

    // A bold square ring with one cut corner: the outer polygon and the
    // counter inside it, which the even-odd rule leaves open.
    juce::Path buildMark()
    {
        juce::Path mark;
        addPolygon (mark, { { 0.0f, 0.0f }, { 196.0f, 0.0f }, { markSize, 60.0f }, { markSize, markSize }, { 0.0f, markSize } });
        // Runs the same way round as the outer polygon, so non-zero winding would fill the
        // opening.
        addPolygon (mark, { { 60.0f, 60.0f }, { 166.0f, 60.0f }, { 196.0f, 90.0f }, { 196.0f, 196.0f }, { 60.0f, 196.0f } });
        return mark;
    }

    juce::Path buildWordmark()
    {
        juce::Path outline;
        // Runs on across contours: after a contour of 4 points, the next starts at point 4, which
        // is floats 8 and 9.
        int point = 0;

        for (int c = 0; c < detail::wordmarkContourCount; ++c)
        {
            const auto size = detail::wordmarkContourSizes[c];

            for (int k = 0; k < size; ++k, ++point)
            {
                const juce::Point<float> p (detail::wordmarkPoints[2 * point], detail::wordmarkPoints[2 * point + 1]);

                if (k == 0)
                    outline.startNewSubPath (p);
                else
                    outline.lineTo (p);
            }

            outline.closeSubPath();
        }

        outline.setUsingNonZeroWinding (false);
        return outline;
    }
} // namespace

const juce::Path& wordmark()
{
    static const juce::Path path = buildWordmark();
    return path;
}

const juce::Path& horizontal()
{
    static const juce::Path path = []
    {
        auto logo = buildMark();
        logo.addPath (wordmark(), juce::AffineTransform::translation (wordmarkX, wordmarkY));
        // Set on the combined path itself, since addPath brings over the outline but not its
        // winding rule.
        logo.setUsingNonZeroWinding (false);
        return logo;
    }();

    return path;
}

juce::Path horizontalAt (float x, float y, float h)
{
    auto path = horizontal();
    // Scaled first, then moved, so x and y stay in target pixels. At h = 128 the scale is 0.5 and
    // the wordmark starts 176 to the right of x.
    path.applyTransform (juce::AffineTransform::scale (h / markSize).translated (x, y));
    return path;
}

juce::Path wordmarkAt (float x, float y, float h)
{
    auto path = wordmark();
    path.applyTransform (juce::AffineTransform::scale (h / wordmarkReferenceHeight).translated (x, y));
    return path;
}
} // namespace torva::ui::brand
