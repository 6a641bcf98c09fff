/*
 * Keeps the recent, hidden and favourite preset names as text with one name a line: the first two
 * as values of the shared settings object, the favourites in a file of their own. A change to the
 * recent or hidden list reads the stored lines, edits that copy and writes the whole value back.
 * recentPresetIndex stores nothing; it turns a recent line into a position in the lists its caller
 * supplies.
 */
#include "model/PresetLists.h"

#include "model/AtomicFile.h"
#include "model/Log.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "model/UserPresetsReader.h"

namespace torva::presets
{
namespace
{
constexpr const char* recentKey = "recentPresets";
constexpr const char* hiddenKey = "hiddenPresets";

juce::File favouritesFile()
{
    return userDirectory().getChildFile ("favorites.txt");
}

juce::StringArray linesOf (const char* key)
{
    juce::StringArray lines;
    lines.addLines (torva::settings::get()->getValue (key));
    return lines;
}

void removeBlankLines (juce::StringArray& lines)
{
    // Runs from the end, so a removal shifts only lines that were already checked.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].trim().isEmpty())
            lines.remove (i);
}

void store (const char* key, const juce::StringArray& lines)
{
    auto* settings = torva::settings::get();
    settings->setValue (key, lines.joinIntoString ("\n"));
    settings->saveIfNeeded();
}
} // namespace

juce::StringArray recentPresets()
{
    auto lines = linesOf (recentKey);
    removeBlankLines (lines);
    return lines;
}

juce::StringArray hiddenFactoryPresets()
{
    return linesOf (hiddenKey);
}

void addRecentPreset (bool isUserPreset, const juce::String& name)
{
    auto lines = recentPresets();
    const auto entry = (isUserPreset ? "U:" : "F:") + name;

    // With "F:A" and "U:B" stored, loading user preset B gives "U:B", "F:A"; a factory preset B is
    // a different line because of its prefix.
    lines.removeString (entry, false);
    lines.insert (0, entry);

    // A loop and not a single removal, so that a stored list already over the limit is cut down as
    // well.
    while (lines.size() > maxRecentPresets)
        lines.remove (lines.size() - 1);

    store (recentKey, lines);
}

void setFactoryPresetHidden (const juce::String& name, bool hidden)
{
    auto lines = hiddenFactoryPresets();
    removeBlankLines (lines);

    if (hidden)
        lines.addIfNotAlreadyThere (name, false);
    else
        lines.removeString (name, false);

    store (hiddenKey, lines);
}

juce::StringArray favouritePresets()
{
    juce::StringArray favourites;
    const auto file = favouritesFile();

    if (! file.existsAsFile())
        return favourites;

    // Checked before the read so that an oversized file is logged and not loaded.
    if (file.getSize() > maxFavouritesBytes)
    {
        torva::support::log ("Favourites file ignored: larger than 1 MiB: " + file.getFullPathName());
        return favourites;
    }

    const auto text = readBoundedText (file, maxFavouritesBytes);

    if (! text.has_value())
        return favourites;

    juce::StringArray lines;
    lines.addLines (*text);

    for (const auto& line : lines)
        if (line.containsNonWhitespaceChars())
            favourites.add (line);

    return favourites;
}

bool storeFavouritePresets (const juce::StringArray& names)
{
    const auto file = favouritesFile();
    file.getParentDirectory().createDirectory();
    return torva::support::replaceFileAtomically (file, names.joinIntoString ("\r\n"));
}

int recentPresetIndex (const juce::String& line,
                       const juce::StringArray& factoryNames,
                       const juce::Array<juce::File>& userFiles,
                       const juce::StringArray& hiddenNames,
                       bool showHidden)
{
    const auto name = line.substring (2);

    // User files follow the factory names: with 40 of those, the file at i = 2 gives 42. Hidden
    // factory names count in that offset, so showing or hiding them moves no index.
    if (line.startsWith ("U:"))
    {
        for (int i = 0; i < userFiles.size(); ++i)
            if (userFiles.getReference (i).getFileNameWithoutExtension() == name)
                return factoryNames.size() + i;

        return -1;
    }

    for (int i = 0; i < factoryNames.size(); ++i)
        if (factoryNames[i] == name && (showHidden || ! hiddenNames.contains (name, false)))
            return i;

    return -1;
}
} // namespace torva::presets
