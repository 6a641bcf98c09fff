/*
 * Holds the built-in presets as one table of code and hands them out as a single shared, constant
 * list. Each table line goes through row(), which turns knob marks into stored times, joins the
 * line's values in a fixed order and passes them to make() together with the main unit's keys. The
 * key helpers translate a short text such as "13" into four on or off values for the main unit,
 * the second unit or the side lane. The table is evaluated on the first call of factory(), and
 * later calls return the same list.
 */
#include "model/FactoryPresets.h"

#include "model/ParameterIds.h"
#include "model/PresetSummaries.h"

#include <array>

namespace torva::presets
{
namespace
{
// Scale marks 1 to 7 of the time knobs as stored (index 0 unused). These are
// the exact floats a preset stores; they agree with the knob's own mark times
// to within a few units in the last place.
constexpr std::array<float, 8> attackMark { 0.0f,       800.0f,    432.59348f, 233.9214f,
                                            126.491104f, 68.39903f, 36.986225f, 20.0f };
// Both tables fall as the mark rises, so a higher mark means a shorter time. The steps are even by
// ratio and not by difference: each release is the one before it divided by about 1.674, as in
// 1100 to 657.1365, and each attack by about 1.849. Mark 4 is therefore the geometric middle: the
// square root of 1100 times 50 is about 234.52. A corrected or added value has to keep to this
// spacing and to the full float digits, or the preset would no longer agree with the knob's mark.
constexpr std::array<float, 8> releaseMark { 0.0f,       1100.0f,    657.1365f, 392.57123f,
                                             234.52078f, 140.10197f, 83.69648f, 50.0f };

// All four main keys down at once, the same values in the same order as unitKeys ("1234"). The
// rows use this form for the main unit only; where the second unit or the side lane has all its
// keys down, they pass "1234" to that lane's own helper.
std::vector<ParameterValue> allButtons()
{
    return { { ids::ratio1, 1.0f }, { ids::ratio2, 1.0f }, { ids::ratio3, 1.0f }, { ids::ratio4, 1.0f } };
}

/** Four key pairs, the keys named in `pressed` ("13", "" for none) as 1. */
std::vector<ParameterValue> keyPairs (const std::array<const char*, 4>& ids, const char* pressed)
{
    // Gets one entry for each of the four ids, in the order of the array, whether the key is
    // pressed or not. The released keys are written out as 0 so that the preset states the whole
    // key pattern and not just the keys that are down.
    std::vector<ParameterValue> pairs;
    const juce::String down (pressed);
    // Index i stands for the character '1' + i, so 0 looks for '1' and 3 looks for '4'. For "13"
    // the values come out as 1, 0, 1, 0, and for "" as four zeros. Only the presence of a digit
    // counts: "31" and "113" give the same result as "13", and a character outside '1' to '4' is
    // ignored without any error, so a typing slip in a table row shows up only as a key that stays
    // at 0.
    for (size_t i = 0; i < ids.size(); ++i)
        pairs.emplace_back (ids[i], down.containsChar (static_cast<juce::juce_wchar> ('1' + i)) ? 1.0f : 0.0f);
    return pairs;
}

// Keys of the main unit. The result is meant for the first key argument of row(), which hands it
// to make() apart from the other values. With "" all four keys are stored as released, as the rows
// "Iron Only" and "Zaveredudi Warmth" do together with colorOnly.
std::vector<ParameterValue> unitKeys (const char* pressed)
{
    return keyPairs ({ ids::ratio1, ids::ratio2, ids::ratio3, ids::ratio4 }, pressed);
}

// Keys of the second unit, for the lane argument of row(). Each row that calls this also sets
// dualUnit to 1 or 2 and unitLink to 0, and gives the second unit its own input, attack, release
// and output. A row that passes {} instead adds no second-unit keys at this place, which differs
// from unit2Keys (""): that would store four zeros.
std::vector<ParameterValue> unit2Keys (const char* pressed)
{
    return keyPairs ({ ids::unit2Ratio1, ids::unit2Ratio2, ids::unit2Ratio3, ids::unit2Ratio4 }, pressed);
}

// Keys of the side lane, passed in the same place as the second unit's, so a row can bring one of
// the two sets through that argument but not both. Each row that calls this also sets stereoMode
// and sets stereoSplit to 1, and lists the side input, attack, release and output among its
// further values.
std::vector<ParameterValue> sideKeys (const char* pressed)
{
    return keyPairs ({ ids::sideRatio1, ids::sideRatio2, ids::sideRatio3, ids::sideRatio4 }, pressed);
}

/** One table row: the second unit's or side lane's keys first, then the five
    columns every preset stores, then the row's further values. */
Preset row (const char* category, const char* name, std::vector<ParameterValue> keys,
            std::vector<ParameterValue> laneKeys, float input, int attack, int release, int era, float output,
            std::initializer_list<ParameterValue> further)
{
    // Takes over the lane's vector as the start of the list, which puts the lane keys in front
    // without copying them. For {} the list starts empty and the five columns come first. The
    // parameter must not be read after this line, as its content has been moved away.
    auto values = std::move (laneKeys);
    // The attack and release arguments are marks and not times: 5 and 7 become 68.39903 and 50.
    // They must lie between 1 and 7, because the array access checks no range and 0 would pick the
    // unused entry and store a time of 0. The era is a whole number in the table but is stored as
    // a float like the other values. Input and output go in just as the row gives them.
    values.insert (values.end(), { { ids::input, input },
                                   { ids::attack, attackMark[static_cast<size_t> (attack)] },
                                   { ids::release, releaseMark[static_cast<size_t> (release)] },
                                   { ids::era, static_cast<float> (era) },
                                   { ids::output, output } });
    // These are appended as they stand, and nothing here looks for repeats: an id that is already
    // among the lane keys or the five columns would be in the list twice. Times in this part are
    // not converted either, so a row has to write attackMark[3] or releaseMark[5] itself, where a
    // bare 3 would be stored as a time of 3.
    values.insert (values.end(), further);
    // The main unit's keys travel apart from the list. For "Kick Parallel Smack" they are 0, 0, 1,
    // 0, and the list holds input 40, attack 68.39903, release 50, era 1, output 11.72 and mix 45.
    return make (category, name, std::move (keys), values);
}

// Evaluates the whole table and returns the presets in the order written. Categories are not kept
// together: "Synth Lead Presence" from Keys stands between two Vocals rows, and more Vocals and
// Drums rows follow near the end. Code that wants groups has to collect them by category, and a
// row put in the middle moves the index of each one after it.
std::vector<Preset> build()
{
    // Some values go together across the rows. Where dualUnit is 2 the row also gives unitBlend;
    // where it is 1 it gives none. Where unitLink is 0 the row sets input2, attack2, release2 and
    // output2 itself, while the rows that use dualUnit without unitLink, such as "Linked Era
    // Glue", name only era2 and perhaps a blend for the second unit. A new row is easiest to get
    // right by starting from one of the same kind.
    return {
        row ("Drums", "Kick Parallel Smack", unitKeys ("3"), {}, 40.0f, 5, 7, 1, 11.72f, { { ids::mix, 45.0f } }),
        row ("Drums", "Hi-Hat Control", unitKeys ("1"), {}, 21.0f, 6, 6, 3, 11.31f, { { ids::scHpf, 300.0f } }),
        row ("Drums", "Room All Buttons", allButtons(), {}, 38.0f, 2, 7, 1, 4.27f, {}),
        row ("Drums", "Room Crush Parallel", allButtons(), {}, 46.0f, 7, 7, 0, 6.78f, { { ids::mix, 40.0f } }),
        row ("Drums", "Drum Bus Snap", unitKeys ("1"), {}, 23.0f, 2, 5, 1, 9.82f, {
            { ids::scHpf, 90.0f }, { ids::catchTime, 0.5f }
        }),
        row ("Drums", "Nuke Layer", unitKeys ("1"), {}, 30.0f, 4, 6, 1, 9.56f, { { ids::nukeBlend, 50.0f } }),
        row ("Vocals", "Everyday Vocal", unitKeys ("1"), {}, 19.0f, 3, 5, 1, 13.74f, {}),
        row ("Vocals", "Rev A Lead Grit", unitKeys ("1"), {}, 21.0f, 3, 7, 0, 10.77f, {
            { ids::fetDrive, 45.0f }, { ids::xfmrDrive, 40.0f }
        }),
        row ("Vocals", "Pop Lead Smooth", unitKeys ("1"), {}, 23.0f, 3, 4, 3, 9.89f, { { ids::scHpf, 80.0f } }),
        row ("Vocals", "Rap Upfront", unitKeys ("2"), {}, 19.0f, 5, 6, 1, 13.31f, {
            { ids::fetDrive, 45.0f }, { ids::scHpf, 100.0f }
        }),
        row ("Vocals", "Rock Scream Control", unitKeys ("3"), {}, 23.0f, 6, 5, 2, 12.76f, { { ids::scHpf, 120.0f } }),
        row ("Vocals", "Ballad Gentle", unitKeys ("1"), {}, 23.0f, 2, 3, 3, 9.36f, {}),
        row ("Vocals", "Backing Tuck", unitKeys ("2"), {}, 19.0f, 4, 5, 1, 13.55f, { { ids::scHpf, 150.0f } }),
        row ("Vocals", "Parallel Air", unitKeys ("4"), {}, 40.0f, 7, 7, 2, 11.84f, {
            { ids::scHpf, 150.0f }, { ids::mix, 35.0f }
        }),
        row ("Keys", "Synth Lead Presence", unitKeys ("1"), {}, 18.0f, 4, 5, 1, 13.83f, {
            { ids::fetDrive, 45.0f }, { ids::xfmrDrive, 45.0f }
        }),
        row ("Vocals", "Lead Vocal Bite", unitKeys ("2"), {}, 18.0f, 5, 6, 2, 13.72f, { { ids::fetDrive, 50.0f } }),
        row ("Keys", "Supersaw Tamer", unitKeys ("1"), {}, 22.0f, 5, 5, 3, 10.55f, { { ids::catchTime, 0.8f } }),
        row ("Keys", "Pluck Sustain", unitKeys ("3"), {}, 25.0f, 2, 4, 2, 12.28f, {}),
        row ("Keys", "Pad Breathe", unitKeys ("4"), {}, 23.0f, 6, 3, 2, 12.0f, {}),
        row ("Keys", "Arp Tamer", unitKeys ("2"), {}, 18.0f, 6, 5, 1, 13.76f, { { ids::catchTime, 0.8f } }),
        row ("Keys", "Piano Natural", unitKeys ("1"), {}, 21.0f, 2, 3, 3, 11.56f, { { ids::mix, 80.0f } }),
        row ("Guitar", "Electric Clean Sustain", unitKeys ("2"), {}, 22.0f, 2, 2, 2, 12.92f, {}),
        row ("Guitar", "Electric Crunch Tame", unitKeys ("1"), {}, 18.0f, 4, 5, 1, 13.83f, {
            { ids::xfmrDrive, 45.0f }
        }),
        row ("Guitar", "Bass DI Steady", unitKeys ("1"), {}, 18.0f, 3, 3, 1, 13.81f, { { ids::scHpf, 60.0f } }),
        row ("Guitar", "Bass All Buttons Growl", allButtons(), {}, 36.0f, 4, 6, 0, 6.53f, {
            { ids::fetDrive, 60.0f }, { ids::xfmrDrive, 65.0f }
        }),
        row ("Guitar", "Bass Sub Control", unitKeys ("1"), {}, 21.0f, 2, 3, 1, 11.47f, { { ids::catchTime, 1.5f } }),
        row ("Mix Bus", "Mix Glue", unitKeys ("1"), {}, 21.0f, 1, 4, 3, 7.66f, { { ids::scHpf, 100.0f } }),
        row ("Mix Bus", "New York Parallel", allButtons(), {}, 44.0f, 7, 7, 1, 3.59f, { { ids::mix, 30.0f } }),
        row ("Mix Bus", "Rear Bus Crush", allButtons(), {}, 46.0f, 1, 7, 1, 7.64f, { { ids::mix, 25.0f } }),
        row ("Mix Bus", "Parallel Dual Era", unitKeys ("2"), {}, 16.0f, 3, 5, 1, 13.29f, {
            { ids::dualUnit, 2.0f }, { ids::era2, 0.0f }, { ids::unitBlend, 50.0f }
        }),
        row ("Mix Bus", "Dry Blend Glue", unitKeys ("1"), {}, 32.0f, 2, 5, 1, 2.47f, { { ids::dryGain, -3.0f } }),
        row ("Hard", "All Buttons Distort", allButtons(), {}, 44.0f, 7, 7, 0, 5.01f, { { ids::fetDrive, 80.0f } }),
        row ("Hard", "Pump Machine", unitKeys ("4"), {}, 42.0f, 7, 7, 2, 8.55f, {}),
        row ("Hard", "Lo-Fi Squash", allButtons(), {}, 46.0f, 7, 7, 0, 2.26f, {
            { ids::fetDrive, 80.0f }, { ids::xfmrDrive, 80.0f }, { ids::scHpf, 300.0f }, { ids::mix, 70.0f }
        }),
        row ("Hard", "Radio Voice", allButtons(), {}, 40.0f, 6, 6, 0, 7.14f, {
            { ids::scHpf, 400.0f }, { ids::xfmrDrive, 70.0f }
        }),
        row ("Hard", "Nuke It", unitKeys ("4"), {}, 38.0f, 6, 7, 1, 4.28f, { { ids::nukeBlend, 100.0f } }),
        row ("Hard", "Serial Destroyer", unitKeys ("3"), {}, 38.0f, 6, 6, 0, 16.65f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 2.0f }
        }),
        row ("Subtle", "Color Only", unitKeys ("1"), {}, 24.0f, 4, 4, 0, 8.73f, {
            { ids::colorOnly, 1.0f }, { ids::fetDrive, 60.0f }, { ids::xfmrDrive, 60.0f }, { ids::noise, 1.0f }
        }),
        row ("Subtle", "Vintage Warmth", unitKeys ("1"), {}, 24.0f, 4, 4, 3, 4.7f, {
            { ids::colorOnly, 1.0f }, { ids::xfmrDrive, 50.0f }
        }),
        row ("Subtle", "Barely There", unitKeys ("1"), {}, 16.0f, 3, 3, 3, 13.31f, {}),
        row ("Subtle", "Transparent Peak Catch", unitKeys ("1"), {}, 15.0f, 7, 5, 3, 14.33f, { { ids::catchTime, 2.0f } }),
        row ("Subtle", "Soft Glue", unitKeys ("1"), {}, 15.0f, 1, 4, 1, 14.91f, { { ids::mix, 70.0f } }),
        row ("Subtle", "Parallel Whisper", unitKeys ("1"), {}, 30.0f, 4, 5, 1, 14.44f, { { ids::mix, 20.0f } }),
        row ("Stereo", "M/S Bus Glue", unitKeys ("1"), sideKeys ("2"), 21.0f, 1, 4, 3, 6.01f, {
            { ids::scHpf, 100.0f }, { ids::stereoMode, 2.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 24.0f },
            { ids::sideAttack, attackMark[3] }, { ids::sideRelease, releaseMark[5] }, { ids::sideOutput, 7.11f }
        }),
        row ("Stereo", "Vocal Center Focus", unitKeys ("2"), sideKeys ("1"), 21.0f, 5, 6, 1, 11.06f, {
            { ids::fetDrive, 45.0f }, { ids::stereoMode, 2.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 14.0f },
            { ids::sideAttack, attackMark[3] }, { ids::sideRelease, releaseMark[4] }, { ids::sideOutput, 13.76f }
        }),
        row ("Stereo", "Wide Sides Lift", unitKeys ("1"), sideKeys ("4"), 16.0f, 3, 3, 3, 11.42f, {
            { ids::stereoMode, 2.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 38.0f },
            { ids::sideAttack, attackMark[6] }, { ids::sideRelease, releaseMark[7] }, { ids::sideMix, 50.0f },
            { ids::sideOutput, 11.82f }
        }),
        row ("Stereo", "Overheads L/R Tame", unitKeys ("2"), sideKeys ("1"), 23.0f, 6, 6, 3, 10.77f, {
            { ids::scHpf, 200.0f }, { ids::stereoMode, 1.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 19.0f },
            { ids::sideAttack, attackMark[4] }, { ids::sideRelease, releaseMark[5] }, { ids::sideOutput, 10.07f }
        }),
        row ("Stereo", "Room Wide Crush", unitKeys ("1"), sideKeys ("1234"), 24.0f, 3, 5, 1, 9.66f, {
            { ids::stereoMode, 2.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 44.0f },
            { ids::sideAttack, attackMark[7] }, { ids::sideRelease, releaseMark[7] }, { ids::sideMix, 45.0f },
            { ids::sideOutput, 8.36f }
        }),
        row ("Stereo", "Side Peak Control", unitKeys ("1"), sideKeys ("3"), 15.0f, 2, 4, 3, 11.73f, {
            { ids::stereoMode, 2.0f }, { ids::stereoSplit, 1.0f }, { ids::sideInput, 28.0f },
            { ids::sideAttack, attackMark[7] }, { ids::sideRelease, releaseMark[5] }, { ids::sideOutput, 11.73f }
        }),
        row ("Dual", "Vocal Two-Stage", unitKeys ("1"), {}, 16.0f, 6, 6, 1, 0.74f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 3.0f }, { ids::unitLink, 0.0f }, { ids::input2, 16.0f },
            { ids::attack2, attackMark[2] }, { ids::release2, releaseMark[3] }, { ids::output2, 15.77f },
            { ids::scHpf, 100.0f }
        }),
        row ("Dual", "Bass Series Glue", unitKeys ("2"), {}, 16.0f, 3, 5, 0, -0.45f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 1.0f }, { ids::unitLink, 0.0f }, { ids::input2, 14.0f },
            { ids::attack2, attackMark[2] }, { ids::release2, releaseMark[2] }, { ids::output2, 21.0f }
        }),
        row ("Dual", "Drum Parallel Smash", unitKeys ("1"), {}, 20.0f, 2, 5, 1, 14.73f, {
            { ids::dualUnit, 2.0f }, { ids::era2, 0.0f }, { ids::unitLink, 0.0f }, { ids::input2, 44.0f },
            { ids::attack2, attackMark[7] }, { ids::release2, releaseMark[7] }, { ids::unit2Ratio2, 1.0f },
            { ids::unit2Ratio3, 1.0f }, { ids::unit2Ratio4, 1.0f }, { ids::unitBlend, 35.0f }, { ids::output2, 2.73f }
        }),
        row ("Dual", "Mix Bus Dual Glue", unitKeys ("1"), {}, 14.0f, 1, 4, 3, 0.51f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 1.0f }, { ids::unitLink, 0.0f }, { ids::input2, 12.0f },
            { ids::attack2, attackMark[4] }, { ids::release2, releaseMark[5] }, { ids::output2, 16.15f },
            { ids::scHpf, 90.0f }
        }),
        row ("Dual", "Snare Two-Stage", unitKeys ("2"), unit2Keys ("1"), 18.0f, 7, 6, 2, 0.37f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 1.0f }, { ids::unitLink, 0.0f }, { ids::input2, 16.0f },
            { ids::attack2, attackMark[3] }, { ids::release2, releaseMark[4] }, { ids::output2, 16.55f },
            { ids::scHpf, 120.0f }
        }),
        row ("Dual", "Rap Vocal Stack", unitKeys ("3"), unit2Keys ("1"), 18.0f, 6, 7, 0, 0.26f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 1.0f }, { ids::unitLink, 0.0f }, { ids::input2, 16.0f },
            { ids::attack2, attackMark[2] }, { ids::release2, releaseMark[3] }, { ids::output2, 20.13f },
            { ids::scHpf, 100.0f }
        }),
        row ("Dual", "Acoustic Dual Smooth", unitKeys ("1"), unit2Keys ("1"), 14.0f, 1, 3, 3, 0.6f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 3.0f }, { ids::unitLink, 0.0f }, { ids::input2, 14.0f },
            { ids::attack2, attackMark[4] }, { ids::release2, releaseMark[5] }, { ids::output2, 15.35f },
            { ids::scHpf, 120.0f }
        }),
        row ("Dual", "Guitar Crunch Parallel", unitKeys ("1"), unit2Keys ("4"), 18.0f, 3, 4, 2, 16.72f, {
            { ids::dualUnit, 2.0f }, { ids::era2, 0.0f }, { ids::unitLink, 0.0f }, { ids::input2, 38.0f },
            { ids::attack2, attackMark[7] }, { ids::release2, releaseMark[6] }, { ids::unitBlend, 40.0f },
            { ids::output2, 2.22f }
        }),
        row ("Dual", "Synth Pump Dual", unitKeys ("4"), unit2Keys ("1"), 20.0f, 6, 7, 1, 0.39f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 2.0f }, { ids::unitLink, 0.0f }, { ids::input2, 14.0f },
            { ids::attack2, attackMark[3] }, { ids::release2, releaseMark[2] }, { ids::output2, 17.98f }
        }),
        row ("Dual", "Room Crush Blend", unitKeys ("1"), unit2Keys ("1234"), 14.0f, 4, 4, 1, 16.95f, {
            { ids::dualUnit, 2.0f }, { ids::era2, 0.0f }, { ids::unitLink, 0.0f }, { ids::input2, 44.0f },
            { ids::attack2, attackMark[1] }, { ids::release2, releaseMark[7] }, { ids::unitBlend, 45.0f },
            { ids::output2, 2.95f }
        }),
        row ("Dual", "Linked Era Glue", unitKeys ("1"), {}, 20.0f, 3, 4, 1, 14.82f, {
            { ids::dualUnit, 1.0f }, { ids::era2, 3.0f }
        }),
        row ("Vocals", "Vocal Start", unitKeys ("1"), {}, 23.0f, 3, 5, 1, 11.48f, { { ids::scHpf, 80.0f } }),
        row ("Vocals", "Brutal Vocal", allButtons(), {}, 34.0f, 5, 6, 0, 8.31f, { { ids::scHpf, 100.0f } }),
        row ("Drums", "Snare Smack", unitKeys ("2"), {}, 24.0f, 3, 6, 2, 11.37f, {}),
        row ("Drums", "Kick Grab", unitKeys ("1"), {}, 22.0f, 2, 6, 1, 11.36f, {}),
        row ("Guitar", "Bass Lock", unitKeys ("2"), {}, 22.0f, 4, 3, 1, 11.5f, {}),
        row ("Mix Bus", "Bus Glue", unitKeys ("1"), {}, 18.0f, 1, 5, 1, 13.41f, { { ids::scHpf, 100.0f } }),
        row ("Drums", "Room Crunch", allButtons(), {}, 40.0f, 6, 7, 0, 2.61f, {}),
        row ("Subtle", "Peak Catcher", unitKeys ("4"), {}, 16.0f, 7, 6, 1, 13.47f, {}),
        row ("Subtle", "Gentle AE", unitKeys ("1"), {}, 22.0f, 1, 4, 3, 7.1f, {}),
        row ("Vocals", "Rap Lead Lock", unitKeys ("2"), {}, 18.0f, 5, 6, 2, 16.41f, {
            { ids::scHpf, 120.0f }, { ids::catchTime, 0.5f }
        }),
        row ("Vocals", "Two-Stage Smooth", unitKeys ("1"), unit2Keys ("1"), 14.4f, 3, 5, 1, 0.69f, {
            { ids::dualUnit, 1.0f }, { ids::unitLink, 0.0f }, { ids::era2, 3.0f }, { ids::input2, 20.5f },
            { ids::attack2, attackMark[1] }, { ids::release2, releaseMark[3] }, { ids::output2, 12.15f }
        }),
        row ("Vocals", "Parallel Grit", allButtons(), {}, 23.6f, 4, 6, 0, 12.92f, {
            { ids::mix, 30.0f }, { ids::fetDrive, 55.0f }
        }),
        row ("Vocals", "Backing Bed", unitKeys ("2"), {}, 16.3f, 2, 4, 3, 14.59f, {
            { ids::scHpf, 150.0f }, { ids::scTilt, 2.0f }
        }),
        row ("Drums", "Snare Crack", unitKeys ("1"), {}, 17.8f, 2, 7, 2, 12.88f, {}),
        row ("Drums", "Snare Fat", unitKeys ("2"), {}, 13.0f, 4, 6, 0, 15.57f, { { ids::fetDrive, 50.0f } }),
        row ("Drums", "Overheads Tame", unitKeys ("1"), {}, 11.0f, 4, 5, 1, 17.25f, { { ids::scHpf, 150.0f } }),
        row ("Drums", "NY Parallel", allButtons(), {}, 23.7f, 5, 7, 0, 13.65f, { { ids::mix, 35.0f } }),
        row ("Drums", "Toms Sustain", unitKeys ("2"), {}, 17.1f, 2, 6, 1, 14.5f, {}),
        row ("Guitar", "Growl", unitKeys ("2"), {}, 16.3f, 5, 5, 0, 14.58f, {
            { ids::fetDrive, 60.0f }, { ids::xfmrDrive, 50.0f }
        }),
        row ("Guitar", "Picked Clarity", unitKeys ("1"), {}, 18.4f, 3, 5, 2, 13.03f, {}),
        row ("Guitar", "Clean Funk Squash", unitKeys ("3"), {}, 18.7f, 6, 6, 1, 16.0f, {}),
        row ("Guitar", "Acoustic Polish", unitKeys ("1"), {}, 17.7f, 2, 4, 3, 12.56f, { { ids::scHpf, 120.0f } }),
        row ("Guitar", "Lead Sustain", unitKeys ("4"), {}, 15.7f, 4, 3, 0, 16.04f, {}),
        row ("Mix Bus", "Mix Kiss", unitKeys ("1"), {}, 12.9f, 1, 4, 3, 13.46f, { { ids::scHpf, 60.0f } }),
        row ("Mix Bus", "Mid Focus", unitKeys ("1"), {}, 13.1f, 2, 5, 1, 13.84f, { { ids::stereoMode, 2.0f } }),
        row ("Mix Bus", "Parallel Bus Push", allButtons(), {}, 20.8f, 4, 6, 0, 13.4f, { { ids::mix, 25.0f } }),
        row ("Keys", "Piano Even", unitKeys ("1"), {}, 16.9f, 2, 3, 3, 13.17f, {}),
        row ("Subtle", "Iron Only", unitKeys (""), {}, 24.0f, 1, 4, 2, 1.48f, {
            { ids::xfmrDrive, 60.0f }, { ids::colorOnly, 1.0f }
        }),
        row ("Subtle", "Zaveredudi Warmth", unitKeys (""), {}, 24.0f, 1, 4, 0, -2.53f, {
            { ids::fetDrive, 60.0f }, { ids::colorOnly, 1.0f }
        }),
        row ("Vocals", "Podcast Voice", unitKeys ("2"), {}, 16.2f, 4, 5, 1, -0.2f, {
            { ids::scHpf, 100.0f }, { ids::autoGain, 1.0f }, { ids::catchTime, 0.5f }
        }),
    };
}
} // namespace

// The first call pays for building the whole table, so it allocates memory and may wait for
// another thread that is already building. Later calls return a reference to the same object. The
// list is constant and is not rebuilt once made, so references to its presets and their indices
// stay valid until static objects are destroyed at exit. A caller that wants to change a preset
// has to work on a copy.
const std::vector<Preset>& factory()
{
    // A function-local static is built exactly once, with other callers
    // waiting, and is left unbuilt for a retry if the build throws.
    static const std::vector<Preset> list = build();
    return list;
}
} // namespace torva::presets
