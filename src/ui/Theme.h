#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace torva::ui
{
//==============================================================================
// Type faces

/** The eight embedded faces. The value is the index into the face table, in
    the order of the resource list, so the order matters. */
enum class FontStyle
{
    condensedSemiBold = 0,
    condensedBold = 1,
    condensedBlack = 2,
    regular = 3,
    semiBold = 4,
    bold = 5,
    serif = 6,
    condensedRegular = 7
};

/** A font on the embedded face of the style. The size is the face's em size
    in pixels (the line height is larger by the face's ascent and descent);
    tracking adds size × tracking pixels after every character.

    Message thread. Never fails: a face that cannot be loaded (a broken build)
    falls back to the framework's default face at the same size. A size that
    is not a positive finite number is treated as 1, a non-finite tracking as
    0, a style outside the enumeration as condensedSemiBold. */
juce::Font font (FontStyle style, float size, float tracking);

/** The font of the style for a text that must fit a width: the given size
    and tracking when the text fits; otherwise the tracking gives way first,
    then the size, in small steps, down to minimumScale of the size (a text
    too long even then gets that smallest font). Widths are measured as
    drawSymbolText draws, so outlined symbols count. Message thread. */
juce::Font fittedFont (FontStyle style, float size, float tracking, const juce::String& text, float width,
                       float minimumScale = 0.7f);

namespace detail
{
    /** A typeface made from a private copy of font file bytes, with the ratio
        of its line height (ascent + descent) to its em size. Bytes that do
        not form a usable font give a null typeface: they are checked before
        the framework sees them, because the framework's loader dereferences
        a face that failed to open. */
    struct LoadedFace
    {
        juce::Typeface::Ptr typeface;
        float lineHeightPerEm = 1.2f;
    };

    LoadedFace typefaceFromBytes (const void* data, std::size_t size);

    /** The face loaded from the embedded resource whose original file name
        equals fileName; a null typeface when none matches or it is broken. */
    LoadedFace loadTypeface (const char* fileName);

    /** A font on a loaded face; the fallback of font() when the face is null. */
    juce::Font fontOn (const LoadedFace& face, float size, float tracking);
} // namespace detail

//==============================================================================
// Palette (ARGB)

namespace colours
{
    inline const juce::Colour ivory { 0xffeee4c8 };
    inline const juce::Colour slate { 0xff2f3a40 };
    inline const juce::Colour red { 0xffb8412a };
    inline const juce::Colour aluminium { 0xff8a9296 };
    inline const juce::Colour toolbarText { 0xffcfcbc2 };
    inline const juce::Colour capText { 0xffd9d5ca };
    inline const juce::Colour pointer { 0xfff4f0e4 };
    /** The pale amber of the highlights: a lit word, a hovered link, a
        primary button's text, an active value. */
    inline const juce::Colour highlight { 0xffffd9a0 };

    /** The text caret of every field. */
    inline const juce::Colour caret = highlight;
    /** The red printed on the meter's face (the plus figures and a legend):
        deeper than the zone's red, which stands too faint on the face's
        tinted right side for small text. */
    inline const juce::Colour meterRedInk { 0xff702215 };
} // namespace colours

//==============================================================================
// Per-era looks

/** The faceplate's appearance for one era. */
struct EraLook
{
    juce::Colour plateTop;
    juce::Colour plateBottom;
    juce::Colour ink;
    bool darkPlate = false;
    float wear = 0.0f;  // alpha multiplier of the plate's scratch strokes
    float grain = 0.0f; // alpha multiplier of the plate's hairline grain
    bool zaveRedudi = false;
    const char* name = ""; // UTF-8
    std::array<int, 4> ratioLabels {};
    juce::Colour tagLeft;
    juce::Colour tagCentre;
    juce::Colour tagRight;
    juce::Colour tagInk;
};

/** The appearance of the strip and drawer panels for one era. */
struct StripLook
{
    juce::Colour plateTop;
    juce::Colour plateBottom;
    juce::Colour ink;
    juce::Colour engrave;
    float engraveOffset = 0.0f; // +1 below on light panels, -1 above on dark ones
};

/** The row of the era, the index clamped to 0..3. Message thread. */
const EraLook& eraLook (int era);

/** The row of the era, the index clamped to 0..3. Message thread. */
const StripLook& stripLook (int era);

//==============================================================================
// Drawing helpers: stateless, in the caller's coordinates.

/** Horizontal anchoring of a text box at a given x. */
enum class Anchor
{
    left = 0,
    centre = 1,
    right = 2
};

/** Left edge of a box of the given width anchored at x. Any anchor other
    than left and centre behaves as right. */
float anchoredLeft (float x, float width, Anchor anchor) noexcept;

/** Text engraved into a plate: two dark passes, a highlight and the ink. */
void engravedText (juce::Graphics& g, const juce::String& text, float x, float y, float boxHeight,
                   Anchor anchor, const juce::Font& font, const EraLook& look);

/** Shadow of the path moved by (dx, dy): a plain fill for radius ≤ 0.5, else
    the framework's drop shadow with the radius rounded to whole pixels. */
void outerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy,
                  float radius);

/** Inner shadow of a shape, moved down by dy. */
void insetShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dy, float radius);

/** Inner shadow of a rounded rectangle; a positive spread shrinks the hole. */
void insetShadowRect (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour,
                      float dx, float dy, float radius, float spread);

/** The hourglass glyph inside the rectangle. */
juce::Path hourglassPath (juce::Rectangle<float> r);

/** Tick scale and labels around a knob. count 0 means one position per
    label. With a look, three engraving passes come before the ink pass. */
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::StringArray& labels,
                    int count, bool large, juce::Colour colour, const EraLook* look);

using ColourStops = std::initializer_list<std::pair<double, juce::Colour>>;

/** A radial gradient from the centre out to the radius with exactly the
    given stops. */
juce::ColourGradient radialGradient (juce::Point<float> centre, float radius, ColourStops stops);

/** Fills the path with radialGradient (centre, radius, stops). */
void fillRadial (juce::Graphics& g, const juce::Path& path, juce::Point<float> centre, float radius,
                 ColourStops stops);

/** The warm-white lit lamp glass filling the lens over r, its hot spot high
    in the middle. */
void fillWarmLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r);

/** The unlit lamp glass: a dull grey lens, darker towards its rim. */
void fillDarkLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r);

/** The unlit glass of a key whose legend is printed on it (lens keys, lamp
    buttons): darker in the middle than fillDarkLens, so the legend reads. */
void fillDarkLegendLens (juce::Graphics& g, const juce::Path& lens, juce::Rectangle<float> r);

/** The recessed well a lens key sits in, w x h at the origin: a light lip
    along its lower edge, then the dark well with its inset shadow. */
void drawLensWell (juce::Graphics& g, float w, float h);

/** The recessed channel behind a column of keys, its shadow cast away from
    the light at (330, -70) in the coordinates drawn into. */
void drawKeyChannel (juce::Graphics& g, juce::Rectangle<float> r);

/** A lens key's housing and lens: the black bezel, the steel rim and the
    lens in r, warm and glowing when lit, dark with its legend ground when
    not. */
void paintLensHousing (juce::Graphics& g, const juce::Path& bezel, const juce::Path& rim, const juce::Path& lens,
                       juce::Rectangle<float> r, bool lit);

/** A lens-shaped key cap, lit or dark. */
void drawLensKey (juce::Graphics& g, juce::Rectangle<float> r, bool lit);

/** A caption on a strip or drawer panel, (x, y) the top-left of its box. */
void stripCaption (juce::Graphics& g, const juce::String& text, float x, float y, const StripLook& look);

/** An 11 × 11 panel screw with (x, y) its top-left corner. */
void stripScrew (juce::Graphics& g, float x, float y);

/** The infinity sign as a filled outline, centred on centreX and sitting on
    the baseline like a glyph of a font of the given size (the embedded faces
    have no such glyph). */
juce::Path infinityGlyph (float centreX, float baselineY, float size);

/** The point of the virtual light in faceplate coordinates. */
inline constexpr float lightX = 330.0f;
inline constexpr float lightY = -70.0f;
} // namespace torva::ui
