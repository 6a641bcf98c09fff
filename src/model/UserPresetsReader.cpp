#include "model/UserPresetsReader.h"

#include <cstring>

#include <sys/stat.h>

namespace torva::presets
{
namespace
{
constexpr int maxNesting = 256;

const char* skipPast (const char* p, const char* terminator)
{
    const char* found = std::strstr (p, terminator);
    return found == nullptr ? nullptr : found + std::strlen (terminator);
}

bool startsWith (const char* p, const char* prefix)
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// Counts open start tags the way a recursive parser descends into them. Open
// tags are never let below zero, so stray end tags cannot buy extra depth.
// Text the scan cannot follow (an unterminated comment or tag) is left to the
// parser, which then fails without descending further than counted so far.
bool nestingWithinLimit (const char* p)
{
    int depth = 0;

    while (p != nullptr && *p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))          { p = skipPast (p + 4, "-->"); continue; }
        if (startsWith (p, "<![CDATA["))     { p = skipPast (p + 9, "]]>"); continue; }
        if (p[1] == '?' || p[1] == '!')      { p = skipPast (p + 2, ">");   continue; }

        if (p[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, ">");
            continue;
        }

        // A start tag: find its end, stepping over quoted attribute values.
        ++p;
        char quote = 0;
        char previous = 0;

        while (*p != 0 && (quote != 0 || *p != '>'))
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }

            previous = *p++;
        }

        if (*p == 0 || previous != '/')
            if (++depth > maxNesting)
                return false;

        if (*p != 0)
            ++p;
    }

    return true;
}
// The framework's parser can loop for ever on a processing instruction
// inside the document (for example "<r>t<?=\"?>"). Neither a preset file nor
// a saved state has one, so only the XML declaration in front is accepted.
bool instructionsOnlyInProlog (const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    if (startsWith (p, "<?"))
    {
        p = skipPast (p + 2, "?>");

        if (p == nullptr)
            return false;
    }

    return std::strstr (p, "<?") == nullptr;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    if (! instructionsOnlyInProlog (text.toRawUTF8()) || ! nestingWithinLimit (text.toRawUTF8()))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readBoundedXml (const juce::File& file, juce::int64 maxBytes)
{
    // Only a regular file (links followed): opening a pipe would block.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
        || static_cast<juce::int64> (info.st_size) > maxBytes)
        return nullptr;

    // Read at most one byte past the limit, so a file that grew after the
    // size check is still refused without reading all of it.
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return nullptr;

    juce::MemoryBlock data;

    if (in.readIntoMemoryBlock (data, maxBytes + 1) > static_cast<size_t> (maxBytes))
        return nullptr;

    return parseBoundedXml (juce::String::createStringFromData (data.getData(),
                                                                static_cast<int> (data.getSize())));
}

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    return readBoundedXml (file, maxPresetFileBytes);
}
} // namespace torva::presets
