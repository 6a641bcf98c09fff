#pragma once

#include <juce_core/juce_core.h>

namespace torva::support
{
/** Replaces the target's content whole, or not at all: the bytes go to a
    hidden temporary sibling (".name.partial-XXXXXXXX", whose name never ends
    in the target's extension, so no listing of preset files shows one left
    behind by a crash), are flushed, and the sibling is then renamed over the
    target in one step. On any failure the temporary file is removed and the
    target is left exactly as it was. Creates no folders. Returns whether the
    target now holds the bytes. Any thread but the audio thread. */
bool replaceFileAtomically (const juce::File& target, const void* data, size_t size);

/** The text as UTF-8, without a byte-order mark, through replaceFileAtomically. */
bool replaceFileAtomically (const juce::File& target, const juce::String& text);

/** The element written as a document in the given format (with the
    framework's XML declaration unless the format leaves it out), through
    replaceFileAtomically. */
bool replaceFileAtomically (const juce::File& target, const juce::XmlElement& element,
                            const juce::XmlElement::TextFormat& format);
} // namespace torva::support
