/*
 * Checks the tables of colours and names that give each era its look. Lookups are compared by
 * address to show which row an index reaches, and the rows are then held to rules linking plate,
 * ink and engraving. The last test opens the embedded bold face directly with FreeType to see that
 * the era names can be drawn in it.
 */
#include "ui/Theme.h"

#include <BinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <climits>

namespace
{
using namespace torva::ui;

TEST (EraLooks, anEraIndexOutsideTheTableTakesTheNearestRow)
{
    struct Case
    {
        int era, row;
    };

    // The extremes of int are included because index arithmetic done before clamping could
    // overflow there.
    const Case cases[] { { INT_MIN, 0 }, { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 3 }, { 7, 3 }, { INT_MAX, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.era);
        // Comparing addresses proves that it is the same row, where comparing contents would also
        // accept a copy.
        EXPECT_EQ (&eraLook (c.era), &eraLook (c.row));
        EXPECT_EQ (&stripLook (c.era), &stripLook (c.row));
    }

    // Guards against a lookup that returns one row for everything, which would pass the loop
    // above.
    EXPECT_NE (&eraLook (0), &eraLook (3));
    EXPECT_STREQ (eraLook (-1).name, "REV. A \xc2\xb7 ZAVEREDUDI");
    EXPECT_STREQ (eraLook (7).name, "AE \xc2\xb7 HERITAGE");
}

TEST (EraLooks, theDarkPanelRowsUseThePaletteColoursOnceItIsInitialised)
{
    // The rows are built on first use; a palette read before its own
    // initialisation would leave these transparent black.
    EXPECT_EQ (eraLook (1).ink, colours::ivory);
    EXPECT_EQ (eraLook (1).tagInk, colours::slate);
    EXPECT_EQ (colours::ivory.getARGB(), 0xffeee4c8u);
    EXPECT_EQ (colours::slate.getARGB(), 0xff2f3a40u);

    const std::pair<juce::Colour, juce::uint32> palette[] {
        { colours::red, 0xffb8412au },       { colours::aluminium, 0xff8a9296u },
        { colours::toolbarText, 0xffcfcbc2u }, { colours::capText, 0xffd9d5cau },
        { colours::pointer, 0xfff4f0e4u },
    };

    for (const auto& [colour, argb] : palette)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (EraLooks, darkPlatesHaveDarkGradientsAndLightInkAndStripsEngraveTheOtherWay)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        const auto& look = eraLook (era);
        const auto& strip = stripLook (era);

        // Ink must contrast with its plate, or engraved text disappears.
        EXPECT_EQ (look.darkPlate, look.ink.getPerceivedBrightness() > look.plateTop.getPerceivedBrightness());
        EXPECT_GT (look.plateTop.getPerceivedBrightness(), look.plateBottom.getPerceivedBrightness());

        // A shadow above on dark panels, a highlight below on light ones.
        EXPECT_EQ (strip.engraveOffset, look.darkPlate ? -1.0f : 1.0f);
        EXPECT_EQ (strip.engrave.getPerceivedBrightness() > 0.5f, ! look.darkPlate);
    }
}

TEST (EraLooks, theBoldFaceHasAGlyphForEveryCharacterOfEveryEraName)
{
    int size = 0;
    const auto* bytes = BinaryData::getNamedResource ("BarlowBold_ttf", size);
    ASSERT_NE (bytes, nullptr);

    FT_Library library = nullptr;
    ASSERT_EQ (FT_Init_FreeType (&library), 0);
    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so the bytes must stay valid until the
    // face is closed.
    ASSERT_EQ (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (bytes), size, 0, &face), 0);

    for (int era = 0; era < 4; ++era)
    {
        // Decoding as UTF-8 turns the two bytes c2 b7 into one middle dot; read byte by byte they
        // would be looked up as two characters.
        const juce::String name (juce::CharPointer_UTF8 (eraLook (era).name));

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            EXPECT_NE (FT_Get_Char_Index (face, static_cast<FT_ULong> (*p)), 0u) << name << " at " << static_cast<int> (*p);
    }

    // The face belongs to the library, so it is released first.
    FT_Done_Face (face);
    FT_Done_FreeType (library);
}
} // namespace
