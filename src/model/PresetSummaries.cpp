/*
 * Completes a factory row into a preset record and derives its browser texts. make first joins the
 * key and value pairs and appends the dependent ones, and only then reads the era and the ratio
 * keys, so that the summary and the tags describe the same finished list. The summary rests on the
 * category and the values, while the tags also look at the preset's name. Lookups through find
 * take the first pair with an id, so the order of joining decides which of two duplicates the
 * texts see.
 */
#include "model/PresetSummaries.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace torva::presets
{
namespace
{
// Indexed by the era choice in step with eraTags. make limits the index to the last era item, so a
// new era needs an entry in both tables.
const std::array<const char*, 4> eraShortNames { "Rev A", "Rev D", "Rev F", "AE" };

// Looked for anywhere in a preset's name, whatever the letter case, and added as the tag itself in
// this order. A short word also hits inside a longer one: "rap" is found in "Wrap".
const std::array<const char*, 19> nameKeywords { "kick", "snare", "toms", "hi-hat", "overheads", "room", "bass",
                                                 "piano", "keys", "synth", "acoustic", "strings", "brass", "rap",
                                                 "podcast", "spoken", "backing", "master", "parallel" };

const std::array<const char*, 3> allButtonsTags { "all buttons", "smash", "aggressive" };

const std::array<const char*, 4> eraTags { "rev a", "rev d", "rev f", "ae" };

// Compared with the whole name, letter case included, so a renamed preset must be renamed here too
// or it loses its tag.
const std::array<const char*, 9> starterPresets { "Vocal Start", "Brutal Vocal", "Snare Smack",
                                                  "Kick Grab", "Bass Lock", "Bus Glue",
                                                  "Room Crunch", "Peak Catcher", "Gentle AE" };

const std::array<const char*, 21> engineerPresets {
    "Rap Lead Lock", "Two-Stage Smooth", "Parallel Grit", "Backing Bed", "Snare Crack", "Snare Fat",
    "Overheads Tame", "NY Parallel", "Toms Sustain", "Growl", "Picked Clarity", "Clean Funk Squash",
    "Acoustic Polish", "Lead Sustain", "Mix Kiss", "Mid Focus", "Parallel Bus Push", "Piano Even",
    "Iron Only", "Zaveredudi Warmth", "Podcast Voice"
};

/** The value of the first pair with this id; rules read nothing else. */
std::optional<float> find (const std::vector<ParameterValue>& values, const char* id)
{
    for (const auto& [key, value] : values)
        if (std::strcmp (key, id) == 0)
            return value;
    return std::nullopt;
}

// A missing parameter counts as not above the limit, so a rule stays off for anything the row does
// not set. The limit itself does not count either.
bool above (const std::vector<ParameterValue>& values, const char* id, float limit)
{
    const auto v = find (values, id);
    return v.has_value() && *v > limit;
}

template <size_t n>
bool listed (const std::array<const char*, n>& names, const juce::String& name)
{
    for (auto* entry : names)
        if (name == entry)
            return true;
    return false;
}

/** Nearest integer, halves to even, as every reader of a choice does. */
int roundedIndex (float v)
{
    return static_cast<int> (std::nearbyint (v));
}

struct Keys
{
    std::array<bool, 4> pressed {};
    int count = 0;
};

// A key is down above 0.5. A row with no key pairs gives key 1 and a count of 1; a row that only
// sets ratio1 to 0 gives a count of 0, which ratioWord still calls gentle.
Keys readKeys (const std::vector<ParameterValue>& values)
{
    static constexpr std::array<const char*, 4> keyIds { ids::ratio1, ids::ratio2, ids::ratio3, ids::ratio4 };
    Keys keys;
    for (size_t i = 0; i < keyIds.size(); ++i)
    {
        const auto v = find (values, keyIds[i]);
        // A row without its first key is read as the unit's default: key 1 latched.
        keys.pressed[i] = v.has_value() ? *v > 0.5f : i == 0;
        keys.count += keys.pressed[i] ? 1 : 0;
    }
    return keys;
}

const char* attackWord (const std::vector<ParameterValue>& values)
{
    // The logarithm needs a value above 0. At 800 the position is 1, at 20 it is 7, and the
    // fallback 250 gives about 2.9, a slow attack. The limits below fall near 234 for medium and
    // near 50 for fast; smaller values are faster.
    const auto a = find (values, ids::attack).value_or (250.0f);
    // Knob position 1..7; 3.6888795 is ln 40, the span of the attack range.
    const auto p = 1.0f + (-6.0f * std::log (a / 800.0f)) / 3.6888795f;
    if (p >= 5.5f)
        return "fast attack";
    if (p >= 3.0f)
        return "medium attack";
    return "slow attack";
}

const char* ratioWord (const Keys& keys)
{
    // The counts are tested first, since a combination would otherwise be named after its highest
    // key alone. Past these two tests at most one key is down.
    if (keys.count == 4)
        return "all-buttons smash";
    if (keys.count >= 2)
        return "button combo";
    if (keys.pressed[3])
        return "limiting";
    if (keys.pressed[2])
        return "hard";
    if (keys.pressed[1])
        return "firm";
    return "gentle";
}

// One of the three conditions is enough. A mix of 98 counts as parallel and 99 does not; a row
// without a mix value is not parallel on that account.
bool isParallel (const std::vector<ParameterValue>& values)
{
    const auto mix = find (values, ids::mix);
    return (mix.has_value() && *mix < 99.0f) || above (values, ids::nukeBlend, 0.0f)
           || above (values, ids::dryGain, -48.0f);
}

/** "M/S", "L/R" or nothing: only a split stereo pair has a stereo character. */
const char* stereoWord (const std::vector<ParameterValue>& values)
{
    if (! above (values, ids::stereoSplit, 0.5f))
        return nullptr;
    // A split pair without a stored mode is taken as "L/R".
    const auto mode = find (values, ids::stereoMode);
    return mode.has_value() && roundedIndex (*mode) == choices::indexOf (choices::StereoMode::midSide) ? "M/S" : "L/R";
}

juce::String summaryFor (const char* category, const std::vector<ParameterValue>& values,
                         int eraIndex, const Keys& keys)
{
    // These four parts are always present and the later ones only when they apply. "Drums" with
    // era index 2, attack 20 and all four keys gives "Drums", "Rev F", "fast attack", "all-buttons
    // smash". The category appears as passed in, not under its shown name.
    juce::StringArray parts { category, eraShortNames[static_cast<size_t> (eraIndex)],
                              attackWord (values), ratioWord (keys) };
    if (isParallel (values))
        parts.add ("parallel");
    if (above (values, ids::dualUnit, 0.5f))
        parts.add ("Dual Unit");
    if (auto* stereo = stereoWord (values))
        parts.add (stereo);
    return parts.joinIntoString (juce::String::fromUTF8 (" \xc2\xb7 ")); // a blank, U+00B7, a blank
}

juce::StringArray tagsFor (const juce::String& category, const juce::String& name,
                           const std::vector<ParameterValue>& values, int eraIndex, const Keys& keys)
{
    juce::StringArray tags;

    // At most one tag comes from the category; "User", "Hard" and "Subtle" give none.
    if (category == "Drums")
        tags.add ("drums");
    else if (category == "Vocals")
        tags.add ("vocals");
    else if (category == "Keys")
        tags.add ("keys");
    else if (category == "Mix Bus")
        tags.add ("bus");
    else if (category == "Dual")
        tags.add ("dual");
    else if (category == "Stereo")
        tags.add ("stereo");
    else if (category == "Guitar")
        tags.add (name.containsIgnoreCase ("bass") ? "bass" : "guitar");

    // The category may already have given the same word, as "Keys" does, so duplicates are
    // skipped.
    for (auto* keyword : nameKeywords)
        if (name.containsIgnoreCase (keyword))
            tags.addIfNotAlreadyThere (keyword);

    if (name.containsIgnoreCase ("piano") || name.containsIgnoreCase ("synth"))
        tags.addIfNotAlreadyThere ("keys");

    if (category == "Drums" && (name.containsIgnoreCase ("bus") || name.containsIgnoreCase ("kit")))
        tags.addIfNotAlreadyThere ("bus");

    const auto input = find (values, ids::input);
    // The order of the branches matters. colorOnly outranks the keys, so such a row is neither
    // aggressive nor gentle, and four keys must be caught before the test for key 3 or 4, which
    // they would also pass.
    if (above (values, ids::colorOnly, 0.5f))
    {
        tags.add ("color");
    }
    else if (keys.count == 4)
    {
        for (auto* tag : allButtonsTags)
            tags.add (tag);
    }
    else if (keys.pressed[2] || keys.pressed[3] || (input.has_value() && *input >= 30.0f))
    {
        tags.add ("aggressive");
        // Only key 4 on its own is limiting, as in ratioWord; an input of 30 or more with key 1 is
        // just aggressive.
        if (keys.count == 1 && keys.pressed[3])
            tags.add ("limiting");
    }
    else
    {
        tags.add ("gentle");
    }

    // One condition is enough for "dirty". The drive limits are exclusive, so a drive of exactly
    // 45 does not make a preset dirty.
    const auto dirty = roundedIndex (find (values, ids::era).value_or (1.0f)) <= choices::indexOf (choices::Era::revA) || keys.count == 4
                    || above (values, ids::fetDrive, 45.0f) || above (values, ids::xfmrDrive, 45.0f);
    tags.add (dirty ? "dirty" : "clean");

    // The name may have given "parallel" already, and the category "dual".
    if (isParallel (values))
        tags.addIfNotAlreadyThere ("parallel");
    if (above (values, ids::dualUnit, 0.5f))
        tags.addIfNotAlreadyThere ("dual");
    if (auto* stereo = stereoWord (values))
        tags.add (std::strcmp (stereo, "M/S") == 0 ? "mid/side" : "left/right");
    if (above (values, ids::catchTime, 0.0f))
        tags.add ("lookahead");
    tags.add (eraTags[static_cast<size_t> (eraIndex)]);

    // Both go to the front, ahead of the category tag; a name on both lists would start with
    // "engineer", then "start".
    if (listed (starterPresets, name))
        tags.insert (0, "start");
    if (listed (engineerPresets, name))
        tags.insert (0, "engineer");

    return tags;
}
} // namespace

Preset make (const char* category, const juce::String& name,
             std::vector<ParameterValue> keys, const std::vector<ParameterValue>& values)
{
    Preset preset;
    preset.category = category;
    preset.name = name;

    auto& all = preset.values;
    all = std::move (keys);
    // The keys stand first, so find prefers them if an id occurs in both lists.
    all.insert (all.end(), values.begin(), values.end());
    // Presets always set their own headroom rule, and unit 2's key filter
    // follows unit 1's so that a dual patch hears the same key.
    all.emplace_back (ids::headroomAuto, 0.0f);

    bool hasScHpf2 = false;
    float scHpf = 0.0f;
    // The last scHpf wins here, and without one the copy is 0. The pair is appended after the loop
    // because growing the vector inside it would invalidate the loop's iterators.
    for (const auto& [id, value] : all)
    {
        if (std::strcmp (id, ids::scHpf2) == 0)
            hasScHpf2 = true;
        else if (std::strcmp (id, ids::scHpf) == 0)
            scHpf = value;
    }
    if (! hasScHpf2)
        all.emplace_back (ids::scHpf2, scHpf);

    // A missing era counts as 1. The index is limited here because both era tables are read with
    // it unchecked.
    const auto eraIndex = juce::jlimit (0, choices::indexOf (choices::lastItem<choices::Era>()), roundedIndex (find (all, ids::era).value_or (1.0f)));
    const auto pressed = readKeys (all);

    preset.summary = summaryFor (category, all, eraIndex, pressed);
    preset.tags = tagsFor (category, name, all, eraIndex, pressed);
    preset.blurb = blurbFor (name);
    return preset;
}
} // namespace torva::presets
