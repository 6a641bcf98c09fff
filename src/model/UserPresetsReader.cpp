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

bool isXmlSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the markup the way the framework's recursive parser descends into it
// and accepts only a whole document: one root element that is closed again,
// nesting no deeper than maxNesting, and after the root nothing but white
// space and comments. The parser itself takes an unterminated start tag, or
// a root whose end tag never comes, as a complete element, so a file cut off
// anywhere inside its root would load as a different preset or state. Open
// tags are never let below zero, so stray end tags cannot buy extra depth;
// markup the walk cannot finish (an unterminated comment, tag or section)
// means the text was cut off.
bool wholeDocumentWithinLimit (const char* p)
{
    int depth = 0;
    bool rootSeen = false;

    while (*p != 0)
    {
        const auto afterRoot = rootSeen && depth == 0;

        if (*p != '<')
        {
            if (afterRoot && ! isXmlSpace (*p))
                return false;

            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p = skipPast (p + 4, "-->");

            if (p == nullptr)
                return false;

            continue;
        }

        if (afterRoot)
            return false;

        if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
        }
        else if (p[1] == '?' || p[1] == '!')
        {
            p = skipPast (p + 2, ">");
        }
        else if (p[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, ">");
        }
        else
        {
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

            if (*p == 0)
                return false;

            rootSeen = true;

            if (previous != '/' && ++depth > maxNesting)
                return false;

            ++p;
        }

        if (p == nullptr)
            return false;
    }

    return rootSeen && depth == 0;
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

    if (! instructionsOnlyInProlog (text.toRawUTF8()) || ! wholeDocumentWithinLimit (text.toRawUTF8()))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::optional<juce::String> readBoundedText (const juce::File& file, juce::int64 maxBytes)
{
    // Only a regular file (links followed): opening a pipe would block.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
        || static_cast<juce::int64> (info.st_size) > maxBytes)
        return std::nullopt;

    // Read at most one byte past the limit, so a file that grew after the
    // size check is still refused without reading all of it.
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock data;

    if (in.readIntoMemoryBlock (data, maxBytes + 1) > static_cast<size_t> (maxBytes))
        return std::nullopt;

    return juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize()));
}

std::unique_ptr<juce::XmlElement> readBoundedXml (const juce::File& file, juce::int64 maxBytes)
{
    const auto text = readBoundedText (file, maxBytes);
    return text.has_value() ? parseBoundedXml (*text) : nullptr;
}

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    return readBoundedXml (file, maxPresetFileBytes);
}
} // namespace torva::presets
