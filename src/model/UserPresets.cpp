/*
 * Names, lists, reads and writes the user's preset files. A preset name becomes a path through
 * userPresetFile, which cleans it and answers with an empty File when no usable name is left or
 * the path would leave the preset folder. Category, tags and description are attributes on the
 * root element of the preset's own XML, so each of the two writers reads the existing file first
 * to keep the part it does not change, then replaces the file as a whole.
 */
#include "model/UserPresets.h"

#include "model/AtomicFile.h"
#include "model/Folders.h"
#include "model/ParameterIds.h"
#include "model/UserPresetsReader.h"

#include <algorithm>

namespace torva::presets
{
namespace
{
constexpr const char* categoryAttribute = "presetCategory";
constexpr const char* tagsAttribute = "presetTags";
constexpr const char* descriptionAttribute = "presetDescription";

// Tabs and line breaks are among these; in the preset lists, which hold one name a line, a line
// break would split a name in two.
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isControlCharacter (c))
            result += juce::String::charToString (c);

    return result;
}

// Cuts at a character boundary, never inside a multi-byte sequence.
juce::String limitedToUtf8Bytes (const juce::String& text, int maxBytes)
{
    size_t bytes = 0;
    int chars = 0;

    // chars is the number of characters that fitted so far. With a limit of 5 and three two-byte
    // characters the sums are 2, 4 and 6, so the first two characters are kept.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++chars)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());

        if (bytes > static_cast<size_t> (maxBytes))
            return text.substring (0, chars);
    }

    return text;
}

// True for an empty text as well, which is how userPresetFile refuses a name with nothing left.
bool onlyDotsAndWhiteSpace (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c != '.' && ! juce::CharacterFunctions::isWhitespace (c))
            return false;

    return true;
}

bool writeXml (const juce::XmlElement& element, const juce::File& file)
{
    // The default format: declaration, CR LF line ends, wrapped at 60
    // characters; the old file stays whole until the new one is.
    return torva::support::replaceFileAtomically (file, element, juce::XmlElement::TextFormat());
}
} // namespace

bool isSessionParameter (const juce::String& id)
{
    static const juce::StringArray sessionIds { ids::os, ids::osRender, ids::tracking, ids::scExt,
                                                ids::scListen, ids::scale, ids::delta, ids::tolerance,
                                                ids::unitSerial, ids::stereoEdit };
    return sessionIds.contains (id, false);
}

juce::File userDirectory()
{
    // Comes before the path is handed out, so callers need not think of the older folders.
    torva::settings::migrateLegacyFolders();
    return torva::settings::userDataFolder().getChildFile ("Presets");
}

juce::Array<juce::File> userPresetFiles()
{
    auto files = userDirectory().findChildFiles (juce::File::findFiles, false,
                                                 juce::String ("*") + userPresetExtension);

    // The directory scan promises no order. Natural order puts "Take 2" before "Take 10", and
    // letter case is ignored.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0;
    });

    return files;
}

juce::File userPresetFile (const juce::String& presetName)
{
    // Control characters go before the trim, so that blanks next to them at either end are trimmed
    // too.
    auto name = juce::File::createLegalFileName (withoutControlCharacters (presetName).trim());

    // "~name" is a path into another user's home folder to the framework.
    name = name.trimCharactersAtStart ("~").trim();
    // The cut can leave a blank at the end, hence the second trim. The limit covers the name
    // without its extension.
    name = limitedToUtf8Bytes (name, maxPresetNameBytes).trimEnd();

    // Nothing but dots and blanks would be a hidden file, or the folder
    // itself or its parent, listed under a name that is no name at all.
    if (onlyDotsAndWhiteSpace (name))
        return {};

    const auto folder = userDirectory();
    const auto file = folder.getChildFile (name + userPresetExtension);

    // A last check on the finished path: the file must lie directly in the preset folder.
    if (file.getParentDirectory() != folder)
        return {};

    return file;
}

UserMeta readUserMeta (const juce::File& file)
{
    UserMeta result;
    const auto xml = readPresetXml (file);

    if (xml == nullptr)
        return result;

    // Without the attribute the category keeps the default of UserMeta, while missing tags and a
    // missing description come out empty.
    if (xml->hasAttribute (categoryAttribute))
        result.category = xml->getStringAttribute (categoryAttribute);

    result.tags = parseTags (xml->getStringAttribute (tagsAttribute));
    result.description = xml->getStringAttribute (descriptionAttribute);
    return result;
}

bool writeUserMeta (const juce::File& file, const UserMeta& meta)
{
    const auto xml = readPresetXml (file);

    if (xml == nullptr)
        return false;

    xml->setAttribute (categoryAttribute, meta.category);
    // parseTags splits at commas and semicolons, so a tag that contains one comes back as two.
    xml->setAttribute (tagsAttribute, meta.tags.joinIntoString (","));
    xml->setAttribute (descriptionAttribute, meta.description.trim());
    return writeXml (*xml, file);
}

juce::StringArray parseTags (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",;", "");

    juce::StringArray tags;

    // "Drums; Punchy,,drums" gives "drums" and "punchy": lower case is applied before the
    // comparison, and empty pieces are dropped.
    for (const auto& piece : pieces)
        if (const auto tag = piece.trim().toLowerCase(); tag.isNotEmpty())
            tags.addIfNotAlreadyThere (tag);

    return tags;
}

bool writePresetFile (const juce::File& file, const juce::XmlElement& preset)
{
    juce::XmlElement body (preset);

    // Must be read before the file is replaced. An attribute in the old file wins over the same
    // one in the given preset; one the old file lacks stays as given.
    if (const auto old = readPresetXml (file))
        for (const char* name : { categoryAttribute, tagsAttribute, descriptionAttribute })
            if (old->hasAttribute (name))
                body.setAttribute (name, old->getStringAttribute (name));

    file.getParentDirectory().createDirectory();
    return writeXml (body, file);
}
} // namespace torva::presets
