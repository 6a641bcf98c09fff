#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace torva::presets
{
/** A category a preset is filed under: the word written in preset files and
    factory rows, and the name the browser and the metadata plate show. */
struct Category
{
    const char* stored;
    const char* shown;
};

/** The categories in the metadata plate's menu order ("User" first). */
inline constexpr std::array<Category, 10> categories { {
    { "User", "User" },
    { "Drums", "Drums" },
    { "Vocals", "Vocal" },
    { "Guitar", "Guitar / Bass" },
    { "Keys", "Keys / Synth" },
    { "Mix Bus", "Mix Bus" },
    { "Hard", "Hard" },
    { "Subtle", "Subtle" },
    { "Stereo", "Stereo" },
    { "Dual", "Dual" },
} };

/** The stored words, in menu order. */
juce::StringArray storedCategoryNames();

/** The shown names, in menu order. */
juce::StringArray shownCategoryNames();

/** The browser's category list: "Favorites", "Recent", the shown names but
    "User", then "User". */
juce::StringArray browserCategoryNames();

/** The shown name of a stored word (or of the older "Leads"); a word that
    is not a category is shown as it stands. */
juce::String shownCategory (const juce::String& stored);
} // namespace torva::presets
