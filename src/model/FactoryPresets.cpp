#include "model/FactoryPresets.h"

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
constexpr std::array<float, 8> releaseMark { 0.0f,       1100.0f,    657.1365f, 392.57123f,
                                             234.52078f, 140.10197f, 83.69648f, 50.0f };

std::vector<ParameterValue> allButtons()
{
    return { { "ratio1", 1.0f }, { "ratio2", 1.0f }, { "ratio3", 1.0f }, { "ratio4", 1.0f } };
}

/** Four key pairs, the keys named in `pressed` ("13", "" for none) as 1. */
std::vector<ParameterValue> keyPairs (const std::array<const char*, 4>& ids, const char* pressed)
{
    std::vector<ParameterValue> pairs;
    const juce::String down (pressed);
    for (size_t i = 0; i < ids.size(); ++i)
        pairs.emplace_back (ids[i], down.containsChar (static_cast<juce::juce_wchar> ('1' + i)) ? 1.0f : 0.0f);
    return pairs;
}

std::vector<ParameterValue> unitKeys (const char* pressed)
{
    return keyPairs ({ "ratio1", "ratio2", "ratio3", "ratio4" }, pressed);
}

std::vector<ParameterValue> unit2Keys (const char* pressed)
{
    return keyPairs ({ "unit2Ratio1", "unit2Ratio2", "unit2Ratio3", "unit2Ratio4" }, pressed);
}

std::vector<ParameterValue> sideKeys (const char* pressed)
{
    return keyPairs ({ "sideRatio1", "sideRatio2", "sideRatio3", "sideRatio4" }, pressed);
}

/** One table row: the second unit's or side lane's keys first, then the five
    columns every preset stores, then the row's further values. */
Preset row (const char* category, const char* name, std::vector<ParameterValue> keys,
            std::vector<ParameterValue> laneKeys, float input, int attack, int release, int era, float output,
            std::initializer_list<ParameterValue> further)
{
    auto values = std::move (laneKeys);
    values.insert (values.end(), { { "input", input },
                                   { "attack", attackMark[static_cast<size_t> (attack)] },
                                   { "release", releaseMark[static_cast<size_t> (release)] },
                                   { "era", static_cast<float> (era) },
                                   { "output", output } });
    values.insert (values.end(), further);
    return make (category, name, std::move (keys), values);
}

std::vector<Preset> build()
{
    return {
        row ("Drums", "Kick Parallel Smack", unitKeys ("3"), {}, 40.0f, 5, 7, 1, 11.72f, { { "mix", 45.0f } }),
        row ("Drums", "Hi-Hat Control", unitKeys ("1"), {}, 21.0f, 6, 6, 3, 11.31f, { { "scHpf", 300.0f } }),
        row ("Drums", "Room All Buttons", allButtons(), {}, 38.0f, 2, 7, 1, 4.27f, {}),
        row ("Drums", "Room Crush Parallel", allButtons(), {}, 46.0f, 7, 7, 0, 6.78f, { { "mix", 40.0f } }),
        row ("Drums", "Drum Bus Snap", unitKeys ("1"), {}, 23.0f, 2, 5, 1, 9.82f, {
            { "scHpf", 90.0f }, { "catch", 0.5f }
        }),
        row ("Drums", "Nuke Layer", unitKeys ("1"), {}, 30.0f, 4, 6, 1, 9.56f, { { "nukeBlend", 50.0f } }),
        row ("Vocals", "Everyday Vocal", unitKeys ("1"), {}, 19.0f, 3, 5, 1, 13.74f, {}),
        row ("Vocals", "Rev A Lead Grit", unitKeys ("1"), {}, 21.0f, 3, 7, 0, 10.77f, {
            { "fetDrive", 45.0f }, { "xfmrDrive", 40.0f }
        }),
        row ("Vocals", "Pop Lead Smooth", unitKeys ("1"), {}, 23.0f, 3, 4, 3, 9.89f, { { "scHpf", 80.0f } }),
        row ("Vocals", "Rap Upfront", unitKeys ("2"), {}, 19.0f, 5, 6, 1, 13.31f, {
            { "fetDrive", 45.0f }, { "scHpf", 100.0f }
        }),
        row ("Vocals", "Rock Scream Control", unitKeys ("3"), {}, 23.0f, 6, 5, 2, 12.76f, { { "scHpf", 120.0f } }),
        row ("Vocals", "Ballad Gentle", unitKeys ("1"), {}, 23.0f, 2, 3, 3, 9.36f, {}),
        row ("Vocals", "Backing Tuck", unitKeys ("2"), {}, 19.0f, 4, 5, 1, 13.55f, { { "scHpf", 150.0f } }),
        row ("Vocals", "Parallel Air", unitKeys ("4"), {}, 40.0f, 7, 7, 2, 11.84f, {
            { "scHpf", 150.0f }, { "mix", 35.0f }
        }),
        row ("Keys", "Synth Lead Presence", unitKeys ("1"), {}, 18.0f, 4, 5, 1, 13.83f, {
            { "fetDrive", 45.0f }, { "xfmrDrive", 45.0f }
        }),
        row ("Vocals", "Lead Vocal Bite", unitKeys ("2"), {}, 18.0f, 5, 6, 2, 13.72f, { { "fetDrive", 50.0f } }),
        row ("Keys", "Supersaw Tamer", unitKeys ("1"), {}, 22.0f, 5, 5, 3, 10.55f, { { "catch", 0.8f } }),
        row ("Keys", "Pluck Sustain", unitKeys ("3"), {}, 25.0f, 2, 4, 2, 12.28f, {}),
        row ("Keys", "Pad Breathe", unitKeys ("4"), {}, 23.0f, 6, 3, 2, 12.0f, {}),
        row ("Keys", "Arp Tamer", unitKeys ("2"), {}, 18.0f, 6, 5, 1, 13.76f, { { "catch", 0.8f } }),
        row ("Keys", "Piano Natural", unitKeys ("1"), {}, 21.0f, 2, 3, 3, 11.56f, { { "mix", 80.0f } }),
        row ("Guitar", "Electric Clean Sustain", unitKeys ("2"), {}, 22.0f, 2, 2, 2, 12.92f, {}),
        row ("Guitar", "Electric Crunch Tame", unitKeys ("1"), {}, 18.0f, 4, 5, 1, 13.83f, {
            { "xfmrDrive", 45.0f }
        }),
        row ("Guitar", "Bass DI Steady", unitKeys ("1"), {}, 18.0f, 3, 3, 1, 13.81f, { { "scHpf", 60.0f } }),
        row ("Guitar", "Bass All Buttons Growl", allButtons(), {}, 36.0f, 4, 6, 0, 6.53f, {
            { "fetDrive", 60.0f }, { "xfmrDrive", 65.0f }
        }),
        row ("Guitar", "Bass Sub Control", unitKeys ("1"), {}, 21.0f, 2, 3, 1, 11.47f, { { "catch", 1.5f } }),
        row ("Mix Bus", "Mix Glue", unitKeys ("1"), {}, 21.0f, 1, 4, 3, 7.66f, { { "scHpf", 100.0f } }),
        row ("Mix Bus", "New York Parallel", allButtons(), {}, 44.0f, 7, 7, 1, 3.59f, { { "mix", 30.0f } }),
        row ("Mix Bus", "Rear Bus Crush", allButtons(), {}, 46.0f, 1, 7, 1, 7.64f, { { "mix", 25.0f } }),
        row ("Mix Bus", "Parallel Dual Era", unitKeys ("2"), {}, 16.0f, 3, 5, 1, 13.29f, {
            { "dualUnit", 2.0f }, { "era2", 0.0f }, { "unitBlend", 50.0f }
        }),
        row ("Mix Bus", "Dry Blend Glue", unitKeys ("1"), {}, 32.0f, 2, 5, 1, 2.47f, { { "dryGain", -3.0f } }),
        row ("Hard", "All Buttons Distort", allButtons(), {}, 44.0f, 7, 7, 0, 5.01f, { { "fetDrive", 80.0f } }),
        row ("Hard", "Pump Machine", unitKeys ("4"), {}, 42.0f, 7, 7, 2, 8.55f, {}),
        row ("Hard", "Lo-Fi Squash", allButtons(), {}, 46.0f, 7, 7, 0, 2.26f, {
            { "fetDrive", 80.0f }, { "xfmrDrive", 80.0f }, { "scHpf", 300.0f }, { "mix", 70.0f }
        }),
        row ("Hard", "Radio Voice", allButtons(), {}, 40.0f, 6, 6, 0, 7.14f, {
            { "scHpf", 400.0f }, { "xfmrDrive", 70.0f }
        }),
        row ("Hard", "Nuke It", unitKeys ("4"), {}, 38.0f, 6, 7, 1, 4.28f, { { "nukeBlend", 100.0f } }),
        row ("Hard", "Serial Destroyer", unitKeys ("3"), {}, 38.0f, 6, 6, 0, 16.65f, {
            { "dualUnit", 1.0f }, { "era2", 2.0f }
        }),
        row ("Subtle", "Color Only", unitKeys ("1"), {}, 24.0f, 4, 4, 0, 8.73f, {
            { "colorOnly", 1.0f }, { "fetDrive", 60.0f }, { "xfmrDrive", 60.0f }, { "noise", 1.0f }
        }),
        row ("Subtle", "Vintage Warmth", unitKeys ("1"), {}, 24.0f, 4, 4, 3, 4.7f, {
            { "colorOnly", 1.0f }, { "xfmrDrive", 50.0f }
        }),
        row ("Subtle", "Barely There", unitKeys ("1"), {}, 16.0f, 3, 3, 3, 13.31f, {}),
        row ("Subtle", "Transparent Peak Catch", unitKeys ("1"), {}, 15.0f, 7, 5, 3, 14.33f, { { "catch", 2.0f } }),
        row ("Subtle", "Soft Glue", unitKeys ("1"), {}, 15.0f, 1, 4, 1, 14.91f, { { "mix", 70.0f } }),
        row ("Subtle", "Parallel Whisper", unitKeys ("1"), {}, 30.0f, 4, 5, 1, 14.44f, { { "mix", 20.0f } }),
        row ("Stereo", "M/S Bus Glue", unitKeys ("1"), sideKeys ("2"), 21.0f, 1, 4, 3, 6.01f, {
            { "scHpf", 100.0f }, { "stereoMode", 2.0f }, { "stereoSplit", 1.0f }, { "sideInput", 24.0f },
            { "sideAttack", attackMark[3] }, { "sideRelease", releaseMark[5] }, { "sideOutput", 7.11f }
        }),
        row ("Stereo", "Vocal Center Focus", unitKeys ("2"), sideKeys ("1"), 21.0f, 5, 6, 1, 11.06f, {
            { "fetDrive", 45.0f }, { "stereoMode", 2.0f }, { "stereoSplit", 1.0f }, { "sideInput", 14.0f },
            { "sideAttack", attackMark[3] }, { "sideRelease", releaseMark[4] }, { "sideOutput", 13.76f }
        }),
        row ("Stereo", "Wide Sides Lift", unitKeys ("1"), sideKeys ("4"), 16.0f, 3, 3, 3, 11.42f, {
            { "stereoMode", 2.0f }, { "stereoSplit", 1.0f }, { "sideInput", 38.0f },
            { "sideAttack", attackMark[6] }, { "sideRelease", releaseMark[7] }, { "sideMix", 50.0f },
            { "sideOutput", 11.82f }
        }),
        row ("Stereo", "Overheads L/R Tame", unitKeys ("2"), sideKeys ("1"), 23.0f, 6, 6, 3, 10.77f, {
            { "scHpf", 200.0f }, { "stereoMode", 1.0f }, { "stereoSplit", 1.0f }, { "sideInput", 19.0f },
            { "sideAttack", attackMark[4] }, { "sideRelease", releaseMark[5] }, { "sideOutput", 10.07f }
        }),
        row ("Stereo", "Room Wide Crush", unitKeys ("1"), sideKeys ("1234"), 24.0f, 3, 5, 1, 9.66f, {
            { "stereoMode", 2.0f }, { "stereoSplit", 1.0f }, { "sideInput", 44.0f },
            { "sideAttack", attackMark[7] }, { "sideRelease", releaseMark[7] }, { "sideMix", 45.0f },
            { "sideOutput", 8.36f }
        }),
        row ("Stereo", "Side Peak Control", unitKeys ("1"), sideKeys ("3"), 15.0f, 2, 4, 3, 11.73f, {
            { "stereoMode", 2.0f }, { "stereoSplit", 1.0f }, { "sideInput", 28.0f },
            { "sideAttack", attackMark[7] }, { "sideRelease", releaseMark[5] }, { "sideOutput", 11.73f }
        }),
        row ("Dual", "Vocal Two-Stage", unitKeys ("1"), {}, 16.0f, 6, 6, 1, 0.74f, {
            { "dualUnit", 1.0f }, { "era2", 3.0f }, { "unitLink", 0.0f }, { "input2", 16.0f },
            { "attack2", attackMark[2] }, { "release2", releaseMark[3] }, { "output2", 15.77f }, { "scHpf", 100.0f }
        }),
        row ("Dual", "Bass Series Glue", unitKeys ("2"), {}, 16.0f, 3, 5, 0, -0.45f, {
            { "dualUnit", 1.0f }, { "era2", 1.0f }, { "unitLink", 0.0f }, { "input2", 14.0f },
            { "attack2", attackMark[2] }, { "release2", releaseMark[2] }, { "output2", 21.0f }
        }),
        row ("Dual", "Drum Parallel Smash", unitKeys ("1"), {}, 20.0f, 2, 5, 1, 14.73f, {
            { "dualUnit", 2.0f }, { "era2", 0.0f }, { "unitLink", 0.0f }, { "input2", 44.0f },
            { "attack2", attackMark[7] }, { "release2", releaseMark[7] }, { "unit2Ratio2", 1.0f },
            { "unit2Ratio3", 1.0f }, { "unit2Ratio4", 1.0f }, { "unitBlend", 35.0f }, { "output2", 2.73f }
        }),
        row ("Dual", "Mix Bus Dual Glue", unitKeys ("1"), {}, 14.0f, 1, 4, 3, 0.51f, {
            { "dualUnit", 1.0f }, { "era2", 1.0f }, { "unitLink", 0.0f }, { "input2", 12.0f },
            { "attack2", attackMark[4] }, { "release2", releaseMark[5] }, { "output2", 16.15f }, { "scHpf", 90.0f }
        }),
        row ("Dual", "Snare Two-Stage", unitKeys ("2"), unit2Keys ("1"), 18.0f, 7, 6, 2, 0.37f, {
            { "dualUnit", 1.0f }, { "era2", 1.0f }, { "unitLink", 0.0f }, { "input2", 16.0f },
            { "attack2", attackMark[3] }, { "release2", releaseMark[4] }, { "output2", 16.55f }, { "scHpf", 120.0f }
        }),
        row ("Dual", "Rap Vocal Stack", unitKeys ("3"), unit2Keys ("1"), 18.0f, 6, 7, 0, 0.26f, {
            { "dualUnit", 1.0f }, { "era2", 1.0f }, { "unitLink", 0.0f }, { "input2", 16.0f },
            { "attack2", attackMark[2] }, { "release2", releaseMark[3] }, { "output2", 20.13f }, { "scHpf", 100.0f }
        }),
        row ("Dual", "Acoustic Dual Smooth", unitKeys ("1"), unit2Keys ("1"), 14.0f, 1, 3, 3, 0.6f, {
            { "dualUnit", 1.0f }, { "era2", 3.0f }, { "unitLink", 0.0f }, { "input2", 14.0f },
            { "attack2", attackMark[4] }, { "release2", releaseMark[5] }, { "output2", 15.35f }, { "scHpf", 120.0f }
        }),
        row ("Dual", "Guitar Crunch Parallel", unitKeys ("1"), unit2Keys ("4"), 18.0f, 3, 4, 2, 16.72f, {
            { "dualUnit", 2.0f }, { "era2", 0.0f }, { "unitLink", 0.0f }, { "input2", 38.0f },
            { "attack2", attackMark[7] }, { "release2", releaseMark[6] }, { "unitBlend", 40.0f },
            { "output2", 2.22f }
        }),
        row ("Dual", "Synth Pump Dual", unitKeys ("4"), unit2Keys ("1"), 20.0f, 6, 7, 1, 0.39f, {
            { "dualUnit", 1.0f }, { "era2", 2.0f }, { "unitLink", 0.0f }, { "input2", 14.0f },
            { "attack2", attackMark[3] }, { "release2", releaseMark[2] }, { "output2", 17.98f }
        }),
        row ("Dual", "Room Crush Blend", unitKeys ("1"), unit2Keys ("1234"), 14.0f, 4, 4, 1, 16.95f, {
            { "dualUnit", 2.0f }, { "era2", 0.0f }, { "unitLink", 0.0f }, { "input2", 44.0f },
            { "attack2", attackMark[1] }, { "release2", releaseMark[7] }, { "unitBlend", 45.0f },
            { "output2", 2.95f }
        }),
        row ("Dual", "Linked Era Glue", unitKeys ("1"), {}, 20.0f, 3, 4, 1, 14.82f, {
            { "dualUnit", 1.0f }, { "era2", 3.0f }
        }),
        row ("Vocals", "Vocal Start", unitKeys ("1"), {}, 23.0f, 3, 5, 1, 11.48f, { { "scHpf", 80.0f } }),
        row ("Vocals", "Brutal Vocal", allButtons(), {}, 34.0f, 5, 6, 0, 8.31f, { { "scHpf", 100.0f } }),
        row ("Drums", "Snare Smack", unitKeys ("2"), {}, 24.0f, 3, 6, 2, 11.37f, {}),
        row ("Drums", "Kick Grab", unitKeys ("1"), {}, 22.0f, 2, 6, 1, 11.36f, {}),
        row ("Guitar", "Bass Lock", unitKeys ("2"), {}, 22.0f, 4, 3, 1, 11.5f, {}),
        row ("Mix Bus", "Bus Glue", unitKeys ("1"), {}, 18.0f, 1, 5, 1, 13.41f, { { "scHpf", 100.0f } }),
        row ("Drums", "Room Crunch", allButtons(), {}, 40.0f, 6, 7, 0, 2.61f, {}),
        row ("Subtle", "Peak Catcher", unitKeys ("4"), {}, 16.0f, 7, 6, 1, 13.47f, {}),
        row ("Subtle", "Gentle AE", unitKeys ("1"), {}, 22.0f, 1, 4, 3, 7.1f, {}),
        row ("Vocals", "Rap Lead Lock", unitKeys ("2"), {}, 18.0f, 5, 6, 2, 16.41f, {
            { "scHpf", 120.0f }, { "catch", 0.5f }
        }),
        row ("Vocals", "Two-Stage Smooth", unitKeys ("1"), unit2Keys ("1"), 14.4f, 3, 5, 1, 0.69f, {
            { "dualUnit", 1.0f }, { "unitLink", 0.0f }, { "era2", 3.0f }, { "input2", 20.5f },
            { "attack2", attackMark[1] }, { "release2", releaseMark[3] }, { "output2", 12.15f }
        }),
        row ("Vocals", "Parallel Grit", allButtons(), {}, 23.6f, 4, 6, 0, 12.92f, {
            { "mix", 30.0f }, { "fetDrive", 55.0f }
        }),
        row ("Vocals", "Backing Bed", unitKeys ("2"), {}, 16.3f, 2, 4, 3, 14.59f, {
            { "scHpf", 150.0f }, { "scTilt", 2.0f }
        }),
        row ("Drums", "Snare Crack", unitKeys ("1"), {}, 17.8f, 2, 7, 2, 12.88f, {}),
        row ("Drums", "Snare Fat", unitKeys ("2"), {}, 13.0f, 4, 6, 0, 15.57f, { { "fetDrive", 50.0f } }),
        row ("Drums", "Overheads Tame", unitKeys ("1"), {}, 11.0f, 4, 5, 1, 17.25f, { { "scHpf", 150.0f } }),
        row ("Drums", "NY Parallel", allButtons(), {}, 23.7f, 5, 7, 0, 13.65f, { { "mix", 35.0f } }),
        row ("Drums", "Toms Sustain", unitKeys ("2"), {}, 17.1f, 2, 6, 1, 14.5f, {}),
        row ("Guitar", "Growl", unitKeys ("2"), {}, 16.3f, 5, 5, 0, 14.58f, {
            { "fetDrive", 60.0f }, { "xfmrDrive", 50.0f }
        }),
        row ("Guitar", "Picked Clarity", unitKeys ("1"), {}, 18.4f, 3, 5, 2, 13.03f, {}),
        row ("Guitar", "Clean Funk Squash", unitKeys ("3"), {}, 18.7f, 6, 6, 1, 16.0f, {}),
        row ("Guitar", "Acoustic Polish", unitKeys ("1"), {}, 17.7f, 2, 4, 3, 12.56f, { { "scHpf", 120.0f } }),
        row ("Guitar", "Lead Sustain", unitKeys ("4"), {}, 15.7f, 4, 3, 0, 16.04f, {}),
        row ("Mix Bus", "Mix Kiss", unitKeys ("1"), {}, 12.9f, 1, 4, 3, 13.46f, { { "scHpf", 60.0f } }),
        row ("Mix Bus", "Mid Focus", unitKeys ("1"), {}, 13.1f, 2, 5, 1, 13.84f, { { "stereoMode", 2.0f } }),
        row ("Mix Bus", "Parallel Bus Push", allButtons(), {}, 20.8f, 4, 6, 0, 13.4f, { { "mix", 25.0f } }),
        row ("Keys", "Piano Even", unitKeys ("1"), {}, 16.9f, 2, 3, 3, 13.17f, {}),
        row ("Subtle", "Iron Only", unitKeys (""), {}, 24.0f, 1, 4, 2, 1.48f, {
            { "xfmrDrive", 60.0f }, { "colorOnly", 1.0f }
        }),
        row ("Subtle", "Zaveredudi Warmth", unitKeys (""), {}, 24.0f, 1, 4, 0, -2.53f, {
            { "fetDrive", 60.0f }, { "colorOnly", 1.0f }
        }),
        row ("Vocals", "Podcast Voice", unitKeys ("2"), {}, 16.2f, 4, 5, 1, -0.2f, {
            { "scHpf", 100.0f }, { "autoGain", 1.0f }, { "catch", 0.5f }
        }),
    };
}
} // namespace

const std::vector<Preset>& factory()
{
    // A function-local static is built exactly once, with other callers
    // waiting, and is left unbuilt for a retry if the build throws.
    static const std::vector<Preset> list = build();
    return list;
}
} // namespace torva::presets
