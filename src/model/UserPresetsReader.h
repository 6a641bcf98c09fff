#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace torva::presets
{
/** Largest preset file the reader accepts, in bytes. */
inline constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

/** Parses XML text that came from outside. Refuses (returns null) text that
    holds a document type or an entity declaration, in any letter case, text
    whose elements nest deeper than 256 levels, any processing instruction but
    the leading XML declaration, a document whose root element is not closed
    (a file cut off anywhere before its end) and anything after the root but
    white space and comments: the framework's parser follows external
    entities, loops on nested ones and on some misplaced instructions,
    recurses once per nesting level and takes a cut-off root for a whole one.
    Parses the whole document from the string, so nothing else is ever
    opened. Any thread; allocates. */
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text);

/** The text of a whole regular file of at most maxBytes bytes (any text
    encoding the framework recognises). Nothing for a missing, unreadable or
    larger file, or one that is not a regular file (a pipe would block). */
std::optional<juce::String> readBoundedText (const juce::File& file, juce::int64 maxBytes);

/** Reads a whole file with readBoundedText and parses it with
    parseBoundedXml. Returns null for a missing, unreadable, larger or refused
    file. */
std::unique_ptr<juce::XmlElement> readBoundedXml (const juce::File& file, juce::int64 maxBytes);

/** The one reader for preset files (load, metadata, import): readBoundedXml
    with the preset size limit. */
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);
} // namespace torva::presets
