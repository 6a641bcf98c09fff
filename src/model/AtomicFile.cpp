#include "model/AtomicFile.h"

#include <cstdio>

namespace torva::support
{
bool replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".partial-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));

    bool written = false;

    {
        juce::FileOutputStream out (temporary);

        if (out.openedOk())
        {
            // A stream opened on an existing file appends: start empty.
            written = out.setPosition (0) && out.truncate().wasOk() && out.write (data, size);
            out.flush(); // also syncs the file to disk on this platform
            written = written && ! out.getStatus().failed();
        }
    }

    // rename replaces the target in one step: a reader sees the old file or
    // the new one, never a part of either.
    if (written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    temporary.deleteFile();
    return false;
}

bool replaceFileAtomically (const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool replaceFileAtomically (const juce::File& target, const juce::XmlElement& element,
                            const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    element.writeTo (text, format);
    return replaceFileAtomically (target, text.getData(), text.getDataSize());
}
} // namespace torva::support
