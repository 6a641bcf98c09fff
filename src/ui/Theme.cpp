/*
 * Builds fonts from font files embedded in the binary and holds the per-era tables of colours,
 * captions and numbers. A font request picks an entry from a face table that is loaded once, on
 * first use: each file is looked up by name, probed with FreeType for its line height per em, and
 * only then handed to JUCE. That ratio stays with the typeface, because it converts an em size
 * into the line height JUCE works in. Fitting text to a width repeats such requests with less
 * tracking, then smaller sizes. The era tables are independent of the fonts and clamp their index.
 */
#include "ui/Theme.h"

#include "ui/SymbolText.h"

#include <BinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace torva::ui
{
namespace
{
    // Sizes the file list and the loaded table and bounds the index in font(), so a new FontStyle
    // needs this count and the list changed together.
    constexpr int faceCount = 8;

    // Face files in FontStyle order.
    constexpr std::array<const char*, faceCount> faceFiles {
        "BarlowCondensed-SemiBold.ttf", "BarlowCondensed-Bold.ttf", "BarlowCondensed-Black.ttf",
        "Barlow-Regular.ttf",           "Barlow-SemiBold.ttf",      "Barlow-Bold.ttf",
        "Marcellus-Regular.ttf",        "BarlowCondensed-Regular.ttf"
    };

    /** Opens the bytes with FreeType on its own and reports the line height
        per em, or 0 when they are not a font the framework can use safely
        (it needs a face, a family name and a character map). */
    float probeFace (const void* data, std::size_t size)
    {
        // FT_Long is signed and may be 32 bits wide, so a larger size would turn negative in the
        // cast below.
        if (data == nullptr || size == 0 || size > static_cast<std::size_t> (std::numeric_limits<FT_Long>::max()))
            return 0.0f;

        FT_Library library = nullptr;

        if (FT_Init_FreeType (&library) != 0)
            return 0.0f;

        float ratio = 0.0f;
        FT_Face face = nullptr;

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0)
        {
            // The descender is normally negative, so subtracting it adds its depth: 1000 and -200
            // units at 1000 per em give 1200 / 1000 = 1.2.
            const auto lineUnits = static_cast<int> (face->ascender) - static_cast<int> (face->descender);

            // units_per_EM is zero for faces that do not scale, so it is tested before the
            // division. Requiring positive lineUnits keeps 0 free to mean refusal.
            if (face->num_charmaps > 0 && face->family_name != nullptr && face->units_per_EM > 0 && lineUnits > 0)
                ratio = static_cast<float> (lineUnits) / static_cast<float> (face->units_per_EM);

            // FreeType reads the caller's bytes in place and the face belongs to the library, so
            // the face is released first and neither outlives this call.
            FT_Done_Face (face);
        }

        FT_Done_FreeType (library);
        return ratio;
    }

    // A face that fails to load keeps its slot as an empty entry, so the indices still match
    // FontStyle and fontOn falls back to the default font for it.
    const std::array<detail::LoadedFace, faceCount>& faces()
    {
        static const auto table = []
        {
            std::array<detail::LoadedFace, faceCount> result;

            for (std::size_t i = 0; i < result.size(); ++i)
                result[i] = detail::loadTypeface (faceFiles[i]);

            return result;
        }();

        return table;
    }

    float sanitisedSize (float size) noexcept
    {
        // Infinity passes the greater-than-zero test, hence the separate finite check; NaN, zero
        // and negative sizes also become 1.
        return std::isfinite (size) && size > 0.0f ? size : 1.0f;
    }
} // namespace

namespace detail
{
    LoadedFace typefaceFromBytes (const void* data, std::size_t size)
    {
        const auto ratio = probeFace (data, size);

        if (ratio <= 0.0f)
            return {};

        // The framework copies the bytes into a block the typeface owns.
        return { juce::Typeface::createSystemTypefaceFor (data, size), ratio };
    }

    LoadedFace loadTypeface (const char* fileName)
    {
        if (fileName == nullptr)
            return {};

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            // The resource names are identifiers derived from the file names, so the match runs on
            // the original names; both lists share the index i.
            const auto* original = BinaryData::originalFilenames[i];

            if (original == nullptr || std::strcmp (original, fileName) != 0)
                continue;

            int size = 0;
            const auto* bytes = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

            if (bytes == nullptr || size <= 0)
                return {};

            return typefaceFromBytes (bytes, static_cast<std::size_t> (size));
        }

        return {};
    }

    juce::Font fontOn (const LoadedFace& face, float size, float tracking)
    {
        size = sanitisedSize (size);
        tracking = std::isfinite (tracking) ? tracking : 0.0f;

        // The framework sizes a font by its line height; the size asked for is
        // the em, which is smaller by the face's ascent and descent.
        auto result = face.typeface != nullptr ? juce::Font (face.typeface) : juce::Font();
        // The height is set before the kerning because the factor is divided by the resulting
        // height. Size 10 at ratio 1.2 gives height 12; tracking 0.1 becomes 1 / 12, which is 1
        // pixel per character, a tenth of the em.
        result = result.withHeight (size * (face.typeface != nullptr ? face.lineHeightPerEm : 1.2f));

        // Kerning is a fraction of the line height per character.
        if (tracking != 0.0f)
            result.setExtraKerningFactor (size * tracking / result.getHeight());

        return result;
    }
} // namespace detail

juce::Font font (FontStyle style, float size, float tracking)
{
    auto index = static_cast<int> (style);

    if (index < 0 || index >= faceCount)
        index = 0;

    return detail::fontOn (faces()[static_cast<std::size_t> (index)], size, tracking);
}

juce::Font fittedFont (FontStyle style, float size, float tracking, const juce::String& text, float width,
                       float minimumScale)
{
    // Measures as drawSymbolText draws, so outlined symbols and tracking count towards the width.
    const auto fits = [&] (const juce::Font& f) { return symbolTextWidth (text, f) <= width; };
    auto f = font (style, size, tracking);

    if (fits (f))
        return f;

    // Tracking first: it is the air between letters, and losing some of it
    // changes the look least.
    constexpr int trackingSteps = 8;

    // Goes from 7/8 of the tracking down to none: 0.08 is tried as 0.07, 0.06 and so on to 0. Zero
    // or negative tracking skips the loop.
    for (int i = trackingSteps - 1; i >= 0 && tracking > 0.0f; --i)
    {
        f = font (style, size, tracking * static_cast<float> (i) / trackingSteps);

        if (fits (f))
            return f;
    }

    // The limit stops a scale above 1 from enlarging the text. Size 12 with scale 0.8 gives 9.6,
    // so the loop tries 11.75 down to 9.75 in quarter steps.
    const auto smallest = size * juce::jlimit (0.1f, 1.0f, minimumScale);

    for (auto s = size - 0.25f; s > smallest; s -= 0.25f)
    {
        f = font (style, s, 0.0f);

        if (fits (f))
            return f;
    }

    // Returned without a fit test, so the text can still be wider than asked and the caller has to
    // allow for that.
    return font (style, smallest, 0.0f);
}

//==============================================================================
namespace
{
    // Out-of-range eras take the nearest row: -1 reads row 0 and 7 reads row 3.
    constexpr std::size_t clampedEra (int era) noexcept
    {
        return static_cast<std::size_t> (std::clamp (era, 0, 3));
    }

    juce::Colour argb (juce::uint32 value) noexcept
    {
        return juce::Colour (value);
    }
} // namespace

const EraLook& eraLook (int era)
{
    // Rows are indexed by era and built on the first call; the returned reference stays valid
    // afterwards. The escaped bytes are a UTF-8 middle dot, and the space after them ends the hex
    // escape, which would otherwise swallow a following letter such as D.
    static const std::array<EraLook, 4> rows {
        EraLook { argb (0xffd3d4d4), argb (0xffb3b5b6), argb (0xff1a1b1d), false, 1.9f, 1.0f, true,
                  "REV. A \xc2\xb7 ZAVEREDUDI", { 4, 8, 12, 20 },
                  argb (0xff1f4f93), argb (0xff2f6ec0), argb (0xff1c4a8a), argb (0xfff0f4fa) },
        EraLook { argb (0xff36424a), argb (0xff242d32), colours::ivory, true, 1.2f, 1.0f, false,
                  "REV. D (LN) \xc2\xb7 DARK PANEL", { 4, 8, 12, 20 },
                  argb (0xffb5babd), argb (0xffd2d6d8), argb (0xffa7adb0), colours::slate },
        EraLook { argb (0xffc9c8c3), argb (0xffa9a8a3), argb (0xff161618), false, 0.75f, 0.7f, false,
                  "REV. F \xc2\xb7 SILVER PANEL", { 4, 8, 12, 20 },
                  argb (0xff1b1d1f), argb (0xff2c3033), argb (0xff18191b), argb (0xffd8d4c8) },
        EraLook { argb (0xff2b2926), argb (0xff191816), argb (0xffd8bf86), true, 0.08f, 0.8f, false,
                  "AE \xc2\xb7 HERITAGE", { 2, 4, 8, 20 },
                  argb (0xff9c7a3c), argb (0xffd2b06a), argb (0xff8f6e32), argb (0xff1f180b) },
    };

    return rows[clampedEra (era)];
}

const StripLook& stripLook (int era)
{
    // Same row order as eraLook, so one era index serves both tables. Alpha is the leading byte:
    // 0x80ffffff is white at about half opacity.
    static const std::array<StripLook, 4> rows {
        StripLook { argb (0xffc3c5c6), argb (0xffa9acae), argb (0xff1a1b1d), argb (0x80ffffff), 1.0f },
        StripLook { argb (0xff2e3940), argb (0xff20282d), argb (0xffeee4c8), argb (0xff000000), -1.0f },
        StripLook { argb (0xffbdbcb7), argb (0xffa1a09b), argb (0xff161618), argb (0x70ffffff), 1.0f },
        StripLook { argb (0xff27251f), argb (0xff171612), argb (0xffd8bf86), argb (0xff000000), -1.0f },
    };

    return rows[clampedEra (era)];
}
} // namespace torva::ui
