/*
 * Every list is built by walking the one category table in order, so a row added there reaches all
 * menus and the stored-to-shown lookup.
 */
#include "model/PresetCategories.h"

namespace torva::presets
{
juce::StringArray storedCategoryNames()
{
    juce::StringArray names;

    for (const auto& c : categories)
        names.add (c.stored);

    return names;
}

juce::StringArray shownCategoryNames()
{
    juce::StringArray names;

    for (const auto& c : categories)
        names.add (c.shown);

    return names;
}

juce::StringArray browserCategoryNames()
{
    juce::StringArray names { "Favorites", "Recent" };

    // The test is on the stored word; "User" is held back here and appended after the loop.
    for (const auto& c : categories)
        if (juce::String (c.stored) != "User")
            names.add (c.shown);

    names.add ("User");
    return names;
}

// "Leads" calls back once with "Keys" and so gives "Keys / Synth".
juce::String shownCategory (const juce::String& stored)
{
    // Presets of earlier versions filed synths under "Leads".
    if (stored == "Leads")
        return shownCategory ("Keys");

    for (const auto& c : categories)
        if (stored == c.stored)
            return c.shown;

    return stored;
}
} // namespace torva::presets
