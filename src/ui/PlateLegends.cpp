/*
 * Draws the lettering of a plate laid out in 900 by 293 units: a serial tag at the left, the
 * figures around four knobs, and the captions, title lines and brand mark. The tag and the knob
 * scales are painted straight into the caller's context. The captions are first printed into an
 * image of their own, whose alpha is thinned by a repeating wear mask, and that image is then
 * fitted back onto the plate. The era in the PlateSpec chooses the wording and the colours, and
 * the unit, serial number and dual mode alter the texts. No layer is kept between calls, so
 * paintLegends renders and wears a new one each time.
 */
#include "ui/PlateLegends.h"

#include "model/ParameterChoices.h"
#include "ui/Brand.h"
#include "ui/Realism.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace torva::ui::plate
{
namespace
{
    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

    /** Printing flaws of single legends, so the engraving looks made, not
        generated. */
    enum class Flaw
    {
        none = 0,
        ghost = 1,
        tilt = 2,
        smear = 3
    };

    // Colours and strengths of the serial tag that depend on the era, beside those held in
    // EraLook.
    struct TagStyle
    {
        juce::uint32 rim;
        double hairlineAlpha;
        double highlightAlpha;
        juce::uint32 lowerShadow;
        juce::uint32 textShadow;
        // Offset of the shadow pass along the text's own y axis. The tag text is turned a quarter,
        // so -1 puts the shadow one unit to the left on the plate and 1 puts it to the right.
        float textShift;
    };

    // Indexed by the clamped era, so the rows must stay in the order of the lines in eraLine.
    constexpr std::array<TagStyle, 4> tagStyles { {
        { 0xff0d2447, 0.063, 0.31, 0x87000000, 0x66000000, -1.0f },
        { 0xff3a4247, 0.07, 0.6, 0xab000000, 0x8fffffff, 1.0f },
        { 0xff000000, 0.04, 0.19, 0x87000000, 0xff000000, -1.0f },
        { 0xff3d2e12, 0.078, 0.4, 0xab000000, 0x4fffffff, 1.0f },
    } };

    // Keeps an era usable as an index into the four-entry tables here: -1 becomes 0 and 7 becomes
    // 3.
    int clampedEra (int era) noexcept { return std::clamp (era, 0, 3); }

    float widthOf (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }

    /** Text left-aligned and vertically centred in a box W + 4 wide. */
    void boxText (juce::Graphics& g, const juce::String& text, float left, float top, float h, const juce::Font& font)
    {
        g.setFont (font);
        // The 4 spare units keep a rounding difference in the measured width from cutting off the
        // last glyph, as the ellipsis is turned off.
        g.drawText (text, juce::Rectangle<float> (left, top, widthOf (font, text) + 4.0f, h),
                    juce::Justification::centredLeft, false);
    }

    // Lays faint displaced copies of the text down first, then the engraved text over them, so a
    // flaw shows only as a fringe around the letters.
    void label (juce::Graphics& g, const juce::String& text, float x, float y, float h, Anchor anchor,
                const juce::Font& font, const EraLook& look, Flaw flaw)
    {
        // The tilt below changes the transform, which must not leak into the legends printed
        // afterwards.
        juce::Graphics::ScopedSaveState saved (g);
        auto ghostInk = alphaTimes (look.ink, 0.28);
        const auto w = widthOf (font, text);
        // Distance from the anchor back to the left edge, which boxText needs. A text 30 wide
        // centred on 740 starts at 725, and one right-aligned to 452 starts at 422. Pass only
        // centre or right here, since any anchor but centre is taken as right.
        const auto wa = anchor == Anchor::centre ? w / 2.0f : w;

        switch (flaw)
        {
            case Flaw::none:
                break;

            case Flaw::ghost:
                g.setColour (ghostInk);
                boxText (g, text, x + 0.6f - wa, y + 0.35f, h, font);
                break;

            case Flaw::tilt:
                // Turning about the anchor at mid-height keeps that point in place. The transform
                // also holds for the engraved text below, so ghost and lettering lean together:
                // the far end of a right-aligned text 20 wide drops by about 0.12.
                g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (-0.35f), x, y + h / 2.0f));
                g.setColour (ghostInk);
                boxText (g, text, x - 0.45f - wa, y + 0.5f, h, font);
                break;

            case Flaw::smear:
                // Four copies overlap here, so each is halved to 0.14 of the ink. Where all four
                // meet over opaque ink they build up to about 0.45.
                ghostInk = alphaTimes (ghostInk, 0.5);
                g.setColour (ghostInk);
                boxText (g, text, x - wa + 0.35f, y, h, font);
                boxText (g, text, x - wa - 0.35f, y, h, font);
                boxText (g, text, x - wa, y + 0.35f, h, font);
                boxText (g, text, x - wa, y - 0.35f, h, font);
                break;
        }

        engravedText (g, text, x, y, h, anchor, font, look);
    }

    // Engraves text from a given left edge, with one alpha that fades shadow and ink together.
    // Dark plates get a black edge above the letters, light ones a white edge below; at alpha 0.85
    // the white edge is 0.56 * 0.85, about 0.48.
    void engShadowText (juce::Graphics& g, const juce::String& text, float x, float y, float h,
                        const juce::Font& font, const EraLook& look, float alpha)
    {
        const auto a = static_cast<double> (alpha);

        if (look.darkPlate)
        {
            g.setColour (rgbWithAlpha (0x000000, a));
            boxText (g, text, x, y - 1.0f, h, font);
        }
        else
        {
            g.setColour (rgbWithAlpha (0xffffff, 0.56 * a));
            boxText (g, text, x, y + 1.0f, h, font);
        }

        g.setColour (alphaTimes (look.ink, a));
        boxText (g, text, x, y, h, font);
    }

    // Prints the two lines and the wordmark in one colour, moved by d. The caller runs it twice,
    // shadow first and ink second, so both passes share one layout.
    void tagText (juce::Graphics& g, const PlateSpec& spec, juce::Colour colour, float d)
    {
        // 7 px is the smallest size read at 100 %; the tracking gives back
        // the length the larger letters take, so the lines still clear the
        // hourglass and the rivet.
        const auto eraFont = font (FontStyle::bold, 7.0f, 0.1f);
        const auto serialFont = font (FontStyle::bold, 7.0f, 0.1f);
        const auto era = eraLine (spec.era);
        const auto serial = serialText (spec);

        g.setColour (colour);
        // Centres the line on x = 17, the pivot of the caller's rotation, so after the turn it is
        // centred on plate height 156 whatever its length.
        boxText (g, era, 17.0f - widthOf (eraFont, era) / 2.0f, 142.91f + d, 7.8f, eraFont);
        g.setColour (colour);
        boxText (g, serial, 17.0f - widthOf (serialFont, serial) / 2.0f, 150.71f + d, 8.78f, serialFont);
        g.fillPath (brand::wordmarkAt (-7.767442f, 159.29f + d, 6.0f));
    }

    void fillRivet (juce::Graphics& g, float top)
    {
        // A disc half a unit larger all round, left visible as a dark rim once the head covers its
        // middle.
        g.setColour (argb (0xff444444));
        g.fillEllipse (14.5f, top - 0.5f, 5.0f, 5.0f);

        juce::Path head;
        head.addEllipse (15.0f, top, 4.0f, 4.0f);
        // Radial, with its bright centre up and to the left of the head's middle at (17, top + 2),
        // so the rivet looks lit from that side.
        juce::ColourGradient gradient (juce::Colours::white, 16.4f, top + 1.2f, argb (0xff8b9296), 19.0f, top + 4.0f, true);
        g.setGradientFill (gradient);
        g.fillPath (head);
    }
} // namespace

juce::String eraLine (int era)
{
    // The middle dot is written as UTF-8 bytes, hence the CharPointer_UTF8 below. The space after
    // each escape also ends it; a hex digit there would be read as part of the escape.
    static const std::array<const char*, 4> lines { "REV A \xc2\xb7 EST. 1967", "REV D (LN) \xc2\xb7 EST. 1970",
                                                    "REV F \xc2\xb7 EST. 1973", "AE \xc2\xb7 EST. 2026" };
    return juce::String (juce::CharPointer_UTF8 (lines[static_cast<std::size_t> (clampedEra (era))]));
}

juce::String serialText (const PlateSpec& spec)
{
    // Unit 2's plate is a fixed second unit, whatever serial unit 1 shows.
    if (spec.unit == 2)
        return "SERIAL No. 052-0002";

    // Padded to at least four digits: 37 gives 0037, while 12345 keeps all five.
    return "SERIAL No. 052-" + juce::String::formatted ("%04d", spec.shownSerial);
}

juce::String eraTitle (const PlateSpec& spec)
{
    const juce::String name (juce::CharPointer_UTF8 (eraLook (spec.era).name));

    if (spec.unit != 2)
        return name;

    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    // Any mode other than serial reads PARALLEL.
    return "UNIT 2" + dot + name + dot + (spec.dualMode == choices::indexOf (choices::DualUnit::serial) ? "SERIES" : "PARALLEL");
}

// Paints from the back forwards: shadows, rim, face, hairlines, rivets, hourglass and text. Each
// step covers part of the one before, so the order matters.
void paintSerialTag (juce::Graphics& g, const PlateSpec& spec)
{
    const auto& look = eraLook (spec.era);
    const auto& style = tagStyles[static_cast<std::size_t> (clampedEra (spec.era))];

    juce::Path tag;
    tag.addRoundedRectangle (4.0f, 72.0f, 26.0f, 150.0f, 2.0f);

    // Taken at the middle of the tag: 4 + 26 / 2 = 17 and 72 + 150 / 2 = 147.
    const auto offset = lightOffset ({ 17.0f, 147.0f });
    outerShadow (g, tag, argb (0x8c000000), offset.x, offset.y, 3.0f);
    outerShadow (g, tag, argb (0xde000000), 0.0f, 0.0f, 1.0f);
    outerShadow (g, tag, argb (style.lowerShadow), 0.0f, 2.0f, 4.0f);

    g.setColour (argb (style.rim));
    // One unit larger than the tag on each side, so the face filled next leaves a border one unit
    // wide.
    g.fillRoundedRectangle (3.0f, 71.0f, 28.0f, 152.0f, 3.0f);

    realism::linear (g, 4.0f, 0.0f, 30.0f, 0.0f,
                     { { 0.0, look.tagLeft }, { 0.5, look.tagCentre }, { 1.0, look.tagRight } });
    g.fillPath (tag);

    g.setColour (rgbWithAlpha (0xffffff, style.hairlineAlpha));
    // Counting up from the bottom edge puts a line exactly on the last unit, 221 to 222. The 50
    // lines end at 74, inside the top edge at 72.
    for (int y = 221; y >= 74; y -= 3)
        g.fillRect (4.0f, static_cast<float> (y), 26.0f, 1.0f);

    insetShadow (g, tag, rgbWithAlpha (0xffffff, style.highlightAlpha), 1.0f, 0.0f);

    fillRivet (g, 77.0f);
    fillRivet (g, 213.0f);

    g.setColour (argb (0x66000000));
    g.fillPath (hourglassPath ({ 12.5f, 87.0f, 9.0f, 13.0f }));
    g.setColour (colours::red);
    g.fillPath (hourglassPath ({ 12.5f, 86.0f, 9.0f, 13.0f }));

    // Printed sideways: text written left to right reads bottom to top.
    juce::Graphics::ScopedSaveState saved (g);
    // A point (17 + a, 156 + b) lands at (17 + b, 156 - a). The era line, centred on y = 146.81 in
    // text space, therefore ends up around x = 7.8 on the plate, and the serial line around x =
    // 16.1.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 17.0f, 156.0f));
    tagText (g, spec, argb (style.textShadow), style.textShift);
    tagText (g, spec, look.tagInk, 0.0f);
}

// The knob centres share their x with the OUTPUT, INPUT, ATTACK and RELEASE captions in
// printLegends, so move both together.
void paintKnobScales (juce::Graphics& g, const EraLook& look)
{
    const juce::String infinity (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

    drawKnobScale (g, { 278.0f, 128.0f }, 42.0f, { "-24", "-18", "-12", "-6", "0", "+6", "+12", "+18", "+24" }, 0,
                   true, look.ink, &look);
    drawKnobScale (g, { 122.0f, 128.0f }, 42.0f, { infinity, "48", "36", "30", "24", "18", "12", "6", "0" }, 0, true,
                   look.ink, &look);
    // Empty strings hold the places of the unlabelled steps, so that the remaining figures keep
    // their positions. The number after the list equals its length, blanks included, and must
    // follow any change to it.
    drawKnobScale (g, { 388.0f, 88.0f }, 21.0f, { "OFF", "1", "", "3", "", "5", "", "7" }, 8, false, look.ink, &look);
    drawKnobScale (g, { 388.0f, 188.0f }, 21.0f, { "1", "", "3", "", "5", "", "7" }, 7, false, look.ink, &look);
}

void printLegends (juce::Graphics& g, const PlateSpec& spec)
{
    const auto& look = eraLook (spec.era);

    // On the first era's blue band two captions are printed in off-white as on
    // a dark plate, and sit a little further inside the band.
    auto bandLook = look;
    // Added to RATIO and taken from METER, which moves both towards the middle: 476 becomes 483
    // and 740 becomes 733.
    float xs = 0.0f;

    if (look.zaveRedudi)
    {
        bandLook.ink = argb (0xfff4f1e8);
        bandLook.darkPlate = true;
        xs = 7.0f;
    }

    auto titleLook = look;
    titleLook.ink = alphaTimes (look.ink, 0.9);

    const auto large = font (FontStyle::condensedSemiBold, 12.5f, 0.09f);
    const auto medium = font (FontStyle::condensedSemiBold, 11.0f, 0.09f);
    const auto small = font (FontStyle::condensedSemiBold, 10.0f, 0.09f);
    const auto mediumNarrow = font (FontStyle::condensedSemiBold, 11.0f, 0.075f);
    const auto smallNarrow = font (FontStyle::condensedSemiBold, 10.0f, 0.075f);

    // Keys count from 1 while the labels count from 0, so key must be at least 1. Key 4 is printed
    // in the top row and key 1 in the bottom one, 37 units apart per row.
    const auto ratio = [&look] (int key) { return juce::String (look.ratioLabels[static_cast<std::size_t> (key - 1)]); };

    engravedText (g, "OUTPUT", 278.0f, 210.0f, 16.0f, Anchor::centre, large, look);
    engravedText (g, "INPUT", 122.0f, 210.0f, 16.0f, Anchor::centre, large, look);
    engravedText (g, "ATTACK", 388.0f, 34.0f, 13.0f, Anchor::centre, medium, look);
    engravedText (g, "RELEASE", 388.0f, 232.0f, 13.0f, Anchor::centre, medium, look);
    engravedText (g, "RATIO", 476.0f + xs, 44.0f, 16.0f, Anchor::centre, large, bandLook);
    label (g, ratio (4), 452.0f, 70.0f, 13.0f, Anchor::right, medium, look, Flaw::tilt);
    engravedText (g, ratio (3), 452.0f, 107.0f, 13.0f, Anchor::right, medium, look);
    label (g, ratio (2), 452.0f, 144.0f, 13.0f, Anchor::right, mediumNarrow, look, Flaw::smear);
    engravedText (g, ratio (1), 452.0f, 181.0f, 13.0f, Anchor::right, medium, look);
    label (g, "METER", 740.0f - xs, 44.0f, 16.0f, Anchor::centre, large, bandLook, Flaw::ghost);
    engravedText (g, "GR", 764.0f, 70.0f, 13.0f, Anchor::left, medium, look);
    engravedText (g, "+8", 764.0f, 107.0f, 13.0f, Anchor::left, medium, look);
    engravedText (g, "+4", 764.0f, 144.0f, 13.0f, Anchor::left, medium, look);
    engravedText (g, "OFF", 764.0f, 181.0f, 13.0f, Anchor::left, medium, look);
    engravedText (g, "ON", 825.0f, 61.0f, 12.0f, Anchor::centre, small, look);
    engravedText (g, "ALL", 452.0f, 229.0f, 12.0f, Anchor::right, small, look);
    engravedText (g, "OFF", 825.0f, 130.0f, 12.0f, Anchor::centre, small, look);
    // The mid-heights of the four era labels lie on a circle of radius 40 around (819, 190), at 60
    // and 20 degrees to either side of upright. For A that is 819 - 34.641 = 784.359 across and
    // 190 - 20 - 6 = 164 for the top of its 12-unit box.
    engravedText (g, "A", 784.359f, 164.0f, 12.0f, Anchor::centre, small, look);
    label (g, "D (LN)", 805.319f, 146.412f, 12.0f, Anchor::centre, small, look, Flaw::tilt);
    engravedText (g, "F", 832.681f, 146.412f, 12.0f, Anchor::centre, small, look);
    label (g, "AE", 853.641f, 164.0f, 12.0f, Anchor::centre, smallNarrow, look, Flaw::smear);
    engravedText (g, "ERA", 819.0f, 226.0f, 16.0f, Anchor::centre, large, look);
    label (g, eraTitle (spec), 452.0f, 264.0f, 12.0f, Anchor::centre, font (FontStyle::condensedBold, 10.0f, 0.2f),
           titleLook, Flaw::ghost);

    engShadowText (g, juce::String (juce::CharPointer_UTF8 ("TORVA \xc2\xb7 MODEL 52")), 91.4f, 250.0f, 12.0f, font (FontStyle::bold, 9.5f, 0.24f), look, 1.0f);
    engShadowText (g, "FET LIMITING AMPLIFIER", 91.4f, 265.0f, 11.0f, font (FontStyle::semiBold, 9.0f, 0.26f), look,
                   0.85f);

    const auto mark = brand::horizontalAt (722.0f, 252.0f, 26.0f);

    if (look.darkPlate)
    {
        // The cast selects the overload that takes 0 to 255, where 0xe6 is about 0.9; the float
        // overload expects 0 to 1.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xe6)));
        g.fillPath (mark, juce::AffineTransform::translation (0.0f, -1.0f));
    }
    else
    {
        g.setColour (argb (0x81ffffff));
        g.fillPath (mark, juce::AffineTransform::translation (0.0f, 1.0f));
    }

    g.setColour (alphaTimes (look.ink, 0.9));
    g.fillPath (mark);
}

// Fades the printed ink in place by multiplying each pixel's alpha with the mask. The scale must
// be the one the layer was rendered with, or the wear no longer lines up with the lettering.
void wearLayer (juce::Image& layer, float scale)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales; the last test stops infinity.
    if (! layer.isValid() || ! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    const auto& mask = realism::wornMask();
    juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        // Back from layer pixels to plate units, then wrapped so the mask repeats. At scale 2,
        // pixel row 5 reads mask row 2, and the pattern keeps its size on the plate at any scale.
        const auto row = static_cast<int> (std::floor (static_cast<float> (y) / scale)) % mask.h;

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const auto alpha = colour.getAlpha();

            if (alpha < 1)
                continue;

            const auto column = static_cast<int> (std::floor (static_cast<float> (x) / scale)) % mask.w;
            // Alpha 200 under a mask value of 0.5 becomes 100. The cap keeps a product above 255
            // from wrapping round in the cast to uint8.
            const auto worn = std::min (255L, std::lround (static_cast<double> (alpha)
                                                           * static_cast<double> (mask.at (column, row))));
            // getPixelColour un-premultiplies and setPixelColour premultiplies
            // again, so the ink keeps its colour while it fades.
            pixels.setPixelColour (x, y, colour.withAlpha (static_cast<juce::uint8> (worn)));
        }
    }
}

juce::Image renderLegendLayer (float scale, const PlateSpec& spec)
{
    // Rounded to whole pixels: scale 1.5 gives 1350 by 440, the height coming from 439.5.
    auto layer = realism::blankImage (static_cast<int> (std::lround (900.0f * scale)),
                                      static_cast<int> (std::lround (293.0f * scale)));
    {
        // The scope ends the Graphics before wearLayer opens the pixels, so that all drawing has
        // reached the image by then.
        juce::Graphics lg (layer);
        lg.addTransform (juce::AffineTransform::scale (scale));
        printLegends (lg, spec);
    }

    wearLayer (layer, scale);
    return layer;
}

void paintLegends (juce::Graphics& g, float scale, const PlateSpec& spec)
{
    const auto layer = renderLegendLayer (scale, spec);
    // Uses the layer's real size instead of 1 / scale, so rounding leaves no gap or overhang: 440
    // rows are fitted to exactly 293 units. The scale must be large enough to give the layer at
    // least one pixel each way, as both sides are divisors.
    g.drawImageTransformed (layer, juce::AffineTransform::scale (900.0f / static_cast<float> (layer.getWidth()),
                                                                 293.0f / static_cast<float> (layer.getHeight())));
}
} // namespace torva::ui::plate
