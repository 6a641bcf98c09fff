#pragma once

// Where the text of a painted component lands: every glyph's ink in the
// pixels of the rendered image, whatever origins, clips and scales the
// painting goes through, checked against the boxes the text belongs in.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace torva::test
{
/** A software renderer that records each glyph drawn: its ink rectangle
    and its pen position (on the baseline) in image pixels, its colour and
    its font's size. */
class InkRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Ink
    {
        juce::Rectangle<float> bounds;
        juce::Point<float> origin;
        juce::Colour colour;
        float fontHeight = 0.0f; ///< the font's height (ascent + descent) in logical pixels
        float fontSize = 0.0f;   ///< the font's em size in logical pixels
        juce::String typeface;   ///< the font's typeface name
    };

    explicit InkRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    std::vector<Ink> inks;

    void setOrigin (juce::Point<int> o) override
    {
        current = juce::AffineTransform::translation (o.toFloat()).followedBy (current);
        juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        current = t.followedBy (current);
        juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    void saveState() override
    {
        saved.push_back (current);
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            current = saved.back();
            saved.pop_back();
        }

        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void setFill (const juce::FillType& fill) override
    {
        colour = fill.colour;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setFont (const juce::Font& f) override
    {
        font = f;
        juce::LowLevelGraphicsSoftwareRenderer::setFont (f);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        juce::Path outline;

        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyph, outline);

        if (! outline.isEmpty())
        {
            // The renderer scales the typeface's unit outline by the font's
            // height (and horizontal scale), then places it.
            const auto place = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                   .followedBy (t)
                                   .followedBy (current);
            auto pen = juce::Point<float> (t.getTranslationX(), t.getTranslationY());
            pen.applyTransform (current);
            inks.push_back ({ outline.getBoundsTransformed (place), pen, colour, font.getHeight(),
                              font.getHeightInPoints(), font.getTypefaceName() });
        }

        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    juce::AffineTransform current;
    std::vector<juce::AffineTransform> saved;
    juce::Colour colour;
    juce::Font font;
};

/** A picture and the ink of every glyph drawn into it. */
struct Painted
{
    juce::Image image;
    std::vector<InkRecorder::Ink> inks;
};

/** Paints with the painter into a w × h picture on the ground colour,
    recording the ink of every glyph. */
inline Painted recordInk (int w, int h, const std::function<void (juce::Graphics&)>& painter, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    InkRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        g.fillAll (ground);
        painter (g);
    }
    return { image, recorder.inks };
}

/** The component and its children painted at the scale on a ground
    colour; returns the ink of every glyph (and the picture). */
inline Painted paintRecordingInk (juce::Component& c, float scale, juce::Colour ground = juce::Colour (0xff304050))
{
    return recordInk (juce::roundToInt (std::ceil ((float) c.getWidth() * scale)),
                      juce::roundToInt (std::ceil ((float) c.getHeight() * scale)),
                      [&c, scale] (juce::Graphics& g) {
                          g.addTransform (juce::AffineTransform::scale (scale));
                          c.paintEntireComponent (g, false);
                      },
                      ground);
}

/** A box text belongs in, in the component's logical pixels: a glyph whose
    pen position lies in it (in the smallest such box) must have its ink
    inside it, the clearance away from its left and right edges. */
struct TextBox
{
    juce::String what;
    juce::Rectangle<float> area;
    float clearance = 0.0f;
};

/** One line per glyph that leaves its box, or whose pen lies in no box. */
inline juce::StringArray overflows (const std::vector<InkRecorder::Ink>& inks, const std::vector<TextBox>& boxes,
                                    float scale)
{
    juce::StringArray faults;
    constexpr float rounding = 0.01f;

    for (const auto& ink : inks)
    {
        const TextBox* home = nullptr;

        for (const auto& box : boxes)
        {
            const auto area = box.area * scale;

            if (area.expanded (rounding).contains (ink.origin)
                && (home == nullptr || box.area.getWidth() * box.area.getHeight() < home->area.getWidth() * home->area.getHeight()))
                home = &box;
        }

        const auto where = juce::String (ink.bounds.getX(), 1) + ".." + juce::String (ink.bounds.getRight(), 1)
                           + " at y " + juce::String (ink.origin.y, 1) + " (scale " + juce::String (scale) + ")";

        if (home == nullptr)
        {
            faults.add ("a glyph in no box: " + where);
            continue;
        }

        const auto boxLeft = (home->area.getX() + home->clearance) * scale;
        const auto boxRight = (home->area.getRight() - home->clearance) * scale;

        if (ink.bounds.getX() < boxLeft - rounding || ink.bounds.getRight() > boxRight + rounding)
            faults.add (home->what + ": ink " + where + " outside " + juce::String (boxLeft, 1) + ".."
                        + juce::String (boxRight, 1));
    }

    return faults;
}

/** The scales the editor offers, from its smallest to its largest. */
inline const std::vector<float> editorScales { 0.75f, 1.0f, 1.5f, 2.0f };
} // namespace torva::test
