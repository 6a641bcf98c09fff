#pragma once

#include <juce_core/juce_core.h>

namespace torva::presets
{
/** Extension of user preset files. */
inline constexpr const char* userPresetExtension = ".torva52";

/** Longest preset file name before the extension, in UTF-8 bytes: with the
    extension it stays well inside the file system's 255-byte name limit. */
inline constexpr int maxPresetNameBytes = 200;

/** The metadata of one user preset file. */
struct UserMeta
{
    juce::String category { "User" };
    juce::StringArray tags;       ///< lower case, no duplicates, in order of appearance
    juce::String description;
};

/** True for the ten ids that presets never store or recall ("os", "osRender",
    "tracking", "scExt", "scListen", "scale", "delta", "tolerance",
    "unitSerial", "stereoEdit"); compared with letter case. */
bool isSessionParameter (const juce::String& id);

/** The user preset folder, documents/"Orlu DSP"/"TORVA-52"/"Presets", after
    the one-time legacy folder copy. Does not create the folder. */
juce::File userDirectory();

/** The preset files directly inside userDirectory(), sorted by name without
    extension in natural order, ignoring letter case. Empty when the folder is
    missing. Message thread; reads the folder on every call. */
juce::Array<juce::File> userPresetFiles();

/** The user preset file for a preset name: trimmed, made a legal file name,
    without leading "~" or control characters, cut to maxPresetNameBytes.
    Returns an empty File when nothing usable is left (nothing, or nothing but
    dots) or the result would not lie directly in userDirectory(); never
    creates anything. */
juce::File userPresetFile (const juce::String& presetName);

/** The file's metadata; the defaults for anything missing, and for a file
    that is missing, refused by the bounded reader or not XML. */
UserMeta readUserMeta (const juce::File& file);

/** Rewrites the file with "presetCategory", "presetTags" and
    "presetDescription" set (changed in place, or appended after the other
    attributes). Returns false, and leaves the file as it was, when the file
    cannot be read as XML or cannot be written. */
bool writeUserMeta (const juce::File& file, const UserMeta& meta);

/** Tags from free text: split at "," and ";", trimmed, lower case, empty
    pieces and repeats dropped. */
juce::StringArray parseTags (const juce::String& text);

/** Writes a preset element to the file (XML declaration, CR LF line ends,
    replaced whole through torva::support::replaceFileAtomically, so a failed
    write leaves the old file as it was), creating the folder when needed.
    When the file already exists and can be read, its metadata attributes are
    carried over to the new body; an unreadable old file is replaced without
    them. Returns whether the file was written. Message thread. */
bool writePresetFile (const juce::File& file, const juce::XmlElement& preset);
} // namespace torva::presets
