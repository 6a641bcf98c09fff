#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torva::test
{
/** A software renderer that also records what is drawn: every path fill
    and rectangle fill (with its bounds in image coordinates and the
    colour of the brush), every
    glyph (its font and baseline position) and every image mask (a blurred
    drop shadow arrives as one). Drawing still lands in the image, so pixel
    checks and records can be combined. Draw at the identity transform. */
class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Fill
    {
        juce::Rectangle<float> bounds;
        juce::Colour colour;
        bool gradient = false;
    };

    struct Glyph
    {
        int glyph = 0;
        float x = 0.0f, y = 0.0f; // baseline origin
        juce::Font font;
        juce::Colour colour;
    };

    struct Mask
    {
        int width = 0, height = 0;
        float x = 0.0f, y = 0.0f;
        juce::Colour colour;
    };

    explicit RecordingContext (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    std::vector<Fill> fills;
    std::vector<Glyph> glyphs;
    std::vector<Mask> masks;

    void setFill (const juce::FillType& fill) override
    {
        brush = fill;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setFont (const juce::Font& f) override
    {
        currentFont = f;
        juce::LowLevelGraphicsSoftwareRenderer::setFont (f);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        fills.push_back ({ path.getBoundsTransformed (t), brush.colour, brush.isGradient() });
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        fills.push_back ({ r, brush.colour, brush.isGradient() });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents) override
    {
        fills.push_back ({ r.toFloat(), brush.colour, brush.isGradient() });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replaceExistingContents);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyph, t.getTranslationX(), t.getTranslationY(), currentFont, brush.colour });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        masks.push_back ({ image.getWidth(), image.getHeight(), t.getTranslationX(), t.getTranslationY(), brush.colour });
        juce::LowLevelGraphicsSoftwareRenderer::clipToImageAlpha (image, t);
    }

private:
    juce::FillType brush;
    juce::Font currentFont;
};
} // namespace torva::test
