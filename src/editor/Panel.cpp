/*
 * Builds the controls of a panel and paints its fixed parts from a cached picture. Derived panels
 * call knob(), seg() and lamp() to create bound controls and fill the caption and scale lists,
 * then call paintBaked() when painting. On a cache miss that draws the plate through paintPlate(),
 * lays the window reflection over it, adds captions and scales and stores the result; otherwise it
 * only draws the stored image. The lists are read only while baking, so they must be complete
 * before the first paint.
 */
#include "editor/Panel.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"
#include "ui/Realism.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torva::editor
{
namespace
{
int roundHalfAway (float v) noexcept
{
    return static_cast<int> (std::lround (v));
}

float logistic (float z) noexcept
{
    return 1.0f / (1.0f + std::exp (-z));
}

juce::uint8 toByte (float channel) noexcept
{
    return static_cast<juce::uint8> (std::lround (juce::jlimit (0.0f, 1.0f, channel) * 255.0f));
}
} // namespace

int panelEra (TorvaProcessor& processor)
{
    // The pointer is used unchecked, so each id asked for here must exist in the parameter layout.
    auto plain = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

    // The raw value is a float, rounded to a whole choice index before it is compared.
    const auto dual = roundHalfAway (plain (ids::dualUnit)) != choices::indexOf (choices::DualUnit::off);
    return roundHalfAway (plain (dual ? ids::era2 : ids::era));
}

void applyWindowReflection (juce::Image& image, int rows)
{
    if (image.isNull() || image.getFormat() == juce::Image::SingleChannel)
        return;

    const auto width = image.getWidth();
    const auto height = image.getHeight();
    // An out-of-range row count means the whole image; 0 passes through and ends at the next
    // check.
    const auto rowCount = (rows < 0 || rows > height) ? height : rows;

    if (width < 1 || rowCount < 1)
        return;

    // The column profiles do not depend on the row: computed once, the
    // per-pixel work is a multiply-add and the blend.
    std::vector<float> highlight (static_cast<size_t> (width));
    std::vector<float> shade (static_cast<size_t> (width));

    for (int i = 0; i < width; ++i)
    {
        // Pixel centres are sampled, so u stays strictly between 0 and 1: a width of 4 gives
        // 0.125, 0.375, 0.625 and 0.875.
        const auto u = (static_cast<float> (i) + 0.5f) / static_cast<float> (width);
        const auto index = static_cast<size_t> (i);

        // Each band is a rising soft edge times a falling one. At u = 0.73, the middle of the
        // first, both factors are about 0.997 and the result is about 0.199; well outside a band
        // one factor is close to 0.
        highlight[index] = 0.2f * logistic ((u - 0.66f) / 0.012f) * logistic ((0.80f - u) / 0.012f)
                           + 0.26f * logistic ((u - 0.835f) / 0.012f) * logistic ((0.985f - u) / 0.012f);

        // The shade runs from about -0.06 at the left edge through -0.042 at u = 0.3 to about 0.08
        // at the right, so the left is darkened and the right slightly lifted.
        auto s = -0.06f * (1.0f - u);

        if (u >= 0.3f)
            s += 0.08f * std::pow (std::min ((u - 0.3f) / 0.7f, 1.0f), 1.5f);

        shade[index] = s;
    }

    const juce::Image::BitmapData pixels (image, 0, 0, width, rowCount, juce::Image::BitmapData::readWrite);

    for (int j = 0; j < rowCount; ++j)
    {
        // Four rows give factors of about 0.97, 0.91, 0.84 and 0.78. Only the bands fade
        // downwards; the shade is the same in every row.
        const auto rowFactor = 0.75f + 0.25f * (1.0f - (static_cast<float> (j) + 0.5f) / static_cast<float> (rowCount));

        for (int i = 0; i < width; ++i)
        {
            const auto index = static_cast<size_t> (i);
            // The sign picks the blend below. The left edge gives about -0.025, which scales each
            // channel by 0.975; the top of the second band gives about 0.13, which moves red 13 %
            // of the way to white.
            const auto m = 0.42f * (highlight[index] * rowFactor + shade[index]);

            if (std::abs (m) < 0.0001f)
                continue;

            const auto colour = pixels.getPixelColour (i, j);

            if (colour.getAlpha() == 0)
                continue;

            auto red = colour.getFloatRed();
            auto green = colour.getFloatGreen();
            auto blue = colour.getFloatBlue();

            if (m > 0.0f)
            {
                // A warm light: blue lifts a little less than red.
                red = 1.0f - (1.0f - red) * (1.0f - m);
                green = 1.0f - (1.0f - green) * (1.0f - 0.98f * m);
                blue = 1.0f - (1.0f - blue) * (1.0f - 0.94f * m);
            }
            else
            {
                red *= 1.0f + m;
                green *= 1.0f + m;
                blue *= 1.0f + m;
            }

            // Alpha is written back unchanged, so the outline of the plate keeps its soft edges.
            pixels.setPixelColour (i, j, juce::Colour (toByte (red), toByte (green), toByte (blue), colour.getAlpha()));
        }
    }
}

//==============================================================================
Panel::Panel (TorvaProcessor& processorToUse, torva::ui::ValueBubble& bubbleToUse, float lightOffset)
    : processor (processorToUse), bubble (bubbleToUse), lightOffsetY (lightOffset)
{
}

Panel::~Panel() = default;

juce::RangedAudioParameter& Panel::parameter (const char* id) const
{
    return processor.parameterById (id);
}

torva::ui::Knob* Panel::knob (const char* id, float x, float y, juce::StringArray labels, const juce::String& tooltip)
{
    auto k = std::make_unique<torva::ui::Knob> (parameter (id), &processor.undoManager, 13.0f);
    k->setKnobCentre (x, y);

    // The cap is lit from where the knob sits in the whole content, so that
    // panel knobs catch the light like the faceplate's.
    k->lightPos = { x, y + lightOffsetY };
    k->knobId = -1;
    // The era is read on each call, so the knob follows a change of unit or era without being
    // rebuilt.
    k->currentEra = [this] { return panelEra (processor); };
    k->capImage = {};

    k->bubble = &bubble;
    k->setTooltip (tooltip);
    addAndMakeVisible (*k);

    // The scale is kept apart from the knob because paintBaked() draws it into the picture, not
    // the live control.
    scales.emplace_back (juce::Point<float> { x, y }, std::move (labels));
    knobs.push_back (std::move (k));
    return knobs.back().get();
}

void Panel::seg (const char* id, float x, float y, juce::StringArray labels, std::vector<float> widths,
                 const juce::String& tooltip)
{
    auto s = std::make_unique<torva::ui::SegmentedControl> (parameter (id), &processor.undoManager, std::move (labels),
                                                            std::move (widths));
    s->setTopLeftPosition (roundHalfAway (x), roundHalfAway (y));
    s->setTooltip (tooltip);
    addAndMakeVisible (*s);
    segments.push_back (std::move (s));
}

torva::ui::LampButton* Panel::lamp (const char* id, float x, float y, const juce::String& tooltip)
{
    // No text: the caption is engraved in the plate, not printed on the glass.
    auto l = std::make_unique<torva::ui::LampButton>();
    auto* raw = l.get();
    // A reference point of (100, 50) gives the bounds (94, 44, 38, 30).
    raw->setBounds (roundHalfAway (x - 6.0f), roundHalfAway (y - 6.0f), 38, 30);
    raw->setTooltip (tooltip);
    addAndMakeVisible (*raw);

    if (id != nullptr)
    {
        raw->setClickingTogglesState (true);
        // MidiOverlay finds controls by this property, so a lamp without an id gets no MIDI marks.
        raw->getProperties().set ("paramId", juce::String (id));
        attachments.push_back (
            std::make_unique<juce::ButtonParameterAttachment> (parameter (id), *raw, &processor.undoManager));
    }

    lamps.push_back (std::move (l));
    // The lamp itself does not move when its owner pointer does or when the vector grows, so the
    // raw pointer stays valid as long as the panel keeps the lamp.
    return raw;
}

void Panel::brushedPlate (juce::Graphics& g, juce::Rectangle<float> area, const torva::ui::StripLook& look,
                          float highlightAlpha, float shadowAlpha)
{
    g.setGradientFill (juce::ColourGradient::vertical (look.plateTop, area.getY(), look.plateBottom, area.getBottom()));
    g.fillRect (area);

    auto alphaByte = [] (float alpha) {
        return static_cast<juce::uint8> (std::lround (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
    };

    const auto highlight = juce::Colours::white.withAlpha (alphaByte (highlightAlpha));
    const auto shadow = juce::Colours::black.withAlpha (alphaByte (shadowAlpha));

    // The lines are counted up from the bottom edge. For an area from 0 to 10, lineY is 7, 4, 1
    // and -2, with light lines at 9, 6, 3 and 0; stopping at the top edge itself would lose the
    // last of these.
    for (auto lineY = area.getBottom() - 3.0f; lineY >= area.getY() - 2.0f; lineY -= 3.0f)
    {
        g.setColour (highlight);
        g.fillRect (juce::Rectangle<float> (area.getX(), lineY + 2.0f, area.getWidth(), 1.0f));
        g.setColour (shadow);
        g.fillRect (juce::Rectangle<float> (area.getX(), lineY, area.getWidth(), 1.0f));
    }
}

void Panel::paintBaked (juce::Graphics& g, const char* name)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto era = panelEra (processor);
    // The key holds era, scale and name but not the size or the captions. Each panel therefore
    // needs a name of its own, since the cache is shared.
    const auto key = torva::ui::realism::cacheKey (era, scale, name);
    auto& cache = torva::ui::realism::imageCache();
    auto found = cache.find (key);

    if (found == cache.end() || ! found->second.isValid())
    {
        const auto pixelWidth = roundHalfAway (static_cast<float> (getWidth()) * scale);
        const auto pixelHeight = roundHalfAway (static_cast<float> (getHeight()) * scale);

        // A panel not laid out yet has nothing to show, and an empty image
        // must not be cached under the era's key.
        if (pixelWidth < 1 || pixelHeight < 1)
            return;

        const auto& look = torva::ui::stripLook (era);
        juce::Image image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());

        {
            // The picture is made in physical pixels while paintPlate() draws in logical ones,
            // hence the scale. The inner block ends this context before the reflection reads and
            // writes the pixels.
            juce::Graphics plate (image);
            plate.addTransform (juce::AffineTransform::scale (scale));
            paintPlate (plate, look);
        }

        applyWindowReflection (image, -1);
        image = juce::NativeImageType().convert (image);

        {
            // Captions and scales go on after the reflection: engraved ink
            // does not catch the window.
            juce::Graphics text (image);
            text.addTransform (juce::AffineTransform::scale (scale));

            for (const auto& [caption, at] : captions)
                torva::ui::stripCaption (text, caption, at.x, at.y, look);

            // The radius of 13 must match the one that knob() gives its caps.
            for (const auto& [centre, labels] : scales)
                torva::ui::drawKnobScale (text, centre, 13.0f, labels, 11, false, look.ink, nullptr);
        }

        torva::ui::realism::cacheStore (key, image);
        // The earlier iterator does not point to the new entry, so it is looked up again; if the
        // store did not keep the image, nothing is drawn.
        found = cache.find (key);

        if (found == cache.end())
            return;
    }

    g.drawImage (found->second, getLocalBounds().toFloat());
}
} // namespace torva::editor
