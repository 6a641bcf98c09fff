#pragma once

#include <juce_core/juce_core.h>

namespace torva::presets
{
/** Most lines the recent list keeps. */
inline constexpr int maxRecentPresets = 10;

/** The settings value "recentPresets" as lines, blank lines removed: newest
    first, each "F:" + a factory preset's name or "U:" + a user preset's name.
    Reads the settings object; message thread. */
juce::StringArray recentPresets();

/** The settings value "hiddenPresets" as lines, exactly as stored (blank
    lines included): the factory presets hidden from the browser. */
juce::StringArray hiddenFactoryPresets();

/** Puts a loaded preset at the head of the recent list: an equal line is
    removed first, and the list is cut to maxRecentPresets lines. The name is
    the factory preset's name, or the user file's name without extension.
    Saves the settings file at once. */
void addRecentPreset (bool isUserPreset, const juce::String& name);

/** Hides ("Hide": appended unless already listed) or unhides (every equal
    line removed) a factory preset; blank lines are dropped either way. Saves
    the settings file at once. */
void setFactoryPresetHidden (const juce::String& name, bool hidden);

/** Largest favourites file read: a few thousand names fit many times over;
    anything larger is not ours and would only stall the message thread. */
inline constexpr juce::int64 maxFavouritesBytes = 1 << 20;

/** The favourite preset names from "favorites.txt" in the user preset
    folder: blank lines dropped, the others kept exactly as they stand. A
    missing, unreadable or oversized file (the last one logged), or one that
    is not a regular file, gives none. Message thread. */
juce::StringArray favouritePresets();

/** Replaces "favorites.txt" with the names joined by CR LF, whole or not at
    all, creating the user preset folder first. Returns whether the file now
    holds them. Message thread. */
bool storeFavouritePresets (const juce::StringArray& names);

/** What one recent line stands for: an index into the combined preset list
    (factory presets first, then the user preset files), or -1 when it names
    no preset. A "U:" line names the first user file with that name, any other
    line the first factory preset with the name after its first two
    characters; names match with letter case. Hidden factory presets are
    passed over unless showHidden is set. */
int recentPresetIndex (const juce::String& line,
                       const juce::StringArray& factoryNames,
                       const juce::Array<juce::File>& userFiles,
                       const juce::StringArray& hiddenNames,
                       bool showHidden);
} // namespace torva::presets
