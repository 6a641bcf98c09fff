#include "editor/FileNotices.h"

#include "model/Log.h"

namespace torva::editor
{
namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

/** The folder as the user finds it in the file manager. */
juce::String folderOf (const juce::File& file)
{
    return file.getParentDirectory().getFullPathName();
}
} // namespace

juce::String presetNotSaved (const juce::File& target)
{
    torva::support::log ("preset: could not save " + quoted (target.getFileName()) + " (folder not writable?)");

    return "The preset " + quoted (target.getFileNameWithoutExtension()) + " was not saved: the file "
           + quoted (target.getFileName()) + " could not be written in " + folderOf (target)
           + ". Check that the folder exists and that it can be written to. Any earlier file of that name is unchanged.";
}

juce::String presetNotRead (const juce::File& file)
{
    const auto missing = file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory();
    torva::support::log ("preset: could not read " + quoted (file.getFileName()) + " ("
                         + (missing ? "missing" : "not a TORVA-52 preset") + ")");

    return "The preset " + quoted (file.getFileNameWithoutExtension()) + " was not loaded from " + folderOf (file)
           + (missing ? ": the file is not there any more."
                      : ": the file is not a TORVA-52 preset, or it is damaged, cut short or too large.")
           + " The settings are unchanged.";
}

juce::String unusablePresetName (const juce::String& typedName)
{
    return quoted (typedName.trim()) + " cannot be used as a preset name: it leaves no file name."
           + " Use at least one letter or digit.";
}
} // namespace torva::editor
