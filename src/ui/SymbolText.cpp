#include "ui/SymbolText.h"

#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torva::ui
{
namespace
{
    constexpr juce::juce_wchar rightArrow = 0x2192;
    constexpr juce::juce_wchar upArrow = 0x2191;
    constexpr juce::juce_wchar downArrow = 0x2193;
    constexpr juce::juce_wchar arrowToBar = 0x21e5;
    constexpr juce::juce_wchar infinity = 0x221e;
    constexpr juce::juce_wchar smallUp = 0x25b4;
    constexpr juce::juce_wchar smallRight = 0x25b8;
    constexpr juce::juce_wchar smallDown = 0x25be;
    constexpr juce::juce_wchar bars = 0x2630;
    constexpr juce::juce_wchar ellipsis = 0x2026;
    constexpr juce::juce_wchar undoArrow = 0x21b6;  // anticlockwise top semicircle arrow
    constexpr juce::juce_wchar redoArrow = 0x21b7;  // clockwise top semicircle arrow
    constexpr juce::juce_wchar resetArrow = 0x27f2; // anticlockwise gapped circle arrow
    constexpr juce::juce_wchar star = 0x2605;
    constexpr juce::juce_wchar search = 0x2315;

    /** The height of the capitals above the baseline, measured on the
        font's own "H" so the symbols match the letters beside them; a face
        without that glyph falls back to a typical share of the ascent. */
    float capHeightOf (const juce::Font& font)
    {
        juce::GlyphArrangement h;
        h.addLineOfText (font, "H", 0.0f, 0.0f);
        const auto top = h.getNumGlyphs() > 0 ? -h.getBoundingBox (0, 1, true).getY() : 0.0f;
        return top > 0.0f && std::isfinite (top) ? top : 0.7f * font.getAscent();
    }

    /** The symbol's own width in cap heights (without side space). */
    float bodyWidth (juce::juce_wchar c) noexcept
    {
        switch (c)
        {
            case rightArrow: return 1.0f;
            case arrowToBar: return 1.05f;
            case upArrow:
            case downArrow: return 0.6f;
            case infinity: return 1.25f;
            case smallUp:
            case smallDown: return 0.62f;
            case smallRight: return 0.42f;
            case bars: return 0.9f;
            case undoArrow:
            case redoArrow: return 1.1f;
            case resetArrow: return 1.0f;
            case star: return 1.05f;
            case search: return 0.8f;
            default: return 0.0f;
        }
    }

    struct Metrics
    {
        float cap = 0.0f;
        float side = 0.0f;     // space on each side of a symbol
        float tracking = 0.0f; // the font's extra space after every character
        float stroke = 0.0f;   // line weight of arrows and bars
    };

    Metrics metricsOf (const juce::Font& font)
    {
        Metrics m;
        m.cap = capHeightOf (font);
        m.side = 0.1f * m.cap;
        m.tracking = font.getExtraKerningFactor() * font.getHeight() * font.getHorizontalScale();
        // Thin enough to read as a line beside the letters, never below a
        // pixel so small sizes do not fade out under anti-aliasing.
        m.stroke = std::max (0.12f * m.cap, 1.0f);
        return m;
    }

    float advanceOf (juce::juce_wchar c, const Metrics& m) noexcept
    {
        return bodyWidth (c) * m.cap + 2.0f * m.side + m.tracking;
    }

    /** A horizontal arrow from x0 to x1 on the line y, head at x1. */
    void addHorizontalArrow (juce::Path& p, float x0, float x1, float y, const Metrics& m)
    {
        const auto headLength = 0.38f * m.cap;
        const auto headHalf = 0.3f * m.cap;
        // Shaft and head only touch: overlapping sub-paths of opposite turning
        // would cancel under the non-zero fill rule.
        p.addRectangle (x0, y - m.stroke / 2.0f, std::max (x1 - headLength - x0, 0.0f), m.stroke);
        p.addTriangle (x1 - headLength, y - headHalf, x1, y, x1 - headLength, y + headHalf);
    }

    /** A vertical arrow on the line x from the baseline to the cap height,
        head up or down. */
    void addVerticalArrow (juce::Path& p, float x, float baseline, bool up, const Metrics& m)
    {
        const auto top = baseline - m.cap;
        const auto headLength = 0.38f * m.cap;
        const auto headHalf = 0.3f * m.cap;

        if (up)
        {
            p.addRectangle (x - m.stroke / 2.0f, top + headLength, m.stroke, m.cap - headLength);
            p.addTriangle (x - headHalf, top + headLength, x, top, x + headHalf, top + headLength);
        }
        else
        {
            p.addRectangle (x - m.stroke / 2.0f, top, m.stroke, m.cap - headLength);
            p.addTriangle (x - headHalf, baseline - headLength, x, baseline, x + headHalf, baseline - headLength);
        }
    }

    using Points = std::vector<juce::Point<float>>;

    /** Adds a closed polygon turning clockwise on screen (or anticlockwise
        for a hole): every outline of a symbol shares one path under the
        non-zero rule, so parts that overlap must turn the same way to join,
        and a hole must turn the other way to stay empty. */
    void addPolygon (juce::Path& p, Points points, bool hole = false)
    {
        if (points.size() < 3)
            return;

        float twiceArea = 0.0f;

        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            twiceArea += a.x * b.y - b.x * a.y;
        }

        // y grows downwards: a positive area turns clockwise on screen.
        if ((twiceArea < 0.0f) != hole)
            std::reverse (points.begin(), points.end());

        p.startNewSubPath (points.front());

        for (size_t i = 1; i < points.size(); ++i)
            p.lineTo (points[i]);

        p.closeSubPath();
    }

    /** The point at the angle (radians clockwise from straight up) on the
        circle. */
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    /** A band along the circle from angle a0 to a1 (either way round) with
        an arrow head at a1 pointing on along the circle: one outline, so the
        head and the band never cancel. */
    void addArcArrow (juce::Path& p, juce::Point<float> centre, float radius, float a0, float a1, const Metrics& m)
    {
        const auto half = m.stroke / 2.0f;
        const auto headHalf = 0.26f * m.cap;
        const auto headLength = 0.3f * m.cap;
        const auto direction = a1 > a0 ? 1.0f : -1.0f;
        constexpr int steps = 24;
        Points points;

        for (int i = 0; i <= steps; ++i)
            points.push_back (onCircle (centre, radius + half, a0 + (a1 - a0) * static_cast<float> (i) / steps));

        points.push_back (onCircle (centre, radius + headHalf, a1));
        points.push_back (onCircle (centre, radius, a1 + direction * headLength / radius));
        points.push_back (onCircle (centre, radius - headHalf, a1));

        for (int i = steps; i >= 0; --i)
            points.push_back (onCircle (centre, radius - half, a0 + (a1 - a0) * static_cast<float> (i) / steps));

        addPolygon (p, std::move (points));
    }

    Points circlePoints (juce::Point<float> centre, float radius)
    {
        Points points;

        for (int i = 0; i < 32; ++i)
            points.push_back (onCircle (centre, radius, juce::MathConstants<float>::twoPi * static_cast<float> (i) / 32.0f));

        return points;
    }

    /** The symbol's outline with its box starting at x on the baseline. */
    juce::Path symbolPath (juce::juce_wchar c, float x, float baseline, const Metrics& m)
    {
        juce::Path p;
        const auto left = x + m.side;
        const auto w = bodyWidth (c) * m.cap;
        const auto mid = baseline - 0.5f * m.cap;

        switch (c)
        {
            case rightArrow:
                addHorizontalArrow (p, left, left + w, mid, m);
                break;
            case arrowToBar:
                addHorizontalArrow (p, left, left + w - 1.6f * m.stroke, mid, m);
                p.addRectangle (left + w - m.stroke, baseline - m.cap, m.stroke, m.cap);
                break;
            case upArrow:
            case downArrow:
                addVerticalArrow (p, left + w / 2.0f, baseline, c == upArrow, m);
                break;
            case infinity:
                // The shared outline is sized by em; capitals stand about
                // 0.7 em tall in these faces.
                p = infinityGlyph (left + w / 2.0f, baseline, m.cap / 0.7f);
                break;
            case smallUp:
                p.addTriangle (left, mid + 0.22f * m.cap, left + w / 2.0f, mid - 0.24f * m.cap, left + w,
                               mid + 0.22f * m.cap);
                break;
            case smallDown:
                p.addTriangle (left, mid - 0.22f * m.cap, left + w / 2.0f, mid + 0.24f * m.cap, left + w,
                               mid - 0.22f * m.cap);
                break;
            case smallRight:
                p.addTriangle (left, mid - 0.31f * m.cap, left + w, mid, left, mid + 0.31f * m.cap);
                break;
            case undoArrow:
            case redoArrow:
            {
                // Half a circle over the top, the head coming down at the
                // end the arrow turns to; placed so that head and tail
                // together fill the box.
                const auto headHalf = 0.26f * m.cap;
                const auto half = m.stroke / 2.0f;
                const auto radius = (w - headHalf - half) / 2.0f;
                const auto centreX = c == undoArrow ? left + radius + headHalf : left + radius + half;
                const auto quarter = juce::MathConstants<float>::halfPi;
                addArcArrow (p, { centreX, baseline - 0.34f * m.cap }, radius, c == undoArrow ? quarter : -quarter,
                             c == undoArrow ? -quarter : quarter, m);
                break;
            }
            case resetArrow:
                // Anticlockwise from left of the top round to the upper
                // right, the head turning back towards the top: the gap
                // between head and tail stays open.
                addArcArrow (p, { left + w / 2.0f, mid }, 0.4f * m.cap, juce::degreesToRadians (-40.0f),
                             juce::degreesToRadians (60.0f - 360.0f), m);
                break;
            case star:
            {
                // Points at the cap height and on the baseline.
                const auto outer = m.cap / 1.809f;
                const juce::Point<float> centre (left + w / 2.0f, baseline - m.cap + outer);
                Points points;

                for (int i = 0; i < 10; ++i)
                    points.push_back (onCircle (centre, i % 2 == 0 ? outer : 0.382f * outer,
                                                juce::MathConstants<float>::pi * static_cast<float> (i) / 5.0f));

                addPolygon (p, std::move (points));
                break;
            }
            case search:
            {
                // A lens up to the right, its handle down to the left.
                const auto ring = 0.34f * m.cap;
                const auto lensStroke = std::max (0.14f * m.cap, 1.0f);
                const juce::Point<float> centre (left + w - ring, baseline - m.cap + ring);
                addPolygon (p, circlePoints (centre, ring));
                addPolygon (p, circlePoints (centre, ring - lensStroke), true);

                const auto from = onCircle (centre, ring - 0.5f * lensStroke, juce::degreesToRadians (225.0f));
                const juce::Point<float> to (left + 0.5f * lensStroke, baseline - 0.5f * lensStroke);
                const auto across = juce::Point<float> (to.y - from.y, from.x - to.x) / from.getDistanceFrom (to)
                                    * (0.6f * lensStroke);
                addPolygon (p, { from + across, to + across, to - across, from - across });
                break;
            }
            case bars:
                for (int i = 0; i < 3; ++i)
                {
                    const auto y = baseline - m.cap + static_cast<float> (i) * 0.5f * (m.cap - m.stroke);
                    p.addRectangle (left, y, w, m.stroke);
                }
                break;
            default:
                break;
        }

        return p;
    }

    bool hasSymbol (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (isSymbolCharacter (*p))
                return true;

        return false;
    }

    float widthWith (const juce::String& text, const juce::Font& font, const Metrics& m)
    {
        float total = 0.0f;
        juce::String run;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (isSymbolCharacter (*p))
            {
                total += font.getStringWidthFloat (run) + advanceOf (*p, m);
                run.clear();
            }
            else
            {
                run += juce::String::charToString (*p);
            }
        }

        return total + font.getStringWidthFloat (run);
    }

    /** The text shortened from the end, with an ellipsis, to fit the width;
        just the ellipsis when nothing else fits. */
    juce::String shortened (const juce::String& text, const juce::Font& font, const Metrics& m, float width)
    {
        const auto dots = juce::String::charToString (ellipsis);

        for (auto keep = text.length() - 1; keep > 0; --keep)
        {
            const auto candidate = text.substring (0, keep).trimEnd() + dots;

            if (widthWith (candidate, font, m) <= width)
                return candidate;
        }

        return dots;
    }
} // namespace

bool isSymbolCharacter (juce::juce_wchar c) noexcept
{
    return bodyWidth (c) > 0.0f;
}

float symbolTextWidth (const juce::String& text, const juce::Font& font)
{
    if (! hasSymbol (text))
        return font.getStringWidthFloat (text);

    return widthWith (text, font, metricsOf (font));
}

void drawSymbolText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                     juce::Rectangle<float> area, juce::Justification justification, bool useEllipses)
{
    if (! hasSymbol (text))
    {
        g.setFont (font);
        g.drawText (text, area, justification, useEllipses);
        return;
    }

    const auto m = metricsOf (font);
    auto shown = text;
    auto total = widthWith (shown, font, m);

    if (useEllipses && total > area.getWidth())
    {
        shown = shortened (text, font, m, area.getWidth());
        total = widthWith (shown, font, m);
    }

    // The same placement as a single line of drawText: horizontal by the
    // justification, the line box (ascent + descent) centred, top or bottom.
    auto x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    auto baseline = area.getY() + font.getAscent();

    if (justification.testFlags (juce::Justification::verticallyCentred))
        baseline += (area.getHeight() - font.getHeight()) / 2.0f;
    else if (justification.testFlags (juce::Justification::bottom))
        baseline += area.getHeight() - font.getHeight();

    juce::GlyphArrangement glyphs;
    juce::Path outlines;
    juce::String run;

    const auto flush = [&] {
        if (run.isNotEmpty())
        {
            glyphs.addLineOfText (font, run, x, baseline);
            x += font.getStringWidthFloat (run);
            run.clear();
        }
    };

    for (auto p = shown.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (isSymbolCharacter (*p))
        {
            flush();
            outlines.addPath (symbolPath (*p, x, baseline, m));
            x += advanceOf (*p, m);
        }
        else
        {
            run += juce::String::charToString (*p);
        }
    }

    flush();
    glyphs.draw (g);
    g.fillPath (outlines);
}
} // namespace torva::ui
