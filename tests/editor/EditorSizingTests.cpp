// The window geometry arithmetic: scale, display cap, limits and window size.

#include "editor/EditorSizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace torva::editor;

namespace
{
struct GeometryCase
{
    const char* what;
    float scale;
    int rackHeight;
    std::optional<int> displayHeight;
    int contentHeight;
    int editorWidth;
    int editorHeight;
};
} // namespace

TEST (EditorSizing, TheContentFollowsTheRackUntilTheDisplayCapsItAndTheWindowIsTheContentTimesTheScale)
{
    const std::vector<GeometryCase> cases {
        { "closed single unit, tall display", 1.0f, 366, 1080, 405, 900, 405 },
        { "open drawer, tall display", 1.0f, 560, 1080, 599, 900, 599 },
        { "open drawer on a 600 px display at 1.0 is capped to 460", 1.0f, 560, 600, 460, 900, 460 },
        { "open drawer on a 600 px display at 2.0 keeps the 405 floor", 2.0f, 560, 600, 405, 1800, 810 },
        { "two units and the drawer on a 1080 px display at 1.5", 1.5f, 858, 1080, 627, 1350, 941 },
        { "no display known: never capped", 2.0f, 858, std::nullopt, 897, 1800, 1794 },
        { "scale 0.75 rounds the window size", 0.75f, 366, 1080, 405, 675, 304 },
        { "a tiny rack keeps the toolbar and a sliver", 1.0f, 0, std::nullopt, 79, 900, 79 },
        { "a scale above the range is held at 2", 7.0f, 366, std::nullopt, 405, 1800, 810 },
        { "a non-finite scale reads 1", std::numeric_limits<float>::quiet_NaN(), 366, std::nullopt, 405, 900, 405 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto g = computeEditorGeometry (c.scale, c.rackHeight, c.displayHeight);

        EXPECT_EQ (g.contentHeight, c.contentHeight);
        EXPECT_EQ (g.editorWidth, c.editorWidth);
        EXPECT_EQ (g.editorHeight, c.editorHeight);
        EXPECT_DOUBLE_EQ (g.aspectRatio, 900.0 / c.contentHeight);
        EXPECT_EQ (g.minimumWidth, 675);
        EXPECT_EQ (g.maximumWidth, 1800);
        EXPECT_EQ (g.minimumHeight, static_cast<int> (std::lround (0.75 * c.contentHeight)));
        EXPECT_EQ (g.maximumHeight, 2 * c.contentHeight);
    }
}

TEST (EditorSizing, AWindowWidthImpliesAScaleHeldBetweenThreeQuartersAndTwo)
{
    const std::vector<std::pair<int, float>> cases {
        { 500, 0.75f }, { 675, 0.75f }, { 900, 1.0f }, { 1350, 1.5f }, { 1800, 2.0f }, { 2000, 2.0f }, { 0, 0.75f },
    };

    for (const auto& [width, scale] : cases)
        EXPECT_FLOAT_EQ (scaleForWidth (width), scale) << "width " << width;
}

TEST (EditorSizing, ScalesWithinRoundingNoiseAreTheSameButAPixelOfWidthIsNot)
{
    EXPECT_TRUE (sameScale (1.5f, 1.5f));
    EXPECT_TRUE (sameScale (1.5f, std::nextafter (1.5f, 2.0f)));
    EXPECT_FALSE (sameScale (1.0f, scaleForWidth (901)));
    EXPECT_FALSE (sameScale (1.0f, std::numeric_limits<float>::quiet_NaN()));
}

TEST (EditorSizing, TheFittingScaleIsTheLargestAtMostTheChosenOneWhoseWindowFitsTheRoom)
{
    struct Case
    {
        const char* what;
        float scale;
        int rackHeight;
        int roomWidth, roomHeight;
    };

    const std::vector<Case> cases {
        { "plenty of room keeps the chosen scale", 1.5f, 366, 1920, 1080 },
        { "a narrow display limits the width", 2.0f, 366, 1366, 768 },
        { "little room below limits the height", 2.0f, 366, 1920, 500 },
        { "the drawer's taller content on a short room", 1.25f, 560, 1920, 600 },
        { "no room at all still gives the smallest scale", 2.0f, 366, 10, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = fittingScale (c.scale, c.rackHeight, std::nullopt, c.roomWidth, c.roomHeight);
        const auto g = computeEditorGeometry (s, c.rackHeight, std::nullopt);

        EXPECT_LE (s, c.scale);
        EXPECT_GE (s, minimumScale);

        if (s > minimumScale)
        {
            EXPECT_LE (g.editorWidth, c.roomWidth);
            EXPECT_LE (g.editorHeight, c.roomHeight);

            // Not smaller than it has to be: a step larger would not fit or
            // would exceed the choice.
            const auto larger = computeEditorGeometry (s + 0.01f, c.rackHeight, std::nullopt);
            EXPECT_TRUE (s + 0.01f > c.scale || larger.editorWidth > c.roomWidth || larger.editorHeight > c.roomHeight);
        }
    }

    EXPECT_FLOAT_EQ (fittingScale (1.5f, 366, 1080, 1920, 1080), 1.5f);
}
